// The serial loader directives and SELFPROG: every refusal, where each mode puts the loader, the
// return point, the bit timing shared with the serial statements, and the teaching board's single
// step.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "assembler/za_zuz16.h"
#include "common/filesystem.h"
#include "common/textfile.h"
#include "compiler/core/driver.h"
#include "compiler/core/emit.h"
#include "compiler/statements/selfprog/selfprog.h"
#include "test_util.h"

namespace ky::compiler {
namespace {

struct Compiled {
  int error = 0;
  std::vector<std::string> src;
};

Compiled compile(const std::string& device, const std::vector<std::string>& lines,
                 const std::string& xtal = "") {
  test::ScratchFolder dir;
  std::string bytes = "DEFINE DEVICE = " + device + ", WDT_OFF\r\n";
  if (!xtal.empty()) bytes += "XTAL " + xtal + "\r\n";
  for (const auto& l : lines) bytes += l + "\r\n";
  dir.write("T.bas", bytes);
  dir.run({"T", "/E"}, {}, std::string(KY_PROGRAM_DIR) + "/");
  return {test::errorNumber(test::readTextLines((dir.path() / "T.ERR").string())),
          test::readTextLines((dir.path() / "T.SRC").string())};
}

size_t indexOf(const std::vector<std::string>& src, const std::string& prefix) {
  auto it =
      std::find_if(src.begin(), src.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
  return static_cast<size_t>(it - src.begin());
}

bool has(const std::vector<std::string>& src, const std::string& prefix) {
  return indexOf(src, prefix) < src.size();
}

TEST(SelfProgram, Errors) {
  struct Case {
    const char* device;
    std::vector<std::string> lines;
    int error;
  };
  const Case cases[] = {
      {"16F84", {"$SELFPRG 0, 6, 7"}, 51},   // not a self-programming part
      {"12F509", {"$SELFPRG 0, 6, 7"}, 51},  // 12-bit core
      {"18F452", {"$SELFPRG 0, 6, 7"}, 17},  // 18-series ports are F80h..F88h
      {"18F452", {"$SELFPRG 0, 3977, 7"}, 17},
      {"16F84", {"$DEBUG 0, 6, 7"}, 51},
      {"16F877A", {"$SELFPRG 5, 6, 7"}, 17},  // mode
      {"16F877A", {"$SELFPRG 0, 4, 7"}, 17},  // port below RA
      {"16F877A", {"$SELFPRG 0, 10, 7"}, 17},
      {"16F877A", {"$SELFPRG 0, 6, 8"}, 17},  // bit
      {"16F877A", {"$SELFPRG 0, 6"}, 14},
      {"16F877A", {"SELFPROG"}, 17},                    // without $SELFPRG
      {"16F877A", {"$DEBUG 0, 6, 7", "SELFPROG"}, 17},  // $DEBUG's pin is not $SELFPRG
      {"16F877A", {"$SELFPRG 0, 6, 7", "SELFPROG 3"}, 14},
      {"16F877A", {"$SELFPRG 2, 6, 7", "HIGH RB.0"}, 70},  // nothing returns to the program
      {"16F877A", {"$SELFPRG 4, 6, 7", "HIGH RB.0"}, 70},
      {"16F877A", {"$SELFPRG 2, 6, 7", "SELFPROG", "SELFPROG"}, 1},  // two return points
      {"16F877A", {"$DEBUG 1, 6, 7", "HIGH RB.0"}, 56},              // single step without this loader
      {"16F877A", {"XTAL 1", "$SELFPRG 0, 6, 7"}, 18},               // 9600 baud too fast
  };
  for (const Case& c : cases) {
    Compiled r = compile(c.device, c.lines);
    EXPECT_EQ(r.error, c.error) << c.device << ": " << c.lines.back();
  }
  // what the refusals above refuse is accepted otherwise
  for (const std::vector<std::string>& ok : {std::vector<std::string>{"$SELFPRG 0, 6, 7", "SELFPROG"},
                                             {"$SELFPRG 2, 6, 7", "SELFPROG"},
                                             {"$SELFPRG 4, 6, 7", "$DEBUG", "HIGH RB.0"}})
    EXPECT_EQ(compile("16F877A", ok, "20").error, 0) << ok.front();
  EXPECT_EQ(compile("16F628A", {"$SELFPRG 0, 5, 1", "SELFPROG"}).error, 0);
  EXPECT_EQ(compile("18F452", {"$SELFPRG 0, 3968, 0", "SELFPROG"}).error, 0);
  EXPECT_EQ(compile("18F4520", {"$DEBUG 0, 3976, 7", "HIGH RB.0"}).error, 0);
}

// The loader's bit counts come from the serial statements' timing: a warning where SEROUT at
// 9600 baud warns, the counts it loads in $$SPDLY.
TEST(SelfProgram, BitTimingIsTheSerialFamilys) {
  for (double xtal : {4.0, 20.0}) {
    CompilerState s = test::StatementState("16F877A");
    s.Runtime.XtalMHz = xtal;
    BitCounts serial, loader;
    ASSERT_TRUE(ComputeBitCounts(s, 9600, kLoaderBitOverhead, loader));
    int loaderWarning = s.PendingWarning;
    s.PendingWarning = 0;
    ASSERT_TRUE(ComputeBitCounts(s, 9600, SerialLoop::Send, serial));
    EXPECT_EQ(loaderWarning, s.PendingWarning) << xtal;
    // one bit within half an instruction step of the bit time
    double cycles = loader.outer * (4 * loader.inner + 5) + kLoaderBitOverhead;
    EXPECT_NEAR(cycles, xtal * 1e6 / 4 / 9600, 2.0) << xtal;
  }
  // 20 MHz: 520.8 cycles a bit, 4 * 124 + 5 + 18 = 519 in one outer pass
  Compiled r = compile("16F877A", {"$SELFPRG 0, 6, 7", "SELFPROG"}, "20");
  size_t at = indexOf(r.src, "$$SPDLY ");
  ASSERT_LT(at + 2, r.src.size());
  EXPECT_EQ(r.src[at], LabelledInstructionLine("$$SPDLY", "movlw", "124"));
  EXPECT_EQ(r.src[at + 2], test::I("movlw", "1"));
}

// Where each mode puts the loader, and what SELFPROG writes.
TEST(SelfProgram, PlacementByMode) {
  Compiled m0 = compile("16F877A", {"$SELFPRG 0, 6, 7", "SELFPROG"}, "20");
  ASSERT_EQ(m0.error, 0);
  EXPECT_TRUE(has(m0.src, ";         $SELFPRG"));
  EXPECT_EQ(m0.src[indexOf(m0.src, "$_COLDX") + 1].rfind("$_COLDY", 0), 0u);
  EXPECT_LT(indexOf(m0.src,
                    "$\xB0"
                    "END_X"),
            indexOf(m0.src, "$$SPBIOS"));
  EXPECT_TRUE(has(m0.src, test::I("goto", "$$SPBIOS")));
  EXPECT_FALSE(has(m0.src, "$$SPRET_"));
  EXPECT_TRUE(has(m0.src, test::I("goto", "0")));  // quitting restarts

  Compiled m2 = compile("16F877A", {"$SELFPRG 2, 6, 7", "SELFPROG"}, "20");
  size_t jump = indexOf(m2.src, test::I("goto", "$$SPBIOS"));
  ASSERT_LT(jump + 1, m2.src.size());
  EXPECT_EQ(m2.src[jump + 1], "$$SPRET_");
  EXPECT_TRUE(has(m2.src, test::I("goto", "$$SPRET_")));
  EXPECT_LT(indexOf(m2.src,
                    "$\xB0"
                    "END_X"),
            indexOf(m2.src, "$$SPBIOS"));

  Compiled m1 = compile("16F877A", {"$SELFPRG 1, 6, 7", "SELFPROG"}, "20");
  size_t coldx = indexOf(m1.src, "$_COLDX");
  EXPECT_EQ(m1.src[coldx + 1], test::I("LJMP", "$SPBIOSX"));
  EXPECT_FALSE(has(m1.src, "$$SPBIOS "));

  Compiled m3 = compile("16F877A", {"$SELFPRG 3, 6, 7", "SELFPROG"}, "20");
  coldx = indexOf(m3.src, "$_COLDX");
  EXPECT_EQ(m3.src[coldx + 2].rfind("$$SPBIOS", 0), 0u);
  size_t org = indexOf(m3.src, "          org     100h");
  EXPECT_LT(indexOf(m3.src, "$$SPBEND"), org);
  EXPECT_EQ(m3.src[org + 1].rfind("$_COLDY", 0), 0u);
  EXPECT_GT(indexOf(m3.src,
                    "$\xB0"
                    "END_X"),
            org);
  EXPECT_TRUE(has(m3.src, test::I("jb", "ERR_,3,$_COLDY")));  // a silent host: the program starts

  Compiled m4 = compile("16F877A", {"$SELFPRG 4, 6, 7", "$DEBUG", "HIGH RB.0"}, "20");
  coldx = indexOf(m4.src, "$_COLDX");
  EXPECT_EQ(m4.src[coldx + 1], test::I("goto", "$_COLDY"));
  EXPECT_EQ(m4.src[coldx + 3].rfind("$$SPBIOS", 0), 0u);
  org = indexOf(m4.src, "          org     100h");
  EXPECT_EQ(m4.src[org - 1], LabelledInstructionLine("$$SPRET_", "goto", "$_START"));
  EXPECT_EQ(m4.src[org + 1].rfind("$_COLDY", 0), 0u);
  // the single-step routines do not fit below 100h beside the loader: they follow the program
  EXPECT_GT(indexOf(m4.src, "$$_SSTEPy "), indexOf(m4.src,
                                                   "$\xB0"
                                                   "END_X"));
  EXPECT_LT(indexOf(m4.src, "$$_SSTEPy "), m4.src.size());
}

// Parts that only clear bits when they write erase a row before its first word; the others do not.
// (gpsim reads no program memory of these parts, so this stays a check of the text.)
TEST(SelfProgram, RowErasePartsEraseBeforeTheFirstWordOfARow) {
  const std::pair<const char*, bool> parts[] = {{"16F88", true}, {"16F819", true}, {"16F877A", false}};
  for (const auto& [device, erases] : parts) {
    Compiled r = compile(device, {"$SELFPRG 0, 6, 7", "SELFPROG"}, "20");
    ASSERT_EQ(r.error, 0) << device;
    size_t erase = indexOf(r.src, test::I("bsf", "0Ch,4"));
    EXPECT_EQ(erase < r.src.size(), erases) << device;
    if (!erases) continue;
    std::vector<std::string> want = {
        test::I("movf", "ARG4,w"), test::I("andlw", "31"),  test::I("jnz", "$$SPPRGW"),
        test::I("bsf", "0Ch,4"),   test::I("movlw", "55h"), test::I("movwf", "0Dh"),
        test::I("movlw", "0AAh"),  test::I("movwf", "0Dh"), test::I("bsf", "0Ch,1")};
    ASSERT_GE(erase, 3u);
    EXPECT_EQ(std::vector<std::string>(r.src.begin() + erase - 3, r.src.begin() + erase + 6), want) << device;
  }
}

// 18-series parts: the first word of a 64-byte block erases it, the last word of the write block
// (8 bytes on the 18FXX2 parts, 32 on the newer ones) starts the write. In modes 3 and 4 the
// program starts at 200h.
TEST(SelfProgram, EighteenSeriesWriteBlocks) {
  const std::pair<const char*, int> parts[] = {{"18F242", 8}, {"18F252", 8},   {"18F442", 8},
                                               {"18F452", 8}, {"18F2520", 32}, {"18F4520", 32}};
  for (const auto& [device, block] : parts) {
    Compiled r = compile(device, {"$SELFPRG 3, 3969, 7", "SELFPROG"}, "20");
    ASSERT_EQ(r.error, 0) << device;
    EXPECT_TRUE(has(r.src, "          org     200h")) << device;
    size_t erase = indexOf(r.src, test::I("andlw", "63"));
    ASSERT_LT(erase + 3, r.src.size()) << device;
    EXPECT_EQ(r.src[erase + 3], test::I("bsf", "EECON1,4")) << device;  // behind btfss status,2 / bra
    size_t write = indexOf(r.src, test::I("andlw", std::to_string(block - 1)));
    ASSERT_LT(write + 1, r.src.size()) << device;
    EXPECT_EQ(r.src[write + 1], test::I("xorlw", std::to_string(block - 2))) << device;
  }
}

// The loader makes its inputs digital, unless the program sets its A/D inputs up itself: then the
// program's choice stands (the start-up code writes it; a $DEBUG start must not undo it).
TEST(SelfProgram, LoaderLeavesTheProgramsAnalogSetUp) {
  for (const char* device : {"16F877A", "16F877A, ADCFG4"}) {
    Compiled r = compile(device, {"$DEBUG 0, 6, 7", "HIGH RB.0"}, "20");
    ASSERT_EQ(r.error, 0) << device;
    size_t init = indexOf(r.src, "$$SPINIT");
    size_t end = std::find(r.src.begin() + init, r.src.end(), test::I("retlw", "0")) - r.src.begin();
    std::vector<std::string> body(r.src.begin() + init, r.src.begin() + end);
    bool ownSetUp = std::string(device).find("ADCFG") != std::string::npos;
    EXPECT_EQ(std::count(body.begin(), body.end(), test::I("movwf", "ADCON1")), ownSetUp ? 0 : 1) << device;
  }
}

// $DEBUG: each statement reports its address before its code; the start waits for the host.
TEST(SelfProgram, SingleStepHooks) {
  Compiled r = compile("16F877A", {"$DEBUG 0, 6, 7", "HIGH RB.0"}, "20");
  ASSERT_EQ(r.error, 0);
  size_t start = indexOf(r.src, ";*****  main program  *****");
  ASSERT_LT(start + 1, r.src.size());
  EXPECT_EQ(r.src[start + 1], test::I("lcall", "$$_S_S_Iz"));
  EXPECT_FALSE(has(r.src, ";         $SELFPRG"));
  size_t hook = indexOf(r.src, test::I("movlw", "$$ >> 8"));
  ASSERT_LT(hook + 4, r.src.size());
  EXPECT_EQ(r.src[hook + 4], test::I("lcall", "$$_SSTEPy"));
  EXPECT_TRUE(has(r.src, "$$_SSTEPy "));
  EXPECT_LT(hook, indexOf(r.src, test::I("movlw", "1")));
}

// The size estimate counts each statement's hook under $DEBUG: 5 words with call, 9 with lcall
// (16F877A: the pager's two page selects follow it), 6 on 18-series parts, and then the loader
// behind the program. Each "LET XV = 1" is 2 words of code (3 on the 18F452, its movlb); the
// first count fits, the second runs past the ROM. One word more or less per hook would move the
// line between the two.
TEST(SelfProgram, SizeEstimateCountsTheSingleStepHooks) {
  struct Case {
    const char* device;
    const char* debug;
    int fits, tooMany;
  };
  const Case cases[] = {{"16F628A", "$DEBUG 0, 6, 0", 240, 280},       // 2048 words: 7 a statement
                        {"16F877A", "$DEBUG 0, 6, 7", 690, 740},       // 8192: 11
                        {"18F452", "$DEBUG 0, 3969, 7", 1750, 1810}};  // 16384: 9
  for (const Case& c : cases) {
    for (int statements : {c.fits, c.tooMany}) {
      std::vector<std::string> lines = {c.debug, "DEFINE XV = AUTO"};
      lines.insert(lines.end(), statements, "LET XV = 1");
      EXPECT_EQ(compile(c.device, lines).error, statements == c.tooMany ? 29 : 0)
          << c.device << " " << statements;
    }
    // without the hooks the longer program is far from full
    std::vector<std::string> plain = {"DEFINE XV = AUTO"};
    plain.insert(plain.end(), c.tooMany, "LET XV = 1");
    EXPECT_EQ(compile(c.device, plain).error, 0) << c.device;
  }
}

// --- the teaching board ---
// The suite ships no description of the board: these tests lend it the sections of a part of its
// core (16F877A: ROM beyond one page; 16F628A: one page) under the board's name.

std::string boardSection(const std::string& fileBytes, const std::string& part) {
  std::istringstream in(fileBytes);
  std::string section;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (inside && line == ":") break;
    if (inside) section += line + "\r\n";
    inside = inside || line == ":" + part;
  }
  EXPECT_FALSE(section.empty()) << part;
  return ":KY_VANT\r\n" + section + ":\r\n";
}

struct BoardRun {
  MemoryFiles files;
  int error = 0;
  std::vector<std::string> src;
};

std::vector<std::string> memoryLines(const MemoryFiles& files, const std::string& name) {
  std::vector<std::string> lines;
  if (auto bytes = files.readBytes(name)) {
    std::istringstream in(*bytes);
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
  }
  return lines;
}

void compileOnBoard(BoardRun& r, const std::string& part, const std::vector<std::string>& lines) {
  for (const char* name : {"Ky_DOD16.PIC", "DEFAULT.EQU"}) {
    std::optional<std::string> bytes = readBytes(std::string(KY_DATA_DIR) + "/" + name);
    ASSERT_TRUE(bytes) << name;
    r.files.writeBytes(std::string("prog/") + name, *bytes + boardSection(*bytes, part));
  }
  ASSERT_TRUE(r.files.load("prog/ky_dod16.txt", std::string(KY_DATA_DIR) + "/ky_dod16.txt"));
  std::string source = "DEFINE DEVICE = KY_VANTA, WDT_OFF\r\nXTAL 20\r\n";
  for (const auto& l : lines) source += l + "\r\n";
  r.files.writeBytes("T.bas", source);
  std::istringstream in;
  std::ostringstream console;
  compileProgram({{"T", "/E"}, "prog/", &in, &console, &r.files});
  r.error = test::errorNumber(memoryLines(r.files, "T.ERR"));
  r.src = memoryLines(r.files, "T.SRC");
}

// The board takes the loader directives that other parts without self-programming refuse.
TEST(TeachingBoard, TakesTheLoaderDirectives) {
  const std::vector<std::string> programs[] = {{"$SELFPRG 0, 6, 7", "SELFPROG"},
                                               {"$SELFPRG 2, 6, 7", "SELFPROG"},
                                               {"$SELFPRG 3, 6, 7", "SELFPROG"},
                                               {"$DEBUG 0, 6, 7", "HIGH RB.0"},
                                               {"$SELFPRG 2, 6, 7", "$DEBUG", "SELFPROG"}};
  for (const auto& program : programs) {
    BoardRun r;
    compileOnBoard(r, "16F877A", program);
    EXPECT_EQ(r.error, 0) << program.front() << " / " << program.back();
    EXPECT_TRUE(has(r.src, "$$SPBIOS ")) << program.front();
  }
}

// Under $DEBUG every statement calls the entry at 254, which jumps to the step routine (a far
// jump when the ROM has more than one page); the start-up ends by waiting for the host's line.
TEST(TeachingBoard, SingleStepThroughTheEntryAt254) {
  struct Case {
    const char* part;
    const char* pin;
    const char* call;  // call or lcall, by ROM and PAGE
    const char* jump;
  };
  const Case cases[] = {{"16F877A", "7,2", "lcall", "ljmp"}, {"16F628A", "6,0", "call", "goto"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.part);
    BoardRun r;
    std::string debug = std::string("$DEBUG 0, ") + c.pin;
    compileOnBoard(r, c.part, {debug, "HIGH RB.0", "LOW RB.0"});
    ASSERT_EQ(r.error, 0);
    size_t coldx = indexOf(r.src, "$_COLDX");
    ASSERT_LT(coldx + 4, r.src.size());
    std::vector<std::string> entry(r.src.begin() + coldx + 1, r.src.begin() + coldx + 5);
    EXPECT_EQ(entry, (std::vector<std::string>{test::I("goto", "$_COLDY"), "          org     254",
                                               LabelledInstructionLine("$$_S_S_I", c.jump, "$$_SSTEPy"),
                                               LabelledInstructionLine("$_COLDY", "goto", "$_START")}));
    size_t start = indexOf(r.src, ";*****  main program  *****");
    ASSERT_LT(start + 3, r.src.size());
    EXPECT_EQ(std::vector<std::string>(r.src.begin() + start + 1, r.src.begin() + start + 4),
              (std::vector<std::string>{test::I("btfss", c.pin), test::I("goto", "$_START"),
                                        test::I(c.call, "$$wnext2")}));
    size_t hooks = std::count(r.src.begin(), r.src.end(), test::I(c.call, "$$_S_S_I"));
    EXPECT_EQ(hooks, 2u);  // one for each statement
    EXPECT_FALSE(has(r.src, test::I(c.call, "$$_SSTEPy")));
    EXPECT_FALSE(has(r.src, "$$_S_S_Iz"));
    EXPECT_GT(indexOf(r.src, "$$_SSTEPy "), indexOf(r.src,
                                                    "$\xB0"
                                                    "END_X"));
    EXPECT_LT(indexOf(r.src, "$$wnext2 "), r.src.size());
  }
}

// Modes 3 and 4 put the loader below 100h: the entry fits between it and the program only as one
// goto; the 3-word far jump would run into the program's start.
TEST(TeachingBoard, EntryBesideTheLoaderBelow100h) {
  BoardRun onePage;
  compileOnBoard(onePage, "16F628A", {"$SELFPRG 3, 6, 0", "$DEBUG", "SELFPROG"});
  ASSERT_EQ(onePage.error, 0);
  size_t org = indexOf(onePage.src, "          org     100h");
  ASSERT_LT(org, onePage.src.size());
  ASSERT_GE(org, 2u);
  EXPECT_EQ(onePage.src[org - 2], "          org     254");
  EXPECT_EQ(onePage.src[org - 1], LabelledInstructionLine("$$_S_S_I", "goto", "$$_SSTEPy"));
  EXPECT_LT(indexOf(onePage.src, "$$SPBEND"), org - 2);
  for (const char* mode : {"$SELFPRG 3, 6, 0", "$SELFPRG 4, 6, 0"}) {
    BoardRun farJump;
    compileOnBoard(farJump, "16F877A", {mode, "$DEBUG", "SELFPROG"});
    EXPECT_EQ(farJump.error, 29) << mode;
  }
}

// The board's program, assembled as the part it was lent: the entry lands at 254 (00FEh) and
// nothing else is placed there.
TEST(TeachingBoard, ProgramAssemblesWithTheEntryAt254) {
  BoardRun r;
  compileOnBoard(r, "16F877A", {"$SELFPRG 2, 6, 7", "$DEBUG", "SELFPROG", "HIGH RB.0"});
  ASSERT_EQ(r.error, 0);
  ASSERT_FALSE(r.src.empty());
  std::string text;
  int swapped = 0;
  for (std::string line : r.src) {
    size_t board = line.find("KY_VANTA");
    if (board != std::string::npos && line[0] != ';') {
      line.replace(board, 8, "16F877A");
      ++swapped;
    }
    text += line + "\r\n";
  }
  ASSERT_EQ(swapped, 1);  // the device line
  r.files.writeBytes("A.SRC", text);
  EXPECT_EQ(za::runAssembler("A", "prog/", r.files), 0);
  EXPECT_EQ(memoryLines(r.files, "A.ERR"), std::vector<std::string>{});
  std::vector<std::string> listing = memoryLines(r.files, "A.LST");
  auto entry = std::find_if(listing.begin(), listing.end(), [](const std::string& l) {
    return l.find("$$_S_S_I  ljmp") != std::string::npos;
  });
  ASSERT_NE(entry, listing.end());
  EXPECT_EQ(entry->rfind("00FE ", 0), 0u) << *entry;
}

// The words below the entry at 254 are taken: a program that just fits the 16F877A's ROM does not
// fit the board lent its sections, 20 statements (220 words) fewer do.
TEST(TeachingBoard, SizeEstimateCountsTheWordsBelowTheEntry) {
  std::vector<std::string> lines = {"$DEBUG 0, 6, 7", "DEFINE XV = AUTO"};
  lines.insert(lines.end(), 680, "LET XV = 1");
  BoardRun fits;
  compileOnBoard(fits, "16F877A", lines);
  EXPECT_EQ(fits.error, 0);
  lines.insert(lines.end(), 20, "LET XV = 1");
  EXPECT_EQ(compile("16F877A", lines, "20").error, 0);
  BoardRun full;
  compileOnBoard(full, "16F877A", lines);
  EXPECT_EQ(full.error, 29);
}

}  // namespace
}  // namespace ky::compiler
