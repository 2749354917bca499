#include "editor/core/texts.h"

#include <cctype>

#include "common/textfile.h"

namespace ky::tav {

namespace {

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
};

const std::array<std::string, kStatusCount> kDefaultStatus = {
    "Einfügen", "Überschreiben", "Verändert", " ", " ", " ", " ", " ", " ", " "};

bool parseIndex(const std::string& text, std::vector<int>& out) {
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
    size_t close = line.find('}', open + 1);
    if (close == std::string::npos) break;
    LocalisationEntry e;
    if (parseEntry(line.substr(open + 1, close - open - 1), e)) entries.push_back(std::move(e));
    pos = close + 1;
  }
  return entries;
}

std::vector<LocalisationEntry> readLocalisationFile(const std::string& path) {
  std::vector<LocalisationEntry> entries;
  auto lines = readLines(path);
  if (!lines) return entries;
  for (const auto& l : *lines)
    for (auto& e : parseLocalisationLine(cp1252ToUtf8(l))) entries.push_back(std::move(e));
  return entries;
}

EditorTexts::EditorTexts() : m_messages(kDefaultMessages), m_status(kDefaultStatus) {}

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
    int n = e.index.front();
    if (e.cls == "TMeldung" && n >= 1 && n <= kMessageCount) m_messages[n - 1] = e.text;
    else if (e.cls == "TStatusBar" && n >= 1 && n <= kStatusCount) m_status[n - 1] = e.text;
    else if (e.cls == "TForm1") m_helpFile = e.text;
  }
}

std::string EditorTexts::saveQuestion(const std::string& fileName) const {
  return message(kMsgFile) + " " + fileName + " " + message(kMsgChanged);
}

std::string EditorTexts::missingFile(const std::string& fileName) const {
  return message(kMsgFileMissing) + " : " + fileName;
}

std::string EditorTexts::startFailed(int code) const {
  return message(kMsgStartFailed) + message(kMsgStartCode) + std::to_string(code);
}

}  // namespace ky::tav
