// Zu_DADU's download against a model of the loader on a pseudo-terminal: the main path, the skip
// of unchanged blocks, and each fault the tool must name.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "fake_loader.h"
#include "hosttools/loader/download.h"
#include "hosttools/loader/job.h"
#include "programmer/serial/serial.h"

namespace {

using ky::host::Msg;
using ky::host::Outcome;
using Words = std::map<unsigned, uint16_t>;

// The shipped data folder, used to read program files and to load the message table.
const std::string kData = KY_SOURCE_DIR "/data/";

// Intel HEX with byte addresses, low byte first, as both cores' HEX files keep program words.
std::string hexText(const Words& words) {
  // Writes each word as its own two-byte record at byte address word×2. The checksum is the two's
  // complement of the record's byte sum. For example, word 100h holding 3000h gives address 200h,
  // bytes 02 02 00 00 00 30 summing to 34h, and the line ":020200000030CC".
  std::string text;
  char line[64];
  for (const auto& [word, value] : words) {
    unsigned address = word * 2;
    uint8_t bytes[] = {2, uint8_t(address >> 8), uint8_t(address), 0, uint8_t(value), uint8_t(value >> 8)};
    unsigned sum = 0;
    for (uint8_t b : bytes) sum += b;
    std::snprintf(line, sizeof line, ":02%04X00%02X%02X%02X\n", address, bytes[4], bytes[5], (-sum) & 0xFF);
    text += line;
  }
  return text + ":00000001FF\n";
}

struct Workspace {
  std::string dir;
  Workspace() {
    // `mkdtemp` rewrites the XXXXXX in place, so the template must be a writable array and not a
    // string literal.
    char name[] = "/tmp/zudadu_XXXXXX";
    dir = mkdtemp(name);
  }
  ~Workspace() { std::filesystem::remove_all(dir); }
  // BASE.HEX and the compiler's BASE.SRC with its DEVICE line; the base name.
  std::string program(const Words& words, const std::string& device) {
    // The base has no extension. The tests pass it on as the program name, and both files are
    // found from it.
    std::string base = dir + "/prog";
    std::ofstream(base + ".HEX") << hexText(words);
    std::ofstream(base + ".SRC") << "          DEVICE    " << device << ",HS_OSC,WDT_OFF\r\n";
    return base;
  }
};

// The old program in words 100h..2FFh, the new one differing at the words given.
Words oldProgram() {
  Words w;
  // There are 200h words, each 3000h ORed with the low byte of its address. For example, word 1A5h
  // holds 30A5h.
  for (unsigned k = 0x100; k < 0x300; ++k) w[k] = static_cast<uint16_t>(0x3000 | (k & 0xFF));
  return w;
}

// Keeps the values and drops the addresses, so the result is only correct for a map without gaps,
// loaded from its first word onward.
std::vector<uint16_t> asVector(const Words& w) {
  std::vector<uint16_t> v;
  for (const auto& [k, value] : w) v.push_back(value);
  return v;
}

struct Result {
  Outcome outcome;
  std::vector<ky::host::Note> notes;
  ky::host::DownloadFigures figures;
  bool said(Msg m) const {
    return std::any_of(notes.begin(), notes.end(), [&](const ky::host::Note& n) { return n.number == m; });
  }
  // Returns the first note with that number, or null when there is none.
  const ky::host::Note* find(Msg m) const {
    for (const auto& n : notes)
      if (n.number == m) return &n;
    return nullptr;
  }
};

Result download(kytest::FakeLoader& chip, const ky::host::ProgramFile& file,
                const std::atomic<bool>* cancel = nullptr, unsigned loaderFirst = 0, unsigned loaderEnd = 0) {
  ky::TSerial port;
  port.setCOMPort(port.addPort(chip.path));
  EXPECT_TRUE(port.setActive(true)) << port.lastError();
  ky::host::LoaderLink link(port);
  ky::host::DownloadOptions options;
  // A short connect window, so that the silent-loader cases fail well inside the test's
  // five-second bound.
  options.connectWithin = std::chrono::milliseconds(400);
  ky::host::Download d(file, link, chip.path, options);
  d.loaderFirst = loaderFirst;
  d.loaderEnd = loaderEnd;
  d.cancel = cancel;
  // `onNote` stores every note in `run` for the checks that follow.
  Result run{};
  d.onNote = [&](const ky::host::Note& n) { run.notes.push_back(n); };
  run.outcome = d.run();
  run.figures = d.figures();
  return run;
}

ky::host::ProgramFile readFile(const std::string& base) {
  // Uses `EXPECT`, not `ASSERT`, so the file is returned even when reading it failed.
  ky::host::ProgramFile f = ky::host::readProgramFile(base, "", kData);
  EXPECT_TRUE(f.ok()) << f.detail;
  return f;
}

TEST(Download, WritesOnlyTheBlocksThatDifferAndStartsTheProgram) {
  Workspace ws;
  Words next = oldProgram();
  // The three changed blocks are 104h–107h, 2FCh–2FFh and 300h–303h. At four words per block that
  // makes 12 word writes.
  next[0x105] = 0x2805;  // one word in the block 104h..107h
  next[0x2FF] = 0x0008;  // the last word of the program
  next[0x300] = 0x3412;  // one word more, in a block of its own
  kytest::FakeLoader chip(8192, false);
  chip.load(0x100, asVector(oldProgram()));
  Result run = download(chip, readFile(ws.program(next, "16F877A")));
  ASSERT_EQ(run.outcome, Outcome::Done);
  std::vector<uint16_t> memory = chip.snapshot();
  for (const auto& [word, value] : next) EXPECT_EQ(memory[word], value) << std::hex << word;
  EXPECT_EQ(chip.writes(), 3 * 4) << "three 4-word blocks differ";
  EXPECT_EQ(run.figures.changedBlocks, 3);
  EXPECT_TRUE(chip.quitSeen());
  // The byte count the loader saw must equal the count the download reports as sent.
  EXPECT_EQ(chip.received(), run.figures.bytesSent);
}

TEST(Download, AListedWordWithTheErasedValueReplacesTheOldOne) {
  Workspace ws;
  Words next = oldProgram();
  // 3FFFh is listed in the file, so it counts as a change and is written, not skipped as blank.
  // That is one block of four writes.
  next[0x1A1] = 0x3FFF;
  kytest::FakeLoader chip(8192, false);
  chip.load(0x100, asVector(oldProgram()));
  Result run = download(chip, readFile(ws.program(next, "16F877A")));
  ASSERT_EQ(run.outcome, Outcome::Done);
  EXPECT_EQ(chip.snapshot()[0x1A1], 0x3FFF);
  EXPECT_EQ(chip.writes(), 4);
}

TEST(Download, ChipHoldingTheProgramGetsNoWriteButStarts) {
  Workspace ws;
  kytest::FakeLoader chip(8192, false);
  chip.load(0x100, asVector(oldProgram()));
  Result run = download(chip, readFile(ws.program(oldProgram(), "16F877A")));
  EXPECT_EQ(run.outcome, Outcome::Done);
  EXPECT_EQ(chip.writes(), 0);
  EXPECT_TRUE(run.said(Msg::Unchanged));
  EXPECT_TRUE(chip.quitSeen());
}

// The first 256 words and the loader at the program's end may only be what the chip holds.
TEST(Download, ProtectedWordsThatDifferAreNamedAndNothingIsWritten) {
  Workspace ws;
  struct Case {
    unsigned word;
    unsigned loaderFirst, loaderEnd;
    const char* named;
  } cases[] = {{0x0010, 0, 0, "0010h"}, {0x0280, 0x0270, 0x02A0, "0280h"}};
  for (const Case& c : cases) {
    kytest::FakeLoader chip(8192, false);
    chip.load(0x100, asVector(oldProgram()));
    Words next = oldProgram();
    next[0x105] = 0x2805;  // a change the loader could make, before the protected one
    next[c.word] = 0x1234;
    Result run = download(chip, readFile(ws.program(next, "16F877A")), nullptr, c.loaderFirst, c.loaderEnd);
    EXPECT_EQ(run.outcome, Outcome::Protected) << c.named;
    // The allowed change at 105h is not written either, so the protection check covers the whole
    // program before the first write.
    EXPECT_EQ(chip.writes(), 0) << c.named;
    EXPECT_FALSE(chip.quitSeen());
    const ky::host::Note* n = run.find(Msg::Protected);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->args.at(0), c.named);
  }
}

