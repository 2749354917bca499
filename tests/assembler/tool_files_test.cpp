// The two programs as the chain starts them: files beside the source, NAME.ERR on failure in
// the form the editor reads, and no stale error file after a success.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <algorithm>
#include <filesystem>

#include "assembler/pager.h"
#include "assembler/za_zuz16.h"
#include "common/errorfile.h"
#include "common/filesystem.h"
#include "common/paths.h"
#include "common/textfile.h"
#include "tests/full_disk.h"

namespace {

namespace fs = std::filesystem;

class ToolFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = fs::temp_directory_path() / ("za_files_" + std::to_string(::getpid()));
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }
  std::string path(const std::string& name) const { return (m_dir / name).string(); }
  fs::path m_dir;
};

TEST_F(ToolFiles, SuccessWritesObjectHexAndListingAndRemovesAnOldErrorFile) {
  ASSERT_TRUE(ky::writeLines(path("Prog.src"), {"          device    16F84", "          movlw     7"}));
  ASSERT_TRUE(ky::writeLines(path("Prog.ERR"), {"PROG.BAS (3): ERROR: left over"}));
  EXPECT_EQ(za::runAssembler(path("Prog"), ""), 0);
  EXPECT_TRUE(ky::fileExists(path("Prog.OBJ")));
  EXPECT_TRUE(ky::fileExists(path("Prog.HEX")));
  EXPECT_TRUE(ky::fileExists(path("Prog.LST")));
  EXPECT_FALSE(ky::fileExists(path("Prog.ERR")));
  auto hex = ky::readLines(path("Prog.HEX"));
  ASSERT_TRUE(hex);
  EXPECT_EQ(hex->front(), ":020000000730C7");
}

TEST_F(ToolFiles, ErrorsGoToTheErrorFileWithTheirLines) {
  ASSERT_TRUE(ky::writeLines(path("BAD.SRC"),
                             {"          device    16F84", "          nop", "          jmp       0"}));
  EXPECT_EQ(za::runAssembler(path("bad.x.y"), ""), 1);
  auto lines = ky::readLines(path("BAD.ERR"));
  ASSERT_TRUE(lines);
  ASSERT_EQ(lines->size(), 1u);
  EXPECT_EQ((*lines)[0], "BAD.SRC (3): ERROR: unknown mnemonic 'jmp'");
  ky::ErrorReport r = ky::parseErrorLines(*lines);
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(r.line, 3);
  EXPECT_FALSE(ky::fileExists(path("BAD.OBJ")));
  // The listing shows the words of the good lines and the error under its line.
  auto lst = ky::readLines(path("BAD.LST"));
  ASSERT_TRUE(lst);
  auto at = [&](const std::string& text) {
    return std::find_if(lst->begin(), lst->end(),
                        [&](const std::string& l) { return l.find(text) != std::string::npos; });
  };
  ASSERT_NE(at("jmp"), lst->end());
  EXPECT_EQ(*(at("jmp") + 1), "***** ERROR: unknown mnemonic 'jmp'");
  EXPECT_EQ(at("          nop")->substr(0, 10), "0000 0000 ");
}

TEST_F(ToolFiles, ABankWarningIsPrintedAndListedAndTheProgramIsBuilt) {
  ASSERT_TRUE(ky::writeLines(
      path("W.SRC"), {"          device    18F452", "          movlb     2", "          movwf     255+1,1"}));
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(za::runAssembler(path("W"), ""), 0);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("W.SRC:3: warning: register 100h is not in bank 0: BSR must select bank 1"),
            std::string::npos)
      << err;
  EXPECT_TRUE(ky::fileExists(path("W.HEX")));
  auto lst = ky::readLines(path("W.LST"));
  ASSERT_TRUE(lst);
  auto at = std::find_if(lst->begin(), lst->end(),
                         [](const std::string& l) { return l.find("255+1") != std::string::npos; });
  ASSERT_NE(at, lst->end());
  EXPECT_EQ(*(at + 1), "***** WARNING: register 100h is not in bank 0: BSR must select bank 1");
}

// A compiled program's error points at its BASIC line (the file as spelt on disk), the source
// line in brackets; a hand-written source keeps its own line.
TEST_F(ToolFiles, ErrorsOfACompiledProgramPointAtTheBasicLine) {
  ASSERT_TRUE(ky::writeLines(path("prog.bas"), {"REM the program"}));
  ASSERT_TRUE(ky::writeLines(path("PROG.SRC"), {";source file:   " + path("PROG.BAS"),
                                                "          device    16F84", ";\xF8 not a mark",
                                                ";\xF8~\xF8"
                                                "00004  ASM",
                                                "          nop", "          frob      1",
                                                ";\xF8~\xF8"
                                                "00006  END"}));
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(za::runAssembler(path("PROG"), ""), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            path("prog.bas") + ":4: error: unknown mnemonic 'frob' (" + path("PROG.SRC") + ":6)\n");
  ASSERT_TRUE(ky::writeLines(path("HAND.SRC"), {"          device    16F84", "          frob      1"}));
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(za::runAssembler(path("HAND"), ""), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            path("HAND.SRC") + ":2: error: unknown mnemonic 'frob'\n");
}

