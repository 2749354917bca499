// TPicParameter driven through its controls, offscreen, on the shipped device files; and the
// editor's pop-up entry that opens it and writes the line back.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include <filesystem>

#include "editor/interaction.h"
#include "editor/mainwindow.h"
#include "editor/picparameter.h"
#include "editor/taveditor.h"
#include "testdir.h"

using namespace ky::tav;

namespace {

// Answers nothing itself: a dialog is handed to `onDialog`, which plays the user.
struct DialogUser : Interaction {
  // Called from exec() with the dialog, before its result is read.
  std::function<void(QDialog&)> onDialog;
  QStringList errors;
  int dialogs = 0;
  // Every question is answered no.
  bool askYesNo(QWidget*, const QString&) override { return false; }
  // Records the text and returns true through the comma operator.
  bool error(QWidget*, const QString& text) override { return errors << text, true; }
  void information(QWidget*, const QString&, const QString&) override {}
  QString openFileName(QWidget*, const QString&, const QString&, const QString&, const QString&) override {
    return {};
  }
  QString saveFileName(QWidget*, const QString&, const QString&, const QString&, const QString&) override {
    return {};
  }
  std::optional<QFont> chooseFont(QWidget*, const QFont&) override { return std::nullopt; }
  // Counts the dialogs shown; the result is whatever onDialog's clicks set, since the dialog is
  // never run modally.
  int exec(QDialog& dialog) override {
    ++dialogs;
    if (onDialog) onDialog(dialog);
    return dialog.result();
  }
  void beep() override {}
};

// Fixture that holds a temp program folder with the two shipped device files and the answering
// user.
class PicParameterForm : public ::testing::Test {
 public:
  kytest::TempDir prog{"kypicform"};
  DialogUser user;

  void SetUp() override {
    for (const char* f : {"DEFAULT.EQU", "Ky_DOD16.PIC"})
      std::filesystem::copy_file(std::string(KY_DATA_DIR "/") + f, prog / f);
  }

