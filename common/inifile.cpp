/*
 * Holds an INI file as ordered sections of ordered key/value entries. load parses text lines into
 * them, the read and write methods find or create entries through findSection and sectionFor, and
 * save writes them back in stored order. On save each section is followed by a blank line, and
 * comments from the file are not kept.
 */
#include "inifile.h"

#include <cstdlib>

#include "paths.h"
#include "textfile.h"

namespace ky {

// Strips only spaces and tabs from both ends; an all-blank string gives an empty one.
static std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

IniFile::IniFile(std::string path) : m_path(std::move(path)) {
  if (!m_path.empty()) load(m_path);
}

bool IniFile::load(const std::string& path) {
  m_path = path;
  m_sections.clear();
  auto lines = readLines(path);
  if (!lines) return false;
  Section* cur = nullptr;
  for (const auto& raw : *lines) {
    std::string l = trim(raw);
    // After trimming, lines starting with ';' are comments and are dropped.
    if (l.empty() || l[0] == ';') continue;
    if (l.front() == '[' && l.back() == ']') {
      // A repeated header reopens the existing section, so its entries are appended there. cur is
      // refreshed at each header because sectionFor's push_back may move the sections.
      cur = &sectionFor(l.substr(1, l.size() - 2));
      continue;
    }
    size_t eq = l.find('=');
    // Lines before the first header, and lines without '=', are skipped.
    if (eq == std::string::npos || !cur) continue;
    // Only the key is trimmed: "Port = 3" gives key "Port" and value " 3".
    cur->entries.push_back({trim(l.substr(0, eq)), l.substr(eq + 1)});
  }
  return true;
}

bool IniFile::save(std::string* reason) const {
  std::vector<std::string> out;
  for (const auto& s : m_sections) {
    out.push_back("[" + s.name + "]");
    for (const auto& e : s.entries) out.push_back(e.key + "=" + e.value);
    out.emplace_back();
  }
  return writeLines(m_path, out, reason);
}

bool IniFile::saveAs(const std::string& path) {
  // The path changes even if the write fails.
  m_path = path;
  return save();
}

const IniFile::Section* IniFile::findSection(const std::string& name) const {
  for (const auto& s : m_sections)
    if (iequals(s.name, name)) return &s;
  return nullptr;
}

IniFile::Section& IniFile::sectionFor(const std::string& name) {
  for (auto& s : m_sections)
    if (iequals(s.name, name)) return s;
  m_sections.push_back({name, {}});
  return m_sections.back();
}

std::string IniFile::readString(const std::string& section, const std::string& key,
                                const std::string& def) const {
  if (const Section* s = findSection(section))
    for (const auto& e : s->entries)
      if (iequals(e.key, key)) return e.value;
  return def;
}

int IniFile::readInt(const std::string& section, const std::string& key, int def) const {
  std::string v = trim(readString(section, key));
  if (v.empty()) return def;
  char* end = nullptr;
  long n = std::strtol(v.c_str(), &end, 10);
  // The whole trimmed text must parse: " 3" gives 3, but "12abc" gives def.
  return (end && *end == '\0') ? static_cast<int>(n) : def;
}

bool IniFile::readBool(const std::string& section, const std::string& key, bool def) const {
  // Any nonzero number is true; a value that is not a number yields def.
  return readInt(section, key, def ? 1 : 0) != 0;
}

void IniFile::writeString(const std::string& section, const std::string& key, const std::string& value) {
  Section& s = sectionFor(section);
  for (auto& e : s.entries)
    if (iequals(e.key, key)) {
      e.value = value;
      return;
    }
  // A new key goes to the end of its section, and the section is created if needed.
  s.entries.push_back({key, value});
}

void IniFile::writeInt(const std::string& section, const std::string& key, int value) {
  writeString(section, key, std::to_string(value));
}

void IniFile::writeBool(const std::string& section, const std::string& key, bool value) {
  writeString(section, key, value ? "1" : "0");
}

bool IniFile::hasKey(const std::string& section, const std::string& key) const {
  if (const Section* s = findSection(section))
    for (const auto& e : s->entries)
      if (iequals(e.key, key)) return true;
  return false;
}

void IniFile::eraseSection(const std::string& section) {
  std::erase_if(m_sections, [&](const Section& s) { return iequals(s.name, section); });
}

std::vector<std::string> IniFile::sections() const {
  std::vector<std::string> out;
  for (const auto& s : m_sections) out.push_back(s.name);
  return out;
}

std::vector<std::string> IniFile::keys(const std::string& section) const {
  std::vector<std::string> out;
  if (const Section* s = findSection(section))
    for (const auto& e : s->entries) out.push_back(e.key);
  return out;
}

}  // namespace ky
