/*
 * Builds what Du_RAZ16 hands to gpsim and reads back what gpsim prints. findProgram gathers the
 * COD path and the device; gpsimProcessor and codNameForGpsim turn them into names gpsim accepts.
 * For a headless run, consoleScript echoes the markers @C and @V before each value it asks gpsim
 * to print, and cyclesRun and consoleReport take each value from the line after its marker, so the
 * script's order of reads and the variables' order must agree.
 */
#include "simulator/simulator.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <regex>

#include "assembler/device_info.h"
#include "assembler/source_line.h"
#include "common/paths.h"
#include "common/textfile.h"

namespace du {

namespace fs = std::filesystem;

namespace {

// The first DEVICE line that has an operand wins; lines are numbered from 1, and "" results when
// none qualifies.
std::string deviceOfSource(const std::vector<std::string>& lines) {
  for (size_t i = 0; i < lines.size(); ++i) {
    za::SourceLine l = za::splitSourceLine(lines[i], static_cast<int>(i + 1));
    if (l.lowerMnemonic == "device" && !l.operands.empty())
      return za::deviceNameFromOperands(std::string(l.operands[0]));
  }
  return {};
}

// The parsers test for these at the end of a line, where gpsim's echo leaves them.
constexpr const char* kMarker = "@V";
constexpr const char* kCyclesMarker = "@C";

}  // namespace

Program findProgram(const std::string& nameArgument) {
  Program p;
  p.base = ky::toNativeSeparators(ky::baseName(nameArgument));
  std::string cod = ky::resolveFile(p.base + ".cod");
  if (ky::fileExists(cod)) p.codPath = cod;
  if (auto src = ky::readLines(ky::resolveFile(p.base + ".SRC"))) p.device = deviceOfSource(*src);
  return p;
}

std::string gpsimProcessor(const std::string& device) { return "p" + za::toLower(device); }

std::optional<std::string> findGpsim() {
  std::string found = ky::findOnPath("gpsim", [](const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
  });
  if (found.empty()) return std::nullopt;
  return found;
}

std::string codNameForGpsim(const std::string& codPath) {
  // Example: "/p/BLINK.COD" fails the test and becomes "/p/BLINK.cod", a link to the bare file
  // name "BLINK.COD", so it resolves within its own folder; when the link cannot be made the
  // original name is handed over.
  if (codPath.size() >= 4 && codPath.compare(codPath.size() - 4, 4, ".cod") == 0) return codPath;
  std::string lower = codPath.substr(0, codPath.size() - 4) + ".cod";
  std::error_code ec;
  fs::create_symlink(ky::fileNamePart(codPath), lower, ec);
  return ec ? codPath : lower;
}

std::vector<std::string> powerOnCommands(const std::string& processor) {
  // Names starting "p18" get no preset; every other processor gets the one STATUS command.
  if (processor.rfind("p18", 0) == 0) return {};
  return {"status = 0x18"};
}

std::string missingWindowSections(const std::string& existing) {
  struct Window {
    const char* section;
    int x, y, width, height;
  };
  // Beside and below gpsim's main window (700 x 126 at 10,10).
  static constexpr Window kWindows[] = {
      {"source_browser", 10, 170, 760, 560},
      {"register_viewer_ram", 780, 10, 520, 420},
  };
  std::string out;
  for (const Window& w : kWindows) {
    // A section counts as present only when its name starts a line, after optional spaces, and is
    // followed by "{".
    if (std::regex_search(existing, std::regex(std::string("(^|\\n)\\s*") + w.section + "\\s*\\{"))) continue;
    out += "\n" + std::string(w.section) + " {\n\n  enabled = 1\n\n  x = " + std::to_string(w.x) +
           "\n\n  y = " + std::to_string(w.y) + "\n\n  width = " + std::to_string(w.width) +
           "\n\n  height = " + std::to_string(w.height) + "\n\n}\n";
  }
  return out;
}

std::vector<za::TdsVariable> programVariables(const std::string& base) {
  std::vector<za::TdsVariable> out;
  if (auto lines = ky::readLines(ky::resolveFile(base + ".tds")))
    for (const std::string& line : *lines)
      if (auto v = za::parseTdsLine(line)) out.push_back(*v);
  return out;
}

std::vector<std::string> consoleScript(const std::string& processor, long cycles,
                                       const std::vector<za::TdsVariable>& vars) {
  // Power-on state first, then the break, the run, and the counter after @C; then one @V and reg()
  // per byte from the lowest address up. A two-byte variable at 32 reads reg(32) then reg(33), the
  // order consoleReport reassembles.
  std::vector<std::string> s = powerOnCommands(processor);
  s.push_back("break c " + std::to_string(cycles));
  s.push_back("run");
  s.push_back(std::string("echo ") + kCyclesMarker);
  s.push_back("cycles");
  for (const za::TdsVariable& v : vars)
    for (int k = 0; k < v.bytes(); ++k) {
      s.push_back(std::string("echo ") + kMarker);
      s.push_back("reg(" + std::to_string(v.registerAddress() + k) + ")");
    }
  s.push_back("quit");
  return s;
}

std::optional<long> cyclesRun(const std::string& gpsimOutput) {
  // The marker's line, then the counter as gpsim prints a value: "20001 = 0x00004E21".
  static const std::regex kCount(R"(([0-9]+) = 0x[0-9a-fA-F]+)");
  std::vector<std::string> lines = ky::splitLines(gpsimOutput);
  // Only the first @C line is used: if the next line holds no count the result is nullopt.
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    if (!lines[i].ends_with(kCyclesMarker)) continue;
    std::smatch m;
    if (!std::regex_search(lines[i + 1], m, kCount)) return std::nullopt;
    return std::stol(m[1].str());
  }
  return std::nullopt;
}

