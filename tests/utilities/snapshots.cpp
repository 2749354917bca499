// Pictures of the three windows: utility_snapshots FOLDER writes VerEzov.png, Zar7Adoz.png and
// DuraDidi.png there (and VerEzov_5x10.png), each with something designed, for looking at them.
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPixmap>

#include "common/cli.h"
#include "utilities/forms/duradidiform.h"
#include "utilities/forms/verezovform.h"
#include "utilities/forms/zar7adozform.h"

using namespace ky::utilities;

// Takes the output folder (default the current one) and a language code (default "EN"; any other
// code gives German) and exits with 1 if any picture could not be saved.
int main(int argc, char** argv) {
  ky::preparePrivateRuntimeDir();
  QApplication app(argc, argv);
  const QString folder = argc > 1 ? argv[1] : ".";
  const QString lang = argc > 2 ? argv[2] : "EN";
  const Language language = languageFromCode(lang.toStdString());
  VerEzovForm verezov(language);
  // A bell shape for the first window: each 'X' at row r, column c toggles the dot at that row and
  // column.
  const char* bell[8] = {"..X..", ".XXX.", ".XXX.", ".XXX.", "XXXXX", ".....", "..X..", "....."};
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 5; ++c)
      if (bell[r][c] == 'X') verezov.toggleDot(r, c);
  VerEzovForm tall(language);
  tall.setObjectName("VerEzov_5x10");
  // Index 1 of FontBox is the 5x10 font, so the diagonal below can use all ten rows, with column r
  // % 5 cycling 0..4.
  tall.findChild<QComboBox*>("FontBox")->setCurrentIndex(1);
  for (int r = 0; r < 10; ++r) tall.toggleDot(r, r % 5);
  Zar7AdozForm zar(language);
  zar.findChild<QListWidget*>("SymbolList")->setCurrentRow(10);
  DuraDidiForm dura(language);
  bool ok = true;
  for (QWidget* w : std::initializer_list<QWidget*>{&verezov, &tall, &zar, &dura}) {
    w->show();
    // The events are processed so that the window is laid out and painted before grab() takes the
    // picture.
    app.processEvents();
    // save() is evaluated before `&& ok`, so every window is still written after an earlier
    // failure.
    ok = w->grab().save(folder + "/" + w->objectName() + ".png") && ok;
  }
  return ok ? 0 : 1;
}
