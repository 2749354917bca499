// Every menu entry and speed button of the main window in one table: the menus, their shortcuts,
// their connections and the places the language files' keys point at are all built from it.
// The object names and positions are what {TMainMenu.Projekt1.2} and {TPopupMenu1..6} keys in
// the language files rely on; they must not move.
#pragma once
#include <QKeySequence>

#include <span>

#include "editor/core/texts.h"

namespace ky::tav {

class MainWindow;
using Handler = void (MainWindow::*)();

enum class EntryKind { Command, Checkable, Separator, Submenu };

struct MenuEntry {
  const char* menu;  // object name of the menu it stands in ("MainMenu1": the menu bar)
  EntryKind kind;
  const char* name;     // object name of its action, or of the menu a submenu entry opens
  const char* caption;  // German; a language file replaces it by the entry's position
  QKeySequence shortcut;
  Handler handler;  // null where the entry is served elsewhere (a submenu, the PIC parameters)
};

struct SpeedButton {
  const char* name;
  const char* text;
  const char* hint;
  Handler handler;
};

std::span<const MenuEntry> menuTable();
std::span<const SpeedButton> speedButtonTable();

// The entry a language file's menu key names, by the position in its menu: {TMainMenu.Datei1.6},
// {TMainMenu.MainMenu1.2} (a menu of the bar), {TMainMenu..1.0} (a path from the bar),
// {TPopupMenu1..6}. Null for a separator or a position that holds nothing.
const MenuEntry* menuEntryForKey(const LocalisationEntry& key);

}  // namespace ky::tav
