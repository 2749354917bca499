/*
 * Runs a built program against its board in the console. openSession loads the hex file, the
 * source, the listing, the variable table and the chip, then reads the board file or proposes a
 * board, sets the crystal and attaches the board. runBoardConsole parses an optional script,
 * orders its events by cycle, runs the chip up to each event and applies it, and prints a Reporter
 * snapshot at each mark and at the end. Failures come back as kExit codes, with the text in
 * `error` or on `err`.
 */
#include "simulator/board/boardrun.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <sstream>

#include "assembler/codfile.h"
#include "common/paths.h"
#include "common/textfile.h"
#include "simulator/engine/chip.h"

namespace ky::board {

namespace {

constexpr size_t kChangesShown = 16;  // pin changes printed per pin and report

// E.g. 0.0125 s gives "12.500 ms".
std::string milliseconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f ms", seconds * 1e3);
  return text;
}

// A missing .tds file gives an empty list, and then no variables are reported; lines parseTdsLine
// rejects are skipped.
std::vector<za::TdsVariable> variables(const std::string& base) {
  std::vector<za::TdsVariable> out;
  auto lines = ky::readLines(ky::resolveFile(base + ".tds"));
  if (!lines) return out;
  for (const std::string& l : *lines)
    if (auto v = za::parseTdsLine(l)) out.push_back(*v);
  return out;
}

// m_shown keeps, per LED, how many pin changes were printed already, so each report lists only
// changes since the previous one; the same Reporter must therefore be used for every report of a
// run.
class Reporter {
 public:
  Reporter(const Session& session, std::ostream& out)
      : m_session(session), m_chip(*session.chip), m_board(*session.board), m_out(out) {}

  void report(const std::string& title) {
    m_out << "--- " << title << " at " << milliseconds(m_chip.seconds()) << " (cycle " << m_chip.cycles()
          << ")\n";
    // takeWarnings hands out each warning once, so a warning shows in the first report after it
    // appears.
    for (const std::string& w : m_board.takeWarnings()) m_out << "warning: " << w << "\n";
    if (const Hd44780* lcd = m_board.lcd())
      for (int l = 1; l <= lcd->lines(); ++l) m_out << "lcd " << l << " \"" << escape(lcd->line(l)) << "\"\n";
    for (const auto& [pin, text] : m_board.terminalText())
      m_out << "terminal " << pin << " \"" << escape(text) << "\"\n";
    for (const Tone& t : m_board.tones()) {
      char line[128];
      std::snprintf(line, sizeof line, "tone %s %.1f Hz for %s from %s\n", t.pin.c_str(), t.hertz,
                    milliseconds(t.seconds).c_str(), milliseconds(t.startSeconds).c_str());
      m_out << line;
    }
    reportEeprom();
    reportLeds();
    for (const auto& [name, value] : variableValues(m_session)) m_out << name << " = " << value << "\n";
  }

 private:
  void reportEeprom() {
    std::vector<uint8_t> bytes = m_board.eepromBytes();
    for (size_t row = 0; row < bytes.size(); row += 16) {
      auto first = bytes.begin() + static_cast<long>(row);
      // Rows of 16 bytes that are all 0xFF are left out.
      if (std::all_of(first, first + 16, [](uint8_t b) { return b == 0xFF; })) continue;
      char line[80];
      int n = std::snprintf(line, sizeof line, "eeprom %02zX:", row);
      for (size_t i = 0; i < 16; ++i)
        n += std::snprintf(line + n, sizeof line - static_cast<size_t>(n), " %02X", bytes[row + i]);
      m_out << line << "\n";
    }
  }
  void reportLeds() {
    for (const std::string& name : m_board.wiring().leds) {
      sim::Pin* pin = Board::resolvePin(m_chip, name);
      const auto& changes = pin->changes();
      size_t& from = m_shown[name];
      m_out << "led " << name << " " << (pin->level() ? "on" : "off");
      size_t n = changes.size() - from;
      for (size_t i = from; i < changes.size() && i < from + kChangesShown; ++i)
        m_out << (i == from ? ": " : ", ") << (changes[i].level ? "on" : "off") << " at "
              << milliseconds(static_cast<double>(changes[i].cycle) * 4.0 / m_chip.crystal());
      // n counts the new changes; only the first kChangesShown are listed, e.g. 20 new ones show
      // 16 and "(4 more)".
      if (n > kChangesShown) m_out << " (" << n - kChangesShown << " more)";
      m_out << "\n";
      from = changes.size();
    }
  }