TEST_F(ToolFiles, MissingSourceIsReported) {
  EXPECT_EQ(za::runAssembler(path("NONE"), ""), 1);
  EXPECT_EQ(za::runPager(path("NONE"), ""), 1);
  auto lines = ky::readLines(path("NONE.ERR"));
  ASSERT_TRUE(lines);
  EXPECT_TRUE(ky::parseErrorLines(*lines).failed);
}

// Each nesting level costs stack: past the limit both programs name the line instead of
// overflowing it, and a nesting well inside the limit still assembles.
TEST_F(ToolFiles, NestingDeeperThanTheLimitIsAnErrorNotACrash) {
  // A jump, so that the pager works out its target as well.
  auto parentheses = [](int n) {
    return "          goto      " + std::string(n, '(') + "1" + std::string(n, ')');
  };
  auto minuses = [](int n) { return "          movlw     " + std::string(n, '-') + "1"; };
  // E0 EQU E1+1 ... so that the first use walks the whole chain; E0 - (n - 10) is 10.
  auto chain = [](int n) {
    std::vector<std::string> lines;
    for (int i = 0; i < n; ++i)
      lines.push_back("E" + std::to_string(i) + " EQU E" + std::to_string(i + 1) + "+1");
    lines.push_back("E" + std::to_string(n) + " EQU 0");
    lines.push_back("          movlw     E0-" + std::to_string(n - 10));
    return lines;
  };
  // What the assembler makes of it: the first program word as the HEX file holds it ("0A30" for
  // movlw 10), or the error; an equate chain may also be worked out from its far end.
  enum Outcome { Assembles, Refused, Either };
  struct Case {
    const char* what;
    std::vector<std::string> body;
    Outcome outcome;
    const char* word;
  };
  const Case cases[] = {
      {"30000 parentheses", {parentheses(30000)}, Refused, ""},
      {"30000 minus signs", {minuses(30000)}, Refused, ""},
      {"10000 equates", chain(10000), Either, "0A30"},
      {"100 parentheses", {parentheses(100)}, Assembles, "0128"},
      {"100 equates", chain(100), Assembles, "0A30"},
  };
  for (const Case& c : cases) {
    for (bool pager : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (pager ? " (pager)" : " (assembler)"));
      std::vector<std::string> src = {"          device    16F877A"};
      src.insert(src.end(), c.body.begin(), c.body.end());
      ASSERT_TRUE(ky::writeLines(path("DEEP.SRC"), src));
      fs::remove(path("DEEP.ERR"));
      int code = pager ? za::runPager(path("DEEP"), "") : za::runAssembler(path("DEEP"), "");
      // The pager leaves what it cannot work out to the assembler: it has only to survive it.
      if (code == 0 && (c.outcome != Refused || pager)) {
        if (pager) continue;
        auto hex = ky::readLines(path("DEEP.HEX"));
        ASSERT_TRUE(hex);
        EXPECT_EQ(hex->front().substr(9, 4), c.word);
        continue;
      }
      EXPECT_NE(c.outcome, Assembles) << code;
      EXPECT_EQ(code, 1);
      auto err = ky::readLines(path("DEEP.ERR"));
      ASSERT_TRUE(err);
      ASSERT_FALSE(err->empty());
      EXPECT_EQ(err->front(), "DEEP.SRC (2): ERROR: expression nested too deep");
    }
  }
}

