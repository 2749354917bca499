/*
 * Writes an open output's buffered lines with one call, then empties the buffer.
 */
#include "compiler/core/output.h"

namespace ky::compiler {

bool OutputFile::close() {
  if (!m_open) return true;
  // Closed before writing, so a failed write still closes and loses the lines.
  m_open = false;
  bool ok = m_files->writeLines(m_path, m_lines);
  m_lines.clear();
  return ok;
}

}  // namespace ky::compiler