std::string stopNotice(const std::string& gpsimOutput) {
  // Between "running..." and gpsim's next prompt.
  std::string out;
  bool running = false;
  // The "running..." line itself is left out, because the flag is set after the append; blank
  // lines are skipped.
  for (const std::string& l : ky::splitLines(gpsimOutput)) {
    if (running && l.find("gpsim>") != std::string::npos) break;
    if (running && !l.empty()) out += l + "\n";
    if (l.find("running...") != std::string::npos) running = true;
  }
  return out;
}

std::optional<std::vector<std::string>> consoleReport(const std::string& gpsimOutput,
                                                      const std::vector<za::TdsVariable>& vars) {
  // Each read follows its marker line: "TOTAL[...] = $37 = 0b00110111".
  static const std::regex kValue(R"(= \$([0-9a-fA-F]+))");
  std::vector<int> bytes;
  std::vector<std::string> lines = ky::splitLines(gpsimOutput);
  // Collects every byte that follows an @V line, in output order; any marker without a "$" value
  // fails the whole report.
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    const std::string& l = lines[i];
    if (l.size() < 2 || l.compare(l.size() - 2, 2, kMarker) != 0) continue;
    std::smatch m;
    if (!std::regex_search(lines[i + 1], m, kValue)) return std::nullopt;
    bytes.push_back(std::stoi(m[1].str(), nullptr, 16));
  }
  std::vector<std::string> out;
  size_t at = 0;
  // Bytes are shared out in variable order, low byte first: 0x34 then 0x12 make a word of 4660; a
  // bit variable keeps only its bit, so 0x08 with bit 3 gives 1. Too few bytes gives nullopt;
  // surplus ones are ignored.
  for (const za::TdsVariable& v : vars) {
    if (at + static_cast<size_t>(v.bytes()) > bytes.size()) return std::nullopt;
    unsigned long value = 0;
    for (int k = 0; k < v.bytes(); ++k) value |= static_cast<unsigned long>(bytes[at + k]) << (8 * k);
    at += static_cast<size_t>(v.bytes());
    if (v.bit >= 0) value = (value >> v.bit) & 1;
    out.push_back(v.name + " = " + std::to_string(value));
  }
  return out;
}

}  // namespace du
