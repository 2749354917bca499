/*
 * Keeps one process-wide map from statement keyword to generator; registering returns the
 * generator it replaced, and FindGenerator gives nullptr for an unknown keyword.
 */
#include "compiler/core/generators.h"

#include <unordered_map>

namespace ky::compiler {

namespace {
std::unordered_map<std::string, Generator>& table() {
  static std::unordered_map<std::string, Generator> generators;
  return generators;
}
}  // namespace

Generator RegisterGenerator(const std::string& keyword, Generator generator) {
  Generator previous = FindGenerator(keyword);
  // A null generator removes the keyword instead of storing nullptr.
  if (generator) table()[keyword] = generator;
  else table().erase(keyword);
  return previous;
}

Generator FindGenerator(const std::string& keyword) {
  auto it = table().find(keyword);
  return it == table().end() ? nullptr : it->second;
}

}  // namespace ky::compiler
