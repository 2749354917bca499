// The one-wire serial line against a wire model without gpsim: the host's driver through its
// resistor, and a chip side that may drive the wire itself, the stronger driver winning.
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "simulator/engine/serialline.h"

namespace {

using ky::sim::HeardByte;

// Wire level follows the chip side whenever m_chip holds a value, so a chip that drives beats the
// host's driver; otherwise it follows the host's last drive. Each real change is logged with the
// cycle in now and passed to onChange when that is set.
class Wire : public ky::sim::Pin {
 public:
  const std::string& name() const override { return m_name; }
  bool level() const override { return m_level; }
  double voltage() const override { return m_level ? 5.0 : 0.0; }
  const std::vector<ky::sim::PinChange>& changes() const override { return m_changes; }
  void clearChanges() override { m_changes.clear(); }
  // The resistance is ignored: any host drive loses to a driving chip, whatever its ohms.
  void drive(bool level, double) override {
    m_outside = level;
    settle();
  }
  void driveVoltage(double volts, double ohms) override { drive(volts > 2.5, ohms); }
  // A released host side reads high, the idle level, so the line stays quiet until something pulls
  // it low.
  void release() override { drive(true, 1e8); }
  void chipDrives(std::optional<bool> level) {
    m_chip = level;
    settle();
  }
  uint64_t now = 0;

 private:
  // Only real changes are logged: a chip driving low against a high host logs false, and its
  // release logs true again only if m_outside is still high.
  void settle() {
    bool level = m_chip ? *m_chip : m_outside;
    if (level == m_level) return;
    m_level = level;
    m_changes.push_back({now, level});
    if (onChange) onChange(now, level);
  }
  std::string m_name = "RB7";
  bool m_level = true, m_outside = true;
  std::optional<bool> m_chip;
  std::vector<ky::sim::PinChange> m_changes;
};

class FakeChip : public ky::sim::Chip {
 public:
  explicit FakeChip(Wire& wire) : m_wire(wire) {}
  void setCrystal(double) override {}
  double crystal() const override { return 4e6; }
  void reset() override {}
  uint64_t cycles() const override { return m_wire.now; }
  // Each due action is moved out and erased before it runs, so it can schedule more through at()
  // without breaking the loop. now is set to the action's cycle first, so its wire changes carry
  // that cycle; afterwards now jumps to end.
  void run(uint64_t n) override {
    const uint64_t end = m_wire.now + n;
    while (!m_events.empty() && m_events.begin()->first <= end) {
      m_wire.now = m_events.begin()->first;
      auto action = std::move(m_events.begin()->second);
      m_events.erase(m_events.begin());
      action();
    }
    m_wire.now = end;
  }
  bool runTo(uint32_t, uint64_t) override { return false; }
  uint32_t pc() const override { return 0; }
  int ram(uint32_t) const override { return -1; }
  void setRam(uint32_t, uint8_t) override {}
  int eepromSize() const override { return 0; }
  int eeprom(uint32_t) const override { return -1; }
  void setEeprom(uint32_t, uint8_t) override {}
  uint32_t programWord(uint32_t) const override { return 0; }
  ky::sim::Pin* pin(const std::string&) override { return &m_wire; }
  // A cycle already reached runs at once. The multimap keeps actions due on the same cycle in the
  // order they were added.
  void at(uint64_t cycle, std::function<void()> action) override {
    if (cycle <= m_wire.now) return action();
    m_events.emplace(cycle, std::move(action));
  }

