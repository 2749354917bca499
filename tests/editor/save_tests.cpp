// Saving and opening odd files: a failed save leaves the old file and says why, every byte of a
// file survives a load and a save, files the editor cannot hold are refused with a message, and
// the side files appear only when they have something to keep.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstring>
#include <random>

#include "editor/charset.h"
#include "editor/taveditor.h"
#include "formfixture.h"

using namespace ky::tav;
using kytest::readFile;
using kytest::TavForm;
using kytest::writeFile;

namespace {

// Writes beyond `bytes` fail with EFBIG, as a full disk fails them, for this scope.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &m_old);
    m_oldHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = m_old;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &m_old);
    signal(SIGXFSZ, m_oldHandler);
  }

 private:
  rlimit m_old{};
  sighandler_t m_oldHandler;
};

class Saves : public TavForm {
 public:
  std::string file() const { return proj + "blink.bas"; }
};

TEST_F(Saves, AFailedSaveLeavesTheOldFileAndSaysWhy) {
  const std::string old = kytest::numberedLines(20, "LET A = ");
  MainWindow& f = start();
  TavEditor* e = f.editor(0);
  e->insertBytes(0, std::string(4000, 'x') + "\r\n");
  {
    FileSizeLimit limit(1000);
    f.saveFile();
  }
  EXPECT_EQ(readFile(file()), old);
  ASSERT_EQ(ui->errors.size(), 1);
  EXPECT_TRUE(ui->errors[0].contains(QString::fromStdString(file()))) << ui->errors[0].toStdString();
  EXPECT_TRUE(ui->errors[0].contains(QString::fromLocal8Bit(strerror(EFBIG)))) << ui->errors[0].toStdString();
  EXPECT_TRUE(e->isModified());
  // No temporary file is left beside it.
  int entries = 0;
  for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(projDir.path)) ++entries;
  EXPECT_EQ(entries, 4);  // blink.bas, lib.bas, blink.src, blink.PCL

  // The project file is written the same way.
  const std::string pcl = readFile(proj + "blink.PCL");
  {
    FileSizeLimit limit(10);
    f.saveProject();
  }
  EXPECT_EQ(readFile(proj + "blink.PCL"), pcl);
  ASSERT_GE(ui->errors.size(), 2);
  EXPECT_TRUE(ui->errors[1].contains("blink.PCL")) << ui->errors[1].toStdString();
  EXPECT_TRUE(ui->errors[1].contains(QString::fromLocal8Bit(strerror(EFBIG))));
}

TEST_F(Saves, EveryByteOfAFileIsShownAndSavedAsItWas) {
  std::mt19937 random(37);
  std::string binary(300 * 1024, '\0');
  for (char& c : binary) c = static_cast<char>(random() & 0xFF);
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"NUL inside a line", std::string("LET A = 1\r\nREM a\0b\r\nLET B = 2\r\n", 31)},
      {"line ends of three kinds", "LF line\nCR line\rCRLF line\r\nno end"},
      {"300 KB of binary", binary},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(file(), c.bytes);
    MainWindow& f = start();
    TavEditor* e = f.editor(0);
    const QByteArray shown = decodeText(c.bytes, CharSet::Ansi).toUtf8();
    EXPECT_EQ(e->bytes(), std::string_view(shown.constData(), static_cast<size_t>(shown.size())));
    e->insertBytes(0, "A");
    f.saveFile();
    EXPECT_EQ(readFile(file()), "A" + c.bytes);
    EXPECT_TRUE(ui->errors.isEmpty()) << ui->errors.join('|').toStdString();
    f.tools().closeAll();
  }
}

TEST_F(Saves, FilesTheEditorCannotHoldAreRefusedWithAMessage) {
  const std::string fifo = proj + "pipe.bas";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string big = proj + "big.bas";
  // Sparse, so the test costs no disk; far beyond any source.
  { std::ofstream(big, std::ios::binary).seekp(std::streamoff(1) << 30) << 'x'; }
  writeProject({proj + "blink.bas", "/dev/zero", fifo, big});
  MainWindow& f = start();
  EXPECT_EQ(f.editor(0)->text().toStdString(), kytest::numberedLines(20, "LET A = "));
  ASSERT_EQ(ui->errors.size(), 3) << ui->errors.join('|').toStdString();
  const std::string names[] = {"/dev/zero", fifo, big};
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(ui->errors[i].contains(QString::fromStdString(names[i])));
    EXPECT_TRUE(isEmptyTabName(f.tabFileName(i + 1))) << f.tabFileName(i + 1);
  }
  // A project file of that kind starts an empty project instead of hanging.
  ASSERT_EQ(mkfifo((proj + "fifo.PCL").c_str(), 0600), 0);
  ky::writeLines(prog / "LastProj.pcl", {proj + "fifo"});
  start();
  EXPECT_TRUE(isEmptyTabName(form->tabFileName(0)));
}

TEST_F(Saves, SideFilesOnlyWhenThereIsSomethingToKeep) {
  const std::string single = proj + "single.bas";
  writeFile(single, "HIGH RB.0\r\n");
  auto sideFiles = [&] {
    return std::vector<bool>{kytest::fs::exists(proj + "single.PCL"),
                             kytest::fs::exists(proj + "singlebas.INI"),
                             kytest::fs::exists(proj + "singlebas.clp")};
  };
  startOn(single);
  form->editor(0)->insertBytes(0, "REM\r\n");
  form->saveFile();
  closeForm();
  EXPECT_EQ(sideFiles(), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(readFile(single), "REM\r\nHIGH RB.0\r\n");
  // The next start without a name opens that file again, without a word about a project file.
  start();
  EXPECT_EQ(form->tabFileName(0), single);
  EXPECT_TRUE(ui->errors.isEmpty()) << ui->errors.join('|').toStdString();

  // A bookmark and a fold are worth keeping; the project file is written when asked for.
  startOn(single);
  form->editor(0)->setBookmark(3, 1);
  ASSERT_TRUE(form->editor(0)->addRegion(0, 1));
  form->saveProject();
  closeForm();
  EXPECT_EQ(sideFiles(), (std::vector<bool>{true, true, true}));
}

TEST_F(Saves, CompilingKeepsLineEndsAndTheUndoHistory) {
  const std::string text = "LET A = 1\nLET B = 2\n";
  writeFile(file(), text);
  MainWindow& f = start();
  TavEditor* e = f.editor(0);
  e->setCursorPosition(0, 0);
  e->insert("REM x\n");
  f.compile();
  EXPECT_EQ(readFile(file()), "REM x\n" + text);
  EXPECT_TRUE(e->isUndoAvailable());
  e->undo();
  EXPECT_EQ(e->text().toStdString(), text);
}

}  // namespace
