/*
 * Holds the editor's built-in German texts and replaces them with entries of a localisation file.
 * readLocalisationFile converts each line from CP1252 to UTF-8, parseLocalisationLine takes every
 * "{Class.Component.Index:Text}" from it, and EditorTexts::apply routes each entry by class to the
 * messages, the status texts, the help file name or a dialog's text list. dialog() finds a text by
 * its German default, so callers name texts by the built-in wording.
 */
#include "editor/core/texts.h"

#include <cctype>

#include "common/textfile.h"

namespace ky::tav {

namespace {

// Message numbers count from 1: message(1) is element 0, so the order of this list fixes each
// message's number.
const std::array<std::string, kMessageCount> kDefaultMessages = {
    "Datei nicht vorhanden! Name?",
    "Datei",
    "wurde geändert! Speichern?",
    "Fehler bei ShellExecute!",
    " Fehler ",
    "PIC Controller",
    "Dokument",
    "Kann PDF-Datei nicht öffnen",
    "Drucken in Datei",
    "Suchstring nicht gefunden",
    "Bitte geben Sie einen Projektnamen ein.",
    "möglichst maximal 8 Zeichen verwenden",
    "Editor schließen?",
    "Neues Projekt erstellen?",
    "Bestehendes Projekt öffnen",
    "Datei öffnen",
    "Datei kann nicht gespeichert werden:",
    "Werkzeug nicht regulär beendet:",
    "Nicht umgeschaltet, diese Zeichen fehlen im Zeichensatz",
    "Nicht gespeichert, diese Zeichen fehlen im Zeichensatz",
    "Datei kann nicht geöffnet werden:",
    "keine gewöhnliche Datei (Gerät, FIFO oder Ordner)",
    "zu groß für den Editor",
    "OBJ-Datei ist älter als die Quelle, bitte erst compilieren:",
    "Ersetzungen:",
    "Hilfe nicht verfügbar:",
    "Zeilen ohne \",\" in der Liste übersprungen:",
};

// Status numbers count from 1 as well; entries 4 to 10 are a single blank.
const std::array<std::string, kStatusCount> kDefaultStatus = {
    "Einfügen", "Überschreiben", "Verändert", " ", " ", " ", " ", " ", " ", " "};

// clang-format off
const std::vector<DialogDefaults> kDialogDefaults = {
    {"Form1", {"Project"}},  // the window caption's word, English in the German original too
    {"FindDialog1", {"Suchen", "Ersetzen", "Suchen nach:", "Ersetzen durch:",
                     "Groß-/Kleinschreibung beachten", "Weitersuchen", "Alle ersetzen", "Abbrechen"}},
    {"TCError", {"Fehler", "Fehler gefunden", "Fehlerdatei nach", "Fenster 8 laden?", "Ja, Laden",
                 "Nein, nicht laden", "by", "Compiler-Modul", "Paging-Modul", "Assembler-Modul",
                 "Page-Modul"}},
    {"TNeuP", {"Neues Projekt", "Abbruch"}},
    {"Panel3", {"Schließen", "Dez"}},
    {"LCD10Panel", {"Schließen"}},
    {"Panel2", {"Abbruch"}},
    {"TSaveDialog", {"Speichern unter", "Projekt speichern unter", "Projekte", "alle Dateien",
                     "Assembler Source", "List", "Error"}},
    {"Panel1", {"Werkzeuge", "Compilieren", "Schritte", "Programmieren", "Rückgängig", "Widerrufen", "Suche", "Hilfe"}},
    {"Info1", {"Ky_Tav - Editor der Ky-Suite für PIC-BASIC",
               "Compiler Ky_DOD16, Programmiergerät Ky_RUR16"}},
    {"PicParameter",
     {"PIC-Parameter", "ursprünglich:", "neu:", "PIC-Typ:", "Eigenschaften", "Pinbelegung",
      "Klick: Pinbelegung statt Eigenschaften", "Klick: Eigenschaften statt Pinbelegung",
      "Konfiguration", "Oszillator", "Codeschutz", "Timer 0 Takt", "Timer 0 Flanke",
      "Vorteiler für", "Vorteiler", "AD-Ergebnis", "keine Defaultwerte",
      "Pins (Doppelklick: Funktion wählen)", "VRef über $VREF einstellen (-> Datenblatt)",
      "Komparator", "Lade Werte", "Einstellungen übernehmen", "Abbruch", "keine Pinbelegung für",
      "AD-Konfiguration ok", "AD-Konfiguration falsch", "Komparator ausgeschaltet",
      "Komparatoren ausgeschaltet", "Modus", "Komparator ein",
      "Komparatorausgang aktiv, wenn Vi+ > Vi-, sonst bei Vi+ < Vi-",
      "Komparator neg.Eingang an Cin-  Pin, sonst interne Referenz",
      "Komparator pos. Eingang an Cin+ Pin, sonst Cin- Pin", "Komparatorausgang an Cout-Pin",
      "Komparatorausgang invertiert", "Komparatorausgang als TMR0-Takt",
      "Wake-Up, wenn Komparator umschaltet", "Reset intern", "Reset am Pin MCLR",
      "Pullup an RB aktiv", "Pullup an RB aus", "Reset bei \"pin change\"",
      "kein Reset bei \"pin change\"", "Reset bei Unterspannung AUS",
      "Reset bei Unterspannung EIN", "Code NICHT auslesegeschützt", "Code auslesegeschützt",
      "interner Takt (1/4 Osz.Freq.)", "Takt am T0CKI-Pin", "steigende Flanke",
      "fallende Flanke", "linksbündig", "rechtsbündig", "ja"}},
};
// clang-format on

bool parseIndex(const std::string& text, std::vector<int>& out) {
  // Dot-separated numbers, each 1 to 6 digits, at most four of them: "3" gives {3}, "2.10" gives
  // {2, 10}; "", "2." and "a" fail. Six digits keep each part within an int.
  out.clear();
  size_t pos = 0;
  while (true) {
    size_t dot = text.find('.', pos);
    std::string part = text.substr(pos, dot == std::string::npos ? std::string::npos : dot - pos);
    if (part.empty() || part.size() > 6) return false;
    int n = 0;
    for (char c : part) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return false;
      n = n * 10 + (c - '0');
    }
    out.push_back(n);
    if (dot == std::string::npos) break;
    pos = dot + 1;
  }
  return out.size() <= 4;
}

// "Class.Component.Index:Text" (without the braces) -> entry; false when malformed.
bool parseEntry(const std::string& body, LocalisationEntry& e) {
  // The first colon splits key and text, so the text may hold further colons; the key needs two
  // dots and all after the second is the index: "TDialog.PicParameter.3:neu:" gives class TDialog,
  // component PicParameter, index {3}, text "neu:".
  size_t colon = body.find(':');
  if (colon == std::string::npos) return false;
  std::string key = body.substr(0, colon);
  size_t dot1 = key.find('.');
  if (dot1 == std::string::npos) return false;
  size_t dot2 = key.find('.', dot1 + 1);
  if (dot2 == std::string::npos) return false;
  e.cls = key.substr(0, dot1);
  e.component = key.substr(dot1 + 1, dot2 - dot1 - 1);
  e.text = body.substr(colon + 1);
  return parseIndex(key.substr(dot2 + 1), e.index);
}

}  // namespace