// A FIFO would be read only when someone writes to it: a source must be a plain file.
TEST_F(ToolFiles, AFifoAsSourceIsRefusedAtOnce) {
  const std::string fifo = path("PIPE.SRC");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Lets a reader that waits in open go on, so that a fault shows as a failure, not a hang.
  struct Writer {
    std::atomic<bool> done = false;
    std::thread thread;
    explicit Writer(const std::string& fifo)
        : thread([this, fifo] {
            while (!done) {
              int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
              if (fd >= 0) ::close(fd);
              std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
          }) {}
    ~Writer() {
      done = true;
      thread.join();
    }
  } writer(fifo);
  for (bool pager : {false, true}) {
    SCOPED_TRACE(pager ? "pager" : "assembler");
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(pager ? za::runPager(path("PIPE"), "") : za::runAssembler(path("PIPE"), ""), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
    auto err = ky::readLines(path("PIPE.ERR"));
    ASSERT_TRUE(err);
    EXPECT_EQ(err->front(), "PIPE.SRC (0): ERROR: " + fifo + " is not a plain file");
  }
}

// On a full disk the assembler says why and fails; no output of this build looks finished.
TEST_F(ToolFiles, AFullDiskIsAnErrorWithTheSystemsReason) {
  kytest::FullDisk disk(m_dir / "full");
  if (!disk.mounted()) GTEST_SKIP() << "mounting a tmpfs is not permitted here";
  ASSERT_TRUE(ky::writeLines(disk.path("PROG.SRC"), {"          device    16F84", "          movlw     7"}));
  disk.fill();
  ::testing::internal::CaptureStderr();
  int code = za::runAssembler(disk.path("PROG"), "");
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, 1);
  EXPECT_NE(err.find("cannot write " + disk.path("PROG.LST") + ": No space left on device"),
            std::string::npos)
      << err;
  for (const char* ext : {".LST", ".HEX", ".OBJ", ".COD"})
    EXPECT_FALSE(fs::exists(disk.path("PROG") + ext)) << ext;
}

TEST_F(ToolFiles, PagerRewritesTheSourceOnlyWhenNeeded) {
  std::vector<std::string> single = {"          device    16F84", "          call      0"};
  ASSERT_TRUE(ky::writeLines(path("ONE.SRC"), single));
  EXPECT_EQ(za::runPager(path("ONE"), ""), 0);
  EXPECT_EQ(*ky::readLines(path("ONE.SRC")), single);

  ASSERT_TRUE(ky::writeLines(path("TWO.SRC"), {"          device    16F877A", "          call      800h"}));
  EXPECT_EQ(za::runPager(path("TWO"), ""), 0);
  auto paged = ky::readLines(path("TWO.SRC"));
  ASSERT_TRUE(paged);
  EXPECT_EQ(paged->size(), 6u);
  EXPECT_FALSE(ky::fileExists(path("TWO.ERR")));
}

TEST_F(ToolFiles, DeviceSizesComeFromTheDeviceFile) {
  // A device the fallback table does not know, given 4096 words in two pages of 2048.
  ASSERT_TRUE(ky::writeLines(path("Ky_DOD16.PIC"), {":16F999", "ROM 4096", "PAGE 2048", ":"}));
  ASSERT_TRUE(ky::writeLines(path("BIG.SRC"), {"          device    16F999", "          org       0FFFh",
                                               "          nop", "          nop"}));
  EXPECT_EQ(za::runAssembler(path("BIG"), m_dir.string() + "/"), 1);
  auto lines = ky::readLines(path("BIG.ERR"));
  ASSERT_TRUE(lines);
  EXPECT_EQ(ky::parseErrorLines(*lines).line, 4);
}

}  // namespace

// On files in memory both programs must write exactly what they write on disk (the .cod file
// carries the time of the run, so only its presence is compared).
TEST_F(ToolFiles, InMemoryTheProgramsWriteWhatTheyWriteOnDisk) {
  const std::vector<std::string> outputs = {"P.SRC", "P.ERR", "P.LST", "P.HEX", "P.OBJ", "P.cod"};
  const std::string folder = m_dir.string() + "/";
  for (const char* program : {"paging.src", "frame.src", "baseline_core.src", "adc_16f877a.src"}) {
    auto source = ky::readBytes(std::string(KY_SIM_PROGRAMS) + "/" + program);
    ASSERT_TRUE(source) << program;
    ky::MemoryFiles memory;
    ASSERT_TRUE(memory.load("data/Ky_DOD16.PIC", KY_DATA_DIR "/Ky_DOD16.PIC"));
    memory.writeBytes("P.SRC", *source);
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    fs::copy_file(KY_DATA_DIR "/Ky_DOD16.PIC", path("Ky_DOD16.PIC"));
    ASSERT_TRUE(ky::diskFiles().writeBytes(path("P.SRC"), *source));

    EXPECT_EQ(za::runPager("P", "data/", memory), za::runPager(path("P"), folder)) << program;
    EXPECT_EQ(za::runAssembler("P", "data/", memory), za::runAssembler(path("P"), folder)) << program;
    for (const auto& name : outputs) {
      auto onDisk = ky::readBytes(path(name));
      auto inMemory = memory.readBytes(name);
      ASSERT_EQ(onDisk.has_value(), inMemory.has_value()) << program << " " << name;
      if (onDisk && name != "P.cod") {
        EXPECT_EQ(*inMemory, *onDisk) << program << " " << name;
      }
    }
  }
}
