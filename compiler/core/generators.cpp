#include "compiler/core/generators.h"

#include <unordered_map>

namespace ky::compiler {

namespace {
std::unordered_map<std::string, Generator>& table() {
  static std::unordered_map<std::string, Generator> generators;
  return generators;
}
}  // namespace

void RegisterGenerator(const std::string& keyword, Generator generator) {
  table()[keyword] = generator;
}

Generator FindGenerator(const std::string& keyword) {
  auto it = table().find(keyword);
  return it == table().end() ? nullptr : it->second;
}

}  // namespace ky::compiler
