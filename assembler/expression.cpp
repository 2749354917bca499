/*
 * Evaluates operand expressions by recursive descent: evaluate builds a Parser over the text, the
 * current address and a symbol lookup, and run descends from the lowest precedence (|) through ^,
 * &, shifts, + -, * / % and the unary operators down to numbers, character literals, symbols and
 * parentheses. All levels share one EvalResult that keeps only the first error, and every loop
 * stops as soon as it is no longer ok, so a failing operand ends the parse. run then rejects any
 * text left over.
 */
#include "assembler/expression.h"

#include <cctype>

#include "assembler/source_line.h"

namespace za {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  // 99 is above every base digitsInBase is given (2 to 16), so any other character makes the token
  // fail.
  return 99;
}

std::optional<int64_t> digitsInBase(std::string_view s, int base) {
  if (s.empty()) return std::nullopt;
  int64_t v = 0;
  for (char c : s) {
    int d = digitValue(c);
    if (d >= base) return std::nullopt;
    v = v * base + d;
    // The check runs after each digit, so v stays far inside int64 and a value past 32 bits fails:
    // "100000000h" gives nullopt.
    if (v > 0xFFFFFFFFLL) return std::nullopt;
  }
  return v;
}

// Recursive descent over the text; each level is one precedence step of C.
class Parser {
 public:
  Parser(std::string_view text, int64_t here, const SymbolLookup& lookup)
      : m_text(text), m_here(here), m_lookup(lookup) {}

  EvalResult run() {
    int64_t v = parseOr();
    skipBlanks();
    // Text the grammar could not consume is an error, not ignored: "1 2" parses 1 and reports "2"
    // as the offending text.
    if (m_result.ok() && m_pos != m_text.size())
      fail(EvalStatus::SyntaxError, std::string(m_text.substr(m_pos)));
    if (m_result.ok()) m_result.value = v;
    return m_result;
  }

 private:
  void skipBlanks() {
    while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t')) ++m_pos;
  }
  bool accept(std::string_view op) {
    skipBlanks();
    if (m_text.substr(m_pos, op.size()) != op) return false;
    m_pos += op.size();
    return true;
  }
  // "<" alone is no operator here, so "<<" must not be mistaken for a comparison.
  bool acceptSingle(char op, char notFollowedBy) {
    skipBlanks();
    if (m_pos >= m_text.size() || m_text[m_pos] != op) return false;
    // Refusing "||" leaves both bars unconsumed, so "a||b" ends parseOr and run reports "||b" as a
    // syntax error.
    if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == notFollowedBy) return false;
    ++m_pos;
    return true;
  }
  void fail(EvalStatus s, std::string detail) {
    // Only the first failure is stored, so the detail names the earliest problem even after later
    // operands fail too.
    if (m_result.ok()) {
      m_result.status = s;
      m_result.detail = std::move(detail);
    }
  }

  int64_t parseOr() {
    int64_t v = parseXor();
    while (m_result.ok() && acceptSingle('|', '|')) v |= parseXor();
    return v;
  }
  int64_t parseXor() {
    int64_t v = parseAnd();
    while (m_result.ok() && accept("^")) v ^= parseAnd();
    return v;
  }
  int64_t parseAnd() {
    int64_t v = parseShift();
    while (m_result.ok() && acceptSingle('&', '&')) v &= parseShift();
    return v;
  }
  int64_t parseShift() {
    int64_t v = parseAdd();
    while (m_result.ok()) {
      if (accept("<<")) {
        int64_t n = parseAdd();
        // The shift goes through uint64_t so a negative left operand has a defined result; counts
        // outside 0..62 give 0 instead of an undefined shift.
        v = (n < 0 || n > 62) ? 0 : static_cast<int64_t>(static_cast<uint64_t>(v) << n);
      } else if (accept(">>")) {
        int64_t n = parseAdd();
        // A right shift by an out-of-range count keeps only the sign: -5 >> 99 is -1, 5 >> 99 is
        // 0.
        v = (n < 0 || n > 62) ? (v < 0 ? -1 : 0) : (v >> n);
      } else {
        break;
      }
    }
    return v;
  }
  int64_t parseAdd() {
    int64_t v = parseMul();
    while (m_result.ok()) {
      if (accept("+")) v += parseMul();
      else if (accept("-")) v -= parseMul();
      else break;
    }
    return v;
  }
  int64_t parseMul() {
    int64_t v = parseUnary();
    while (m_result.ok()) {
      char op = 0;
      if (accept("*")) op = '*';
      else if (accept("/")) op = '/';
      else if (accept("%")) op = '%';
      else break;
      int64_t r = parseUnary();
      if (op == '*') {
        v *= r;
      } else if (r == 0) {
        // Returning here leaves the loop; since the result is no longer ok, every enclosing level
        // stops too.
        fail(EvalStatus::DivideByZero, {});
        return 0;
      } else {
        v = op == '/' ? v / r : v % r;
      }
      // The mask runs after every *, / and %, so the next product starts from at most 40 bits
      // times the operand.
      v &= 0xFFFFFFFFFFLL;  // keeps repeated products from overflowing
    }
    return v;
  }
  int64_t parseUnary() {
    // Parentheses count here as well, because parsePrimary calls parseOr, which reaches parseUnary
    // again; "((((1))))" uses five levels.
    if (++m_depth > kMaxNesting) {
      fail(EvalStatus::TooDeep, {});
      return 0;
    }
    int64_t v;
    if (accept("-")) v = -parseUnary();
    else if (accept("+")) v = parseUnary();
    else if (accept("~")) v = ~parseUnary();
    else if (accept("!")) v = parseUnary() == 0 ? 1 : 0;
    else v = parsePrimary();
    --m_depth;
    return v;
  }
  int64_t parsePrimary() {
    skipBlanks();
    if (m_pos >= m_text.size()) {
      fail(EvalStatus::SyntaxError, "missing operand");
      return 0;
    }
    char c = m_text[m_pos];
    if (c == '(') {
      ++m_pos;
      int64_t v = parseOr();
      if (!accept(")")) fail(EvalStatus::SyntaxError, "')' expected");
      return v;
    }
    if (c == '\'') return parseCharacter();
    if (isDigit(c)) return parseNumberToken();
    if (isSymbolChar(c)) return parseSymbol();
    fail(EvalStatus::SyntaxError, std::string(m_text.substr(m_pos)));
    return 0;
  }
  int64_t parseCharacter() {
    // A character literal is exactly quote, one byte, quote: "'A'" gives 65, while "'AB'" is a
    // syntax error.
    if (m_pos + 2 < m_text.size() && m_text[m_pos + 2] == '\'') {
      int64_t v = static_cast<unsigned char>(m_text[m_pos + 1]);
      m_pos += 3;
      return v;
    }
    fail(EvalStatus::SyntaxError, std::string(m_text.substr(m_pos)));
    return 0;
  }
  int64_t parseNumberToken() {
    size_t b = m_pos;
    while (m_pos < m_text.size() && std::isalnum(static_cast<unsigned char>(m_text[m_pos]))) ++m_pos;
    std::string_view tok = m_text.substr(b, m_pos - b);
    auto v = parseNumber(tok);
    if (!v) {
      fail(EvalStatus::BadNumber, std::string(tok));
      return 0;
    }
    return *v;
  }
  int64_t parseSymbol() {
    size_t b = m_pos;
    while (m_pos < m_text.size() && isSymbolChar(m_text[m_pos])) ++m_pos;
    std::string_view name = m_text.substr(b, m_pos - b);
    // "$" alone (and "$$", as the single-step hook writes it) is the address of this line.
    if (name == "$" || name == "$$") return m_here;
    auto v = m_lookup(name);
    if (!v) {
      fail(EvalStatus::Undefined, std::string(name));
      return 0;
    }
    return *v;
  }

  std::string_view m_text;
  size_t m_pos = 0;
  int m_depth = 0;  // unary operators and parentheses open around the current operand
  int64_t m_here;
  const SymbolLookup& m_lookup;
  EvalResult m_result;
};

}  // namespace

