// Opening and colouring a large BASIC source in one editor tab, offscreen:
//   bench_editor_open [LINES] [REPEATS]      (default 50000 lines, 5 repeats)
// Prints the best time of loadFile + colouring the whole text.
#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "editor/kylexer.h"
#include "editor/taveditor.h"

namespace {

const char* kLines[] = {
    "LOOP%d: HIGH RB.0            ' a comment",
    "       WAIT 500",
    "       IF COUNT > 0AH THEN GOSUB SHOW%d",
    "       LCDWRITE \"Count: \", COUNT",
    "       LET A = B + 3 * C     REM arithmetic",
    "ASM",
    "         movlw   0FFh        ; literal",
    "ENDASM",
    "       GOTO LOOP%d",
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int lines = argc > 1 ? std::atoi(argv[1]) : 50000;
  const int repeats = argc > 2 ? std::atoi(argv[2]) : 5;
  const std::string path = (std::filesystem::temp_directory_path() / "ky_bench_open.bas").string();
  {
    std::ofstream out(path, std::ios::binary);
    char buf[128];
    for (int i = 0; i < lines; ++i) {
      std::snprintf(buf, sizeof buf, kLines[i % 9], i);
      out << buf << "\r\n";
    }
  }
  auto words = std::make_shared<ky::tav::KeywordSets>();
  for (const char* w : {"HIGH", "WAIT", "THEN", "GOSUB", "LCDWRITE", "LET", "ASM", "ENDASM", "GOTO"})
    words->statements.insert(w);
  double best = 1e9;
  for (int r = 0; r < repeats; ++r) {
    ky::tav::TavEditor editor;
    editor.resize(900, 600);
    editor.setKeywordSets(words);
    editor.setHighlighting(true);
    editor.show();
    QApplication::processEvents();
    QElapsedTimer t;
    t.start();
    editor.loadFile(path);
    editor.recolor();  // the whole text, not only what the window shows
    QApplication::processEvents();
    best = std::min(best, t.nsecsElapsed() / 1e9);
  }
  std::printf("%d lines: best %.3f s of %d\n", lines, best, repeats);
  std::filesystem::remove(path);
  return 0;
}
