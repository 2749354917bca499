/*
 * Simulates the parts wired to a simulated chip's pins: serial terminals, an HD44780 LCD
 * (parallel, or behind a shift register), LEDs, speakers, bouncing buttons, a 4x4 key matrix,
 * analog knobs and an I2C EEPROM. Board::attach first resolves every wired pin name and fails with
 * a message before building anything. It then builds the parts inside Parts and ties them to pins
 * through chained onChange listeners and callbacks scheduled with chip.at. Later calls (key,
 * button, knob, type) change the inputs, while the queries read back terminal text, tones found in
 * speaker pin changes, LCD warnings and EEPROM contents.
 */
#include "simulator/board/board.h"

#include <algorithm>
#include <array>
#include <map>

#include "common/paths.h"
#include "simulator/engine/serialline.h"

namespace ky::board {

namespace {

constexpr double kPullUpOhms = 10e3;
constexpr double kI2cPullUpOhms = 4.7e3;
constexpr double kKeyRowPullOhms = 100e3;  // weak: a row the chip drives wins
constexpr double kClosedOhms = 150;        // a closed contact or a driving output
constexpr double kKnobOhms = 1e3;
// Two rising edges on a speaker pin more than 20 ms apart split them into separate tones in
// tones().
constexpr double kToneGapSeconds = 0.02;  // a longer pause ends a tone

// Adds a listener to a pin: several parts may watch one pin (the key matrix and an LCD share a port).
void listen(sim::Pin& pin, std::function<void(uint64_t, bool)> f) {
  // The earlier listener moves into the new lambda and runs first, so listeners fire in the order
  // they were added; assigning onChange directly would drop every earlier one.
  auto before = std::move(pin.onChange);
  pin.onChange = [before = std::move(before), f = std::move(f)](uint64_t c, bool l) {
    if (before) before(c, l);
    f(c, l);
  };
}

}  // namespace

// A 24C02-like EEPROM: acknowledges its address, a word address and each data byte; writes go
// into an 8-byte page and land at the stop, after which it is busy (no acknowledge) for 5 ms.
class I2cEeprom {
 public:
  // Both lines rest high through the 4.7 kOhm pull-up, and the memory starts as wiring.size bytes
  // of 0xFF.
  I2cEeprom(sim::Chip& chip, sim::Pin& sda, sim::Pin& scl, const EepromWiring& wiring)
      : m_chip(chip),
        m_sda(sda),
        m_scl(scl),
        m_wiring(wiring),
        m_memory(static_cast<size_t>(wiring.size), 0xFF) {
    m_sda.drive(true, kI2cPullUpOhms);
    m_scl.drive(true, kI2cPullUpOhms);
    listen(m_sda, [this](uint64_t c, bool level) { sdaChanged(c, level); });
    listen(m_scl, [this](uint64_t c, bool level) { sclChanged(c, level); });
  }
  const std::vector<uint8_t>& memory() const { return m_memory; }

 private:
  enum class Phase { Idle, Receive, Ack, Send, MasterAck };

  // An SDA change while SCL is high is a start (falling) or a stop (rising); data bits change only
  // while SCL is low, so those return at once. A start resets the byte count so the next byte is
  // read as the device address, and a stop commits any pending write.
  void sdaChanged(uint64_t cycle, bool level) {
    if (!m_scl.level()) return;
    if (!level) {  // start (or repeated start)
      m_phase = Phase::Receive;
      m_bits = 0;
      m_shift = 0;
      m_byteIndex = 0;
      m_pending.clear();
    } else {  // stop
      commit(cycle);
      m_phase = Phase::Idle;
    }
  }

  void sclChanged(uint64_t cycle, bool high) {
    if (high) {
      // SDA is sampled on each rising SCL, most significant bit first; after the eighth rise
      // m_bits is 8 and afterFall acknowledges at the next falling edge. In MasterAck, a low SDA
      // means the master asks for another byte.
      if (m_phase == Phase::Receive)
        m_shift = static_cast<uint8_t>(m_shift << 1 | (m_sda.level() ? 1 : 0)), ++m_bits;
      else if (m_phase == Phase::MasterAck) m_masterAcked = !m_sda.level();
      return;
    }
    // The slave changes SDA only while SCL is low, a moment after the falling edge.
    m_chip.at(cycle + 1, [this, cycle] { afterFall(cycle); });
  }

