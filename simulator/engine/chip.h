// A program running on gpsim's engine (libgpsim): load a HEX file for any part gpsim models,
// reset, run by cycles or to an address, read and write RAM and data EEPROM, watch pins with the
// cycle of each change and drive them from outside. gpsim keeps one simulation per process: one
// Chip is loaded in a process (a second load is refused; reset() starts it again).
#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "simulator/engine/symbols.h"

namespace ky::sim {

struct PinChange {
  uint64_t cycle;
  bool level;
};

// A pin as the outside sees it: the level of the wire it is on (the chip's driver against an
// outside one through its resistance), the changes of that level, and an outside driver.
class Pin {
 public:
  virtual ~Pin() = default;
  virtual const std::string& name() const = 0;
  virtual bool level() const = 0;
  virtual double voltage() const = 0;
  // Every change of level since the pin was first asked for, with its cycle.
  virtual const std::vector<PinChange>& changes() const = 0;
  virtual void clearChanges() = 0;
  // An outside driver: a level (0 V or VDD) or a voltage through `ohms`; a pin the chip drives
  // wins against a weak one (kilohms).
  virtual void drive(bool level, double ohms = 100.0) = 0;
  virtual void driveVoltage(double volts, double ohms = 100.0) = 0;
  virtual void release() = 0;
  // Called at each change of level, at its cycle.
  std::function<void(uint64_t cycle, bool level)> onChange;
};

class Chip {
 public:
  // gpsim's processor name of a device: "16F877A" -> "p16f877a".
  static std::string processorName(const std::string& device);
  // Loads NAME.HEX into a new processor; NAME.LST and NAME.tds beside it give the names. On
  // failure the result is empty and `error` says why.
  static std::unique_ptr<Chip> load(const std::string& device, const std::string& hexPath,
                                    std::string& error);
  virtual ~Chip() = default;

  // Instruction cycles run at a quarter of the crystal.
  virtual void setCrystal(double hertz) = 0;
  virtual double crystal() const = 0;
  // A power-on reset (the 12- and 14-bit cores get STATUS 18h: TO and PD set, as at power-on).
  virtual void reset() = 0;
  virtual uint64_t cycles() const = 0;
  double seconds() const { return static_cast<double>(cycles()) * 4.0 / crystal(); }
  uint64_t cyclesOf(double seconds) const { return static_cast<uint64_t>(seconds * crystal() / 4.0 + 0.5); }

  virtual void run(uint64_t cycles) = 0;
  // Runs until the instruction at `address` is about to execute; false when `limit` cycles pass first.
  virtual bool runTo(uint32_t address, uint64_t limit) = 0;
  // Runs until the instruction at one of `addresses` is about to execute (true; an address the
  // chip stands at now counts only when it comes round again) or `limit` cycles have passed.
  virtual bool runUntil(const std::vector<uint32_t>& addresses, uint64_t limit) {
    const uint64_t end = cycles() + limit;
    do run(1);
    while (cycles() < end && std::find(addresses.begin(), addresses.end(), pc()) == addresses.end());
    return std::find(addresses.begin(), addresses.end(), pc()) != addresses.end();
  }
  // The return addresses on the hardware stack, the innermost first, in the unit of pc().
  virtual std::vector<uint32_t> returnAddresses() const { return {}; }
  // The address of the next instruction, in the unit of the part's listings.
  virtual uint32_t pc() const = 0;

  virtual int ram(uint32_t address) const = 0;
  virtual void setRam(uint32_t address, uint8_t value) = 0;
  virtual int eepromSize() const = 0;
  virtual int eeprom(uint32_t address) const = 0;
  virtual void setEeprom(uint32_t address, uint8_t value) = 0;
  virtual uint32_t programWord(uint32_t address) const = 0;

  // A pin by its port name ("RB7", "GP2"); null for a pin the part lacks.
  virtual Pin* pin(const std::string& name) = 0;

  // Runs `action` when the cycle counter reaches `cycle` (at once when it has): peripheral models
  // change their outputs at their own times this way.
  virtual void at(uint64_t cycle, std::function<void()> action) = 0;

  Symbols& symbols() { return m_symbols; }
  // A variable, register or label by name ("XV", "ARG1+1") or a number.
  std::optional<uint32_t> address(const std::string& name) const { return m_symbols.address(name); }
  std::optional<int> ramByName(const std::string& name) const {
    auto a = address(name);
    return a ? std::optional<int>(ram(*a)) : std::nullopt;
  }

 protected:
  Symbols m_symbols;
};

}  // namespace ky::sim
