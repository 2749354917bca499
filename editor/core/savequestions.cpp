/*
 * Walks the tabs in order and asks only for modified ones; a No answer moves on, and the first
 * requested save that fails stops the pass, so later tabs are not asked.
 */
#include "editor/core/savequestions.h"

namespace ky::tav {

bool askToSaveChanges(const std::vector<TabChange>& tabs, const EditorTexts& texts,
                      const std::function<bool(const std::string& question)>& askYes,
                      const std::function<bool(int tab)>& save) {
  for (size_t t = 0; t < tabs.size(); ++t) {
    if (!tabs[t].modified) continue;
    if (askYes(texts.saveQuestion(tabs[t].fileName)) && !save(static_cast<int>(t))) return false;
  }
  return true;
}

}  // namespace ky::tav
