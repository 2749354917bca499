/*
 * Unit tests for the shared helpers: base names, file lookup that ignores case, CRLF text files,
 * whole-file writes that keep the old file when they fail, CP1252 conversion, message tables,
 * error-line parsing, INI files and child processes. TempDir gives each test its own folder under
 * /tmp and removes it afterwards. The last test runs the same steps on MemoryFiles and on the disk
 * and expects the same answers.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <iterator>

#include <filesystem>
#include <fstream>
#include <thread>

#include "common/errorfile.h"
#include "common/filesystem.h"
#include "common/inifile.h"
#include "common/messages.h"
#include "common/paths.h"
#include "common/process.h"
#include "common/textfile.h"

namespace fs = std::filesystem;

namespace {

struct TempDir {
  fs::path path;
  TempDir() {
    char tmpl[] = "/tmp/kycommonXXXXXX";
    // mkdtemp fills in the X characters in the stack array; path copies the result, and operator/
    // turns a name into a path string inside the folder.
    path = mkdtemp(tmpl);
  }
  ~TempDir() { fs::remove_all(path); }
  std::string operator/(const std::string& name) const { return (path / name).string(); }
};

TEST(BaseName, CutsOnlyTheFileNameAtItsFirstDot) {
  struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"blink", "blink"},
      {"blink.bas", "blink"},
      {"blink.old.bas", "blink"},
      {"C:\\A.B\\TEST", "C:\\A.B\\TEST"},
      {"C:\\A.B\\TEST.bas", "C:\\A.B\\TEST"},
      {"/home/u/proj.v2/led.bas", "/home/u/proj.v2/led"},
      {"dir.x/.hidden", "dir.x/"},
  };
  // The cut is at the first dot after the last separator, '/' or '\\': "blink.old.bas" loses
  // ".old.bas", dots in folder names such as "A.B" or "proj.v2" stay, and ".hidden" is cut whole,
  // leaving "dir.x/".
  for (auto& c : cases) EXPECT_EQ(ky::baseName(c.in), c.out) << c.in;
}

TEST(ResolveFile, FindsAnExistingFileIgnoringCaseAndKeepsNewNames) {
  TempDir d;
  std::ofstream(d / "Blink.BAS") << "x";
  // An existing file comes back in its real spelling; a name with no match comes back unchanged.
  EXPECT_EQ(ky::resolveFile(d / "blink.bas"), d / "Blink.BAS");
  EXPECT_EQ(ky::resolveFile(d / "BLINK.SRC"), d / "BLINK.SRC");
  EXPECT_TRUE(ky::fileExists(d / "BLINK.bas"));
  EXPECT_TRUE(ky::removeFile(d / "bLiNk.BaS"));
  EXPECT_FALSE(fs::exists(d / "Blink.BAS"));
}

TEST(TextFile, WritesCrLfAndReadsEveryLineEnd) {
  TempDir d;
  // Every line, including the empty one and the last one, ends with CRLF; readLines accepts LF,
  // CRLF and a final line with no end.
  ASSERT_TRUE(ky::writeLines(d / "a.txt", {"one", "", "\xB0three"}));
  EXPECT_EQ(*ky::readBytes(d / "a.txt"), "one\r\n\r\n\xB0three\r\n");
  std::ofstream(d / "b.txt", std::ios::binary) << "x\ny\r\nz";
  EXPECT_EQ(*ky::readLines(d / "b.txt"), (std::vector<std::string>{"x", "y", "z"}));
  EXPECT_FALSE(ky::readLines(d / "missing.txt").has_value());
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(WriteFileWhole, AFailedWriteLeavesTheOldFileAndNoTemporaryBehind) {
  TempDir dir;
  const std::string file = dir / "prog.HEX";
  ASSERT_TRUE(ky::writeFileWhole(file, "old contents\n"));
  // A file-size limit makes the write fail part-way, as a full disk does.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // SIGXFSZ would otherwise end the test process when the limit is passed; ignoring it makes the
  // write fail with EFBIG instead.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // 16 bytes is far below the 4096-byte payload, so the write fails part-way.
  small.rlim_cur = 16;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string reason;
  bool ok = ky::writeFileWhole(file, std::string(4096, 'x'), &reason);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(ok);
  EXPECT_EQ(reason, std::strerror(EFBIG));
  EXPECT_EQ(slurp(file), "old contents\n");
  // One entry means only prog.HEX is left, with no temporary file from the failed write.
  int entries = 0;
  for ([[maybe_unused]] auto& e : fs::directory_iterator(dir.path)) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST(WriteFileWhole, KeepsTheModeAndWritesThroughALink) {
  TempDir dir;
  const std::string real = dir / "real.bas";
  ASSERT_TRUE(ky::writeFileWhole(real, "a"));
  ASSERT_EQ(chmod(real.c_str(), 0640), 0);
  fs::create_symlink(real, dir / "link.bas");
  // Writing through the link has to change the target's contents while the link stays a link and
  // the target keeps its 0640 mode.
  ASSERT_TRUE(ky::writeFileWhole(dir / "link.bas", "b"));
  EXPECT_TRUE(fs::is_symlink(dir / "link.bas"));
  EXPECT_EQ(slurp(real), "b");
  struct stat st {};
  ASSERT_EQ(stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  std::string reason;
  // A folder as the target fails and gives a non-empty reason.
  EXPECT_FALSE(ky::writeFileWhole(dir.path.string(), "c", &reason));
  EXPECT_FALSE(reason.empty());
}

TEST(TextFile, Cp1252RoundTripsThroughUtf8) {
  std::string cp =
      "Gr\xFC\xDF"
      "e \x80 \xB0\xF8";
  std::string utf = ky::cp1252ToUtf8(cp);
  EXPECT_EQ(utf, "Grüße € °ø");
  EXPECT_EQ(ky::utf8ToCp1252(utf), cp);
  EXPECT_EQ(ky::utf8ToCp1252("\xE4\xB8\xAD"), "?");  // no CP1252 form
}

TEST(MessageTable, LineKIsMessageKAndMissingOnesAreNumbers) {
  // Text k is entry k counting from 1; a number past the end, or any number after a failed load,
  // gives the number itself.
  ky::MessageTable t({"first", "second"});
  EXPECT_EQ(t.text(1), "first");
  EXPECT_EQ(t.text(2), "second");
  EXPECT_EQ(t.text(3), "3");
  ky::MessageTable none;
  EXPECT_FALSE(none.load("/nonexistent/ky_dod16.txt"));
  EXPECT_EQ(none.text(44), "44");
}

TEST(ErrorFile, TheLastErrorLineCountsWithItsNumber) {
  auto r = ky::parseErrorLines(
      {"TEST.BAS (3): ERROR: first", "warnings: 1", "INC.BAS (12): ERROR: '=' expected", "done"});
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(r.line, 12);
  EXPECT_EQ(r.file, "INC.BAS");
  EXPECT_FALSE(ky::parseErrorLines({"TEST.BAS (3): WARNING: x", ""}).failed);
  auto noNumber = ky::parseErrorLines({"ERROR: (abc) broken"});
  EXPECT_TRUE(noNumber.failed);
  EXPECT_EQ(noNumber.line, 0);
}

TEST(IniFile, KeysMatchWithoutCaseAndSurviveASave) {
  TempDir d;
  // The input mixes CRLF and LF line ends.
  std::ofstream(d / "x.ini", std::ios::binary) << "[Main]\r\nPort=COM2\nBaud=9600\n[Other]\nA=1\n";
  ky::IniFile ini(d / "x.ini");
  EXPECT_EQ(ini.readString("main", "PORT"), "COM2");
  EXPECT_EQ(ini.readInt("MAIN", "baud", 0), 9600);
  EXPECT_EQ(ini.readInt("Main", "missing", 7), 7);
  EXPECT_EQ(ini.readInt("Main", "Port", 3), 3);  // not a number: the default
  ini.writeString("main", "port", "/dev/ttyUSB0");
  ini.writeBool("New", "Flag", true);
  ASSERT_TRUE(ini.save());
  // The file is opened again under an upper-case name, which has to find the same file.
  ky::IniFile again(d / "X.INI");
  EXPECT_EQ(again.readString("Main", "Port"), "/dev/ttyUSB0");
  EXPECT_TRUE(again.readBool("new", "flag", false));
  // Sections keep their file order, and a section added by writing goes at the end.
  EXPECT_EQ(again.sections(), (std::vector<std::string>{"Main", "Other", "New"}));
}

TEST(Process, StartsWithArgumentsInAFolderAndReportsFailuresBelow32) {
  TempDir d;
  std::string script = d / "tool with blank";
  // The script records its working folder and each argument followed by '|', then exits 3, so one
  // run checks folder, arguments and exit code.
  std::ofstream(script) << "#!/bin/sh\npwd > out.txt\nprintf '%s|' \"$@\" >> out.txt\nexit 3\n";
  fs::permissions(script, fs::perms::owner_all);
  // The blank and "$(x)" come back as given, so the arguments reach the tool without being split
  // or expanded.
  auto s = ky::startProcess(script, {"a b", "$(x)"}, d.path.string());
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(ky::waitProcess(s.pid), 3);
  auto lines = *ky::readLines(d / "out.txt");
  // Both sides are canonicalised because pwd may print the folder through links differently from
  // the TempDir path.
  EXPECT_EQ(fs::canonical(lines[0]), fs::canonical(d.path));
  EXPECT_EQ(lines[1], "a b|$(x)|");

  // A missing file and a file without execute bits give different start codes.
  EXPECT_EQ(ky::startProcess(d / "missing", {}).code, ky::kStartNotFound);
  std::ofstream(d / "plain") << "x";
  EXPECT_EQ(ky::startProcess(d / "plain", {}).code, ky::kStartNotExecutable);
}

TEST(Process, WaitIsBoundedAndTerminateEndsTheChild) {
  // a child that never ends by itself, so that only the bound can end the wait
  auto s = ky::startProcess("/bin/sleep", {"infinity"});
  ASSERT_TRUE(s.ok());
  int pumps = 0;
  // The wait is bounded at 50 ms and calls the pump while waiting; no value means the child was
  // still running.
  auto r = ky::waitProcess(
      s.pid, [&] { ++pumps; }, std::chrono::milliseconds(50));
  EXPECT_FALSE(r.has_value());
  EXPECT_GT(pumps, 0);
  EXPECT_TRUE(ky::processRunning(s.pid));
  ky::terminateProcess(s.pid);
  EXPECT_FALSE(ky::processRunning(s.pid));
}

TEST(Process, TerminateKillsAToolThatIgnoresTheRequest) {
  // The shell ignores SIGTERM, so only a harder kill can end it; the 10-second bound shows
  // terminateProcess does not hang waiting for it.
  auto s = ky::startProcess("/bin/sh", {"-c", "trap '' TERM; sleep 30"});
  ASSERT_TRUE(s.ok());
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // let the trap be set
  auto t0 = std::chrono::steady_clock::now();
  ky::terminateProcess(s.pid);
  EXPECT_FALSE(ky::processRunning(s.pid));
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10));
}

}  // namespace

// The memory files stand in for the disk in tests and fuzz runs: the same steps on both must give
// the same answers (names found ignoring case in their folder, lines, size limit, removal).
TEST(MemoryFiles, AnswerLikeTheDisk) {
  TempDir dir;
  std::filesystem::create_directory(dir.path / "sub");
  ky::MemoryFiles memory;
  ky::FileSystem& disk = ky::diskFiles();
  const std::string d = dir.path.string() + "/";
  for (auto* files : {static_cast<ky::FileSystem*>(&memory), &disk}) {
    // Memory paths are relative, while disk paths are prefixed with the temp folder, so the same
    // names run on both.
    const std::string at = files == &disk ? d : "";
    SCOPED_TRACE(files == &disk ? "disk" : "memory");
    ASSERT_TRUE(files->writeBytes(at + "Prog.bas", "A\r\nB\nC\rD"));
    ASSERT_TRUE(files->writeLines(at + "sub/x.SRC", {"one", "two"}));
    EXPECT_EQ(files->resolve(at + "PROG.BAS"), at + "Prog.bas");
    EXPECT_EQ(files->resolve(at + "new.ERR"), at + "new.ERR");
    // Backslashes count as separators and case is ignored in each part, giving the stored spelling
    // "sub/x.SRC".
    EXPECT_EQ(files->resolve(at + "sub\\X.src"), at + "sub/x.SRC");
    EXPECT_FALSE(files->exists(at + "X.SRC"));  // another folder
    // A bare CR, a bare LF and a CRLF each end a line.
    EXPECT_EQ(*files->readLines(at + "prog.BAS"), (ky::Lines{"A", "B", "C", "D"}));
    EXPECT_EQ(*files->readBytes(at + "sub/X.SRC"), "one\r\ntwo\r\n");
    // The second argument is a size limit: a limit equal to the size succeeds, one byte less gives
    // no value.
    EXPECT_TRUE(files->readBytes(at + "Prog.bas", 8));  // the whole file is 8 bytes
    EXPECT_FALSE(files->readBytes(at + "Prog.bas", 7));
    EXPECT_FALSE(files->readLines(at + "none"));
    ASSERT_TRUE(files->writeLines(at + "PROG.bas", {"E"}));  // replaces the file of that name
    EXPECT_EQ(*files->readBytes(at + "Prog.bas"), "E\r\n");
    EXPECT_TRUE(files->remove(at + "prog.bas"));
    EXPECT_FALSE(files->exists(at + "Prog.bas"));
  }
}