  // Runs one cycle after each falling SCL edge. In Receive, after eight bits it either pulls SDA
  // low to acknowledge or drops to Idle (wrong address or busy), leaving SDA released. In Ack,
  // after the acknowledge pulse it releases SDA and then sends a byte when reading, or prepares to
  // receive another one.
  void afterFall(uint64_t cycle) {
    switch (m_phase) {
      case Phase::Receive:
        if (m_bits < 8) return;
        if (byteReceived(cycle, m_shift)) {
          setSda(false);
          m_phase = Phase::Ack;
        } else {
          m_phase = Phase::Idle;
        }
        return;
      case Phase::Ack:
        setSda(true);
        if (m_reading) return startByte();
        m_phase = Phase::Receive;
        m_bits = 0;
        m_shift = 0;
        return;
      case Phase::Send:
        // Each falling edge puts out the next bit; after bit index 7 it releases SDA so the master
        // can acknowledge.
        if (++m_bits < 8) return putBit();
        setSda(true);
        m_phase = Phase::MasterAck;
        return;
      case Phase::MasterAck:
        if (m_masterAcked) return startByte();
        m_phase = Phase::Idle;
        return;
      case Phase::Idle: return;
    }
  }

  // Byte 0 of a transaction is the device address with the read bit, byte 1 the word address, and
  // the rest data. With wiring.address 0xA0, the byte 0xA0 starts a write and 0xA1 a read; a read
  // uses the pointer left by an earlier write.
  bool byteReceived(uint64_t cycle, uint8_t byte) {
    const int index = m_byteIndex++;
    if (index == 0) {
      if ((byte & 0xFE) != m_wiring.address || cycle < m_busyUntil) return false;
      m_reading = byte & 1;
      return true;
    }
    // The word address wraps at the memory size: with 128 bytes, 200 becomes 72.
    if (index == 1) m_pointer = byte % m_wiring.size;
    else m_pending.push_back(byte);
    return true;
  }

  // Only a write that carried data bytes commits; a write of the word address alone just sets the
  // pointer for a following read. Bytes wrap within their 8-byte page: pointer 0x0E and three
  // bytes fill 0x0E, 0x0F, then 0x08. For 5 ms afterwards the address byte gets no acknowledge.
  void commit(uint64_t cycle) {
    if (m_reading || m_pending.empty()) return;
    const int page = m_pointer & ~7;
    for (uint8_t b : m_pending) {
      m_memory[static_cast<size_t>(m_pointer)] = b;
      m_pointer = page | ((m_pointer + 1) & 7);
    }
    m_pending.clear();
    m_busyUntil = cycle + m_chip.cyclesOf(5e-3);
  }

  // Reads run on across the whole memory and wrap to 0 after the last byte, unlike writes, which
  // stay inside one page.
  void startByte() {
    m_current = m_memory[static_cast<size_t>(m_pointer)];
    m_pointer = (m_pointer + 1) % m_wiring.size;
    m_phase = Phase::Send;
    m_bits = 0;
    putBit();
  }
  // m_bits 0 sends bit 7, so bytes go out most significant bit first.
  void putBit() { setSda(m_current >> (7 - m_bits) & 1); }
  // A high is a weak drive through the pull-up, which a stronger low on the line overrides; a low
  // is a strong 150 Ohm drive.
  void setSda(bool high) { high ? m_sda.drive(true, kI2cPullUpOhms) : m_sda.drive(false, kClosedOhms); }

