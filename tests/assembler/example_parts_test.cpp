// Every example compiled for every shipped part, on files in memory. The compiler may refuse a
// part (no UART, no EEPROM, too small ...), but then with an error line; what it accepts, the
// pager and the assembler must accept too, or a user gets a SRC file that never becomes a HEX.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <regex>
#include <thread>

#include "chain_build.h"
#include "common/paths.h"
#include "common/textfile.h"
#include "shipped_parts.h"

namespace {

namespace fs = std::filesystem;

struct Example {
  std::string name;
  std::vector<std::string> lines;
};

std::vector<Example> examples() {
  std::vector<Example> all;
  for (const auto& entry : fs::directory_iterator(KY_EXAMPLE_PROGRAMS))
    if (ky::upper(entry.path().extension().string()) == ".BAS")
      if (auto lines = ky::readLines(entry.path().string()))
        all.push_back({entry.path().stem().string(), *lines});
  std::sort(all.begin(), all.end(), [](const Example& a, const Example& b) { return a.name < b.name; });
  return all;
}

// The example's DEVICE line names `part` instead, its options kept: "DEFINE DEVICE 12F509,
// IRC_OSC" becomes "DEFINE DEVICE 16C505, IRC_OSC", so the compiler judges them for that part.
std::vector<std::string> onPart(std::vector<std::string> lines, const std::string& part) {
  for (std::string& l : lines) {
    if (ky::upper(l).rfind("DEFINE DEVICE", 0) != 0) continue;
    size_t start = l.find_first_not_of(" =", 13);
    size_t end = l.find_first_of(", ", start);
    l = "DEFINE DEVICE " + part + (end == std::string::npos ? "" : l.substr(end));
  }
  return lines;
}

using ky::test::Outcome;
using ky::test::Verdict;

Verdict build(const std::vector<std::string>& source) {
  ky::MemoryFiles files;
  return ky::test::buildProgram(source, files);
}

TEST(ExampleParts, WhatTheCompilerAcceptsBecomesAHexFile) {
  const std::vector<std::string> parts = ky::test::shippedParts();
  const std::vector<Example> programs = examples();
  ASSERT_GT(parts.size(), 50u);
  ASSERT_GT(programs.size(), 5u);
  struct Cell {
    const Example* example;
    std::string part;
    Verdict verdict{Outcome::Built, ""};
  };
  std::vector<Cell> cells;
  for (const Example& e : programs)
    for (const std::string& part : parts) cells.push_back({&e, part});

  // the runs share nothing but the registries filled on the first compilation, so one runs alone
  cells.front().verdict = build(onPart(cells.front().example->lines, cells.front().part));
  std::atomic<size_t> next = 1;
  auto worker = [&] {
    for (size_t i = next++; i < cells.size(); i = next++)
      cells[i].verdict = build(onPart(cells[i].example->lines, cells[i].part));
  };
  // the assembler reports each HEX file and the pager each error: not wanted a thousand times
  std::cout.setstate(std::ios::failbit);
  std::cerr.setstate(std::ios::failbit);
  std::vector<std::thread> threads(std::max(2u, std::thread::hardware_concurrency()));
  for (auto& t : threads) t = std::thread(worker);
  for (auto& t : threads) t.join();
  std::cout.clear();
  std::cerr.clear();

  int built = 0, refused = 0;
  for (const Cell& c : cells) {
    SCOPED_TRACE(c.example->name + " on " + c.part);
    built += c.verdict.outcome == Outcome::Built;
    refused += c.verdict.outcome == Outcome::Refused;
    EXPECT_NE(c.verdict.outcome, Outcome::FailedAfter) << c.verdict.detail;
    EXPECT_NE(c.verdict.outcome, Outcome::RefusedSilently) << "refused without an error line";
  }
  std::cout << cells.size() << " builds: " << built << " built, " << refused << " refused by the compiler\n";
  // every example builds for the part it was written for, so the matrix cannot pass empty
  EXPECT_GE(built, static_cast<int>(programs.size()));
}

// The 16F887 replaces the 16F877A on today's boards: what was written for the one must build for
// the other, not merely be refused with a reason.
TEST(ExampleParts, The16F877AExamplesBuildForThe16F887) {
  int named = 0;
  for (const Example& e : examples()) {
    bool for877a = std::any_of(e.lines.begin(), e.lines.end(), [](const std::string& l) {
      std::string u = ky::upper(l);
      return u.rfind("DEFINE DEVICE", 0) == 0 && u.find("16F877A") != std::string::npos;
    });
    if (!for877a) continue;
    ++named;
    Verdict v = build(onPart(e.lines, "16F887"));
    EXPECT_EQ(v.outcome, Outcome::Built) << e.name << ": " << v.detail;
  }
  EXPECT_GE(named, 1);
}

// The enhanced core's 14-pin 16F1825 has ports A and C only: with the example's pins of ports B
// and D moved to the same bits of port C, these build; the others are refused with a reason.
TEST(ExampleParts, ExamplesBuildForThe16F1825WithTheirPinsOnPortC) {
  const std::map<std::string, Outcome> expected = {
      {"blink", Outcome::Built},
      {"eeprom_counter", Outcome::Built},
      {"i2c_eeprom", Outcome::Built},
      {"int_counter", Outcome::Built},
      {"lcd_counter", Outcome::Built},
      {"pulse_tone", Outcome::Built},
      {"running_light", Outcome::Built},
      {"factorials", Outcome::Refused},       // PRINT exists on the 16F87x/62x/81x/88 alone
      {"serial_echo", Outcome::Refused},      // likewise
      {"keypad", Outcome::Refused},           // DEFINE KEYS wants eight pins of one port: not on RC
      {"selfprog_loader", Outcome::Refused},  // no self-programming loader for this core
      {"tone_dialer", Outcome::Refused},      // ADCFG2 is a 16F877A A/D code; this part has ANSEL
  };
  const std::regex port(R"(\bR[BD](\b|[0-7]))");
  for (const Example& e : examples()) {
    std::vector<std::string> lines = onPart(e.lines, "16F1825");
    for (std::string& l : lines)
      if (!l.starts_with("'")) l = std::regex_replace(l, port, "RC$1");
    auto want = expected.find(e.name);
    ASSERT_NE(want, expected.end()) << e.name << " is new: say whether it builds for a 16F1825";
    Verdict v = build(lines);
    EXPECT_EQ(v.outcome, want->second) << e.name << ": " << v.detail;
  }
}

}  // namespace
