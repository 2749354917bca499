/*
 * Turns the script text into timed input events. parseScript cuts each line at a '#' that comes
 * before any quote, scriptWords splits the words in front of the first quote and unescapes the
 * quoted text, and parseEvent turns "at TIME what ..." into one event, or two for a hold given
 * with "for". parseTime reads the times of "at" and "end" lines and the "for" durations; escape
 * writes bytes back in the notation unescape reads. A wrong line adds its reason to `errors` and
 * is skipped, so the lines after it still parse.
 */
#include "simulator/board/script.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "common/paths.h"

namespace ky::board {

// Units are tried in the order us, ms, s, so "3ms" matches "ms" before "s" can take it. The text
// must be longer than the unit, so a lone "s" falls through to the cycle count and fails there. On
// success only the outputs of the matched form are set: seconds for a unit, cycles without one.
bool parseTime(const std::string& text, double& seconds, uint64_t& cycles, bool& inCycles) {
  static const std::pair<const char*, double> kUnits[] = {{"us", 1e-6}, {"ms", 1e-3}, {"s", 1.0}};
  for (const auto& [unit, scale] : kUnits) {
    std::string u = unit;
    if (text.size() <= u.size() || !text.ends_with(u)) continue;
    std::string digits = text.substr(0, text.size() - u.size());
    char* end = nullptr;
    double v = std::strtod(digits.c_str(), &end);
    // Rejects an empty number, trailing characters and negatives: "1.5s" gives 1.5, "12us" gives
    // 12e-6, "3xs" fails.
    if (end == digits.c_str() || *end || v < 0) return false;
    seconds = v * scale;
    inCycles = false;
    return true;
  }
  char* end = nullptr;
  unsigned long long v = std::strtoull(text.c_str(), &end, 10);
  // A leading '-' is rejected explicitly, because strtoull would turn "-5" into a huge count
  // instead of failing.
  if (text.empty() || *end || text[0] == '-') return false;
  cycles = v;
  inCycles = true;
  return true;
}

std::string unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // A backslash at the very end has nothing to escape and is kept as it is.
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    char c = text[++i];
    if (c == 'r') out += '\r';
    else if (c == 'n') out += '\n';
    else if (c == 't') out += '\t';
    else if (c == 'x' && i + 2 < text.size() + 1) {
      out += static_cast<char>(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
      i += 2;
    } else out += c;
  }
  return out;
}