  const Session& m_session;
  sim::Chip& m_chip;
  Board& m_board;
  std::ostream& m_out;
  std::map<std::string, size_t> m_shown;
};

// A Mark changes no input; the caller prints its report.
bool apply(Board& board, const ScriptEvent& e, std::string& error) {
  switch (e.kind) {
    case ScriptEvent::Kind::Key: return board.key(e.target, e.down, error);
    case ScriptEvent::Kind::Button: return board.button(e.target, e.down, error);
    case ScriptEvent::Kind::Knob: return board.knob(e.target, e.volts, error);
    case ScriptEvent::Kind::Serial: return board.type(e.target, e.text, error);
    case ScriptEvent::Kind::Mark: return true;
  }
  return true;
}

}  // namespace

// Accepts an optional label first and "XTAL 20", "XTAL = 20" or "XTAL =20"; strtod allows
// fractions such as 3.58. The last valid XTAL wins, and 4 MHz is the default.
double crystalOf(const std::string& basicSource) {
  std::istringstream in(basicSource);
  double mhz = 4;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(ky::upper(line));
    std::string first, value;
    words >> first;
    if (first.ends_with(":")) words >> first;
    if (first != "XTAL") continue;
    words >> value;
    if (!value.empty() && value[0] == '=')
      value = value.size() > 1 ? value.substr(1) : (words >> value, value);
    char* end = nullptr;
    double v = std::strtod(value.c_str(), &end);
    if (end != value.c_str() && v > 0) mhz = v;
  }
  return mhz;
}

std::vector<std::pair<std::string, unsigned long>> variableValues(const Session& session) {
  std::vector<std::pair<std::string, unsigned long>> out;
  for (const za::TdsVariable& v : session.variables) {
    unsigned long value = 0;
    // Bytes are read upward from the register address, lowest first: 0x34 then 0x12 give 0x1234. A
    // negative ram value counts as 0.
    for (int k = 0; k < v.bytes(); ++k)
      value |= static_cast<unsigned long>(
                   std::max(0, session.chip->ram(static_cast<uint32_t>(v.registerAddress() + k))))
               << (8 * k);
    // A bit variable keeps only that bit of the value.
    if (v.bit >= 0) value = (value >> v.bit) & 1;
    out.push_back({v.name, value});
  }
  return out;
}

int openSession(const BoardRunOptions& o, Session& s, std::string& error) {
  std::string hex = ky::resolveFile(o.base + ".HEX");
  if (!ky::fileExists(hex)) {
    error = o.base + ".HEX not found: build the program first";
    return kExitNoHex;
  }
  if (o.device.empty()) {
    error = o.base + ".SRC names no device: build the program again";
    return kExitNoHex;
  }
  // The source and the listing may be missing; they are then read as empty text.
  s.source = ky::readBytes(ky::resolveFile(o.base + ".bas")).value_or("");
  s.lines = BasicLines::fromListing(ky::readBytes(ky::resolveFile(o.base + ".LST")).value_or(""));
  s.variables = variables(o.base);
  s.chip = sim::Chip::load(o.device, hex, error);
  // Only a missing model gets its own exit code; every other load failure counts as a missing hex
  // file.
  if (!s.chip) return error.starts_with("gpsim has no model") ? kExitNoModel : kExitNoHex;

  std::string boardPath = o.boardPath.empty() ? ky::resolveFile(o.base + ".board") : o.boardPath;
  // A board path given in the options must be readable; otherwise base.board is used only if it
  // exists, and a board is proposed if it does not.
  if (!o.boardPath.empty() || ky::fileExists(boardPath)) {
    auto text = ky::readBytes(boardPath);
    if (!text) {
      error = "cannot read the board file " + boardPath;
      return kExitBadBoard;
    }
    std::vector<std::string> errors;
    s.wiring = parseBoard(*text, errors);
    if (!errors.empty()) {
      // All errors, one per line, each prefixed with the board path.
      error = boardPath + " " + errors.front();
      for (size_t i = 1; i < errors.size(); ++i) error += "\n" + boardPath + " " + errors[i];
      return kExitBadBoard;
    }
    s.boardPath = boardPath;
  } else {
    sim::Chip& chip = *s.chip;
    // The chip is loaded first because hasPin asks it which pins exist.
    s.wiring = proposeBoard(s.source, o.device, [&chip](const std::string& pin) {
      return Board::resolvePin(chip, pin) != nullptr;
    });
    // Replaces the proposal's whole-number crystal with the one crystalOf reads, which may be
    // fractional.
    s.wiring.xtalMHz = crystalOf(s.source);
  }
  // The crystal is set before attaching the board, and before script times in seconds are turned
  // into cycles.
  s.chip->setCrystal(s.wiring.xtalMHz * 1e6);
  s.board = Board::attach(*s.chip, s.wiring, error);
  return s.board ? kExitBoardOk : kExitBadBoard;
}

