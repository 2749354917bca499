// Device selection and the configuration word: DEFINE DEVICE, CONFIG and CONF0..CONF13.
// The logic works on the small context below so that it can be driven without a compilation;
// the generators that hook it into the dispatcher build the context from CompilerState.
#pragma once
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "compiler/core/device.h"

namespace ky {

// Everything a DEFINE DEVICE or CONFIG statement reads or changes besides DeviceConfig.
struct DeviceContext {
  int pass = 1;
  std::string programDir;
  const ky::FileSystem* files = &ky::diskFiles();
  bool oldVar = false;     // $OLDVAR: symbols reloaded at every statement of pass 2
  bool vcfgGiven = false;  // $VCFG: adds 40h to the A/D value of ANSEL devices
  std::string* deviceName = nullptr;
  std::string* deviceLine = nullptr;
  bool* watchdogOn = nullptr;
  bool* objectFileMode = nullptr;
  bool* objectLinesWritten = nullptr;
  DeviceRecord* device = nullptr;
  DeviceConfig* config = nullptr;
  // Loads the device's predefined symbols; returns 0 or the error (51, 58).
  std::function<int()> loadSymbols;
  // Writes one line into the output (the object-file LIST lines of pass 2).
  std::function<void(const std::string&)> writeLine;
};

// DEFINE DEVICE name [, option [, option]]: `tokens` are the statement's tokens with DEVICE first.
// Returns 0 or the error number.
int DefineDevice(DeviceContext& context, const std::vector<std::string>& tokens);

// CONFIG option: `tokens` are the operand tokens. Returns 0 or the error number.
int ConfigStatement(DeviceContext& context, const std::vector<std::string>& tokens);

// CONFn [=] value (pass 1 only): n from the keyword; `tokens` are the operand tokens.
int ConfByteStatement(DeviceConfig& config, int pass, const std::string& keyword,
                      std::vector<std::string> tokens);

// Applies one configuration option of the device to ConfigBytes; `field` replaces the option's
// on/off value (WRT_ and BOREN_ with a number). Returns 0 or 20 (option not on this device).
int SetConfigBits(const std::string& deviceName, const ConfigOption& option, bool on,
                  std::optional<int> field, DeviceConfig& config);

// The option-register value after the statement's flags (both passes).
int OptionRegisterValue(const std::string& deviceName, const DeviceConfig& config);

}  // namespace ky

namespace ky::compiler {

struct CompilerState;

// DEFINE DEVICE with the statement's tokens already split (token 1 is DEVICE).
void GenerateDefineDevice(CompilerState& s);

}  // namespace ky::compiler