std::optional<int64_t> parseNumber(std::string_view t) {
  // A leading digit is required, so "FFh" is left to the caller as a symbol and hexadecimal must
  // be written "0FFh".
  if (t.empty() || !isDigit(t[0])) return std::nullopt;
  // The 0x prefix is tested before the suffixes, so "0x1B" is hexadecimal 27, not a binary number
  // ending in B.
  if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) return digitsInBase(t.substr(2), 16);
  char last = static_cast<char>(std::tolower(static_cast<unsigned char>(t.back())));
  if (last == 'h') return digitsInBase(t.substr(0, t.size() - 1), 16);
  if (last == 'b') {
    // "1010B" is binary; a hexadecimal number ending in B needs its "H" ("1BH").
    return digitsInBase(t.substr(0, t.size() - 1), 2);
  }
  // "10d" is decimal 10; without a suffix the whole token is read as decimal.
  if (last == 'd' && t.size() > 1) return digitsInBase(t.substr(0, t.size() - 1), 10);
  return digitsInBase(t, 10);
}

bool isPlainSymbol(std::string_view text) {
  if (text.empty() || isDigit(text[0])) return false;
  for (char c : text)
    if (!isSymbolChar(c)) return false;
  // "$" and "$$" are excluded because the parser reads them as the current address, not as a
  // symbol.
  return text != "$" && text != "$$";
}

EvalResult evaluate(std::string_view text, int64_t here, const SymbolLookup& lookup) {
  return Parser(text, here, lookup).run();
}

// Turns a result into the message text, quoting detail for the statuses that record one.
std::string describe(const EvalResult& r) {
  switch (r.status) {
    case EvalStatus::Ok: return "ok";
    case EvalStatus::Undefined: return "undefined symbol '" + r.detail + "'";
    case EvalStatus::SyntaxError: return "syntax error in expression near '" + r.detail + "'";
    case EvalStatus::DivideByZero: return "division by zero";
    case EvalStatus::BadNumber: return "bad number '" + r.detail + "'";
    case EvalStatus::TooDeep: return "expression nested too deep";
  }
  return "?";
}

}  // namespace za
