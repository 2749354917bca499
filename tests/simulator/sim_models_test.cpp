// The engine's parts that need no simulator: the UART line models, ky-target's line faults and
// the symbol reader.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "simulator/engine/symbols.h"
#include "simulator/engine/uart.h"
#include "simulator/target/linkfaults.h"

namespace {

using ky::sim::Parity;
using ky::sim::UartByte;
using ky::sim::UartFormat;
using ky::sim::UartReceiver;
using ky::sim::UartTransmitter;

constexpr double kRate = 1e6;  // ticks per second: 1 MHz cycles (a 4 MHz crystal)

// Carries a transmitter's line to a receiver tick by tick, as the wire would.
std::vector<UartByte> carry(UartTransmitter& tx, UartReceiver& rx, uint64_t until) {
  for (uint64_t t = 0; t <= until; ++t) rx.edge(t, tx.level(t));
  rx.advance(until);
  return rx.take();
}

// 'K' = 4Bh in 8N1: start 0, data bits from the lowest (1 1 0 1 0 0 1 0), stop 1.
TEST(UartTransmitter, SendsTheFrameLowestBitFirst) {
  UartFormat f{9600};
  UartTransmitter tx(f, kRate);
  std::vector<uint64_t> edges = tx.send('K', 1000);
  ASSERT_EQ(edges.size(), 11u);
  EXPECT_EQ(edges.front(), 1000u);
  EXPECT_EQ(edges.back(), 1000u + static_cast<uint64_t>(std::ceil(10 * kRate / 9600)));
  std::string levels;
  for (int bit = 0; bit < 10; ++bit)
    levels += tx.level(1000 + static_cast<uint64_t>((bit + 0.5) * kRate / 9600)) ? '1' : '0';
  EXPECT_EQ(levels, "0110100101");
  EXPECT_TRUE(tx.level(edges.back() + 5));
}

TEST(UartFormat, ParityBitAndInvertedLine) {
  struct Case {
    unsigned value;
    int bits;
    Parity parity;
    bool bit;
  } const cases[] = {
      {0x41, 7, Parity::Even, false}, {0x41, 7, Parity::Odd, true},   // two ones
      {0x07, 8, Parity::Even, true},  {0x07, 8, Parity::Odd, false},  // three ones
      {0xC1, 7, Parity::Even, false}, {0xC1, 8, Parity::Even, true},  // bit 7 counts only in eight
  };
  for (const Case& c : cases) EXPECT_EQ(ky::sim::parityBit(c.value, c.bits, c.parity), c.bit) << c.value;
  // 7E1 'A': 0 1000001 0 1, inverted on the wire
  UartFormat f{9600, 7, Parity::Even, 1, true};
  UartTransmitter tx(f, kRate);
  tx.send('A', 0);
  std::string levels;
  for (int bit = 0; bit < 10; ++bit)
    levels += tx.level(static_cast<uint64_t>((bit + 0.5) * kRate / 9600)) ? '1' : '0';
  EXPECT_EQ(levels, "1011111010");
}

TEST(UartReceiver, ReadsBackEveryFormatBackToBack) {
  const UartFormat formats[] = {{9600},
                                {9600, 8, Parity::Even},
                                {9600, 8, Parity::Odd},
                                {9600, 7, Parity::Even},
                                {9600, 7, Parity::Odd},
                                {19200, 8, Parity::None, 2},
                                {2400, 8, Parity::None, 1, true}};
  const uint8_t bytes[] = {0x00, 0x55, 0xFF, 0xA5, 0x3F};
  for (const UartFormat& f : formats) {
    UartTransmitter tx(f, kRate);
    UartReceiver rx(f, kRate);
    for (uint8_t b : bytes) tx.send(b, 50);
    std::vector<UartByte> got = carry(tx, rx, tx.freeAt() + 100);
    ASSERT_EQ(got.size(), std::size(bytes)) << f.dataBits << " bits, baud " << f.baud;
    for (size_t i = 0; i < got.size(); ++i) {
      uint8_t want = f.dataBits == 7 ? bytes[i] & 0x7F : bytes[i];
      EXPECT_EQ(got[i].value, want);
      EXPECT_FALSE(got[i].framingError);
      EXPECT_FALSE(got[i].parityError);
    }
  }
}

// A sender off by 4 % is read; by 6 %, the stop bit (slow sender) or the last data bit and the
// next start (fast sender) land on the wrong samples.
TEST(UartReceiver, ToleratesTheBitTimeOfARealReceiver) {
  struct Case {
    double factor;
    bool read;
  } const cases[] = {{0.96, true}, {1.04, true}, {0.94, false}, {1.06, false}};
  for (const Case& c : cases) {
    UartFormat sent{9600 * c.factor};
    UartTransmitter tx(sent, kRate);
    UartReceiver rx(UartFormat{9600}, kRate);
    tx.send(0x80, 10);
    tx.send(0x00, 10);
    std::vector<UartByte> got = carry(tx, rx, tx.freeAt() + 2000);
    bool clean = got.size() == 2 && got[0].value == 0x80 && got[1].value == 0x00 && !got[0].framingError &&
                 !got[1].framingError;
    EXPECT_EQ(clean, c.read) << "sender at " << c.factor << " of the baud";
  }
}

TEST(UartReceiver, IgnoresAGlitchAndReportsABreak) {
  UartReceiver rx(UartFormat{9600}, kRate);
  rx.edge(100, false);
  rx.edge(120, true);  // a fifth of a bit
  rx.advance(5000);
  EXPECT_TRUE(rx.take().empty());
  rx.edge(6000, false);  // held low for two frames
  rx.edge(8100, true);
  rx.advance(12000);
  std::vector<UartByte> got = rx.take();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].value, 0);
  EXPECT_TRUE(got[0].framingError);
  EXPECT_EQ(got[0].tick, 6000u);
}

