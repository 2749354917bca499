/*
 * Cuts a statement's operand text into the numbered token list of CompilerState, and edits that
 * list in place. SplitStatement first checks for an unclosed quote. It then turns every quoted
 * string into character codes with ExpandStringLiterals, so cutToken never sees a quote. cutToken
 * splits the result on blanks, commas and operators, and appendToken stores each token from index
 * 1, with TokenAfterDot marking a token that followed a dot. DeleteToken and InsertToken shift
 * Tokens and TokenAfterDot together, so each flag stays with its token.
 */
#include "compiler/core/tokens.h"
#include "compiler/core/diagnostics.h"
#include "compiler/core/messages.h"

#include <cstring>

namespace ky::compiler {

namespace {

constexpr size_t kMaxTokenLength = 16;
constexpr size_t kStoredTokenLength = 20;
NameResolver g_resolver = nullptr;

// The c != 0 test is needed because strchr also finds the terminating null, which would otherwise
// make a zero byte a separator or an operator.
bool isSeparator(char c) { return c == ' ' || (c != 0 && std::strchr("()*+,-./<=>", c)); }
// Dot is a separator but not an operator, so a token that starts with it runs on to the next
// separator: "RB.3" is cut into "RB" and then ".3".
bool isOneCharOperator(char c) { return c != 0 && std::strchr("(*+-/<=>", c); }
bool isComparison(char c) { return c == '<' || c == '=' || c == '>'; }

std::string codesOf(std::string_view chars) {
  std::string out;
  for (unsigned char c : chars) {
    if (!out.empty()) out += ',';
    out += std::to_string(static_cast<int>(c));
  }
  return out;
}

// Cuts one token from the front of `rest` (after blanks and commas).
std::string cutToken(std::string_view& rest) {
  while (rest.size() > 1 && (rest[0] == ' ' || rest[0] == ',')) rest.remove_prefix(1);
  // The blank-and-comma skip above stops at the last character, so rest[0] stays valid; a trailing
  // lone blank comes back as the token " ", which SplitStatement drops.
  size_t n = 1;
  // Any two comparison characters pair up: "A<=B" gives A, <=, B.
  if (!isOneCharOperator(rest[0]))
    while (n < rest.size() && !isSeparator(rest[n])) ++n;
  else if (isComparison(rest[0]) && n < rest.size() && isComparison(rest[1])) n = 2;  // "<>", "<=", ">="
  std::string token(rest.substr(0, n));
  rest.remove_prefix(n);
  return token;
}

// Stores at ++TokenCount, so tokens are numbered from 1. A full list sets WrongOperandCount and
// returns false, which ends the split. An over-long token sets NameTooLong but is still stored,
// resized to kStoredTokenLength.
bool appendToken(CompilerState& s, std::string token) {
  if (s.TokenCount >= kMaxTokens) {
    s.ErrorCode = msg::WrongOperandCount;
    return false;
  }
  if (token.size() > kMaxTokenLength) {
    s.ErrorCode = msg::NameTooLong;
    token.resize(kStoredTokenLength);
  }
  s.Tokens[++s.TokenCount] = std::move(token);
  return true;
}

// Where a quoted text opens that no quote closes, or npos.
size_t unclosedQuoteAt(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '"') continue;
    // Three quotes in a row stand for one quote character and open no string.
    if (text.substr(i, 3) == "\"\"\"") {
      i += 2;
      continue;
    }
    size_t close = text.find('"', i + 1);
    if (close == std::string_view::npos) return i;
    i = close;
  }
  return std::string_view::npos;
}

}  // namespace

std::string ExpandStringLiterals(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (text[i] != '"') {
      out += text[i++];
    } else if (text.substr(i, 3) == "\"\"\"") {
      out += "34";
      i += 3;
    } else {
      size_t close = text.find('"', i + 1);
      // An unclosed string takes the rest of the text: X "AB becomes X 65,66.
      size_t end = close == std::string_view::npos ? text.size() : close;
      out += codesOf(text.substr(i + 1, end - i - 1));
      i = close == std::string_view::npos ? text.size() : close + 1;
    }
  }
  return out;
}

void SplitStatement(CompilerState& s, std::string_view text, const SplitOptions& options) {
  s.TokenCount = 0;
  s.TokenAfterDot.fill(false);
  // The error quotes the text from the opening quote on, with trailing blanks trimmed.
  if (size_t open = unclosedQuoteAt(text); open != std::string_view::npos) {
    std::string opened(text.substr(open));
    while (!opened.empty() && opened.back() == ' ') opened.pop_back();
    RaiseErrorAt(s, msg::SyntaxError, opened, "the text in quotes has no closing quote");
  }
  std::string expanded = ExpandStringLiterals(text);
  std::string_view rest = expanded;
  while (!rest.empty()) {
    std::string token = cutToken(rest);
    if (token == " ") continue;
    bool afterDot = token[0] == '.';
    if (afterDot) {
      // With joinFractions the dotted part is glued to the previous token, so "3.579" stays one
      // token. Otherwise the dot is dropped and the flag marks the token as following a dot.
      if (options.joinFractions && s.TokenCount > 0) {
        s.Tokens[s.TokenCount] += token;
        continue;
      }
      token.erase(0, 1);
      if (token.empty()) continue;
    }
    if (token == "REM") break;  // the rest of the line is a comment
    if (!appendToken(s, std::move(token))) return;
    s.TokenAfterDot[s.TokenCount] = afterDot;
  }
}

// An out-of-range k is ignored; the freed last slot is cleared and its flag reset.
void DeleteToken(CompilerState& s, int k) {
  if (k < 1 || k > s.TokenCount) return;
  for (int i = k; i < s.TokenCount; ++i) {
    s.Tokens[i] = std::move(s.Tokens[i + 1]);
    s.TokenAfterDot[i] = s.TokenAfterDot[i + 1];
  }
  s.TokenAfterDot[s.TokenCount] = false;
  s.Tokens[s.TokenCount--].clear();
}

void InsertToken(CompilerState& s, int k, const std::string& text) {
  if (s.TokenCount >= kMaxTokens) {
    s.ErrorCode = msg::WrongOperandCount;
    return;
  }
  // k is clamped to 1..TokenCount+1, so an out-of-range position inserts at the front or the end;
  // the inserted token never counts as following a dot.
  if (k < 1) k = 1;
  if (k > s.TokenCount + 1) k = s.TokenCount + 1;
  for (int i = s.TokenCount; i >= k; --i) {
    s.Tokens[i + 1] = std::move(s.Tokens[i]);
    s.TokenAfterDot[i + 1] = s.TokenAfterDot[i];
  }
  s.Tokens[k] = text;
  s.TokenAfterDot[k] = false;
  ++s.TokenCount;
}

void SwapTokens(CompilerState& s, int k) {
  // Only the texts swap; the TokenAfterDot flags stay at their positions.
  if (k >= 1 && k < s.TokenCount) std::swap(s.Tokens[k], s.Tokens[k + 1]);
}

void ResolveNames(CompilerState& s) {
  // A no-op until InstallNameResolver has set a resolver.
  if (g_resolver) g_resolver(s);
}

void InstallNameResolver(NameResolver resolver) { g_resolver = resolver; }

}  // namespace ky::compiler
