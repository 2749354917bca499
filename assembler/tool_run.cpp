#include "assembler/tool_run.h"

#include <filesystem>
#include <iostream>

#include "assembler/output_files.h"
#include "assembler/source_line.h"
#include "common/cli.h"
#include "common/paths.h"
#include "common/textfile.h"

namespace za {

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
    if (std::filesystem::exists(source, ec) && !std::filesystem::is_regular_file(source, ec))
      fail(source + " is not a plain file");
    else
      fail("cannot read the source file");
    return false;
  }
  m_source = *lines;
  return true;
}

std::string ToolRun::path(const std::string& extension) const { return m_files.resolve(m_base + extension); }

void ToolRun::remove(const std::string& extension) const { m_files.remove(m_base + extension); }

int ToolRun::fail(const std::vector<AsmError>& errors) const {
  m_files.writeLines(path(".ERR"), errorLines(errors, m_shownName));
  const std::string source = path(".SRC");
  for (const AsmError& e : errors) std::cerr << ky::diagnosticLine(source, e.line, ky::cp1252ToUtf8(e.text)) << '\n';
  return 1;
}

int ToolRun::note(const std::string& text) const {
  m_files.writeLines(path(".ERR"), {m_shownName + " (0): " + text});
  return 0;
}

int ToolRun::succeed() const {
  remove(".ERR");
  return 0;
}

}  // namespace za
