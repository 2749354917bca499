/*
 * Fills program memory of one image with blank words; any part but kComparePart means code.
 */
#include "common/memimage.h"

#include <algorithm>

namespace ky {

void clearProgramMemory(MemoryImage& image, int which) {
  auto& words = which == kComparePart ? image.compare : image.code;
  std::fill(words.begin(), words.begin() + kProgramMemoryWords, kBlankWord);
}

}  // namespace ky