  std::unique_ptr<TPicParameter> open(const QString& line) {
    // The dialog reads the device files from prog's folder and reports problems through user.
    return std::make_unique<TPicParameter>(prog.folder(), line, user);
  }
  template <class W>
  static W* control(QWidget& d, const char* name) {
    // A missing control is reported by name.
    auto* w = d.findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  static QString text(QWidget& d, const char* name) { return control<QLabel>(d, name)->text(); }
  static QComboBox* box(QWidget& d, const char* name) { return control<QComboBox>(d, name); }
  // Double-click on a pin cell and choose an entry of the list shown over it.
  static void choosePin(TPicParameter& d, int row, int bit, const QString& entry) {
    auto* port = control<QTableWidget>(d, "Port");
    // Columns run from bit 7 on the left to bit 0 on the right, so bit 0 is column 7 and bit 4 is
    // column 3.
    const int column = 7 - bit;
    // A double-click puts a combo box over the cell; activated is emitted by hand because
    // setCurrentIndex alone does not emit it.
    emit port->cellDoubleClicked(row, column);
    auto* list = qobject_cast<QComboBox*>(port->cellWidget(row, column));
    ASSERT_NE(list, nullptr);
    int i = list->findText(entry);
    ASSERT_GE(i, 0) << entry.toStdString();
    list->setCurrentIndex(i);
    emit list->activated(i);
    // After the choice the combo box is gone and the cell shows the entry.
    EXPECT_EQ(port->cellWidget(row, column), nullptr);
    EXPECT_EQ(port->item(row, column)->text(), entry);
  }
};

}  // namespace

TEST_F(PicParameterForm, Shows16F84AndComposes) {
  const QString line = "  define device 16F84, xt_osc, wdt_off";
  auto d = open(line);
  EXPECT_TRUE(user.errors.isEmpty());
  // Label5 shows the line exactly as given, leading blanks included.
  EXPECT_EQ(text(*d, "Label5"), line);
  EXPECT_EQ(box(*d, "PicNamen")->currentText(), "16F84");
  EXPECT_EQ(box(*d, "Select_Osc")->count(), 4);
  EXPECT_EQ(box(*d, "Select_Osc")->currentText(), "XTAL (crystal)");
  EXPECT_EQ(box(*d, "Select_Wdt")->currentText(), "WDT off");
  EXPECT_FALSE(box(*d, "Select_Boden")->isEnabled());
  EXPECT_FALSE(box(*d, "Select_Justify")->isEnabled());
  EXPECT_TRUE(control<QCheckBox>(*d, "ConfigNoDefault")->isChecked());
  EXPECT_EQ(text(*d, "TrisRA"), "31 (1FH)");
  EXPECT_EQ(text(*d, "TrisRB"), "255 (FFH)");
  EXPECT_EQ(text(*d, "TrisRE"), "0 (00H)");
  auto* port = control<QTableWidget>(*d, "Port");
  EXPECT_EQ(port->item(0, 0)->text(), "");       // RA7: no such pin
  EXPECT_EQ(port->item(0, 3)->text(), "Input");  // RA4
  EXPECT_EQ(port->horizontalHeaderItem(0)->text(), "  7");
  auto* properties = control<QTableWidget>(*d, "StringGrid1");
  EXPECT_EQ(properties->item(0, 0)->text(), "1024 (0400H)");
  // Label10 is the line composed from the controls, indented by nine blanks.
  EXPECT_EQ(text(*d, "Label10"), "         define device 16F84, xt_osc, wdt_off");

  box(*d, "Select_Pwrte")->setCurrentIndex(1);
  box(*d, "Select_Psa")->setCurrentIndex(0);
  EXPECT_EQ(box(*d, "Select_Psv")->itemText(0), "1:2");
  // Select_Psv's list starts at "1:2", and this line selects index 7.
  EXPECT_EQ(box(*d, "Select_Psv")->currentIndex(), 7);
  box(*d, "Select_Psv")->setCurrentIndex(2);
  choosePin(*d, 1, 0, "Output");
  // RB0 as an output clears bit 0: 255 (FFH) becomes 254 (FEH).
  EXPECT_EQ(text(*d, "TrisRB"), "254 (FEH)");
  // With ConfigNoDefault cleared, settings left at their defaults are written too, so pwrte_on,
  // protect_off, psa0 and psv2 appear.
  control<QCheckBox>(*d, "ConfigNoDefault")->setChecked(false);
  EXPECT_EQ(text(*d, "Label10"),
            "         define device 16F84, xt_osc, pwrte_on, wdt_off, protect_off, psa0, psv2");

  control<QPushButton>(*d, "ButtonOk")->click();
  EXPECT_EQ(d->result(), QDialog::Accepted);
  // The accepted line is the composed one from Label10.
  EXPECT_EQ(d->acceptedLine(),
            "         define device 16F84, xt_osc, pwrte_on, wdt_off, protect_off, psa0, psv2");
}

TEST_F(PicParameterForm, Shows16F877AWithConverterAndComparators) {
  auto d = open("define device 16F877A, hs_osc, wdt_on, adcfg2,R, cmcfg4");
  EXPECT_EQ(box(*d, "Select_Osc")->currentText(), "HS   (high speed)");
  EXPECT_EQ(box(*d, "Select_Boden")->currentText(), "Reset bei Unterspannung EIN");
  EXPECT_EQ(box(*d, "Select_Justify")->currentText(), "rechtsbündig");
  auto* port = control<QTableWidget>(*d, "Port");
  EXPECT_EQ(port->item(0, 7)->text(), "Analog");  // RA0 from adcfg2
  EXPECT_EQ(port->item(0, 3)->text(), "Input");   // RA4 has no analog function
  EXPECT_EQ(port->item(4, 7)->text(), "Input");   // RE0
  // RE0 is an input, so bit 0 of 247 (F7H) is still set.
  EXPECT_EQ(text(*d, "TrisRE"), "247 (F7H)");
  EXPECT_EQ(text(*d, "LabelAdCheck"), "AD-Konfiguration ok");
  EXPECT_TRUE(control<QRadioButton>(*d, "Komparator2_4")->isChecked());
  EXPECT_FALSE(control<QRadioButton>(*d, "Komparator3_4")->isVisibleTo(d.get()));
  EXPECT_EQ(text(*d, "Label10"), "         define device 16F877A, hs_osc, wdt_on, adcfg2,R, cmcfg4");

  // All of RA digital but RA0: setting 14 with RE digital; RE0 analog as well is no setting.
  for (int bit : {1, 2, 3, 5}) choosePin(*d, 0, bit, "Input");
  EXPECT_EQ(text(*d, "LabelAdCheck"), "AD-Konfiguration ok");
  EXPECT_TRUE(text(*d, "Label10").contains(", adcfg14,R"));
  // Making RE0 analog gives a combination without a setting: the check says so and the line keeps
  // adcfg14.
  choosePin(*d, 4, 0, "Analog");
  EXPECT_EQ(text(*d, "LabelAdCheck"), "AD-Konfiguration falsch");
  EXPECT_TRUE(text(*d, "Label10").contains(", adcfg14,R"));
  control<QRadioButton>(*d, "Komparator2_7")->click();
  box(*d, "Select_Justify")->setCurrentIndex(0);
  // Left justify turns the suffix from R to L, and comparator mode 7 gives cmcfg7.
  EXPECT_TRUE(text(*d, "Label10").endsWith(", adcfg14,L, cmcfg7"));

  // Another device from the list: its own lists, the comparator modes of three comparators.
  box(*d, "PicNamen")->setCurrentText("12F675");
  // Switching the device reloads its lists: 6 oscillator entries for the 12F675.
  EXPECT_EQ(box(*d, "Select_Osc")->count(), 6);
  EXPECT_TRUE(control<QRadioButton>(*d, "Komparator3_7")->isChecked());
  EXPECT_TRUE(text(*d, "Label10").startsWith("         define device 12F675, lp_osc"));

  control<QPushButton>(*d, "ButtonCancel")->click();
  EXPECT_EQ(d->result(), QDialog::Rejected);
  // A cancelled dialog has no accepted line.
  EXPECT_TRUE(d->acceptedLine().isEmpty());
}

TEST_F(PicParameterForm, Shows12F675ResetPinAndAnselChannels) {
  auto d = open("define device 12F675, irc_osc, wdt_off");
  EXPECT_EQ(box(*d, "Select_Osc")->currentText(), "IRC  (RC int.)");
  EXPECT_EQ(box(*d, "Select_Mclr")->currentText(), "Reset am Pin MCLR");
  EXPECT_EQ(box(*d, "Select_Mclr")->itemText(0), "1 = I/O (Reset intern)");
  auto* port = control<QTableWidget>(*d, "Port");
  // RA3 lies in column 4 (7 - 3); its list offers one entry only.
  emit port->cellDoubleClicked(0, 4);  // RA3: input only
  auto* list = qobject_cast<QComboBox*>(port->cellWidget(0, 4));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->count(), 1);
  // With no RB on this device the double-click places no list.
  emit port->cellDoubleClicked(1, 7);  // RB0: the device has no RB
  EXPECT_EQ(port->cellWidget(1, 7), nullptr);
  choosePin(*d, 0, 4, "Analog");  // AN3
  choosePin(*d, 0, 5, "Output");
  EXPECT_EQ(text(*d, "TrisRA"), "31 (1FH)");
  box(*d, "Select_Mclr")->setCurrentIndex(0);
  box(*d, "Select_Boden")->setCurrentIndex(0);
  control<QRadioButton>(*d, "Komparator3_1")->click();
  // Mclr index 0 gives mclr_int and Boden index 0 gives boden_off; comparator mode 1 gives cmcfg1.
  EXPECT_EQ(text(*d, "Label10"),
            "         define device 12F675, irc_osc, wdt_off, mclr_int, boden_off, ansel8,L, cmcfg1");
}

