/*
 * Holds the window's menus and speed buttons as static tables and finds a menu row from a
 * localisation key. Each menu row names its parent menu, its kind, its object name, its caption,
 * an optional shortcut and the MainWindow slot it runs. Rows of one menu appear in display order.
 * menuTable and speedButtonTable hand the tables out as spans. menuEntryForKey counts positions
 * within a menu to match a key's index path, so the order of rows is part of the contract with the
 * localisation data.
 */
#include "editor/menutable.h"

#include <vector>

#include "editor/mainwindow.h"

namespace ky::tav {

namespace {

using K = EntryKind;
using F = MainWindow;
// A separator has no name, caption, shortcut or slot, but it still takes a position when entryAt
// counts the rows of its menu.
MenuEntry separator(const char* menu) { return {menu, K::Separator, "", "", {}, nullptr}; }

// clang-format off
const std::vector<MenuEntry>& entries() {
  // The table is built once, on the first call. Top-level submenus have "MainMenu1" as their
  // parent, and a submenu row's object name is the parent that its child rows refer to. Inserting
  // or moving a row shifts the index of every later row in that menu. Object names differ even
  // where slots repeat, as with KyBAS161, KyBAS162 and KyBAS163, so a lookup by name finds one
  // action. Submenus and PICParameter1 carry no slot, and the file menu's close entry runs
  // newFile.
  static const std::vector<MenuEntry> table = {
      {"MainMenu1", K::Submenu, "Projekt1", "&Projekt", {}, nullptr},
      {"Projekt1", K::Command, "Neu1", "&Neu", {}, &F::newProject},
      {"Projekt1", K::Command, "Oeffnen1", "Öffnen", {}, &F::openProject},
      {"Projekt1", K::Command, "Speichern1", "&Speichern", {}, &F::saveProject},
      {"Projekt1", K::Command, "Speichernunter1", "Speichern &unter", {}, &F::saveProjectAs},
      {"Projekt1", K::Command, "Schliessen1", "S&chließen", {}, &F::closeProject},
      separator("Projekt1"),
      {"Projekt1", K::Command, "B1", "&Beenden", {}, &F::quit},

      {"MainMenu1", K::Submenu, "Datei1", "&Datei", {}, nullptr},
      {"Datei1", K::Command, "Neu2", "&Neu", {}, &F::newFile},
      {"Datei1", K::Command, "Oeffnen2", "Öffnen", {}, &F::openFile},
      {"Datei1", K::Command, "Speichern", "&Speichern", QKeySequence::Save, &F::saveFile},
      {"Datei1", K::Command, "Speichern_unter", "Speichern &unter", {}, &F::saveFileAs},
      {"Datei1", K::Command, "Schliessen2", "S&chließen", {}, &F::newFile},
      separator("Datei1"),
      {"Datei1", K::Command, "Drucken1", "&Drucken", {}, &F::printFile},
      {"Datei1", K::Command, "Druckereinstellung1", "Drucker &einrichten", {}, &F::setUpPrinter},

      {"MainMenu1", K::Submenu, "Bearbeiten1", "&Bearbeiten", {}, nullptr},
      {"Bearbeiten1", K::Command, "Undo", "R&ückgängig", QKeySequence::Undo, &F::undoEdit},
      {"Bearbeiten1", K::Command, "Redo", "&Widerrufen", QKeySequence::Redo, &F::redoEdit},
      separator("Bearbeiten1"),
      {"Bearbeiten1", K::Command, "Ausschneiden1", "&Ausschneiden", QKeySequence::Cut, &F::cutSelection},
      {"Bearbeiten1", K::Command, "Kopieren1", "&Kopieren", QKeySequence::Copy, &F::copySelection},
      {"Bearbeiten1", K::Command, "Einfgen1", "&Einfügen", QKeySequence::Paste, &F::pasteClipboard},
      {"Bearbeiten1", K::Command, "Markieren1", "Alles &markieren", QKeySequence::SelectAll, &F::selectAllText},
      separator("Bearbeiten1"),
      {"Bearbeiten1", K::Command, "Suchen1", "&Suchen", {}, &F::showFind},
      {"Bearbeiten1", K::Command, "Ersetzen1", "E&rsetzen", {}, &F::showReplace},

      {"MainMenu1", K::Submenu, "Ansicht1", "&Ansicht", {}, nullptr},
      {"Ansicht1", K::Command, "Zeichensatz1", "&Zeichensatz", {}, &F::chooseEditorFont},
      {"Ansicht1", K::Command, "Highlight", "&Highlight", {}, &F::toggleHighlight},
      {"Ansicht1", K::Checkable, "ANSIASCII1", "ANSI / ASCII", {}, &F::switchCharSet},
      // Each language named in itself, so that a user lost in the other one still finds it.
      {"Ansicht1", K::Submenu, "Sprache1", "Sprache / Language", {}, nullptr},
      {"Sprache1", K::Checkable, "LanguageDE", "Deutsch", {}, &F::useGerman},
      {"Sprache1", K::Checkable, "LanguageEN", "English", {}, &F::useEnglish},

      {"MainMenu1", K::Submenu, "Compilieren1", "&Compilieren", {}, nullptr},
      {"Compilieren1", K::Command, "Compiler1", "&Compiler", Qt::Key_F9, &F::compile},
      {"Compilieren1", K::Command, "neucompilieren1", "komplett &neu compilieren", {}, &F::rebuildAll},
      separator("Compilieren1"),
      {"Compilieren1", K::Command, "KyBAS162", "Ky_DOD16", {}, &F::runCompilerStep},
      {"Compilieren1", K::Command, "KyPAGE2", "Ky_PAGE16", {}, &F::runPagerStep},
      {"Compilieren1", K::Command, "KyASS162", "Za_ZUZ16", {}, &F::runAssemblerStep},
      separator("Compilieren1"),
      {"Compilieren1", K::Command, "CompileAndProgram1", "Compilieren und &programmieren", Qt::CTRL | Qt::Key_F9, &F::compileAndProgram},

      {"MainMenu1", K::Submenu, "Werkzeuge1", "&Werkzeuge", {}, nullptr},
      {"Werkzeuge1", K::Command, "Prommer1", "&Prommer", {}, &F::startProgrammer},
      separator("Werkzeuge1"),
      {"Werkzeuge1", K::Checkable, "KyPRG161", "Ky-RUR16", {}, &F::useKyRur16},
      {"Werkzeuge1", K::Checkable, "PICkit21", "PICkit2", {}, &F::usePicKit2},
      {"Werkzeuge1", K::Command, "PICkit2Targeton1", "PICkit2 Target on", {}, &F::switchTargetOn},
      {"Werkzeuge1", K::Command, "PICkit2Targetoff1", "PICkit2 Target off", {}, &F::switchTargetOff},
      separator("Werkzeuge1"),
      {"Werkzeuge1", K::Command, "Debug1", "Debu&g", {}, &F::startDebugger},
      {"Werkzeuge1", K::Command, "Simulator1", "S&imulator", {}, &F::startSimulator},
      {"Werkzeuge1", K::Command, "Download1", "Download", {}, &F::startDownload},

      {"MainMenu1", K::Submenu, "Utility1", "&Utility", {}, nullptr},
      {"Utility1", K::Command, "DuraDidi1", "DuraDidi", {}, &F::startDuraDidi},
      {"Utility1", K::Command, "VEREzovacterDesigner1", "LCD Character Designer", {}, &F::startCharacterDesigner},
      {"Utility1", K::Command, "N7SegmentPatternDesigner1", "7-Segment Pattern Designer", {}, &F::startSegmentDesigner},
      {"Utility1", K::Command, "LCDfont5x101", "LCD font 5x10", {}, &F::showLcdFont},

      {"MainMenu1", K::Submenu, "Hilfe1", "&Hilfe", {}, nullptr},
      {"Hilfe1", K::Command, "Hilfe2", "&Hilfe", Qt::Key_F1, &F::showHelp},
      {"Hilfe1", K::Command, "Handbuch1", "Hand&buch", {}, &F::openManual},
      {"Hilfe1", K::Command, "Dokumentation1", "&PIC Literatur", {}, &F::showDataSheets},
      separator("Hilfe1"),
      {"Hilfe1", K::Command, "Info1", "&Info über Ky_Tav", {}, &F::showAbout},

      // The editors' pop-up menu.
      {"PopupMenu1", K::Command, "Reload", "&Datei neu laden", {}, &F::reloadFile},
      separator("PopupMenu1"),
      {"PopupMenu1", K::Command, "KyBAS161", "Ky_DOD16", {}, &F::runCompilerStep},
      {"PopupMenu1", K::Command, "KyPAGE1", "Ky_PAGE", {}, &F::runPagerStep},
      {"PopupMenu1", K::Command, "KyASS161", "Za_ZUZ16", {}, &F::runAssemblerStep},
      separator("PopupMenu1"),
      {"PopupMenu1", K::Command, "Ausschneiden2", "&Ausschneiden", {}, &F::cutSelection},
      {"PopupMenu1", K::Command, "Kopieren2", "&Kopieren", {}, &F::copySelection},
      {"PopupMenu1", K::Command, "Einfgen2", "&Einfügen", {}, &F::pasteClipboard},
      {"PopupMenu1", K::Command, "Suchen2", "&Suchen", {}, &F::showFind},
      {"PopupMenu1", K::Command, "SucheWortbeimCursor1", "Wort beim Cursor suchen", {}, &F::findWordAtCaret},
      separator("PopupMenu1"),
      {"PopupMenu1", K::Command, "Bereicheinklappen1", "Jalousie ein", {}, &F::foldRegion},
      {"PopupMenu1", K::Command, "Bereichexpandieren1", "Jalousie aus", {}, &F::unfoldRegion},
      {"PopupMenu1", K::Command, "ZeichenTabelle1", "Zeichentabelle", {}, &F::showCharTable},
      {"PopupMenu1", K::Command, "Hilfe3", "&Hilfe", {}, &F::showHelp},
      separator("PopupMenu1"),
      {"PopupMenu1", K::Command, "PICParameter1", "PIC-Parameter", {}, nullptr},

      // The single steps that a speed button pops up.
      {"PopupMenu2", K::Command, "KyBAS163", "Ky_DOD16", {}, &F::runCompilerStep},
      {"PopupMenu2", K::Command, "KyPAGE3", "Ky_PAGE", {}, &F::runPagerStep},
      {"PopupMenu2", K::Command, "KyASS163", "Za_ZUZ16", {}, &F::runAssemblerStep},
  };
  // The reference is to a function-local static, so spans made from it stay valid for the rest of
  // the program.
  return table;
}

// Each speed button has an object name, two texts and a slot. Its place in this array does not
// follow the number in its object name.
constexpr SpeedButton kSpeedButtons[] = {
    {"SpeedButton1", "Compilieren", "Compilieren", &F::compile},
    {"SpeedButton7", "Schritte", "schrittweise compilieren", &F::showStepMenu},
    {"SpeedButton2", "Programmieren", "Programmieren", &F::startProgrammer},
    {"SpeedButton3", "Debugger", "Debugger", &F::startDebugger},
    {"SpeedButton4", "Simulator", "Simulator", &F::startSimulator},
    {"SpeedButton5", "Download", "Download", &F::startDownload},
    {"UndoButton", "Rückgängig", "Eingabe rückgängig", &F::undoEdit},
    {"RedoButton", "Widerrufen", "Rücknahme rückgängig", &F::redoEdit},
    {"SuchButton", "Suche", "Suche", &F::showFind},
    {"HighlightButton", "Highlight", "Highlight ein/aus", &F::toggleHighlight},
    {"HilfeButton", "Hilfe", "Hilfe", &F::showHelp},
};
// clang-format on

const MenuEntry* entryAt(const std::string& menu, int position) {
  // n counts only the rows of the given menu, separators included. The post-increment compares
  // before it counts, so positions start at zero. In "Projekt1", position 5 is the separator and
  // position 6 is B1. A position past the last row gives nullptr.
  int n = 0;
  for (const MenuEntry& e : entries())
    if (menu == e.menu && n++ == position) return &e;
  return nullptr;
}

}  // namespace

// The span views the static vector and does not copy it.
std::span<const MenuEntry> menuTable() { return entries(); }
// The constexpr array converts to a span over all of its rows.
std::span<const SpeedButton> speedButtonTable() { return kSpeedButtons; }

// A key with no index matches nothing. Any class other than TPopupMenu1 and TMainMenu also gives
// nullptr.
const MenuEntry* menuEntryForKey(const LocalisationEntry& key) {
  if (key.index.empty()) return nullptr;
  const MenuEntry* found = nullptr;
  if (key.cls == "TPopupMenu1") {
    // Only the first index is used for the pop-up menu; any further indices are ignored.
    found = entryAt("PopupMenu1", key.index.front());
  } else if (key.cls == "TMainMenu" && key.index.size() == 1) {
    // A non-empty component names the menu directly: component "Datei1" with index 2 gives the row
    // "Speichern".
    found = entryAt(key.component.empty() ? "MainMenu1" : key.component, key.index.front());
  } else if (key.cls == "TMainMenu") {
    std::string menu = "MainMenu1";
    // Every index except the last picks a submenu. For {3, 3, 1}, MainMenu1 position 3 is
    // Ansicht1, its position 3 is Sprache1, and position 1 there is LanguageEN.
    for (size_t k = 0; k + 1 < key.index.size(); ++k) {
      const MenuEntry* sub = entryAt(menu, key.index[k]);
      // The walk fails as soon as a step is missing or lands on a row that is not a submenu.
      if (!sub || sub->kind != EntryKind::Submenu) return nullptr;
      menu = sub->name;
    }
    found = entryAt(menu, key.index.back());
  }
  // A separator found at the final position is turned into nullptr, so a caller only ever receives
  // a row that has a caption.
  return found && found->kind != EntryKind::Separator ? found : nullptr;
}

}  // namespace ky::tav
