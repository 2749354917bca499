/*
 * Reads debugger commands line by line from a stream and drives a DebugSession against the chip,
 * writing results to `out` and refusals and link faults to `err`. Each command parses its
 * arguments first, then checks through needStop that the program is at a stop, and only then talks
 * over the link. A link failure ends the loop at once with kDebugLink; a refusal only sets the
 * final code to kDebugRefused, and reading continues. When the loop ends, by quit or at the end of
 * the input, the session is released and the program runs on. Helpers format addresses, places and
 * link faults, and resolve a variable name with an optional index.
 */
#include "hosttools/debugger/console.h"

#include <cstdio>
#include <istream>
#include <ostream>
#include <sstream>

#include "common/paths.h"
#include "common/textfile.h"

namespace ky::host {
namespace {

using std::chrono::milliseconds;

// A step ends at the next statement; one that waits (WAIT, SERIN) may take a while.
constexpr milliseconds kStepWithin{5000};

std::string trim(const std::string& text) {
  // A CR is stripped as well, because getline leaves it on lines that end in CR LF; a blank line
  // gives an empty string.
  size_t a = text.find_first_not_of(" \t\r");
  if (a == std::string::npos) return {};
  size_t b = text.find_last_not_of(" \t\r");
  return text.substr(a, b - a + 1);
}

// "12" or "lib.inc:12": the file (index) and the line; false when the file is none of the program's.
bool parseLine(const DebugProgram& program, const std::string& text, int& file, int& line) {
  std::string number = text;
  file = 0;
  // rfind takes the last colon, so a path with a drive letter keeps it: in "C:\src\lib.inc:12" the
  // name is "C:\src\lib.inc".
  if (size_t colon = text.rfind(':'); colon != std::string::npos) {
    std::string name = trim(text.substr(0, colon));
    number = text.substr(colon + 1);
    file = -1;
    for (size_t k = 0; k < program.files().size(); ++k)
      if (iequals(fileNamePart(program.files()[k]), fileNamePart(name))) file = static_cast<int>(k);
    if (file < 0) return false;
  }
  auto value = parseValue(number);
  // Only lines from 1 to 1000000 are accepted.
  if (!value || *value < 1 || *value > 1000000) return false;
  line = static_cast<int>(*value);
  return true;
}

}  // namespace

std::string addressText(unsigned address) {
  char text[12];
  // At least four hex digits: 291 gives "0123h". The buffer holds eight digits, the h and the NUL.
  std::snprintf(text, sizeof text, "%04Xh", address);
  return text;
}

std::string placeText(const DebugProgram& program, const Statement& st) {
  std::string where = "line " + std::to_string(st.line);
  if (st.file > 0) where = fileNamePart(program.files()[static_cast<size_t>(st.file)]) + " " + where;
  return where + " (" + addressText(st.address) + "): " + cp1252ToUtf8(trim(st.text));
}

std::string linkFaultText(LinkStatus status, const std::string& what, const std::string& heard) {
  std::string text = what + ": ";
  switch (status) {
    case LinkStatus::NoAnswer:
      text += "the chip did not answer (a lost byte, or the program no longer stopped)";
      break;
    case LinkStatus::NoEcho: text += "our own bytes did not come back (the cable or the port)"; break;
    case LinkStatus::WrongEcho: text += "our own bytes came back changed (the line is disturbed)"; break;
    case LinkStatus::BadChecksum: text += "the answer's checksum is wrong (a damaged byte)"; break;
    case LinkStatus::Checksum: text += "the chip got a damaged command (checksum)"; break;
    case LinkStatus::PortGone: text += "the port went away"; break;
    case LinkStatus::Unexpected: text += "an answer the protocol does not have"; break;
    // Any other status uses the general status text.
    default: text += linkStatusText(status); break;
  }
  if (!heard.empty()) text += "; heard: " + heard;
  return text;
}

bool findVariable(const DebugProgram& program, const std::string& text, const Variable*& v, int& index,
                  std::string& error) {
  std::string name = trim(text);
  index = -1;
  // "ARR(3)" becomes the name ARR and the index 3. A missing ")" makes parseValue("") fail, and
  // anything after ")" is refused.
  if (size_t open = name.find('('); open != std::string::npos) {
    size_t close = name.find(')', open);
    auto value = parseValue(close == std::string::npos ? "" : name.substr(open + 1, close - open - 1));
    // The comma expression sets the error and returns false in one statement.
    if (!value || close + 1 != name.size()) return error = "not a variable or element: " + name, false;
    index = static_cast<int>(*value);
    name = trim(name.substr(0, open));
  }
  v = program.variable(name);
  if (!v) return error = "the program defines no variable " + upper(name), false;
  // A bit variable cannot be indexed, and an index must be below the element count.
  if (index >= 0 && (index >= v->elements || v->kind == VarKind::Bit))
    return error =
               upper(name) + " has " + std::to_string(v->elements) + " element(s), indexed from 0: " + text,
           false;
  return true;
}

int runConsoleCommands(const DebugProgram& program, DebugSession& session, std::istream& in,
                       std::ostream& out, std::ostream& err, milliseconds runWithin) {
  // Stays kDebugDone unless some command was refused; link faults return directly instead.
  int code = kDebugDone;
  auto refuse = [&](const std::string& text) {
    err << text << std::endl;
    code = kDebugRefused;
  };
  auto fault = [&](LinkStatus s, const std::string& what) {
    err << linkFaultText(s, what, session.link().lastHeard()) << std::endl;
    return kDebugLink;
  };
  // The checks run in order: a known statement, the start (address 0), a stop the debugger joined
  // without knowing its place, and an address with no statement of this build.
  auto here = [&]() -> std::string {
    if (const Statement* st = session.statement()) return placeText(program, *st);
    if (session.address() == 0) return "at the start, before the first statement";
    if (session.address() == kUnknownPlace)
      return "at a stop the debugger joined: its line is not known until the next";
    return "at " + addressText(session.address()) +
           " (no statement of this build: is the chip running another?)";
  };
  auto needStop = [&]() {
    if (session.stopped()) return true;
    refuse("the program runs: no stop to work at");
    return false;
  };
  std::string raw;
  while (std::getline(in, raw)) {
    std::string line = trim(raw);
    // Blank lines and lines starting with # are skipped, so scripts can carry comments.
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string command;
    words >> command;
    std::string rest;
    std::getline(words, rest);
    rest = trim(rest);
    // Leaves the loop so that the release below still runs.
    if (command == "quit" || command == "q") break;
    if (command == "where") {
      out << (session.stopped() ? here() : std::string("running")) << std::endl;
    } else if (command == "break" || command == "b") {
      int file = 0, number = 0;
      if (!parseLine(program, rest, file, number)) {
        refuse("break wants a line: break 12, break lib.inc:12");
        continue;
      }
      // Finds the statement on this line or the first one after it; when that is a later line, the
      // reply says so.
      const Statement* st = program.statementFrom(file, number);
      if (!st) {
        refuse("no statement on line " + rest + " or after it");
        continue;
      }
      auto slot = session.addBreakpoint(st->address);
      if (!slot) {
        refuse("four breakpoints are set already (the chip has four): delete one first");
        continue;
      }
      // Slots count from 0 and are shown from 1, which is why delete subtracts 1.
      std::string said = "breakpoint " + std::to_string(*slot + 1) + " at " + placeText(program, *st);
      if (st->line != number) said = "line " + std::to_string(number) + " has no statement: " + said;
      out << said << std::endl;
    } else if (command == "delete" || command == "d") {
      auto n = parseValue(rest);
      if (!n || !session.removeBreakpoint(static_cast<int>(*n) - 1)) {
        refuse("no breakpoint " + rest);
        continue;
      }
      out << "breakpoint " << *n << " deleted" << std::endl;
    } else if (command == "run" || command == "continue" || command == "c") {
      if (!needStop()) continue;
      bool arrived = false;
      // After a run returns, `arrived` false means the timeout passed with the program still
      // running, not a fault.
      if (LinkStatus s = session.run(runWithin, arrived); s != LinkStatus::Ok) return fault(s, command);
      if (arrived) {
        out << "stopped at " << here() << std::endl;
      } else {
        out << "running: no breakpoint reached within " << runWithin.count() / 1000.0 << " s" << std::endl;
      }
    } else if (command == "step" || command == "s") {
      if (!needStop()) continue;
      if (LinkStatus s = session.step(kStepWithin); s != LinkStatus::Ok) return fault(s, "step");
      out << here() << std::endl;
    } else if (command == "print" || command == "p") {
      const Variable* v = nullptr;
      int index = -1;
      std::string error;
      // The name is checked before the stop, so a bad name is refused even while the program runs.
      if (!findVariable(program, rest, v, index, error)) {
        refuse(error);
        continue;
      }
      if (!needStop()) continue;
      std::string text = upper(trim(rest)) + " =";
      // Without an index all elements print: a four-element array prints four values.
      const int first = index < 0 ? 0 : index, last = index < 0 ? v->elements - 1 : index;
      for (int k = first; k <= last; ++k) {
        long long value = 0;
        if (LinkStatus s = session.read(*v, k, value); s != LinkStatus::Ok) return fault(s, "print " + rest);
        text += " " + std::to_string(value);
      }
      out << text << std::endl;
    } else if (command == "eeprom") {
      std::istringstream args(rest);
      // The count defaults to 1 when only an address is given.
      std::string first, count = "1";
      args >> first >> count;
      auto address = parseValue(first);
      auto n = parseValue(count);
      // Addresses from 0 to 0xFFFF and counts from 1 to 64 are accepted.
      if (!address || !n || *address < 0 || *address > 0xFFFF || *n < 1 || *n > 64) {
        refuse("eeprom wants an address and a count up to 64: eeprom 16 4");
        continue;
      }
      if (!needStop()) continue;
      std::vector<uint8_t> bytes;
      if (LinkStatus s =
              session.link().readData(true, static_cast<unsigned>(*address), static_cast<int>(*n), bytes);
          s != LinkStatus::Ok) {
        // A NoAnswer whose last heard reply is this one is treated as a device without data
        // EEPROM, so it is refused instead of ending the session.
        if (s == LinkStatus::NoAnswer && session.link().lastHeard() == "3F") {
          refuse("the " + program.device() + " has no data EEPROM to read");
          continue;
        }
        return fault(s, "eeprom " + rest);
      }
      std::string text = "EEPROM " + addressText(static_cast<unsigned>(*address)) + " =";
      for (uint8_t b : bytes) text += " " + std::to_string(b);
      out << text << std::endl;
    } else if (command == "set") {
      size_t eq = rest.find('=');
      const Variable* v = nullptr;
      int index = -1;
      std::string error;
      // The number comes after "=", and no "=" at all is refused the same way as a bad number.
      auto value = eq == std::string::npos ? std::nullopt : parseValue(rest.substr(eq + 1));
      if (!value) {
        refuse("set wants a variable and a number: set X = 5");
        continue;
      }
      if (!findVariable(program, rest.substr(0, eq), v, index, error)) {
        refuse(error);
        continue;
      }
      if (!needStop()) continue;
      bool fits = true;
      // An unindexed set writes element 0; a value out of range comes back as fits false, which is
      // refused.
      if (LinkStatus s = session.write(*v, index < 0 ? 0 : index, *value, fits); s != LinkStatus::Ok)
        return fault(s, "set " + rest);
      if (!fits) {
        refuse(std::to_string(*value) + " does not fit " + v->name + " (" + v->typeText() + ")");
        continue;
      }
      out << upper(trim(rest.substr(0, eq))) << " = " << *value << std::endl;
    } else {
      refuse("unknown command: " + command + " (break, delete, run, step, print, set, eeprom, where, quit)");
    }
  }
  // Releasing the stop lets the program run on; a release failure becomes a link fault.
  if (LinkStatus s = session.release(); s != LinkStatus::Ok) return fault(s, "quit");
  out << "the program runs on" << std::endl;
  return code;
}

}  // namespace ky::host