TEST_F(PicParameterForm, ComparatorBoxesAndAPinListLeftOpen) {
  auto d = open("define device 10F204");
  // This device shows the check boxes of one comparator, not the radio buttons of the
  // two-comparator modes.
  EXPECT_TRUE(control<QCheckBox>(*d, "Komparator1_0")->isVisibleTo(d.get()));
  EXPECT_FALSE(control<QRadioButton>(*d, "Komparator2_0")->isVisibleTo(d.get()));
  EXPECT_TRUE(text(*d, "Label10").endsWith(", cmcfg113"));
  control<QCheckBox>(*d, "Komparator1_0")->click();  // comparator on: +8
  control<QCheckBox>(*d, "Komparator1_7")->click();  // wake-up ticked: no longer +1
  // 113 + 8 for the comparator, minus 1 for the wake-up box, gives 120.
  EXPECT_TRUE(text(*d, "Label10").endsWith(", cmcfg120"));
  EXPECT_TRUE(text(*d, "Label10").startsWith("         define device 10F204, irc_osc, wdt_off"));

  // A list left open over a pin: choosing another cell takes its entry over first.
  auto* port = control<QTableWidget>(*d, "Port");
  emit port->cellDoubleClicked(1, 7);  // GP0, stored as RB0
  auto* list = qobject_cast<QComboBox*>(port->cellWidget(1, 7));
  ASSERT_NE(list, nullptr);
  // The index is set without emitting activated, so the choice reaches the cell only when another
  // cell becomes current.
  list->setCurrentIndex(list->findText("Output"));
  port->setCurrentCell(1, 6);
  EXPECT_EQ(port->cellWidget(1, 7), nullptr);
  EXPECT_EQ(port->item(1, 7)->text(), "Output");
  // Output clears bit 0 of row 1's TRIS value.
  EXPECT_EQ(d->model().trisValue(1) & 1, 0);
}