  sim::Chip& m_chip;
  sim::Pin& m_sda;
  sim::Pin& m_scl;
  EepromWiring m_wiring;
  std::vector<uint8_t> m_memory;
  Phase m_phase = Phase::Idle;
  int m_bits = 0;
  uint8_t m_shift = 0;
  int m_byteIndex = 0;
  bool m_reading = false;
  bool m_masterAcked = false;
  int m_pointer = 0;
  uint8_t m_current = 0;
  std::vector<uint8_t> m_pending;
  uint64_t m_busyUntil = 0;
};

struct Terminal {
  TerminalWiring wiring;
  // Count of heard characters that terminalNews has already returned.
  size_t told = 0;  // what terminalNews gave already
  sim::Pin* tx = nullptr;
  std::unique_ptr<sim::UartReceiver> receiver;
  std::unique_ptr<sim::SerialLine> line;  // the terminal's sending side, on the chip's receive pin
  std::string heard;
};

// The lambdas registered on pins and scheduled on the chip hold references into this record and
// its members.
struct Board::Parts {
  std::vector<sim::Pin*> lcdData;
  sim::Pin* lcdRs = nullptr;
  sim::Pin* lcdDat = nullptr;
  // The 8-bit content of the serial LCD's shift register.
  uint16_t lcdShift = 0;
  std::map<std::string, sim::Pin*> leds, speakers, knobs;
  std::map<std::string, double> knobVolts;
  struct Button {
    ButtonWiring wiring;
    sim::Pin* pin;
    bool pressed = false;
  };
  std::vector<Button> buttons;
  std::array<sim::Pin*, 4> rows{}, columns{};
  // Indexed row * 4 + column, the same as a key's position in the keypad's key string.
  std::array<bool, 16> keys{};
  std::vector<std::unique_ptr<Terminal>> terminals;
  std::unique_ptr<I2cEeprom> eeprom;
};

namespace {

// A pressed key joins its row and column: a column reads low while a row with a pressed key on
// it is driven low.
void updateColumns(Board::Parts& p) {
  // Example: key 6 is row 1, column 2; while row 1 reads low, column 2 is driven low through 150
  // Ohm, otherwise it floats high through 10 kOhm.
  for (int c = 0; c < 4; ++c) {
    bool low = false;
    for (int r = 0; r < 4; ++r)
      low = low || (p.keys[static_cast<size_t>(r * 4 + c)] && !p.rows[static_cast<size_t>(r)]->level());
    p.columns[static_cast<size_t>(c)]->drive(!low, low ? kClosedOhms : kPullUpOhms);
  }
}

// Pressed, an active-high button drives high and an active-low one drives low, both through 150
// Ohm; released, it drives the other level through the pull-up. With bounce it first flips to the
// opposite state, then alternates at 1/5 to 4/5 of the span and rests at the full span; for 10 ms
// that means flips at 2, 4, 6 and 8 ms. The final state is read from b.pressed at that moment, so
// a change made during the bounce decides it.
void setButton(sim::Chip& chip, Board::Parts::Button& b) {
  auto apply = [&b](bool pressed) {
    bool level = pressed == b.wiring.activeHigh;
    b.pin->drive(level, pressed ? kClosedOhms : kPullUpOhms);
  };
  apply(b.pressed);
  // A bouncing contact opens and closes a few times before it rests.
  if (b.wiring.bounceSeconds <= 0) return;
  uint64_t now = chip.cycles();
  uint64_t span = chip.cyclesOf(b.wiring.bounceSeconds);
  apply(!b.pressed);
  for (int i = 1; i <= 4; ++i) {
    bool state = (i % 2 == 0) ? !b.pressed : b.pressed;
    chip.at(now + span * static_cast<uint64_t>(i) / 5, [apply, state] { apply(state); });
  }
  chip.at(now + span, [apply, &b] { apply(b.pressed); });
}

}  // namespace

// The exact name wins; otherwise a three-character RA or RB name maps to GP with the same digit
// (RB3 to GP3).
sim::Pin* Board::resolvePin(sim::Chip& chip, const std::string& name) {
  if (sim::Pin* p = chip.pin(name)) return p;
  // BASIC calls the GPIO port of the 8-pin parts RB (or RA): the same bit numbers.
  if (name.size() == 3 && (name.starts_with("RA") || name.starts_with("RB")))
    return chip.pin("GP" + name.substr(2));
  return nullptr;
}

Board::Board(sim::Chip& chip, BoardWiring wiring)
    : m_chip(chip), m_wiring(std::move(wiring)), m_parts(std::make_unique<Parts>()) {}

// Clears every listener on the wired pins, including the chained ones, since they hold references
// to this board's parts.
Board::~Board() {
  for (const auto& [pin, what] : m_wiring.pins())
    if (sim::Pin* p = resolvePin(m_chip, pin)) p->onChange = nullptr;
}

// All pins are checked before anything is built, so a failed attach returns null with the error
// set and no listener installed. The message names the device only when the chip reports one.
std::unique_ptr<Board> Board::attach(sim::Chip& chip, const BoardWiring& wiring, std::string& error) {
  std::map<std::string, sim::Pin*> pins;
  for (const auto& [name, what] : wiring.pins()) {
    sim::Pin* p = resolvePin(chip, name);
    if (!p) {
      error = "the board puts the " + what + " on " + name + ", a pin the " + chip.symbols().device() +
              " does not have";
      if (chip.symbols().device().empty())
        error = "the board puts the " + what + " on " + name + ", a pin this part does not have";
      return nullptr;
    }
    pins[name] = p;
  }
  std::unique_ptr<Board> board(new Board(chip, wiring));
  Parts& parts = *board->m_parts;
  // Instruction cycles per second: the crystal frequency divided by four.
  const double rate = chip.crystal() / 4;

  // The terminals first: the serial line takes its pin's listener slot, the others chain after it.
  for (const TerminalWiring& t : wiring.terminals) {
    auto term = std::make_unique<Terminal>();
    term->wiring = t;
    if (!t.rx.empty())
      term->line = std::make_unique<sim::SerialLine>(chip, *pins[t.rx], t.format, kPullUpOhms / 4);
    if (!t.tx.empty()) {
      term->tx = pins[t.tx];
      term->receiver = std::make_unique<sim::UartReceiver>(t.format, rate);
      sim::UartReceiver* rx = term->receiver.get();
      listen(*term->tx, [rx](uint64_t c, bool level) { rx->edge(c, level); });
    }
    parts.terminals.push_back(std::move(term));
  }
  if (wiring.lcd) {
    const LcdWiring& l = *wiring.lcd;
    board->m_lcd = std::make_unique<Hd44780>(l.lines, l.columns, rate);
    Hd44780* lcd = board->m_lcd.get();
    // Four parallel data pins select 4-bit mode; any other count of parallel pins is treated as
    // 8-bit.
    lcd->setFourBitWiring(!l.serial() && l.data.size() == 4);
    if (l.serial()) {
      // A shift register in front of the module: DAT is shifted in at each rising CLK, most
      // significant bit first; Q7 drives RS, Q6-Q0 drive D6-D0 and D7 stays low.
      parts.lcdDat = pins[l.dat];
      // Each rising CLK shifts DAT in, and the 0xFF mask keeps the last eight bits, so the first
      // of eight bits shifted in ends up in bit 7 (RS).
      listen(*pins[l.clk], [&parts](uint64_t, bool level) {
        if (level)
          parts.lcdShift =
              static_cast<uint16_t>((parts.lcdShift << 1 | (parts.lcdDat->level() ? 1 : 0)) & 0xFF);
      });
      // A falling E latches bit 7 as RS and bits 6 to 0 as data, so D7 reads zero.
      listen(*pins[l.e], [&parts, lcd](uint64_t c, bool level) {
        if (!level) lcd->latch(c, parts.lcdShift & 0x80, static_cast<uint8_t>(parts.lcdShift & 0x7F));
      });
    } else {
      for (const std::string& d : l.data) parts.lcdData.push_back(pins[d]);
      parts.lcdRs = pins[l.rs];
      // Data pins are listed from low to high, and pin i becomes bit i + 8 - n: four pins give D4
      // to D7, eight pins give D0 to D7.
      listen(*pins[l.e], [&parts, lcd](uint64_t c, bool level) {
        if (level) return;
        uint8_t value = 0;
        const size_t n = parts.lcdData.size();
        for (size_t i = 0; i < n; ++i)
          if (parts.lcdData[i]->level()) value |= static_cast<uint8_t>(1u << (i + 8 - n));
        lcd->latch(c, parts.lcdRs->level(), value);
      });
    }
  }
  for (const std::string& led : wiring.leds) {
    parts.leds[led] = pins[led];
    pins[led]->changes();  // start the record of its changes now
  }
  for (const std::string& s : wiring.speakers) parts.speakers[s] = pins[s];
  for (const ButtonWiring& b : wiring.buttons) {
    parts.buttons.push_back({b, pins[b.pin], false});
    setButton(chip, parts.buttons.back());
  }
  if (wiring.keypad) {
    for (size_t i = 0; i < 4; ++i) {
      parts.rows[i] = pins[wiring.keypad->rows[i]];
      parts.columns[i] = pins[wiring.keypad->columns[i]];
      // Rows are pulled weakly high, so a row the chip leaves undriven reads high.
      parts.rows[i]->drive(true, kKeyRowPullOhms);
      // the chip sets a row and reads the columns two cycles later: follow it within one
      listen(*parts.rows[i],
             [&parts, &chip](uint64_t c, bool) { chip.at(c + 1, [&parts] { updateColumns(parts); }); });
    }
    // Sets the column levels once before any row has changed.
    updateColumns(parts);
  }
  for (const KnobWiring& k : wiring.knobs) {
    parts.knobs[k.pin] = pins[k.pin];
    parts.knobVolts[k.pin] = k.volts;
    pins[k.pin]->driveVoltage(k.volts, kKnobOhms);
  }
  if (wiring.eeprom)
    parts.eeprom = std::make_unique<I2cEeprom>(chip, *pins[wiring.eeprom->sda], *pins[wiring.eeprom->scl],
                                               *wiring.eeprom);
  return board;
}

// The key's index is the case-insensitive position of the one-character name in the keypad's key
// string; with "123A456B789C*0#D", "b" is index 7, which is row 1, column 3.
bool Board::key(const std::string& name, bool down, std::string& error) {
  if (!m_wiring.keypad) {
    error = "the board has no keypad";
    return false;
  }
  auto at = ky::upper(m_wiring.keypad->keys).find(ky::upper(name));
  if (name.size() != 1 || at == std::string::npos) {
    error = "the keypad has no key '" + name + "' (keys " + m_wiring.keypad->keys + ")";
    return false;
  }
  m_parts->keys[at] = down;
  updateColumns(*m_parts);
  return true;
}

bool Board::button(const std::string& pin, bool pressed, std::string& error) {
  for (Parts::Button& b : m_parts->buttons)
    if (b.wiring.pin == pinName(pin)) {
      b.pressed = pressed;
      setButton(m_chip, b);
      return true;
    }
  error = "the board has no button or switch on " + pin;
  return false;
}

bool Board::knob(const std::string& pin, double volts, std::string& error) {
  auto it = m_parts->knobs.find(pinName(pin));
  if (it == m_parts->knobs.end()) {
    error = "the board has no knob on " + pin;
    return false;
  }
  m_parts->knobVolts[it->first] = volts;
  it->second->driveVoltage(volts, kKnobOhms);
  return true;
}

// Only the first terminal that has a send line and matches the pin (any terminal, when pin is
// empty) gets the text, handed to its line one byte at a time.
bool Board::type(const std::string& pin, const std::string& text, std::string& error) {
  for (auto& t : m_parts->terminals) {
    if (!t->line || (!pin.empty() && t->wiring.rx != pinName(pin))) continue;
    for (char c : text) t->line->send(static_cast<uint8_t>(c));
    return true;
  }
  error = pin.empty() ? "the board has no terminal that sends to the chip (RX=PIN)"
                      : "the board has no terminal on " + pin;
  return false;
}

// Advances each receiver to the current cycle so that bytes already finished are decoded, then
// returns each receiving terminal's whole text since power-on.
std::vector<std::pair<std::string, std::string>> Board::terminalText() {
  std::vector<std::pair<std::string, std::string>> out;
  for (auto& t : m_parts->terminals) {
    if (!t->receiver) continue;
    t->receiver->advance(m_chip.cycles());
    for (const sim::UartByte& b : t->receiver->take()) t->heard += static_cast<char>(b.value);
    out.push_back({t->wiring.tx, t->heard});
  }
  return out;
}

// terminalText skips terminals the same way, so entry i belongs to the i-th terminal with a
// receiver.
std::vector<std::pair<std::string, std::string>> Board::terminalNews() {
  std::vector<std::pair<std::string, std::string>> out = terminalText();
  size_t i = 0;
  for (auto& t : m_parts->terminals) {
    if (!t->receiver) continue;
    out[i].second = t->heard.substr(t->told);
    t->told = t->heard.size();
    ++i;
  }
  return out;
}

// Replaces the LCD with a fresh one started at the current cycle; its warning list starts empty,
// so the count of warnings taken resets too.
void Board::powerOn() {
  if (m_lcd) {
    *m_lcd = Hd44780(m_lcd->lines(), m_lcd->columns(), m_chip.crystal() / 4, m_chip.cycles());
    m_lcd->setFourBitWiring(!m_wiring.lcd->serial() && m_wiring.lcd->data.size() == 4);
    m_warningsTaken = 0;
  }
  for (auto& t : m_parts->terminals) {
    t->heard.clear();
    t->told = 0;
    if (t->line) t->line->clear();
  }
}

std::vector<uint8_t> Board::eepromBytes() const {
  return m_parts->eeprom ? m_parts->eeprom->memory() : std::vector<uint8_t>{};
}

// Collects each speaker's rising edges and splits them at gaps over 20 ms or at the last edge. A
// run of at least three rises becomes a tone with its start, its span and a frequency of periods
// per span. At 4 MHz a cycle is 1 µs, so rises at 0, 1000, 2000 and 3000 cycles give a 3 ms span
// and 1000 Hz.
std::vector<Tone> Board::tones() const {
  std::vector<Tone> out;
  const double cycle = 4.0 / m_chip.crystal();
  for (const auto& [name, pin] : m_parts->speakers) {
    std::vector<uint64_t> rises;
    for (const sim::PinChange& c : pin->changes())
      if (c.level) rises.push_back(c.cycle);
    size_t first = 0;
    for (size_t i = 1; i <= rises.size(); ++i) {
      bool ends = i == rises.size() || static_cast<double>(rises[i] - rises[i - 1]) * cycle > kToneGapSeconds;
      if (!ends) continue;
      if (i - first >= 3) {
        double span = static_cast<double>(rises[i - 1] - rises[first]) * cycle;
        out.push_back({name, static_cast<double>(rises[first]) * cycle, span,
                       static_cast<double>(i - 1 - first) / span});
      }
      first = i;
    }
  }
  return out;
}

// Returns only the LCD warnings added since the last call, each prefixed "lcd: ".
std::vector<std::string> Board::takeWarnings() {
  std::vector<std::string> out;
  if (!m_lcd) return out;
  const auto& all = m_lcd->warnings();
  for (size_t i = m_warningsTaken; i < all.size(); ++i) out.push_back("lcd: " + all[i]);
  m_warningsTaken = all.size();
  return out;
}

bool Board::ledLevel(const std::string& pin) const {
  auto it = m_parts->leds.find(pin);
  return it != m_parts->leds.end() && it->second->level();
}

double Board::knobVolts(const std::string& pin) const {
  auto it = m_parts->knobVolts.find(pin);
  return it == m_parts->knobVolts.end() ? 0 : it->second;
}

// An index outside 0 to 15 gives false.
bool Board::keyDown(int index) const {
  return index >= 0 && index < 16 && m_parts->keys[static_cast<size_t>(index)];
}

bool Board::buttonPressed(const std::string& pin) const {
  for (const Parts::Button& b : m_parts->buttons)
    if (b.wiring.pin == pin) return b.pressed;
  return false;
}

}  // namespace ky::board
