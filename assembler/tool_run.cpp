/*
 * Gives the assembler and the pager their shared handling of NAME: the paths beside it, the lines
 * of NAME.SRC, and the assembler options with the device file from the program folder. A run calls
 * readSource first, because report reads m_source when it places a message. It ends with fail,
 * succeed or note. fail writes NAME.ERR and then prints each message; report uses basicOrigin to
 * show a compiled line at its BASIC file and line, spelled as that file is on disk.
 */
#include "assembler/tool_run.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <utility>

#include "assembler/output_files.h"
#include "assembler/source_line.h"
#include "common/cli.h"
#include "common/paths.h"
#include "common/textfile.h"

namespace za {

namespace {

// The compiler opens the code of each BASIC line with a comment: this mark, the line's number in
// five digits, then the line's text; the header names the BASIC file.
constexpr char kSourceCommentMark[] = ";\xF8~\xF8";
constexpr char kSourceFileHeader[] = ";source file:";

// The compiler names the file upper-cased; on disk it keeps the case it was written in.
std::string existingSpelling(const std::string& file) {
  // A name that exists is returned unchanged. Otherwise the folder is searched for a name that
  // matches once both are upper-cased, and the result keeps a folder part only when one was given.
  // If the folder cannot be listed, the name comes back as given.
  std::error_code ec;
  const std::filesystem::path given(file);
  if (std::filesystem::exists(given, ec)) return file;
  const std::filesystem::path folder = given.has_parent_path() ? given.parent_path() : ".";
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (toUpper(entry.path().filename().string()) == toUpper(given.filename().string()))
      return given.has_parent_path() ? entry.path().string() : entry.path().filename().string();
  return file;
}

}  // namespace

std::pair<std::string, int> basicOrigin(const std::vector<std::string>& source, int line) {
  std::string file;
  // Only the first header line counts. Without one, file stays empty, the backward search is
  // skipped, and the result is {"", 0}.
  for (const std::string& l : source)
    if (l.starts_with(kSourceFileHeader)) {
      size_t start = l.find_first_not_of(' ', sizeof kSourceFileHeader - 1);
      size_t end = l.find_last_not_of(" \r");
      if (start != std::string::npos) file = l.substr(start, end - start + 1);
      break;
    }
  const size_t digitsAt = sizeof kSourceCommentMark - 1;
  for (int k = std::min<int>(line, static_cast<int>(source.size())) - 1; k >= 0 && !file.empty(); --k) {
    const std::string& l = source[static_cast<size_t>(k)];
    if (!l.starts_with(kSourceCommentMark) || l.size() < digitsAt + 5) continue;
    const std::string digits = l.substr(digitsAt, 5);
    if (digits.find_first_not_of("0123456789") == std::string::npos) return {file, std::stoi(digits)};
  }
  return {file, 0};
}

// m_shownName is built from m_base, which the class declares before it, so m_base is already set
// here.
ToolRun::ToolRun(const std::string& nameArgument, const std::string& programFolder, ky::FileSystem& files)
    : m_files(files),
      m_base(ky::toNativeSeparators(ky::baseName(nameArgument))),
      m_shownName(toUpper(ky::fileNamePart(m_base)) + ".SRC") {
  m_options.deviceFile = files.resolve(programFolder + "Ky_DOD16.PIC");
  m_options.files = &files;
}

bool ToolRun::readSource() {
  auto lines = m_files.readLines(path(".SRC"));
  if (!lines) {
    std::error_code ec;
    const std::string source = path(".SRC");
    // A name that exists but is no regular file, such as a folder, gets its own message; every
    // other read failure gets the general one.
    if (std::filesystem::exists(source, ec) && !std::filesystem::is_regular_file(source, ec))
      fail(source + " is not a plain file");
    else fail("cannot read the source file");
    return false;
  }
  m_source = *lines;
  return true;
}

std::string ToolRun::path(const std::string& extension) const { return m_files.resolve(m_base + extension); }

void ToolRun::remove(const std::string& extension) const { m_files.remove(m_base + extension); }

// A compiled program's message is shown at its BASIC line; the source line follows for the curious.
void ToolRun::report(const AsmError& m, const std::string& kind) const {
  const std::string source = path(".SRC");
  const std::string text = ky::cp1252ToUtf8(m.text);
  // A BASIC line of 0 (a hand-written source, or a mark reading 00000) falls back to the .SRC path
  // and its own line.
  if (auto [basic, line] = basicOrigin(m_source, m.line); line > 0)
    std::cerr << ky::diagnosticLine(existingSpelling(basic), line,
                                    text + " (" + source + ":" + std::to_string(m.line) + ")", kind)
              << '\n';
  else std::cerr << ky::diagnosticLine(source, m.line, text, kind) << '\n';
}

int ToolRun::fail(const std::vector<AsmError>& errors) const {
  // NAME.ERR is written before anything is printed, and the exit status is always 1.
  m_files.writeLines(path(".ERR"), errorLines(errors, m_shownName));
  for (const AsmError& e : errors) report(e, "error");
  return 1;
}

void ToolRun::warn(const std::vector<AsmError>& warnings) const {
  for (const AsmError& w : warnings) report(w, "warning");
}

int ToolRun::note(const std::string& text) const {
  // Returns status 0 but leaves NAME.ERR holding one line, where succeed would remove it.
  m_files.writeLines(path(".ERR"), {m_shownName + " (0): " + text});
  return 0;
}

int ToolRun::succeed() const {
  remove(".ERR");
  return 0;
}

}  // namespace za
