// The save question pass that runs before anything that would drop the tabs' texts.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "editor/core/texts.h"

namespace ky::tav {

struct TabChange {
  std::string fileName;
  bool modified = false;
};

// For each modified tab in order asks message 2 + name + message 3; on Yes `save(tab)` runs.
// Returns false when a save the user asked for failed, so the caller can stop before anything
// is lost.
bool askToSaveChanges(const std::vector<TabChange>& tabs, const EditorTexts& texts,
                      const std::function<bool(const std::string& question)>& askYes,
                      const std::function<bool(int tab)>& save);

}  // namespace ky::tav
