// Collapsible regions of a source and their collapse-file encoding: one character per paragraph,
// 64 per line, code 64 plus two bits per nesting level (outermost in bits 0-1): the low bit says
// "inside a region of this level", the high bit "that region is collapsed".
// Example: inside a collapsed outer and an expanded inner region -> 64 + 3 + 4 = 'G'.
#pragma once
#include <string>
#include <vector>

namespace ky::tav {

constexpr int kCollapseLineLength = 64;
constexpr int kStoredLevels = 3;

struct Region {
  int start = 0;  // paragraph of the region's first line (its header)
  int end = 0;    // last paragraph, inclusive
  bool collapsed = false;
  bool operator==(const Region&) const = default;
};

// Per paragraph, the regions around it, outermost first: true = that region is collapsed.
using ParagraphFlags = std::vector<bool>;

std::vector<std::string> encodeCollapse(const std::vector<ParagraphFlags>& paragraphs);

// Reads the regions back, level by level (outer regions first). A run of one paragraph is no
// region. A run ends at a paragraph outside its level and at the end of the text.
std::vector<Region> decodeCollapse(const std::vector<std::string>& lines);

std::vector<ParagraphFlags> flagsFromRegions(const std::vector<Region>& regions, int paragraphCount);

// The regions as an editor's fold levels: per paragraph, the number of regions it lies in
// (a header counts only the regions around it) and whether a region starts there.
struct FoldLevel {
  int depth = 0;
  bool header = false;
  bool operator==(const FoldLevel&) const = default;
};
std::vector<FoldLevel> foldLevelsFor(const std::vector<Region>& regions, int paragraphCount);

// Back from fold levels: a header's region runs while the following paragraphs lie deeper.
// `collapsedHeader[p]` tells whether the region starting at p is collapsed.
std::vector<Region> regionsFromFoldLevels(const std::vector<FoldLevel>& levels,
                                          const std::vector<bool>& collapsedHeader);

}  // namespace ky::tav
