// Key matrix and PC keyboard: what the family keeps per compilation.
#pragma once
#include <array>
#include <string>

#include "compiler/core/family.h"

namespace ky::compiler {

constexpr int kKeyCount = 16;  // a 4 x 4 matrix: keys 1 to 16, entry 0 for no key

struct KeypadState {
  int keyCount = kKeyCount;  // entries of $$KEYTAB after entry 0 (DEFINE KEYS)
  bool defined = false;      // DEFINE KEYS seen
  char port = 'B';
  std::array<std::string, kKeyCount + 1> codes{"0",  "48", "49", "50", "51", "52", "53", "54", "55",
                                               "56", "57", "65", "66", "67", "68", "69", "70"};
};

inline KeypadState& Keypad(CompilerState& s) { return FamilyState<KeypadState>(s); }

}  // namespace ky::compiler
