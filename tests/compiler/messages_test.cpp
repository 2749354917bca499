// Every message number the compiler sets has its own text in the message file: a number without
// one would show as the bare number in the editor and in NAME.ERR.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "compiler/core/messages.h"

namespace ky::compiler {
namespace {

std::vector<int> namedNumbers() {
  std::ifstream header(std::string(KY_SOURCE_DIR) + "/compiler/core/messages.h");
  std::vector<int> numbers;
  // enumerator lines: "  Name = 17,"
  for (std::string line; std::getline(header, line);) {
    size_t eq = line.find(" = ");
    if (!line.starts_with("  ") || eq == std::string::npos || line.back() != ',') continue;
    std::string digits = line.substr(eq + 3, line.size() - eq - 4);
    if (!digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos)
      numbers.push_back(std::stoi(digits));
  }
  return numbers;
}

TEST(Messages, EveryNamedNumberHasItsText) {
  std::ifstream file(std::string(KY_DATA_DIR) + "/ky_dod16.txt");
  ASSERT_TRUE(file);
  std::vector<std::string> texts;
  for (std::string line; std::getline(file, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();  // the file has DOS line ends
    texts.push_back(line);
  }
  std::vector<int> numbers = namedNumbers();
  ASSERT_GT(numbers.size(), 60u);  // the header was read
  for (int n : numbers) {
    ASSERT_LE(static_cast<size_t>(n), texts.size()) << n;
    const std::string& text = texts[n - 1];
    EXPECT_FALSE(text.empty()) << n;
    EXPECT_NE(text, std::to_string(n)) << "message " << n << " has only its number as text";
  }
  EXPECT_EQ(msg::SyntaxError, 17);
  EXPECT_EQ(texts[msg::SyntaxError - 1], "syntax error");
}

}  // namespace
}  // namespace ky::compiler