TEST(UartReceiver, FlagsAWrongParity) {
  UartTransmitter tx(UartFormat{9600, 8, Parity::Odd}, kRate);
  UartReceiver rx(UartFormat{9600, 8, Parity::Even}, kRate);
  tx.send(0x12, 0);
  std::vector<UartByte> got = carry(tx, rx, tx.freeAt() + 10);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].value, 0x12);
  EXPECT_TRUE(got[0].parityError);
}

TEST(FaultPlan, ReadsTheFaultsItKnows) {
  struct Case {
    const char* text;
    bool ok;
  } const cases[] = {{"drop@3", true},     {"noecho@1", true},    {"vanish@2", true},
                     {"checksum@2", true}, {"checksum@2+", true}, {"refuse@0x0C00", true},
                     {"drop@0", false},    {"drop@3+", false},    {"melt@1", false},
                     {"drop", false},      {"checksum@x", false}};
  for (const Case& c : cases) {
    ky::sim::FaultPlan plan;
    EXPECT_EQ(plan.add(c.text), c.ok) << c.text;
  }
}

// What the chip receives and the host hears for a session: greeting, read, three writes.
std::vector<uint8_t> session() {
  return {'?',  'R',  0x08, 0x00, 0x01, 'W', 0x0C, 0x00, 0x12, 0x34, 0xAE, 'W',
          0x0C, 0x01, 0x12, 0x34, 0xAD, 'W', 0x0C, 0x02, 0x12, 0x34, 0xAC};
}

TEST(LinkFaults, CountsCommandsAndDamagesTheNamedChecksums) {
  ky::sim::FaultPlan plan;
  plan.add("checksum@2");
  plan.add("refuse@0x0C02");
  ky::sim::LinkFaults faults(plan);
  std::vector<long> commands;
  std::vector<size_t> changed;
  std::vector<uint8_t> bytes = session();
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (faults.fromHost(bytes[i]) != bytes[i]) changed.push_back(i);
    commands.push_back(faults.command());
  }
  EXPECT_EQ(commands,
            (std::vector<long>{1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 5, 5, 5, 5, 5, 5}));
  EXPECT_EQ(changed, (std::vector<size_t>{16, 22}));  // the second write's checksum, the refused one's
  // the refused write's 'C' is heard as 'A'; other answers pass
  EXPECT_EQ(faults.answer('C'), std::optional<uint8_t>('A'));
  EXPECT_EQ(faults.answer('K'), std::optional<uint8_t>('K'));
}

TEST(LinkFaults, DropsAnswersAndEchoesFromTheirCommand) {
  ky::sim::FaultPlan plan;
  plan.add("drop@2");
  plan.add("noecho@3");
  ky::sim::LinkFaults faults(plan);
  faults.fromHost('?');
  EXPECT_EQ(faults.answer('?'), std::optional<uint8_t>('?'));
  EXPECT_EQ(faults.echo('?', 1), std::optional<uint8_t>('?'));
  faults.fromHost('Q');
  EXPECT_FALSE(faults.answer('K'));
  EXPECT_EQ(faults.echo('Q', 2), std::optional<uint8_t>('Q'));
  EXPECT_FALSE(faults.echo('?', 3));
  EXPECT_FALSE(faults.vanishNow());
}

TEST(Symbols, ListingAndSymbolFileGiveAddresses) {
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("ky_symbols_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  {
    std::ofstream lst(dir / "P.LST", std::ios::binary);
    lst << "Za_ZUZ16 listing of P.SRC, device 12F509\r\n\r\n0000 0A05  1  1 START goto X\r\n"
           "SYMBOLS\r\n$$SPBIOS             L 000E\r\nARG1                 = 0009\r\nTOTAL                = "
           "00B2\r\n";
    std::ofstream tds(dir / "P.tds", std::ios::binary);
    tds << "XV~B0~32\r\nWIDE~W1~16\r\nKONST~C~5\r\nARG1~B0~99\r\n";
  }
  ky::sim::Symbols s;
  ASSERT_TRUE(s.readListing((dir / "P.LST").string()));
  s.readTds((dir / "P.tds").string());
  EXPECT_EQ(s.device(), "12F509");
  // clang-format off
  struct Case { const char* text; std::optional<uint32_t> address; } const cases[] = {
      {"$$SPBIOS", 0x0E}, {"arg1", 9}, {"ARG1+1", 10}, {"XV", 32},
      {"TOTAL", 0x32},  // 12-bit core: bank bits are in the offset
      {"WIDE", 0x10},   // bank 1 offset 16 on a 12-bit core
      {"KONST", std::nullopt}, {"0x20", 0x20}, {"$20", 0x20}, {"32", 32}, {"NOPE", std::nullopt}};
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(s.address(c.text), c.address) << c.text;
  EXPECT_FALSE(s.readListing((dir / "none.LST").string()));
  std::filesystem::remove_all(dir);
}

}  // namespace
