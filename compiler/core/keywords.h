// The 188 reserved words of the language. It is a list of words that cannot be names, not the
// list of statements: operand words and operators are in it, some statement words are not.
#pragma once
#include <string>
#include <string_view>

namespace ky::compiler {

constexpr int kKeywordCount = 188;

// Keyword number k (1..188); "" outside that range.
std::string_view KeywordAt(int k);
// True when the text equals one of the 188 keywords (texts are compared as given, upper case).
bool IsKeyword(std::string_view text);

}  // namespace ky::compiler