TEST(Download, EighteenSeriesSpeaksByteAddressesAndWritesWholeEraseBlocks) {
  Workspace ws;
  kytest::FakeLoader chip(16384, true);
  Words old;
  for (unsigned k = 0x100; k < 0x180; ++k) old[k] = static_cast<uint16_t>(0xE000 | k);
  chip.load(0x100, asVector(old));
  Words next = old;
  // This is word 141h, inside the 64-byte erase block at bytes 280h–2BFh. The whole block, 32
  // words, is rewritten.
  next[0x141] = 0x0E05;  // byte address 282h
  Result run = download(chip, readFile(ws.program(next, "18F452")));
  ASSERT_EQ(run.outcome, Outcome::Done);
  std::vector<uint16_t> memory = chip.snapshot();
  for (const auto& [word, value] : next) EXPECT_EQ(memory[word], value) << std::hex << word;
  EXPECT_EQ(chip.writes(), 32) << "one 64-byte erase block, rewritten whole";
}

// A block the loader keeps refusing stops the download after three tries; the notes say where
// the new program is and where the old one remains.
TEST(Download, RefusedBlockIsRetriedThenNamedWithNewAndOldRanges) {
  Workspace ws;
  kytest::LoaderFaults faults;
  // The loader refuses the block holding word 201h. Blocks go in ascending order, so 110h is
  // written first and 2F0h is never reached.
  faults.refuse = {0x0201};
  kytest::FakeLoader chip(8192, false, faults);
  chip.load(0x100, asVector(oldProgram()));
  Words next = oldProgram();
  for (unsigned w : {0x110u, 0x201u, 0x2F0u}) next[w] = 0x0100;
  Result run = download(chip, readFile(ws.program(next, "16F877A")));
  EXPECT_EQ(run.outcome, Outcome::BlockFailed);
  EXPECT_EQ(std::count_if(run.notes.begin(), run.notes.end(), [](auto& n) { return n.number == Msg::Retry; }),
            3);
  const ky::host::Note* ranges = run.find(Msg::Ranges);
  ASSERT_NE(ranges, nullptr);
  // The first argument gives where the new program now is, and the second where the old program
  // remains.
  EXPECT_EQ(ranges->args.at(0), "0110h-0113h");
  EXPECT_EQ(ranges->args.at(1), "0200h-0203h, 02F0h-02F3h");
  std::vector<uint16_t> memory = chip.snapshot();
  EXPECT_EQ(memory[0x110], 0x0100);
  EXPECT_EQ(memory[0x2F0], oldProgram()[0x2F0]);
  EXPECT_FALSE(chip.quitSeen()) << "a half-loaded program must not start";
}