TEST_F(PicParameterForm, MissingDeviceFilesAreReported) {
  std::filesystem::remove(prog / "DEFAULT.EQU");
  std::filesystem::remove(prog / "Ky_DOD16.PIC");
  auto d = open("define device 16F84");
  // Both missing files are reported, in this order, with lower-case names.
  EXPECT_EQ(user.errors, (QStringList{"default.equ is missing", "ky_dod16.pic is missing"}));
  EXPECT_FALSE(box(*d, "Select_Wdt")->isEnabled());
  // The device name still comes from the line even without device files.
  EXPECT_EQ(box(*d, "PicNamen")->currentText(), "16F84");
}

// The pop-up entry of the editor: only on the word DEVICE, the line written back where it was,
// and one undo brings the old line back.
TEST_F(PicParameterForm, EditorEntryWritesTheLineBackWithUndo) {
  // The window takes ownership of the DialogUser; ui stays a reference through which each step
  // sets onDialog.
  auto owned = std::make_unique<DialogUser>();
  DialogUser& ui = *owned;
  MainWindow form(prog.folder(), std::move(owned));
  auto* menu = form.findChild<QMenu*>("PopupMenu1");
  auto* entry = form.findChild<QAction*>("PICParameter1");
  ASSERT_NE(menu, nullptr);
  ASSERT_NE(entry, nullptr);
  const QString original = "REM blink\r\n  Define Device 16F877A, xt_osc\r\nLET A = 1\r\n";
  TavEditor* e = form.editor(0);
  e->setText(original);

  // On LET the entry must be disabled; only the word DEVICE enables it.
  e->setCursorPosition(2, 1);  // on LET
  emit menu->aboutToShow();
  EXPECT_FALSE(entry->isEnabled());

  // Column 12 lies inside "Device", which spans columns 9 to 14 after two blanks and "Define ".
  e->setCursorPosition(1, 12);  // inside "Device"
  emit menu->aboutToShow();
  ASSERT_TRUE(entry->isEnabled());
  QString seen;
  ui.onDialog = [&](QDialog& dialog) {
    seen = dialog.findChild<QLabel*>("Label5")->text();
    dialog.findChild<QComboBox*>("Select_Osc")->setCurrentIndex(2);
    dialog.findChild<QPushButton*>("ButtonOk")->click();
  };
  entry->trigger();
  EXPECT_EQ(ui.dialogs, 1);
  // The dialog receives the line without its line break, leading blanks kept.
  EXPECT_EQ(seen, "  Define Device 16F877A, xt_osc");
  const QString composed = "         define device 16F877A, hs_osc, wdt_off, adcfg7,L, cmcfg7";
  EXPECT_EQ(e->text(), "REM blink\r\n" + composed + "\r\nLET A = 1\r\n");
  // A single undo brings the original line back.
  e->undo();
  EXPECT_EQ(e->text(), original);

  // "Abbruch" leaves the text alone.
  ui.onDialog = [](QDialog& dialog) { dialog.findChild<QPushButton*>("ButtonCancel")->click(); };
  emit menu->aboutToShow();
  entry->trigger();
  EXPECT_EQ(e->text(), original);

  // Opened from another tab, the line of that tab's text is replaced, not tab 1's.
  form.showTab(2);
  TavEditor* third = form.editor(2);
  third->setText("define device 16F84\r\n");
  third->setCursorPosition(0, 8);
  ui.onDialog = [](QDialog& dialog) { dialog.findChild<QPushButton*>("ButtonOk")->click(); };
  emit menu->aboutToShow();
  ASSERT_TRUE(entry->isEnabled());
  entry->trigger();
  EXPECT_EQ(third->text(), "         define device 16F84, lp_osc, wdt_off\r\n");
  EXPECT_EQ(e->text(), original);
}