std::string escape(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    // A tab goes out as \x09, which unescape reads back as the same byte.
    if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else if (c == '"' || c == '\\') out += std::string("\\") + static_cast<char>(c);
    else if (c >= 32 && c < 127) out += static_cast<char>(c);
    else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

namespace {

// Words of a line; a quoted text stays one word, quotes removed and escapes kept for unescape.
std::vector<std::string> scriptWords(const std::string& line, std::string& quoted, bool& hasQuote) {
  std::vector<std::string> w;
  hasQuote = false;
  // The quoted text runs from the first quote to the last one, so quotes inside it stay part of
  // the text. A line with a single quote gives no words, and parseScript then treats it like a
  // blank line.
  auto q = line.find('"');
  std::string head = q == std::string::npos ? line : line.substr(0, q);
  if (q != std::string::npos) {
    auto close = line.rfind('"');
    if (close == q) return {};
    quoted = unescape(line.substr(q + 1, close - q - 1));
    hasQuote = true;
  }
  std::istringstream in(head);
  for (std::string s; in >> s;) w.push_back(s);
  return w;
}

// `e` arrives with its time and line number already set. The return value is "" on success and the
// reason otherwise; the events go to the end of `out`.
std::string parseEvent(const std::vector<std::string>& w, const std::string& quoted, bool hasQuote,
                       ScriptEvent e, std::vector<ScriptEvent>& out) {
  if (w.size() < 3) return "'at TIME' needs what happens";
  std::string what = ky::upper(w[2]);
  // `forAt` is where "for" may stand. For "at 10ms key 1 for 50ms" the words are at, 10ms, key, 1,
  // for, 50ms: forAt is 4, the size is 6, and a down event at 10 ms is followed by an up event at
  // 60 ms. Both the seconds and the cycles are added, but only the field that matches inCycles is
  // meaningful.
  auto withRelease = [&](ScriptEvent down, size_t forAt) -> std::string {
    out.push_back(down);
    if (w.size() == forAt) return "";
    if (w.size() != forAt + 2 || ky::upper(w[forAt]) != "FOR")
      return "expected 'for DURATION' after " + w[forAt - 1];
    double s = 0;
    uint64_t c = 0;
    bool inCycles = false;
    if (!parseTime(w[forAt + 1], s, c, inCycles) || inCycles != down.inCycles)
      return "the duration needs the unit of the time before it";
    ScriptEvent up = down;
    up.down = false;
    up.seconds += s;
    up.cycles += c;
    out.push_back(up);
    return "";
  };
  if (what == "KEY") {
    if (w.size() < 4) return "key needs the key's name";
    e.kind = ScriptEvent::Kind::Key;
    e.target = w[3];
    // An explicit "down" or "up" gives a single event and no release; without it the key counts as
    // pressed, with an optional "for".
    if (w.size() >= 5 && (ky::upper(w[4]) == "DOWN" || ky::upper(w[4]) == "UP")) {
      e.down = ky::upper(w[4]) == "DOWN";
      if (w.size() > 5) return "nothing may follow 'key K down' or 'key K up'";
      out.push_back(e);
      return "";
    }
    e.down = true;
    return withRelease(e, 4);
  }
  if (what == "PRESS" || what == "RELEASE") {
    if (w.size() < 4) return what + " needs a pin";
    e.kind = ScriptEvent::Kind::Button;
    e.target = w[3];
    e.down = what == "PRESS";
    if (!e.down) {
      if (w.size() > 4) return "release takes only the pin";
      out.push_back(e);
      return "";
    }
    return withRelease(e, 4);
  }
  if (what == "KNOB") {
    if (w.size() != 5) return "knob needs a pin and a voltage: knob RA0 1.5V";
    e.kind = ScriptEvent::Kind::Knob;
    e.target = w[3];
    std::string v = w[4];
    // The trailing V is optional, so "1.5V" and "1.5" both give 1.5 volts.
    if (!v.empty() && (v.back() == 'V' || v.back() == 'v')) v.pop_back();
    char* end = nullptr;
    e.volts = std::strtod(v.c_str(), &end);
    if (v.empty() || *end || e.volts < 0 || e.volts > 5) return "knob voltage is 0V to 5V";
    out.push_back(e);
    return "";
  }
  if (what == "SERIAL") {
    if (!hasQuote || w.size() > 4) return "serial needs a quoted text: serial \"A\\r\"";
    e.kind = ScriptEvent::Kind::Serial;
    // The optional word before the quoted text names the pin the text goes to.
    if (w.size() == 4) e.target = w[3];
    e.text = quoted;
    out.push_back(e);
    return "";
  }
  if (what == "MARK") {
    if (w.size() > 4) return "mark takes one name";
    e.kind = ScriptEvent::Kind::Mark;
    e.target = w.size() == 4 ? w[3] : "";
    out.push_back(e);
    return "";
  }
  return "unknown input '" + w[2] + "' (key, press, release, knob, serial, mark)";
}

}  // namespace

Script parseScript(const std::string& text, std::vector<std::string>& errors) {
  Script script;
  std::istringstream in(text);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    // Line numbers count from 1; a Windows line end is stripped first.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A '#' starts a comment only when it comes before the first quote, so a '#' inside serial
    // text is kept.
    std::string trimmed =
        line.substr(0, line.find('#') < line.find('"') ? line.find('#') : std::string::npos);
    std::string quoted;
    bool hasQuote = false;
    std::vector<std::string> w = scriptWords(trimmed, quoted, hasQuote);
    if (w.empty()) continue;
    auto fail = [&](const std::string& why) {
      errors.push_back("line " + std::to_string(number) + ": " + why);
    };
    std::string head = ky::upper(w[0]);
    ScriptEvent e;
    e.line = number;
    if (head == "END") {
      // The end time overwrites the Script default of one second.
      if (w.size() != 2 || !parseTime(w[1], script.endSeconds, script.endCycles, script.endInCycles))
        fail("end needs a time: end 2s");
      continue;
    }
    if (head != "AT" || w.size() < 2 || !parseTime(w[1], e.seconds, e.cycles, e.inCycles)) {
      fail("a line is 'at TIME ...' or 'end TIME'");
      continue;
    }
    // Events are appended in file order; nothing here sorts them by time.
    if (std::string why = parseEvent(w, quoted, hasQuote, e, script.events); !why.empty()) fail(why);
  }
  return script;
}

}  // namespace ky::board
