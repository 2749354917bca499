// The engine on libgpsim. gpsim's headers are kept out of chip.h; everything gpsim-specific
// lives in this file.
#include "simulator/engine/chip.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>

#include "common/deviceclass.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Woverloaded-virtual"
#include <gpsim/breakpoints.h>
#include <gpsim/eeprom.h>
#include <gpsim/gpsim_time.h>
#include <gpsim/interface.h>
#include <gpsim/pic-processor.h>
#include <gpsim/processor.h>
#include <gpsim/registers.h>
#include <gpsim/sim_context.h>
#include <gpsim/stimuli.h>
// the stack class, which needs the processor declared first
#include <gpsim/14bit-registers.h>
#pragma GCC diagnostic pop

namespace ky::sim {

namespace {

constexpr double kVdd = 5.0;
constexpr double kOpen = 1e8;  // an outside driver let go: no load on the wire

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// gpsim prints its loader's chatter on standard output, which is ours (ky-target prints the
// terminal's path there); it goes to a scratch file, shown when the load fails.
class QuietStdout {
 public:
  QuietStdout() {
    std::fflush(stdout);
    m_saved = ::dup(STDOUT_FILENO);
    char name[] = "/tmp/ky-gpsim-XXXXXX";
    m_fd = ::mkstemp(name);
    if (m_fd >= 0) {
      ::unlink(name);
      ::dup2(m_fd, STDOUT_FILENO);
    }
  }
  ~QuietStdout() { restore(); }
  std::string restore() {
    std::string text;
    if (m_saved < 0) return text;
    std::fflush(stdout);
    ::dup2(m_saved, STDOUT_FILENO);
    ::close(m_saved);
    m_saved = -1;
    if (m_fd >= 0) {
      ::lseek(m_fd, 0, SEEK_SET);
      char buffer[512];
      ssize_t n;
      while ((n = ::read(m_fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
      ::close(m_fd);
      m_fd = -1;
    }
    return text;
  }

 private:
  int m_saved = -1;
  int m_fd = -1;
};

class GpsimPin;

// The outside end of a wire: a source through a resistance, and the one that hears the wire's
// voltage whenever gpsim settles the node.
class Probe : public stimulus {
 public:
  explicit Probe(GpsimPin& owner) : stimulus(nullptr, 0.0, kOpen), m_owner(owner) { set_Cth(0.0); }
  void set_nodeVoltage(double v) override;

 private:
  GpsimPin& m_owner;
};

class GpsimPin : public Pin {
 public:
  GpsimPin(std::string name, IOPIN* io) : m_name(std::move(name)), m_io(io), m_probe(*this) {
    m_node = new Stimulus_Node();
    m_node->attach_stimulus(io);
    m_node->attach_stimulus(&m_probe);
    m_node->update();
    m_level = m_node->get_nodeVoltage() > kVdd / 2;
  }
  // The node stays: gpsim may still hold a settling break of it.
  ~GpsimPin() override { m_node->detach_stimulus(&m_probe); }

  const std::string& name() const override { return m_name; }
  bool level() const override { return m_level; }
  double voltage() const override { return m_node->get_nodeVoltage(); }
  const std::vector<PinChange>& changes() const override { return m_changes; }
  void clearChanges() override { m_changes.clear(); }
  void drive(bool level, double ohms) override { driveVoltage(level ? kVdd : 0.0, ohms); }
  void driveVoltage(double volts, double ohms) override {
    m_probe.set_Vth(volts);
    m_probe.set_Zth(ohms);
    m_node->update();
  }
  void release() override { driveVoltage(0.0, kOpen); }

  // Schmitt-like: a change needs the voltage past the middle by a little, so a settling node
  // does not chatter.
  void heard(double volts) {
    bool level = m_level ? volts > kVdd * 0.4 : volts > kVdd * 0.6;
    if (level == m_level) return;
    m_level = level;
    uint64_t now = get_cycles().get();
    m_changes.push_back({now, level});
    if (onChange) onChange(now, level);
  }

 private:
  std::string m_name;
  IOPIN* m_io;
  Probe m_probe;
  Stimulus_Node* m_node;
  bool m_level = false;
  std::vector<PinChange> m_changes;
};

void Probe::set_nodeVoltage(double v) {
  nodeVoltage = v;
  m_owner.heard(v);
}

class GpsimChip : public Chip {
 public:
  GpsimChip(Processor* cpu, std::string device) : m_cpu(cpu), m_device(std::move(device)) {
    m_pic = dynamic_cast<pic_processor*>(cpu);
    setCrystal(4e6);
  }
  ~GpsimChip() override {
    if (m_armed) get_cycles().clear_break(&m_alarm);
    m_pins.clear();
  }

  void setCrystal(double hertz) override {
    m_crystal = hertz;
    m_cpu->set_frequency(hertz);
  }
  double crystal() const override { return m_crystal; }

  void reset() override {
    m_cpu->reset(POR_RESET);
    if (m_pic && m_pic->status && !Is18SeriesDevice(m_device)) m_pic->status->value.put(0x18);
  }
  uint64_t cycles() const override { return get_cycles().get(); }

  // gpsim's own run loop, stopped by a cycle break: several times faster than single steps.
  void run(uint64_t n) override {
    if (n == 0) return;
    m_stopper.fired = false;
    get_cycles().set_break(get_cycles().get() + n, &m_stopper);
    m_cpu->run(false);
    if (!m_stopper.fired) get_cycles().clear_break(&m_stopper);
    get_bp().clear_halt();
  }
  bool runTo(uint32_t address, uint64_t limit) override {
    const uint64_t end = get_cycles().get() + limit;
    while (get_cycles().get() < end) {
      if (pc() == address) return true;
      m_cpu->step(1, false);
    }
    return pc() == address;
  }

  // gpsim's execution breaks halt its own loop: a run to a breakpoint costs no more than a run.
  bool runUntil(const std::vector<uint32_t>& addresses, uint64_t limit) override {
    if (limit == 0) return false;
    const uint64_t end = get_cycles().get() + limit;
    auto atOne = [&] { return std::find(addresses.begin(), addresses.end(), pc()) != addresses.end(); };
    // gpsim passes over a break where its run begins: the step off one is taken here
    if (atOne()) {
      m_cpu->step(1, false);
      if (atOne()) return true;
    }
    std::vector<int> breaks;
    {
      QuietStdout quiet;  // gpsim announces every break it sets
      for (uint32_t a : addresses) breaks.push_back(get_bp().set_execution_break(m_cpu, a));
    }
    if (get_cycles().get() < end) run(end - get_cycles().get());
    {
      QuietStdout quiet;
      for (int b : breaks)
        if (b >= 0) get_bp().clear(static_cast<unsigned>(b));
    }
    return atOne();
  }

  void at(uint64_t cycle, std::function<void()> action) override {
    if (cycle <= get_cycles().get()) return action();
    bool first = m_events.empty() || cycle < m_events.begin()->first;
    m_events.emplace(cycle, std::move(action));
    if (first) arm();
  }
  std::vector<uint32_t> returnAddresses() const override {
    std::vector<uint32_t> out;
    // the 18 series keeps byte addresses there, as its program counter does
    if (!m_pic || !m_pic->stack) return out;
    const Stack& s = *m_pic->stack;
    const int depth = static_cast<int>(s.stack_mask) + 1;
    for (int i = s.pointer - 1; i >= 0 && i >= s.pointer - depth; --i)
      out.push_back(s.contents[static_cast<unsigned>(i) & s.stack_mask]);
    return out;
  }
  // gpsim's program counter counts bytes on the 18-series as their listings do
  uint32_t pc() const override { return m_cpu->pc->get_value(); }

  int ram(uint32_t address) const override {
    if (address >= m_cpu->register_memory_size()) return -1;
    return static_cast<int>(m_cpu->rma[address].get_value() & 0xFF);
  }
  void setRam(uint32_t address, uint8_t value) override {
    if (address < m_cpu->register_memory_size()) m_cpu->rma[address].put_value(value);
  }
  EEPROM* eepromUnit() const { return m_pic ? m_pic->get_eeprom() : nullptr; }
  int eepromSize() const override {
    EEPROM* e = eepromUnit();
    return e ? static_cast<int>(e->get_rom_size()) : 0;
  }
  int eeprom(uint32_t address) const override {
    if (static_cast<int>(address) >= eepromSize()) return -1;
    return static_cast<int>(eepromUnit()->get_rom()[address]->get_value() & 0xFF);
  }
  void setEeprom(uint32_t address, uint8_t value) override {
    if (static_cast<int>(address) < eepromSize()) eepromUnit()->get_rom()[address]->put_value(value);
  }
  uint32_t programWord(uint32_t address) const override {
    return m_cpu->get_program_memory_at_address(address);
  }

  Pin* pin(const std::string& name) override {
    std::string key = lower(name);
    if (auto it = m_pins.find(key); it != m_pins.end()) return it->second.get();
    IOPIN* io = findPin(key);
    if (!io) return nullptr;
    auto made = std::make_unique<GpsimPin>(name, io);
    Pin* result = made.get();
    m_pins.emplace(key, std::move(made));
    return result;
  }

 private:
  // "rb7" is "portb7" in gpsim's packages, "gp2" is "gpio2".
  IOPIN* findPin(const std::string& key) const {
    std::vector<std::string> names{key};
    if (key.size() == 3 && key[0] == 'r') names.push_back(std::string("port") + key[1] + key[2]);
    if (key.size() == 3 && key.starts_with("gp")) names.push_back(std::string("gpio") + key[2]);
    for (int i = 1; i <= m_cpu->get_pin_count(); ++i) {
      IOPIN* io = m_cpu->get_pin(static_cast<unsigned>(i));
      if (!io) continue;
      std::string pinName = lower(m_cpu->get_pin_name(static_cast<unsigned>(i)));
      if (std::find(names.begin(), names.end(), pinName) != names.end()) return io;
    }
    return nullptr;
  }

  struct Alarm : TriggerObject {
    explicit Alarm(GpsimChip& chip) : chip(chip) {}
    void callback() override { chip.fire(); }
    GpsimChip& chip;
  };
  struct Stopper : TriggerObject {
    void callback() override {
      fired = true;
      get_bp().halt();
    }
    bool fired = false;
  };

  void arm() {
    if (m_armed) get_cycles().clear_break(&m_alarm);
    m_armed = !m_events.empty() && get_cycles().set_break(m_events.begin()->first, &m_alarm);
  }
  void fire() {
    m_armed = false;
    const uint64_t now = get_cycles().get();
    while (!m_events.empty() && m_events.begin()->first <= now) {
      auto action = std::move(m_events.begin()->second);
      m_events.erase(m_events.begin());
      action();
    }
    arm();
  }

  Processor* m_cpu;
  pic_processor* m_pic = nullptr;
  Alarm m_alarm{*this};
  Stopper m_stopper;
  bool m_armed = false;
  std::multimap<uint64_t, std::function<void()>> m_events;
  std::string m_device;
  double m_crystal = 4e6;
  std::map<std::string, std::unique_ptr<GpsimPin>> m_pins;
};

bool g_initialised = false;

}  // namespace

std::string Chip::processorName(const std::string& device) {
  std::string name = lower(device);
  if (name.starts_with("pic")) name = name.substr(3);
  return name.starts_with("p") ? name : "p" + name;
}

std::unique_ptr<Chip> Chip::load(const std::string& device, const std::string& hexPath, std::string& error) {
  if (!std::filesystem::is_regular_file(hexPath)) {
    error = "cannot read " + hexPath;
    return nullptr;
  }
  const std::string processor = processorName(device);
  QuietStdout quiet;
  if (!g_initialised) {
    initialize_gpsim_core();
    initialization_is_complete();
    g_initialised = true;
  }
  if (!ProcessorConstructorList::findByType(processor.c_str())) {
    quiet.restore();
    error = "gpsim has no model of the " + device;
    return nullptr;
  }
  // a second processor in one process has crashed in gpsim's stop notices: one chip a process
  static bool loadedOnce = false;
  if (loadedOnce) {
    quiet.restore();
    error = "gpsim runs one chip in a process, and one was loaded already";
    return nullptr;
  }
  Processor* cpu = nullptr;
  int loaded = CSimulationContext::GetContext()->LoadProgram(hexPath.c_str(), processor.c_str(), &cpu);
  loadedOnce = loaded && cpu;
  std::string chatter = quiet.restore();
  if (!loaded || !cpu) {
    error = "gpsim cannot load " + hexPath + " into the " + device + (chatter.empty() ? "" : ": " + chatter);
    while (!error.empty() && (error.back() == '\n' || error.back() == '\r')) error.pop_back();
    return nullptr;
  }
  auto chip = std::make_unique<GpsimChip>(cpu, device);
  std::filesystem::path base = std::filesystem::path(hexPath).replace_extension();
  for (const char* ext : {".LST", ".lst"})
    if (chip->symbols().readListing(base.string() + ext)) break;
  for (const char* ext : {".tds", ".TDS"})
    if (std::filesystem::exists(base.string() + ext)) chip->symbols().readTds(base.string() + ext);
  chip->reset();
  return chip;
}

}  // namespace ky::sim