 private:
  Wire& m_wire;
  std::multimap<uint64_t, std::function<void()>> m_events;
};

// About 104.17 cycles, since a 4 MHz crystal gives 1e6 instruction cycles a second.
constexpr double kBit = 1e6 / 9600;  // cycles of a bit at 4 MHz

// The chip sends a byte on the wire from `start`, driving it hard.
void chipSends(FakeChip& chip, Wire& wire, uint8_t byte, uint64_t start) {
  // Bit 0 is the start (low), bits 1 to 8 are data from the lowest, and bit 9 is the stop (high).
  // Offsets are truncated: bit 3 of a frame starting at 0 lands on cycle 312.
  for (int bit = 0; bit < 10; ++bit) {
    bool level = bit == 0 ? false : bit == 9 ? true : ((byte >> (bit - 1)) & 1) != 0;
    chip.at(start + static_cast<uint64_t>(bit * kBit), [&wire, level] { wire.chipDrives(level); });
  }
  // After the stop bit the chip stops driving, handing the wire back to the host.
  chip.at(start + static_cast<uint64_t>(10 * kBit), [&wire] { wire.chipDrives(std::nullopt); });
}

TEST(SerialLine, EchoesTheHostAndTellsTheChipsAnswerApart) {
  Wire wire;
  FakeChip chip(wire);
  ky::sim::SerialLine line(chip, wire, ky::sim::UartFormat{9600});
  for (uint8_t b : {0x52, 0x08, 0x00}) line.send(b);  // 'R' 08h 00h
  chip.run(100);
  // Three host frames take 3125 cycles; starting 200 cycles later keeps the chip's frame clear of
  // the echoes.
  chipSends(chip, wire, 0x5A, static_cast<uint64_t>(3 * 10 * kBit + 200));
  chip.run(static_cast<uint64_t>(5 * 10 * kBit));
  std::vector<HeardByte> heard = line.take();
  ASSERT_EQ(heard.size(), 4u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(heard[i].echo) << i;
    EXPECT_EQ(heard[i].sentIndex, i);
  }
  EXPECT_EQ(heard[0].value, 'R');
  EXPECT_EQ(heard[2].value, 0x00);
  // back to back: each frame starts where the one before ended
  EXPECT_NEAR(static_cast<double>(heard[1].cycle - heard[0].cycle), 10 * kBit, 1.0);
  EXPECT_FALSE(heard[3].echo);
  EXPECT_EQ(heard[3].value, 0x5A);
  EXPECT_FALSE(heard[3].framingError);
}

TEST(SerialLine, HoldKeepsTheWireLowAndTheBytesWaiting) {
  Wire wire;
  FakeChip chip(wire);
  ky::sim::SerialLine line(chip, wire, ky::sim::UartFormat{9600});
  line.hold(true);
  line.send('?');
  chip.run(3000);
  EXPECT_FALSE(wire.level());
  EXPECT_EQ(line.pending(), 1u);
  EXPECT_FALSE(line.quietFor(1));
  std::vector<HeardByte> held = line.take();  // the held wire reads as a break
  ASSERT_FALSE(held.empty());
  EXPECT_TRUE(held[0].framingError);
  EXPECT_FALSE(held[0].echo);
  line.hold(false);
  // Twelve bit times cover the ten-bit frame of the held byte once the wire is freed.
  chip.run(static_cast<uint64_t>(12 * kBit));
  std::vector<HeardByte> heard = line.take();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_TRUE(heard[0].echo);
  EXPECT_EQ(heard[0].value, '?');
  chip.run(static_cast<uint64_t>(15 * kBit));
  EXPECT_TRUE(line.quietFor(1.5));
}

// The host hears the wire, not what it meant to send: the chip pulling the wire low through
// data bits 1 to 6 of FFh makes its echo 81h.
TEST(SerialLine, AChipDrivingThroughAFrameChangesItsEcho) {
  Wire wire;
  FakeChip chip(wire);
  ky::sim::SerialLine line(chip, wire, ky::sim::UartFormat{9600});
  // 213 falls inside data bit 1 of the first frame and 838 inside data bit 7, before that bit's
  // middle (about 885), so bit 7 still reads high.
  chip.at(static_cast<uint64_t>(2 * kBit + 5), [&wire] { wire.chipDrives(false); });
  chip.at(static_cast<uint64_t>(8 * kBit + 5), [&wire] { wire.chipDrives(std::nullopt); });
  line.send(0xFF);
  // The second frame starts near cycle 1042, after the chip has let go, so its echo is untouched.
  line.send(0x41);
  chip.run(static_cast<uint64_t>(25 * kBit));
  std::vector<HeardByte> heard = line.take();
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_TRUE(heard[0].echo);
  EXPECT_EQ(heard[0].sentIndex, 0u);
  EXPECT_EQ(heard[0].value, 0x81);
  EXPECT_TRUE(heard[1].echo);
  EXPECT_EQ(heard[1].sentIndex, 1u);
  EXPECT_EQ(heard[1].value, 0x41);
}

}  // namespace
