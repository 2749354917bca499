/*
 * Parses a line-based help source into entries and renders them as one HTML page. A line's first
 * character sets its role: '=' starts an entry and gives its words, ':' a syntax line, '@' an
 * example program, '>' an example line and '#' a comment; any other line is running text. A blank
 * line closes the entry. The page holds an index of every word, a sorted list of example programs,
 * then one section per entry with a "Marke_" anchor for each word, which the index links to.
 */
#include "editor/core/helpsource.h"

#include <set>
#include <sstream>

#include "common/paths.h"

namespace ky::tav {

namespace {

// Escapes the four characters that could break markup, since words and names go into element text
// as well as into href and id attribute values.
std::string escaped(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string rest(const std::string& line) {
  // Skips the marker at position 0 and the blanks after it; a line holding only the marker gives
  // "".
  size_t b = line.find_first_not_of(' ', 1);
  return b == std::string::npos ? std::string() : line.substr(b);
}

}  // namespace

std::vector<HelpEntry> parseHelpSource(const std::vector<std::string>& lines) {
  std::vector<HelpEntry> entries;
  HelpEntry current;
  auto finish = [&] {
    // Lines gathered before any '=' line form an entry without words, which is dropped.
    if (!current.words.empty()) entries.push_back(current);
    current = {};
  };
  for (const std::string& raw : lines) {
    std::string line = raw;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line.empty()) {
      finish();
      continue;
    }
    if (line[0] == '#') continue;
    if (line[0] == '=') {
      // An '=' line closes the entry before it even without a blank line between them.
      finish();
      std::istringstream words(rest(line));
      for (std::string w; words >> w;) current.words.push_back(upper(w));
    } else if (line[0] == ':') {
      current.syntax.push_back(rest(line));
    } else if (line[0] == '@') {
      current.programs.push_back(rest(line));
    } else if (line[0] == '>') {
      // Examples keep their indentation after the marker's blank.
      current.example.push_back(line.size() > 2 ? line.substr(2) : std::string());
    } else {
      // Running text lines join with single blanks into one paragraph.
      current.text += (current.text.empty() ? "" : " ") + line;
    }
  }
  finish();
  return entries;
}

std::string renderHelpHtml(const std::vector<HelpEntry>& entries) {
  std::ostringstream out;
  out << "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
      << "<title>Ky BASIC - statements</title>\n<style>\n"
      << "body{font-family:sans-serif;max-width:52em;margin:2em auto;line-height:1.4}\n"
      << "pre{background:#f4f4f4;padding:.5em;border-left:3px solid #36c}\n"
      << "code.syn{font-weight:bold;color:#036}\nh2{border-bottom:1px solid #ccc}\n"
      << "</style></head><body>\n<h1 id=\"Help_Topic\">Ky BASIC for PIC microcontrollers</h1>\n"
      << "<p>Press F1 on a word in the editor to come to its entry.</p>\n<p>";
  for (size_t i = 0; i < entries.size(); ++i)
    for (const auto& w : entries[i].words)
      out << "<a href=\"#Marke_" << escaped(w) << "\">" << escaped(w) << "</a> ";
  out << "</p>\n";
  // The std::set sorts the names and drops repeats, so a program named by several entries is
  // listed once.
  std::set<std::string> programs;
  for (const HelpEntry& e : entries) programs.insert(e.programs.begin(), e.programs.end());
  auto link = [&](const std::string& program) {
    out << "<a href=\"examples/" << escaped(program) << "\">" << escaped(program) << "</a> ";
  };
  if (!programs.empty()) {
    out << "<h2 id=\"Examples\">Example programs</h2>\n<p>";
    for (const auto& program : programs) link(program);
    out << "</p>\n";
  }
  for (const HelpEntry& e : entries) {
    out << "<section>\n";
    // One anchor per word lets the index reach the entry by any of its words.
    for (const auto& w : e.words) out << "<a id=\"Marke_" << escaped(w) << "\"></a>";
    out << "\n<h2>";
    for (size_t i = 0; i < e.words.size(); ++i) out << (i ? ", " : "") << escaped(e.words[i]);
    out << "</h2>\n";
    for (const auto& s : e.syntax) out << "<p><code class=\"syn\">" << escaped(s) << "</code></p>\n";
    out << "<p>" << escaped(e.text) << "</p>\n<pre>";
    for (size_t i = 0; i < e.example.size(); ++i) {
      // each example program starts at its DEVICE line ($OLDVAR goes before it): a blank line between
      const bool starts = e.example[i].starts_with("DEFINE DEVICE")
                              ? !(i > 0 && e.example[i - 1] == "$OLDVAR")
                              : e.example[i] == "$OLDVAR";
      // A blank line separates example programs: a DEFINE DEVICE line starts one unless a $OLDVAR
      // line just before already did. "$OLDVAR" followed by "DEFINE DEVICE" breaks once, before
      // "$OLDVAR".
      if (i > 0 && starts) out << "\n";
      out << escaped(e.example[i]) << "\n";
    }
    out << "</pre>\n";
    if (!e.programs.empty()) {
      out << "<p>Example programs: ";
      for (const auto& program : e.programs) link(program);
      out << "</p>\n";
    }
    out << "</section>\n";
  }
  out << "</body></html>\n";
  return out.str();
}

}  // namespace ky::tav