TEST(Download, ChecksumAnswersAreRetriedAndTheDownloadCompletes) {
  Workspace ws;
  kytest::LoaderFaults faults;
  // The first two checksum answers are faulty. Each one is retried, and the download still
  // finishes.
  faults.checksumAnswers = 2;
  kytest::FakeLoader chip(8192, false, faults);
  chip.load(0x100, asVector(oldProgram()));
  Words next = oldProgram();
  next[0x120] = 0x0000;
  Result run = download(chip, readFile(ws.program(next, "16F877A")));
  EXPECT_EQ(run.outcome, Outcome::Done);
  EXPECT_EQ(chip.snapshot()[0x120], 0x0000);
  EXPECT_TRUE(run.said(Msg::Retry));
}

// Faults of the line and of the loader: each ends the run with its own message, bounded in time.
TEST(Download, LineAndLoaderFaultsEachEndWithTheirMessage) {
  struct Case {
    const char* name;
    kytest::LoaderFaults faults;
    Outcome outcome;
    Msg message;
  };
  // Builds a `LoaderFaults` with only the field that the lambda sets.
  auto with = [](auto set) {
    kytest::LoaderFaults f;
    set(f);
    return f;
  };
  std::vector<Case> cases = {
      {"silent loader", with([](auto& f) { f.silent = true; }), Outcome::NoLoader, Msg::NoLoader},
      {"no cable", with([](auto& f) { f.noEcho = true; }), Outcome::NoLoader, Msg::NoLoader},
      {"loader without flash access", with([](auto& f) { f.noFlash = true; }), Outcome::NoFlash,
       Msg::NoFlash},
      {"echo lost mid-way", with([](auto& f) { f.echoLostAfter = 10; }), Outcome::LinkLost, Msg::EchoLost},
      {"port vanishes", with([](auto& f) { f.vanishAfter = 10; }), Outcome::PortGone, Msg::PortGone},
  };
  Workspace ws;
  Words next = oldProgram();
  next[0x150] = 0x0123;
  const std::string base = ws.program(next, "16F877A");
  for (const Case& c : cases) {
    // Each case gets a fresh loader model, so the faults of one case never carry into the next.
    kytest::FakeLoader chip(8192, false, c.faults);
    chip.load(0x100, asVector(oldProgram()));
    const auto started = std::chrono::steady_clock::now();
    Result run = download(chip, readFile(base));
    EXPECT_EQ(run.outcome, c.outcome) << c.name;
    EXPECT_TRUE(run.said(c.message)) << c.name;
    // Every fault must end the run within five seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << c.name;
    // The changed word keeps its old value, and no start is sent.
    EXPECT_EQ(chip.snapshot()[0x150], oldProgram()[0x150]) << c.name;
    EXPECT_FALSE(chip.quitSeen()) << c.name;
  }
}