int runBoardConsole(const BoardRunOptions& o, std::ostream& out, std::ostream& err) {
  Script script;
  if (!o.scriptPath.empty()) {
    auto text = ky::readBytes(o.scriptPath);
    if (!text) {
      err << "Du_RAZ16: cannot read the script " << o.scriptPath << "\n";
      return kExitBadBoard;
    }
    std::vector<std::string> errors;
    script = parseScript(*text, errors);
    for (const std::string& e : errors) err << "Du_RAZ16: " << o.scriptPath << " " << e << "\n";
    if (!errors.empty()) return kExitBadBoard;
  }
  Session session;
  std::string error;
  if (int code = openSession(o, session, error); code != kExitBoardOk) {
    err << "Du_RAZ16: " << error << "\n";
    return code;
  }
  // A proposed board is printed in board-file syntax so that it can be saved as a board file.
  if (session.boardPath.empty())
    out << "board proposed from " << ky::fileNamePart(o.base) << ".bas (keep it as "
        << ky::fileNamePart(o.base) << ".board to change it):\n"
        << formatBoard(session.wiring);
  sim::Chip& chip = *session.chip;
  Board& board = *session.board;

  auto cycleOf = [&chip](bool inCycles, uint64_t cycles, double seconds) {
    // Script times in seconds are converted at the crystal openSession set.
    return inCycles ? cycles : chip.cyclesOf(seconds);
  };
  std::vector<std::pair<uint64_t, const ScriptEvent*>> timeline;
  for (const ScriptEvent& e : script.events)
    timeline.push_back({cycleOf(e.inCycles, e.cycles, e.seconds), &e});
  // A stable sort keeps events at the same cycle in script order.
  std::stable_sort(timeline.begin(), timeline.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  const uint64_t end = cycleOf(script.endInCycles, script.endCycles, script.endSeconds);

  Reporter reporter(session, out);
  out << "Du_RAZ16: " << o.device << " at " << session.wiring.xtalMHz << " MHz, " << ky::fileNamePart(o.base)
      << ".HEX\n";
  for (const auto& [cycle, e] : timeline) {
    // Events after the script's end are dropped. The chip only runs forward, so an event at a
    // cycle already passed is applied at once.
    if (cycle > end) break;
    if (cycle > chip.cycles()) chip.run(cycle - chip.cycles());
    // The first input the board lacks stops the run with kExitBadBoard.
    if (!apply(board, *e, error)) {
      err << "Du_RAZ16: script line " << e->line << ": " << error << "\n";
      return kExitBadBoard;
    }
    if (e->kind == ScriptEvent::Kind::Mark)
      reporter.report("mark" + (e->target.empty() ? "" : " " + e->target));
  }
  // Runs up to the end time when it is still ahead, then prints the last report.
  if (end > chip.cycles()) chip.run(end - chip.cycles());
  reporter.report("end");
  return kExitBoardOk;
}

}  // namespace ky::board
