/*
 * Converts collapsible regions between three forms: the collapse file's character codes,
 * per-paragraph flag lists and an editor's fold levels. Encoding writes one code per paragraph.
 * Decoding scans the joined codes once per stored level and turns each run of set bits into a
 * region. Only the outer three levels are stored; deeper flags are dropped on encoding.
 */
#include "editor/core/collapse.h"

#include <algorithm>

namespace ky::tav {

namespace {

constexpr int kCodeBase = 64;
// Each mask picks one level's bit pair: 3 is bits 0-1, 12 is bits 2-3, 48 is bits 4-5.
constexpr int kLevelMasks[kStoredLevels] = {3, 12, 48};
// 0x2A is the high bit of every pair (2 + 8 + 32), so ANDing it with one level's masked bits tells
// whether that region is collapsed.
constexpr int kCollapsedBits = 0x2A;

char codeFor(const ParagraphFlags& flags) {
  int code = kCodeBase;
  int levels = std::min<int>(flags.size(), kStoredLevels);
  // An expanded region adds 1 and a collapsed one 3, shifted to the level's pair: flags {true,
  // false} give 64 + 3 + 4 = 71.
  for (int level = 0; level < levels; ++level) code += (flags[level] ? 3 : 1) << (2 * level);
  return static_cast<char>(code);
}

// Outermost first: an enclosing region starts earlier, or at the same paragraph and ends later.
bool outerFirst(const Region& a, const Region& b) {
  return a.start != b.start ? a.start < b.start : a.end > b.end;
}

}  // namespace

std::vector<std::string> encodeCollapse(const std::vector<ParagraphFlags>& paragraphs) {
  std::vector<std::string> lines;
  for (size_t p = 0; p < paragraphs.size(); ++p) {
    // A new line starts every 64 paragraphs: 130 paragraphs give lines of 64, 64 and 2 codes.
    if (p % kCollapseLineLength == 0) lines.emplace_back();
    lines.back().push_back(codeFor(paragraphs[p]));
  }
  return lines;
}

std::vector<Region> decodeCollapse(const std::vector<std::string>& lines) {
  std::string codes;
  for (const auto& l : lines) codes += l;
  std::vector<Region> regions;
  for (int mask : kLevelMasks) {
    int start = -1;
    int end = 0;
    bool collapsed = false;
    auto closeRun = [&] {
      if (start >= 0 && end > 0) regions.push_back({start, end, collapsed});
      start = -1;
      end = 0;
    };
    for (size_t p = 0; p < codes.size(); ++p) {
      int code = static_cast<unsigned char>(codes[p]);
      // A code at or below 64 counts as outside every level.
      int d = code > kCodeBase ? (code - kCodeBase) & mask : 0;
      if (d == 0) {
        closeRun();
        continue;
      }
      if (start == -1) start = static_cast<int>(p);
      else end = static_cast<int>(p);
      // The run's last paragraph decides whether the region is collapsed.
      collapsed = (d & kCollapsedBits) != 0;
    }
    closeRun();
  }
  return regions;
}

std::vector<ParagraphFlags> flagsFromRegions(const std::vector<Region>& regions, int paragraphCount) {
  std::vector<Region> sorted = regions;
  // Sorting outermost first makes each paragraph's flags come out outermost first, the order
  // codeFor shifts them in.
  std::sort(sorted.begin(), sorted.end(), outerFirst);
  std::vector<ParagraphFlags> flags(std::max(paragraphCount, 0));
  for (const Region& r : sorted)
    for (int p = std::max(r.start, 0); p <= r.end && p < paragraphCount; ++p) flags[p].push_back(r.collapsed);
  return flags;
}

std::vector<FoldLevel> foldLevelsFor(const std::vector<Region>& regions, int paragraphCount) {
  // A paragraph's depth counts the regions that started before it; so a header lies at the depth
  // of the regions around it, and its own body lines one deeper.
  std::vector<FoldLevel> levels(std::max(paragraphCount, 0));
  for (const Region& r : regions) {
    // Regions starting outside the text, or with no paragraph after the header, are skipped.
    if (r.start < 0 || r.start >= paragraphCount || r.end <= r.start) continue;
    levels[r.start].header = true;
    for (int p = r.start + 1; p <= r.end && p < paragraphCount; ++p) ++levels[p].depth;
  }
  return levels;
}

std::vector<Region> regionsFromFoldLevels(const std::vector<FoldLevel>& levels,
                                          const std::vector<bool>& collapsedHeader) {
  std::vector<Region> regions;
  const int count = static_cast<int>(levels.size());
  for (int h = 0; h < count; ++h) {
    if (!levels[h].header) continue;
    int end = h;
    while (end + 1 < count && levels[end + 1].depth > levels[h].depth) ++end;
    if (end > h)
      regions.push_back({h, end, h < static_cast<int>(collapsedHeader.size()) && collapsedHeader[h]});
  }
  return regions;
}

}  // namespace ky::tav
