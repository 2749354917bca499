#include "editor/menutable.h"

#include <vector>

#include "editor/tavunit1.h"

namespace ky::tav {

namespace {

using K = EntryKind;
using F = TForm1;
MenuEntry separator(const char* menu) { return {menu, K::Separator, "", "", {}, nullptr}; }

// clang-format off
const std::vector<MenuEntry>& entries() {
  static const std::vector<MenuEntry> table = {
      {"MainMenu1", K::Submenu, "Projekt1", "&Projekt", {}, nullptr},
      {"Projekt1", K::Command, "Neu1", "&Neu", {}, &F::Neu1Click},
      {"Projekt1", K::Command, "Oeffnen1", "Öffnen", {}, &F::Oeffnen1Click},
      {"Projekt1", K::Command, "Speichern1", "&Speichern", {}, &F::Speichern1Click},
      {"Projekt1", K::Command, "Speichernunter1", "Speichern &unter", {}, &F::Speichernunter1Click},
      {"Projekt1", K::Command, "Schliessen1", "S&chließen", {}, &F::Schliessen1Click},
      separator("Projekt1"),
      {"Projekt1", K::Command, "B1", "&Beenden", {}, &F::B1Click},

      {"MainMenu1", K::Submenu, "Datei1", "&Datei", {}, nullptr},
      {"Datei1", K::Command, "Neu2", "&Neu", {}, &F::Neu2Click},
      {"Datei1", K::Command, "Oeffnen2", "Öffnen", {}, &F::Oeffnen2Click},
      {"Datei1", K::Command, "Speichern", "&Speichern", QKeySequence::Save, &F::SpeichernClick},
      {"Datei1", K::Command, "Speichern_unter", "Speichern &unter", {}, &F::Speichern_unterClick},
      {"Datei1", K::Command, "Schliessen2", "S&chließen", {}, &F::Neu2Click},
      separator("Datei1"),
      {"Datei1", K::Command, "Drucken1", "&Drucken", {}, &F::Drucken1Click},
      {"Datei1", K::Command, "Druckereinstellung1", "Drucker &einrichten", {}, &F::Druckereinstellung1Click},

      {"MainMenu1", K::Submenu, "Bearbeiten1", "&Bearbeiten", {}, nullptr},
      {"Bearbeiten1", K::Command, "Undo", "R&ückgängig", QKeySequence::Undo, &F::UndoClick},
      {"Bearbeiten1", K::Command, "Redo", "&Widerrufen", QKeySequence::Redo, &F::RedoClick},
      separator("Bearbeiten1"),
      {"Bearbeiten1", K::Command, "Ausschneiden1", "&Ausschneiden", QKeySequence::Cut, &F::Ausschneiden1Click},
      {"Bearbeiten1", K::Command, "Kopieren1", "&Kopieren", QKeySequence::Copy, &F::Kopieren1Click},
      {"Bearbeiten1", K::Command, "Einfgen1", "&Einfügen", QKeySequence::Paste, &F::Einfgen1Click},
      {"Bearbeiten1", K::Command, "Markieren1", "Alles &markieren", QKeySequence::SelectAll, &F::Markieren1Click},
      separator("Bearbeiten1"),
      {"Bearbeiten1", K::Command, "Suchen1", "&Suchen", {}, &F::Suchen1Click},
      {"Bearbeiten1", K::Command, "Ersetzen1", "E&rsetzen", {}, &F::Ersetzen1Click},

      {"MainMenu1", K::Submenu, "Ansicht1", "&Ansicht", {}, nullptr},
      {"Ansicht1", K::Command, "Zeichensatz1", "&Zeichensatz", {}, &F::Zeichensatz1Click},
      {"Ansicht1", K::Command, "Highlight", "&Highlight", {}, &F::HighlightClick},
      {"Ansicht1", K::Checkable, "ANSIASCII1", "ANSI / ASCII", {}, &F::ANSIASCII1Click},
      // Each language named in itself, so that a user lost in the other one still finds it.
      {"Ansicht1", K::Submenu, "Sprache1", "Sprache / Language", {}, nullptr},
      {"Sprache1", K::Checkable, "LanguageDE", "Deutsch", {}, &F::LanguageDEClick},
      {"Sprache1", K::Checkable, "LanguageEN", "English", {}, &F::LanguageENClick},

      {"MainMenu1", K::Submenu, "Compilieren1", "&Compilieren", {}, nullptr},
      {"Compilieren1", K::Command, "Compiler1", "&Compiler", Qt::Key_F9, &F::Compiler1Click},
      {"Compilieren1", K::Command, "neucompilieren1", "komplett &neu compilieren", {}, &F::neucompilieren1Click},
      separator("Compilieren1"),
      {"Compilieren1", K::Command, "KyBAS162", "Ky_DOD16", {}, &F::KyBAS162Click},
      {"Compilieren1", K::Command, "KyPAGE2", "Ky_PAGE16", {}, &F::KyPAGE2Click},
      {"Compilieren1", K::Command, "KyASS162", "Za_ZUZ16", {}, &F::KyASS162Click},
      separator("Compilieren1"),
      {"Compilieren1", K::Command, "CompileAndProgram1", "Compilieren und &programmieren", Qt::CTRL | Qt::Key_F9, &F::CompileAndProgramClick},

      {"MainMenu1", K::Submenu, "Werkzeuge1", "&Werkzeuge", {}, nullptr},
      {"Werkzeuge1", K::Command, "Prommer1", "&Prommer", {}, &F::Prommer1Click},
      separator("Werkzeuge1"),
      {"Werkzeuge1", K::Checkable, "KyPRG161", "Ky-RUR16", {}, &F::KyPRG161Click},
      {"Werkzeuge1", K::Checkable, "PICkit21", "PICkit2", {}, &F::PICkit21Click},
      {"Werkzeuge1", K::Command, "PICkit2Targeton1", "PICkit2 Target on", {}, &F::PICkit2Targeton1Click},
      {"Werkzeuge1", K::Command, "PICkit2Targetoff1", "PICkit2 Target off", {}, &F::PICkit2Targetoff1Click},
      separator("Werkzeuge1"),
      {"Werkzeuge1", K::Command, "Debug1", "Debu&g", {}, &F::Debug1Click},
      {"Werkzeuge1", K::Command, "Simulator1", "S&imulator", {}, &F::Simulator1Click},
      {"Werkzeuge1", K::Command, "Download1", "Download", {}, &F::Download1Click},

      {"MainMenu1", K::Submenu, "Utility1", "&Utility", {}, nullptr},
      {"Utility1", K::Command, "DuraDidi1", "DuraDidi", {}, &F::DuraDidi1Click},
      {"Utility1", K::Command, "VEREzovacterDesigner1", "LCD Character Designer", {}, &F::VEREzovacterDesigner1Click},
      {"Utility1", K::Command, "N7SegmentPatternDesigner1", "7-Segment Pattern Designer", {}, &F::N7SegmentPatternDesigner1Click},
      {"Utility1", K::Command, "LCDfont5x101", "LCD font 5x10", {}, &F::LCDfont5x101Click},

      {"MainMenu1", K::Submenu, "Hilfe1", "&Hilfe", {}, nullptr},
      {"Hilfe1", K::Command, "Hilfe2", "&Hilfe", Qt::Key_F1, &F::Hilfe2Click},
      {"Hilfe1", K::Command, "Handbuch1", "Hand&buch", {}, &F::Handbuch1Click},
      {"Hilfe1", K::Command, "Dokumentation1", "&PIC Literatur", {}, &F::Dokumentation1Click},
      separator("Hilfe1"),
      {"Hilfe1", K::Command, "Info1", "&Info über Ky_Tav", {}, &F::Info1Click},

      // The editors' pop-up menu.
      {"PopupMenu1", K::Command, "Reload", "&Datei neu laden", {}, &F::ReloadClick},
      separator("PopupMenu1"),
      {"PopupMenu1", K::Command, "KyBAS161", "Ky_DOD16", {}, &F::KyBAS162Click},
      {"PopupMenu1", K::Command, "KyPAGE1", "Ky_PAGE", {}, &F::KyPAGE2Click},
      {"PopupMenu1", K::Command, "KyASS161", "Za_ZUZ16", {}, &F::KyASS162Click},
      separator("PopupMenu1"),
      {"PopupMenu1", K::Command, "Ausschneiden2", "&Ausschneiden", {}, &F::Ausschneiden1Click},
      {"PopupMenu1", K::Command, "Kopieren2", "&Kopieren", {}, &F::Kopieren1Click},
      {"PopupMenu1", K::Command, "Einfgen2", "&Einfügen", {}, &F::Einfgen1Click},
      {"PopupMenu1", K::Command, "Suchen2", "&Suchen", {}, &F::Suchen1Click},
      {"PopupMenu1", K::Command, "SucheWortbeimCursor1", "Wort beim Cursor suchen", {}, &F::SucheWortbeimCursor1Click},
      separator("PopupMenu1"),
      {"PopupMenu1", K::Command, "Bereicheinklappen1", "Jalousie ein", {}, &F::Bereicheinklappen1Click},
      {"PopupMenu1", K::Command, "Bereichexpandieren1", "Jalousie aus", {}, &F::Bereichexpandieren1Click},
      {"PopupMenu1", K::Command, "ZeichenTabelle1", "Zeichentabelle", {}, &F::ZeichenTabelle1Click},
      {"PopupMenu1", K::Command, "Hilfe3", "&Hilfe", {}, &F::Hilfe2Click},
      separator("PopupMenu1"),
      {"PopupMenu1", K::Command, "PICParameter1", "PIC-Parameter", {}, nullptr},

      // The single steps that a speed button pops up.
      {"PopupMenu2", K::Command, "KyBAS163", "Ky_DOD16", {}, &F::KyBAS162Click},
      {"PopupMenu2", K::Command, "KyPAGE3", "Ky_PAGE", {}, &F::KyPAGE2Click},
      {"PopupMenu2", K::Command, "KyASS163", "Za_ZUZ16", {}, &F::KyASS162Click},
  };
  return table;
}

constexpr SpeedButton kSpeedButtons[] = {
    {"SpeedButton1", "Compilieren", "Compilieren", &F::Compiler1Click},
    {"SpeedButton7", "Schritte", "schrittweise compilieren", &F::SpeedButton7Click},
    {"SpeedButton2", "Programmieren", "Programmieren", &F::Prommer1Click},
    {"SpeedButton3", "Debugger", "Debugger", &F::Debug1Click},
    {"SpeedButton4", "Simulator", "Simulator", &F::Simulator1Click},
    {"SpeedButton5", "Download", "Download", &F::Download1Click},
    {"UndoButton", "Rückgängig", "Eingabe rückgängig", &F::UndoClick},
    {"RedoButton", "Widerrufen", "Rücknahme rückgängig", &F::RedoClick},
    {"SuchButton", "Suche", "Suche", &F::Suchen1Click},
    {"HighlightButton", "Highlight", "Highlight ein/aus", &F::HighlightClick},
    {"HilfeButton", "Hilfe", "Hilfe", &F::Hilfe2Click},
};
// clang-format on

const MenuEntry* entryAt(const std::string& menu, int position) {
  int n = 0;
  for (const MenuEntry& e : entries())
    if (menu == e.menu && n++ == position) return &e;
  return nullptr;
}

}  // namespace

std::span<const MenuEntry> menuTable() { return entries(); }
std::span<const SpeedButton> speedButtonTable() { return kSpeedButtons; }

const MenuEntry* menuEntryForKey(const LocalisationEntry& key) {
  if (key.index.empty()) return nullptr;
  const MenuEntry* found = nullptr;
  if (key.cls == "TPopupMenu1") {
    found = entryAt("PopupMenu1", key.index.front());
  } else if (key.cls == "TMainMenu" && key.index.size() == 1) {
    found = entryAt(key.component.empty() ? "MainMenu1" : key.component, key.index.front());
  } else if (key.cls == "TMainMenu") {
    std::string menu = "MainMenu1";
    for (size_t k = 0; k + 1 < key.index.size(); ++k) {
      const MenuEntry* sub = entryAt(menu, key.index[k]);
      if (!sub || sub->kind != EntryKind::Submenu) return nullptr;
      menu = sub->name;
    }
    found = entryAt(menu, key.index.back());
  }
  return found && found->kind != EntryKind::Separator ? found : nullptr;
}

}  // namespace ky::tav