TEST(Download, CancelLeavesTheChipInTheLoader) {
  Workspace ws;
  kytest::FakeLoader chip(8192, false);
  chip.load(0x100, asVector(oldProgram()));
  Words next = oldProgram();
  next[0x150] = 0x0123;
  // Cancel is already set before the run starts, so no block is written and the program is not
  // started.
  std::atomic<bool> cancel{true};
  Result run = download(chip, readFile(ws.program(next, "16F877A")), &cancel);
  EXPECT_EQ(run.outcome, Outcome::Cancelled);
  EXPECT_EQ(chip.writes(), 0);
  EXPECT_FALSE(chip.quitSeen());
}

TEST(Download, NoLoaderMessageNamesThePortAndWhatToDo) {
  ky::MessageTable english;
  ASSERT_TRUE(english.load(kData + ky::host::kDaduMessagesEnglish));
  // The note's first argument fills in the port in the English message text.
  EXPECT_EQ(ky::host::noteText(english, {Msg::NoLoader, {"/dev/ttyUSB0"}}),
            "no loader answers on /dev/ttyUSB0: hold the loader pin and reset the chip");
}

// File faults end before the port is touched: nothing is sent.
TEST(DownloadJob, BadFilesSendNothing) {
  Workspace ws;
  kytest::FakeLoader chip(8192, false);
  struct Case {
    const char* name;
    std::string hex;
    std::string device;
    Msg message;
  } cases[] = {
      {"missing", "", "16F877A", Msg::FileNotFound},
      {"bad checksum", ":0202000000300C\n:00000001FF\n", "16F877A", Msg::FileBad},
      {"unknown part", hexText({{0x100, 1}}), "16F999", Msg::UnknownDevice},
      {"past the end", hexText({{0x900, 1}}), "16F628A", Msg::OutsideMemory},
  };
  for (const Case& c : cases) {
    // Removed on every pass, so the "missing" case really has no HEX file and the other cases
    // never see a file from an earlier case.
    std::filesystem::remove(ws.dir + "/prog.HEX");
    if (!c.hex.empty()) std::ofstream(ws.dir + "/prog.HEX") << c.hex;
    std::ofstream(ws.dir + "/prog.SRC") << "          DEVICE    " << c.device << "\r\n";
    std::vector<ky::host::Note> notes;
    ky::host::JobRequest request{ws.dir + "/prog", chip.path, "", kData, {}};
    int code = ky::host::runDownloadJob(
        request, {[&](const ky::host::Note& n) { notes.push_back(n); }, {}, nullptr, nullptr});
    // Each file fault exits with `kExitFile`, and the first note names that fault.
    EXPECT_EQ(code, ky::host::kExitFile) << c.name;
    ASSERT_FALSE(notes.empty()) << c.name;
    EXPECT_EQ(notes.front().number, c.message) << c.name;
  }
  // Across all the cases, the loader model received no byte at all.
  EXPECT_EQ(chip.received(), 0);
}

TEST(DownloadJob, PortThatCannotBeOpenedGivesTheSystemsReason) {
  Workspace ws;
  Words w{{0x100, 1}};
  std::vector<ky::host::Note> notes;
  ky::host::JobRequest request{ws.program(w, "16F877A"), ws.dir + "/no-such-port", "", kData, {}};
  int code = ky::host::runDownloadJob(
      request, {[&](const ky::host::Note& n) { notes.push_back(n); }, {}, nullptr, nullptr});
  EXPECT_EQ(code, ky::host::kExitPort);
  ASSERT_EQ(notes.back().number, Msg::CannotOpen);
  // The second argument is the operating system's text for the failed open, here the text for a
  // path that does not exist.
  EXPECT_EQ(notes.back().args.at(1), "No such file or directory");
}

}  // namespace
