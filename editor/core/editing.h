// The editing rules of the editor's key commands, search and auto-completion, on the text as the
// editing component holds it (UTF-8 bytes; positions are byte offsets).
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ky::tav {

// Tab stops lie at columns 10, 20, 30 ... counted from 1. `column` counts from 0; the result is
// how many blanks reach the next stop (column 0 -> 9, column 9 -> 10).
int blanksToTabStop(int column);

// The word around `pos`, delimited by tab, line ends, blank and ( , . : ; as the editor's word
// separators are. Returns [start, end).
struct Range {
  size_t start = 0, end = 0;
  size_t length() const { return end - start; }
  bool operator==(const Range&) const = default;
};
Range wordAt(std::string_view text, size_t pos);
// The part of that word before `pos` (what auto-completion completes).
Range wordBefore(std::string_view text, size_t pos);
// Ctrl-K T: only blanks delimit, line ends do not.
Range blankDelimitedWordAt(std::string_view text, size_t pos);

// The first hit of `needle` at or after `from`, without wrapping; upper case on both sides
// unless `matchCase`.
std::optional<size_t> findForward(std::string_view text, std::string_view needle, size_t from,
                                  bool matchCase);

// Ctrl-K V: the block [start, start + length) moves to the caret. Where the caret lands in the
// text once the block is cut out; nullopt when the caret lies inside the block (nothing moves).
std::optional<size_t> caretAfterCut(size_t blockStart, size_t blockLength, size_t caret);

// The 93 statement names that auto-completion offers.
const std::vector<std::string>& autoCompleteSymbols();
// Those that begin with `word` (compared in upper case), sorted as a sorted list box shows them.
std::vector<std::string> completionsFor(std::string_view word, const std::vector<std::string>& symbols);

}  // namespace ky::tav
