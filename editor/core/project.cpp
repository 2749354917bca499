/*
 * Reads and writes the project file and LastProj.pcl. completeProjectLines pads a file to the
 * fixed 18-line layout, parseProjectLines turns those lines into ProjectLines, and projectLines
 * writes a Project back in the same order: eight tab names, font name, font size, eight highlight
 * switches. Both readers return nullopt when their file cannot be read.
 */
#include "editor/core/project.h"

#include <algorithm>
#include <charconv>

#include "common/paths.h"
#include "common/textfile.h"
#include "editor/core/sourcefile.h"

namespace ky::tav {

namespace {

constexpr int kFontNameLine = 8;
constexpr int kFontSizeLine = 9;
constexpr int kFirstSwitchLine = 10;

// Blanks around the number are allowed, nothing else: " 12 " gives 12, "12a" and an all-blank text
// give nullopt; from_chars also takes a leading minus, "-3" gives -3.
std::optional<int> parseNumber(const std::string& text) {
  size_t b = text.find_first_not_of(' ');
  size_t e = text.find_last_not_of(' ');
  if (b == std::string::npos) return std::nullopt;
  int value = 0;
  auto [end, ec] = std::from_chars(text.data() + b, text.data() + e + 1, value);
  if (ec != std::errc() || end != text.data() + e + 1) return std::nullopt;
  return value;
}

}  // namespace

// Any name starting with a blank counts as empty, kEmptyTab among them.
bool isEmptyTabName(const std::string& name) { return name.empty() || name.front() == ' '; }

// Everything up to the first colon goes, then the folders, then everything from the first dot; an
// empty result gives kNoname.
std::string projectNameOf(const std::string& name) {
  std::string n = name;
  if (size_t colon = n.find(':'); colon != std::string::npos) n.erase(0, colon + 1);
  n = fileNamePart(n);
  if (size_t dot = n.find('.'); dot != std::string::npos) n.erase(dot);
  return n.empty() ? kNoname : n;
}

std::vector<std::string> completeProjectLines(std::vector<std::string> lines) {
  const size_t present = lines.size();
  // Grown to at least 18 lines so every index below is valid.
  lines.resize(std::max<size_t>(present, kProjectLineCount));
  // Unlike the other lines, an empty tab line becomes kEmptyTab even when the file has it.
  for (int t = 0; t < kTabCount; ++t)
    if (lines[t].empty()) lines[t] = kEmptyTab;
  // Only lines that are missing take their defaults; a line that is there but unusable is left
  // for the reader to ignore.
  auto fill = [&](int line, const std::string& value) {
    if (static_cast<size_t>(line) >= present) lines[line] = value;
  };
  fill(kFontNameLine, kDefaultFontName);
  fill(kFontSizeLine, std::to_string(kDefaultFontSize));
  for (int t = 0; t < kTabCount; ++t) fill(kFirstSwitchLine + t, "0");
  // Lines past the 18th are dropped.
  lines.resize(kProjectLineCount);
  return lines;
}

ProjectLines parseProjectLines(const std::vector<std::string>& raw) {
  std::vector<std::string> lines = completeProjectLines(raw);
  ProjectLines p;
  // Only the low byte of a switch is kept: -1 gives 255.
  for (int t = 0; t < kTabCount; ++t) {
    p.files[t] = lines[t];
    // A switch that is not a number is simply not 1, so highlighting is off.
    p.highlight[t] = parseNumber(lines[kFirstSwitchLine + t]).value_or(0) & 0xFF;
  }
  // A name with at least one non-blank character is taken as it stands, without trimming.
  if (lines[kFontNameLine].find_first_not_of(' ') != std::string::npos) p.fontName = lines[kFontNameLine];
  // Zero, negative or non-numeric sizes leave fontSize empty.
  if (auto size = parseNumber(lines[kFontSizeLine]); size && *size > 0) p.fontSize = size;
  return p;
}

// Same order as parseProjectLines reads: 8 tab names, font name, size, 8 switches, 18 lines in
// all.
std::vector<std::string> projectLines(const Project& project) {
  std::vector<std::string> lines;
  for (const auto& f : project.files) lines.push_back(f.empty() ? kEmptyTab : f);
  lines.push_back(project.fontName);
  lines.push_back(std::to_string(project.fontSize));
  for (int h : project.highlight) lines.push_back(std::to_string(h));
  return lines;
}

std::string projectFilePath(const std::string& folder, const std::string& name) {
  return folder + name + ".PCL";
}

ProjectLines newProjectLines() {
  // Parsing no lines yields the filled defaults, so fontName and fontSize hold "Courier New" and 8
  // rather than being empty.
  ProjectLines p = parseProjectLines({});
  p.highlight.fill(kNewProjectHighlight);
  return p;
}

std::optional<ProjectLines> readProjectFile(const std::string& path) {
  // Through the editor's reader, so that a FIFO or a device of that name does not hang the start.
  SourceRead read = readSourceFile(path);
  // Every refusal of readSourceFile, too big and not regular included, gives nullopt.
  if (!read.bytes) return std::nullopt;
  return parseProjectLines(splitLines(*read.bytes));
}

bool writeProjectFile(const std::string& path, const Project& project, std::string* reason) {
  return writeLines(path, projectLines(project), reason);
}

// Only the first line is used; a missing or empty file gives nullopt.
std::optional<LastProject> readLastProject(const std::string& programFolder) {
  auto lines = readLines(programFolder + kLastProjectFile);
  if (!lines || lines->empty()) return std::nullopt;
  std::string line = toNativeSeparators((*lines)[0]);
  return LastProject{folderOf(line), fileNamePart(line)};
}

bool writeLastProject(const std::string& programFolder, const std::string& projectFolder,
                      const std::string& projectName, std::string* reason) {
  // Folder and name are joined with nothing between them, so projectFolder must end with a
  // separator.
  return writeLines(programFolder + kLastProjectFile, {projectFolder + projectName}, reason);
}

// Empty and absolute names, or any name when the folder is empty, come back unchanged; "/w/" with
// "blink.bas" gives "/w/blink.bas".
std::string tabFilePath(const std::string& projectFolder, const std::string& tabName) {
  std::string native = toNativeSeparators(tabName);
  if (native.empty() || native.front() == '/' || projectFolder.empty()) return native;
  return projectFolder + native;
}

}  // namespace ky::tav