std::vector<LocalisationEntry> parseLocalisationLine(const std::string& line) {
  std::vector<LocalisationEntry> entries;
  size_t pos = 0;
  // The scan goes on while a "}" remains and more than two characters are left.
  while (pos < line.size() && line.size() - pos > 2) {
    size_t open = line.find('{', pos);
    if (open == std::string::npos) break;
    // The first "}" ends an entry, so a text cannot contain one; a "{" without a closing "}" ends
    // the scan.
    size_t close = line.find('}', open + 1);
    if (close == std::string::npos) break;
    LocalisationEntry e;
    // A malformed entry is skipped and the scan goes on after its "}".
    if (parseEntry(line.substr(open + 1, close - open - 1), e)) entries.push_back(std::move(e));
    pos = close + 1;
  }
  return entries;
}

std::vector<LocalisationEntry> readLocalisationFile(const std::string& path) {
  std::vector<LocalisationEntry> entries;
  // An unreadable file gives no entries, so the built-in texts stay.
  auto lines = readLines(path);
  if (!lines) return entries;
  for (const auto& l : *lines)
    for (auto& e : parseLocalisationLine(cp1252ToUtf8(l))) entries.push_back(std::move(e));
  return entries;
}

const std::vector<DialogDefaults>& dialogDefaults() { return kDialogDefaults; }

// Each dialog's list starts as a copy of its German defaults, keyed by dialog name.
EditorTexts::EditorTexts() : m_messages(kDefaultMessages), m_status(kDefaultStatus) {
  for (const auto& d : kDialogDefaults) m_dialogs.emplace(d.dialog, d.texts);
}

// The first position whose German default equals `text` gives the current text at that position:
// dialog("PicParameter", "neu:") returns element 2 of that dialog's list. The find succeeds
// because the constructor adds every default dialog and apply only changes values. An unknown
// dialog or text comes back as given.
std::string EditorTexts::dialog(std::string_view dialog, std::string_view text) const {
  for (const auto& d : kDialogDefaults) {
    if (d.dialog != dialog) continue;
    for (size_t i = 0; i < d.texts.size(); ++i)
      if (d.texts[i] == text) return m_dialogs.find(dialog)->second[i];
  }
  return std::string(text);
}

// Numbers outside 1 to kMessageCount give a reference to an empty string that lives for the whole
// program.
const std::string& EditorTexts::message(int number) const {
  static const std::string kNone;
  return number >= 1 && number <= kMessageCount ? m_messages[number - 1] : kNone;
}

const std::string& EditorTexts::status(int number) const {
  static const std::string kNone;
  return number >= 1 && number <= kStatusCount ? m_status[number - 1] : kNone;
}

void EditorTexts::apply(const std::vector<LocalisationEntry>& entries) {
  for (const auto& e : entries) {
    // Only the first index number is used. A parsed entry has at least one, since parseIndex adds
    // a number before any success. Entries with other classes or indexes out of range are ignored.
    int n = e.index.front();
    if (e.cls == "TMeldung" && n >= 1 && n <= kMessageCount) m_messages[n - 1] = e.text;
    else if (e.cls == "TStatusBar" && n >= 1 && n <= kStatusCount) m_status[n - 1] = e.text;
    else if (e.cls == "TForm1") m_helpFile = e.text;
    else if (auto d = m_dialogs.find(e.component);
             e.cls == "TDialog" && d != m_dialogs.end() && n >= 1 && n <= static_cast<int>(d->second.size()))
      d->second[n - 1] = e.text;
  }
}

// Message kMsgFile, the name and message kMsgChanged, with one blank on each side of the name.
std::string EditorTexts::saveQuestion(const std::string& fileName) const {
  return message(kMsgFile) + " " + fileName + " " + message(kMsgChanged);
}

std::string EditorTexts::missingFile(const std::string& fileName) const {
  return message(kMsgFileMissing) + " : " + fileName;
}

// The two messages and the decimal code are joined with nothing between them, so any blanks must
// come from the message texts.
std::string EditorTexts::startFailed(int code) const {
  return message(kMsgStartFailed) + message(kMsgStartCode) + std::to_string(code);
}

}  // namespace ky::tav
