// Texts for the windows: a two-language text in the chosen language, generated lines as one block.
#pragma once
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "utilities/core/language.h"

namespace ky::utilities {

inline QString say(Language language, Text text) { return QString::fromUtf8(text.in(language)); }

inline QString joinedLines(const std::vector<std::string>& lines) {
  QStringList list;
  for (const std::string& l : lines) list << QString::fromStdString(l);
  return list.join('\n');
}

}  // namespace ky::utilities
