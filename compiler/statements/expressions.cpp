#include "compiler/statements/expressions.h"
#include "compiler/core/messages.h"
#include "compiler/core/operand.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>

#include "compiler/core/convert.h"
#include "compiler/core/diagnostics.h"
#include "compiler/core/emit.h"
#include "compiler/core/frame.h"
#include "compiler/core/keywords.h"
#include "compiler/core/symbols.h"
#include "compiler/core/target.h"
#include "compiler/core/tokens.h"
#include "compiler/runtime/requests.h"

namespace ky::compiler {

// An address as the symbol file or the program writes it: "0CH", "12", "$0C", "%1100".
std::optional<long> OldVarAddress(const std::string& t) {
  if (t.empty()) return std::nullopt;
  auto allOf = [](const std::string& x, int (*pred)(int)) {
    return !x.empty() &&
           std::all_of(x.begin(), x.end(), [&](char c) { return pred(static_cast<unsigned char>(c)) != 0; });
  };
  if (t.size() > 1 && (t.back() == 'H' || t.back() == 'h') &&
      std::isdigit(static_cast<unsigned char>(t[0])) && allOf(t.substr(0, t.size() - 1), std::isxdigit))
    return std::stol(t.substr(0, t.size() - 1), nullptr, 16);
  if (t[0] == '$' && allOf(t.substr(1), std::isxdigit)) return std::stol(t.substr(1), nullptr, 16);
  if (t[0] == '%' && t.size() > 1 && t.size() <= 17 && t.find_first_not_of("01", 1) == std::string::npos)
    return std::stol(t.substr(1), nullptr, 2);
  if (allOf(t, std::isdigit) && t.size() <= 9) return std::stol(t);
  return std::nullopt;
}

namespace {

bool isPortName(const std::string& t) { return t.size() == 2 && t[0] == 'R' && t[1] >= 'A' && t[1] <= 'E'; }

bool isResolvedOperand(const std::string& t) { return IsResolved(t); }

int bankDigits(const std::string& t) {
  std::optional<ResolvedOperand> r = ParseResolved(t);
  return r ? r->bank : 0;
}

int offsetAfterTilde(const std::string& t) {
  std::optional<ResolvedOperand> r = ParseResolved(t);
  return r ? r->offset() : 0;
}

// Statements whose "$" and "%" tokens select output formats and stay as written.
bool keepsFormatLiterals(const std::string& keyword) {
  return keyword == "LCDWRITE" || keyword == "PRINT" || keyword == "PRINT_8_16";
}

bool isParenthesisAllowed(const CompilerState& s) {
  if (s.Keyword == "LET") return true;
  for (int k = 1; k <= s.TokenCount; ++k)
    if (s.Tokens[k] == "LET") return true;
  return false;
}

// A name that the resolver leaves alone: operators, keywords, labels, ports and the few
// statement-specific words.
bool isKnownWord(const CompilerState& s, int k, const std::string& t) {
  if (t.empty() || isResolvedOperand(t) || AllDigits(t) || isPortName(t) || t == "indirect") return true;
  if (!std::isalpha(static_cast<unsigned char>(t[0])) && t[0] != '_' && t[0] != '$' && t[0] != '%') {
    // operators and punctuation; a name behind a stray sign ("@IX") is neither, and would reach
    // the assembler as an undefined symbol
    bool named = t[0] != '"' && !std::isdigit(static_cast<unsigned char>(t[0])) &&
                 std::any_of(t.begin() + 1, t.end(),
                             [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
    return !named || (keepsFormatLiterals(s.Keyword) && (t[0] == '#' || t[0] == ':'));
  }
  if (IsKeyword(t) && (s.Keyword != "LET" || k >= 4)) return true;
  if (FindLabel(s, t) >= 0) return true;
  if (s.Keyword == "PULSOUT" && k == 4 && (t == "L" || t == "H")) return true;
  if (s.Keyword == "LCDWRITE" && t[0] == ':') return true;
  if (keepsFormatLiterals(s.Keyword) && (t[0] == '$' || t[0] == '%')) return true;
  return false;
}

// Replaces token k by its symbol's replacement; a bit variable becomes register and bit.
void substituteSymbol(CompilerState& s, int k) {
  if (s.OldVar || (s.Keyword == "FOR" && s.Tokens[k] == "TO")) return;
  int index = LookupSymbol(s, s.Tokens[k]);
  if (index < 0) return;
  std::string replacement = s.Symbols[static_cast<size_t>(index)].replacement;
  size_t comma = replacement.find(',');
  if (comma != std::string::npos &&
      (isResolvedOperand(replacement) || AllDigits(replacement.substr(0, comma)))) {
    s.Tokens[k] = replacement.substr(0, comma);
    InsertToken(s, k + 1, replacement.substr(comma + 1));
  } else {
    s.Tokens[k] = replacement;
  }
}

// "$FF" / "%1010" -> decimal; a decimal must be digits only.
void convertLiteral(CompilerState& s, int k) {
  std::string& t = s.Tokens[k];
  if (t.empty()) return;
  if (std::isdigit(static_cast<unsigned char>(t[0]))) {
    if (!AllDigits(t)) RaiseErrorAt(s, msg::SyntaxError, t, HexadecimalHint(t));
    return;
  }
  if (keepsFormatLiterals(s.Keyword)) return;
  if (t[0] == '$' && t.size() > 1) t = std::to_string(LiteralValue(s, t));
  else if (t[0] == '%' && t.size() > 1) t = BinaryToDecimal(s, t);
}

// Port registers in their byte form become port names, so that bit statements see RB; token 2
// after STATUS loses its prefix so that a bit position can be named by a symbol.
void normalisePortForms(CompilerState& s, int k) {
  std::string& t = s.Tokens[k];
  if (k == 2) {
    if (s.Tokens[1] == "X0~3" && (t.rfind("B0~", 0) == 0 || t.rfind("X0~", 0) == 0)) t.erase(0, 3);
    return;
  }
  std::string port = PortNameFromRegister(t, TargetOf(s).portAddress('A'));
  if (!port.empty()) t = port;
}

// ---- $OLDVAR: the device's letters are the variables (A_, S_ ... in KY_DOD16.EQU), DEFINE keeps
// its text, and a name stands for an address or for another name.

// "A" or "A_": the letter variable of the device, a byte (VAR8) or a word (VAR16).
std::string letterVariable(const CompilerState& s, const std::string& t) {
  if (t.empty() || t.size() > 2 || (t.size() == 2 && t[1] != '_')) return {};
  char letter = t[0];
  if (!std::isupper(static_cast<unsigned char>(letter))) return {};
  std::string name = std::string(1, letter) + "_";
  if (s.Device.Var8Letters.find(letter) != std::string::npos) return "B0~" + name;
  if (s.Device.Var16Letters.find(letter) != std::string::npos) return "W0~" + name;
  return {};
}

// A register address in the form the generators read, with the bank it lies in.
std::string oldVarRegister(const CompilerState& s, long address) {
  const Target& target = TargetOf(s);
  return ResolvedOperand::Format('X', target.bankOfAddress(address),
                                 std::to_string(target.bankOffset(address)));
}

// The operand a name's text stands for: a letter variable, a port, an address, or (through at
// most a few aliases) another name's operand. Empty when it stands for nothing known.
std::string oldVarOperand(const CompilerState& s, const std::string& text, int depth) {
  if (std::string v = letterVariable(s, text); !v.empty()) return v;
  if (isPortName(text)) return text;
  if (std::optional<long> a = OldVarAddress(text)) return oldVarRegister(s, *a);
  int index = depth < 4 ? LookupSymbol(s, text) : -1;
  if (index < 0) return {};
  return oldVarOperand(s, s.Symbols[static_cast<size_t>(index)].replacement, depth + 1);
}

// Token k is a letter variable or a name of the program or the device: it becomes its operand,
// a bit variable its register and bit. Keywords, labels, ports and numbers stay as they are.
void resolveOldVarToken(CompilerState& s, int k) {
  std::string& t = s.Tokens[k];
  if (t.empty() || isPortName(t) || !std::isalpha(static_cast<unsigned char>(t[0]))) return;
  if (std::string v = letterVariable(s, t); !v.empty()) {
    t = v;
    return;
  }
  if (t.size() == 1 || (IsKeyword(t) && (s.Keyword != "LET" || k >= 4)) || FindLabel(s, t) >= 0) return;
  if (s.Keyword == "FOR" && t == "TO") return;
  int index = LookupSymbol(s, t);
  if (index < 0) return;
  std::string replacement = s.Symbols[static_cast<size_t>(index)].replacement;
  std::string bit;
  if (size_t comma = replacement.find(','); comma != std::string::npos) {
    bit = replacement.substr(comma + 1);
    replacement.resize(comma);
  }
  std::string operand = oldVarOperand(s, replacement, 0);
  if (operand.empty()) return;  // left for the undefined-name check
  t = operand;
  if (!bit.empty()) InsertToken(s, k + 1, bit);
}

void resolveToken(CompilerState& s, int k) {
  std::string& t = s.Tokens[k];
  if (s.OldVar) resolveOldVarToken(s, k);
  if (t.size() == 1 && std::isalpha(static_cast<unsigned char>(t[0])) && s.Keyword != "PULSOUT") {
    RaiseErrorAt(s, msg::SyntaxError, t, "one-letter names are reserved: use two letters or more");
    return;
  }
  substituteSymbol(s, k);
  convertLiteral(s, k);
  normalisePortForms(s, k);
  const std::string& r = s.Tokens[k];
  if (isPortName(r) && !DeviceHasPort(s, r)) {
    s.ErrorCode = msg::InvalidPort;
  } else if (s.TokenAfterDot[k] && AllDigits(r) && r.size() <= 3 && std::stoi(r) > 7) {
    s.ErrorCode = msg::BitTooLarge;
  } else if ((r == "(" || r == ")") && !isParenthesisAllowed(s)) {
    s.ErrorCode = msg::ArrayIndexError;
  } else if (!isKnownWord(s, k, r)) {
    RaiseErrorAt(s, msg::NameNotDefined, r);
  }
}

// One operation of the expression on ERG (left) and ARG1/arith32 (right).
struct OperatorRow {
  const char* token;
  const char* byteOp;  // 8 bits, W holding the right operand; nullptr: always 16 bits or more
  Routine routine16;
  Routine routine32;
};
constexpr OperatorRow kOperators[] = {
    {"+", "addwf", Routine::Add16, Routine::Add32},   {"-", "subwf", Routine::Sub16, Routine::Sub32},
    {"*", nullptr, Routine::Mult16, Routine::Mult32}, {"/", nullptr, Routine::Div16, Routine::Div32},
    {"MOD", nullptr, Routine::Div16, Routine::Div32}, {"AND", "andwf", Routine::And, Routine::And32},
    {"OR", "iorwf", Routine::Or, Routine::Or32},      {"XOR", "xorwf", Routine::Xor, Routine::Xor32},
};

const OperatorRow* findOperator(const std::string& token) {
  for (const OperatorRow& row : kOperators)
    if (token == row.token) return &row;
  return nullptr;
}

// Bit 7 of ERR_ follows the carry of an 8-bit addition, or the borrow of a subtraction.
void emitCarryCheck(CompilerState& s, bool subtraction) {
  if (!s.CarryCheck || ErrorFlagUnread(s)) return;
  EmitRegister(s, "bcf", "ERR_", "7");
  EmitPlain(s, subtraction ? "btfss" : "btfsc", "status,0");
  EmitRegister(s, "bsf", "ERR_", "7");
}

void copyRegisters(CompilerState& s, const std::string& from, const std::string& to, int bytes) {
  for (int k = 0; k < bytes; ++k) {
    EmitRegister(s, "movf", RegisterByte(from, k), "W");
    EmitRegister(s, "movwf", RegisterByte(to, k));
  }
}

void emitOperation(CompilerState& s, const OperatorRow& row, const std::string& right) {
  if (!s.Width16 && !s.Width32 && row.byteOp) {
    // a zero constant was stored with clrf and never passed through W
    std::optional<uint32_t> v = ConstantValue(right);
    if (v && (*v & 0xFF) == 0) EmitRegister(s, "movf", "ARG1", "W");
    EmitRegister(s, row.byteOp, "ERG");
    if (row.token[0] == '+' || row.token[0] == '-') emitCarryCheck(s, row.token[0] == '-');
    return;
  }
  CallRoutine(s, s.Width32 ? row.routine32 : row.routine16);
  if (std::strcmp(row.token, "MOD") == 0) {
    if (s.Width32) copyRegisters(s, "ARG2", "ERG", 4);
    else copyRegisters(s, "ARG1", "ERG", 2);
  }
}

// Widening the whole expression before its first operation keeps the high bytes defined: an
// 8-bit start followed by a 16-bit operand would otherwise use an ERG+1 nobody wrote.
void widenUpFront(CompilerState& s, int start) {
  for (int k = start - 1; k <= s.TokenCount && !EndsExpression(s.Tokens[k]); ++k) {
    const std::string& t = s.Tokens[k];
    int bits = OperandBits(t);
    if (bits == 32 && (KindOf(t) == OperandKind::DWord || s.Arith32Defined || s.Pass == 1)) s.Width32 = true;
    if (bits >= 16) s.Width16 = true;
    if (t == "*" || t == "/" || t == "MOD") s.Width16 = true;
  }
}

bool isFastPathOperator(const std::string& op) {
  return op == "+" || op == "-" || op == "AND" || op == "OR" || op == "XOR";
}

// d = a op b with byte operands only, ending after b.
bool fastPathEligible(CompilerState& s, int start) {
  if (start != 4 || s.Tokens[2] != "=" || s.TokenCount < 5) return false;
  if (s.TokenCount > 5 && !EndsExpression(s.Tokens[6])) return false;
  const std::string& d = s.Tokens[1];
  const std::string& a = s.Tokens[3];
  const std::string& op = s.Tokens[4];
  const std::string& b = s.Tokens[5];
  for (const std::string* t : {&a, &b}) {
    std::optional<uint32_t> v = ConstantValue(*t);
    if (v && *v > 255) return false;
    if (!v && !IsByteOperand(*t)) return false;
  }
  if (!TargetOf(s).hasLiteralArithmetic() && (op == "+" || op == "-")) return false;
  return isFastPathOperator(op) && IsByteOperand(d);
}

long foldConstants(const std::string& op, long a, long b) {
  if (op == "+") return a + b;
  if (op == "-") return a - b;
  if (op == "AND") return a & b;
  if (op == "OR") return a | b;
  return a ^ b;
}

// Byte instruction with W on the left operand a: "addwf a,w" or "addlw a".
void emitWithLeft(CompilerState& s, const std::string& op, const std::string& a) {
  struct Row {
    const char* op;
    const char* onFile;
    const char* onLiteral;
  };
  static constexpr Row kRows[] = {{"+", "addwf", "addlw"},
                                  {"-", "subwf", "sublw"},
                                  {"AND", "andwf", "andlw"},
                                  {"OR", "iorwf", "iorlw"},
                                  {"XOR", "xorwf", "xorlw"}};
  for (const Row& row : kRows) {
    if (op != row.op) continue;
    if (IsConstant(a)) EmitInstruction(s, row.onLiteral, a);
    else EmitOperand(s, row.onFile, a, "w");
  }
}

void emitFastPath(CompilerState& s) {
  const std::string d = s.Tokens[1], a = s.Tokens[3], op = s.Tokens[4], b = s.Tokens[5];
  bool addOrSub = op == "+" || op == "-";
  if (IsConstant(a) && IsConstant(b)) {
    long value = foldConstants(op, *ConstantValue(a), *ConstantValue(b));
    if (value < 0 || value > 255) {
      s.ErrorCode = msg::ConstantOutOfRange;
      return;
    }
    EmitInstruction(s, "movlw", std::to_string(value));
    EmitOperand(s, "movwf", d);
    return;
  }
  LoadW(s, b);
  if (d == a) {
    static constexpr const char* kInPlace[][2] = {
        {"+", "addwf"}, {"-", "subwf"}, {"AND", "andwf"}, {"OR", "iorwf"}, {"XOR", "xorwf"}};
    for (const auto& row : kInPlace)
      if (op == row[0]) EmitOperand(s, row[1], d);
  } else {
    emitWithLeft(s, op, a);
    EmitOperand(s, "movwf", d);
  }
  if (addOrSub) emitCarryCheck(s, op == "-");
}

}  // namespace

OperandKind KindOf(const std::string& token) {
  if (token == "indirect") return OperandKind::Indirect;
  if (token.empty()) return OperandKind::Other;
  if (AllDigits(token)) return OperandKind::Constant;
  if (isPortName(token)) return OperandKind::Byte;
  if (!isResolvedOperand(token)) return OperandKind::Other;
  switch (token[0]) {
    case 'B':
    case 'R':
    case 'X': return OperandKind::Byte;
    case 'W': return OperandKind::Word;
    case 'D': return OperandKind::DWord;
    default: return OperandKind::Other;
  }
}

bool IsByteOperand(const std::string& token) {
  OperandKind k = KindOf(token);
  return k == OperandKind::Byte || k == OperandKind::Indirect;
}

bool IsRamOperand(const std::string& token) {
  return IsByteOperand(token) || KindOf(token) == OperandKind::Word;
}

bool IsConstant(const std::string& token) { return KindOf(token) == OperandKind::Constant; }

std::optional<uint32_t> ConstantValue(const std::string& token) {
  if (!AllDigits(token) || token.size() > 10) return std::nullopt;
  unsigned long long v = std::stoull(token);
  if (v > 0xFFFFFFFFull) return std::nullopt;
  return static_cast<uint32_t>(v);
}

int OperandBits(const std::string& token) {
  switch (KindOf(token)) {
    case OperandKind::Byte:
    case OperandKind::Indirect: return 8;
    case OperandKind::Word: return 16;
    case OperandKind::DWord: return 32;
    case OperandKind::Constant: {
      std::optional<uint32_t> v = ConstantValue(token);
      if (!v) return 32;
      return *v > 0xFFFF ? 32 : *v > 0xFF ? 16 : 8;
    }
    case OperandKind::Other: return 0;
  }
  return 0;
}

std::string ByteOf(const std::string& operand, int k) {
  return k == 0 ? operand : operand + "+" + std::to_string(k);
}

std::string RegisterByte(const std::string& reg, int k) { return ByteOf(reg, k); }

bool IsComparison(const std::string& t) {
  return t == "=" || t == "<>" || t == "<" || t == ">" || t == "<=" || t == ">=";
}

bool IsOperator(const std::string& t) { return findOperator(t) != nullptr; }

bool EndsExpression(const std::string& t) {
  return t.empty() || t == "TO" || t == "THEN" || t == "ELSE" || t[0] == '<' || t[0] == '=' || t[0] == '>';
}

void TakeStatementTokens(CompilerState& s, const std::string& keyword, const std::string& operands) {
  if (s.TokenCount > 0 && s.Tokens[1] == keyword) {
    DeleteToken(s, 1);
    return;
  }
  SplitStatement(s, operands);
  if (s.ErrorCode == 0) ResolveNames(s);
}

int OwnTokenCount(const CompilerState& s) {
  for (int k = 1; k <= s.TokenCount; ++k)
    if (s.Tokens[k] == "ELSE") return k - 1;
  return s.TokenCount;
}

// An undefined name does not stop the resolution: IF holds that error back until its THEN and
// ELSE statements are generated, and they need their names resolved.
void ResolveStatementNames(CompilerState& s) {
  bool undefined = false;
  std::string firstUndefined;
  for (int k = 1; k <= s.TokenCount && s.ErrorCode == 0; ++k) {
    resolveToken(s, k);
    if (s.ErrorCode == msg::NameNotDefined) {
      if (!undefined) firstUndefined = s.ErrorDetail;
      undefined = true;
      s.ErrorCode = 0;
    }
  }
  if (undefined && s.ErrorCode == 0) {
    s.ErrorCode = s.ErrorDetailCode = msg::NameNotDefined;
    s.ErrorDetail = firstUndefined;
  }
}

void StartCode(CompilerState& s) {
  if (s.Pass == 2 && !s.FrameWritten) EnsureFrame(s);
}

void EmitRegister(CompilerState& s, const std::string& mnemonic, const std::string& reg,
                  const std::string& extra) {
  StartCode(s);
  EmitDirect(s, mnemonic, extra.empty() ? reg : reg + "," + extra);
}

void PointFsr0At(CompilerState& s, int address) {
  EmitInstruction(s, "movlw", std::to_string(address >> 8));
  EmitRegister(s, "movwf", "FSR0H");
  EmitInstruction(s, "movlw", std::to_string(address & 255));
  EmitRegister(s, "movwf", "fsr");
}

void EmitOperand(CompilerState& s, const std::string& mnemonic, const std::string& operand,
                 const std::string& extra) {
  bool fsrBits = operand == "indirect" && s.FsrBankBits != 0;
  if (fsrBits) {
    if (s.FsrBankBits & 1) EmitPlain(s, "bsf", "fsr,5");
    if (s.FsrBankBits & 2) EmitPlain(s, "bsf", "fsr,6");
  }
  EmitInstruction(s, mnemonic, operand, extra);
  if (fsrBits) {
    if (s.FsrBankBits & 1) EmitPlain(s, "bcf", "fsr,5");
    if (s.FsrBankBits & 2) EmitPlain(s, "bcf", "fsr,6");
  }
}

void LoadW(CompilerState& s, const std::string& token) {
  if (IsConstant(token)) {
    std::optional<uint32_t> v = ConstantValue(token);
    if (!v || *v > 255) {
      s.ErrorCode = msg::ConstantOutOfRange;
      return;
    }
    EmitInstruction(s, "movlw", token);
  } else if (IsByteOperand(token)) {
    EmitOperand(s, "movf", token, "W");
  } else {
    s.ErrorCode = msg::ConstantOutOfRange;
  }
}

void LoadOperand(CompilerState& s, const std::string& token, const std::string& reg) {
  OperandKind kind = KindOf(token);
  int firstCleared = 1;
  if (kind == OperandKind::Constant) {
    uint32_t v = ConstantValue(token).value_or(0xFFFFFFFFu);
    if (v > 0xFFFF) {
      s.Width32 = true;
      if (s.Pass == 2 && !s.Arith32Defined) s.ErrorCode = msg::Arith32NeedsDefine;
    } else if (v > 0xFF) {
      s.Width16 = true;
    }
    int bytes = s.Width32 ? 4 : s.Width16 ? 2 : 1;
    for (int k = 0; k < bytes; ++k) {
      int byte = static_cast<int>((v >> (8 * k)) & 0xFF);
      if (byte == 0) {
        EmitRegister(s, "clrf", RegisterByte(reg, k));
      } else {
        EmitInstruction(s, "movlw", std::to_string(byte));
        EmitRegister(s, "movwf", RegisterByte(reg, k));
      }
    }
    return;
  }
  int bytes = kind == OperandKind::DWord ? 4 : kind == OperandKind::Word ? 2 : 1;
  if (kind == OperandKind::Word) s.Width16 = true;
  if (kind == OperandKind::DWord) s.Width32 = true;
  for (int k = 0; k < bytes; ++k) {
    EmitOperand(s, "movf", ByteOf(token, k), "W");
    EmitRegister(s, "movwf", RegisterByte(reg, k));
  }
  firstCleared = bytes;
  int width = s.Width32 ? 4 : s.Width16 ? 2 : 1;
  for (int k = firstCleared; k < width; ++k) EmitRegister(s, "clrf", RegisterByte(reg, k));
}

void EvaluateExpression(CompilerState& s, int start, bool intoDestination) {
  s.ExprStoredDirect = false;
  if (start < 2) return;
  if (intoDestination && fastPathEligible(s, start)) {
    emitFastPath(s);
    s.ExprStoredDirect = true;
    return;
  }
  const std::string& dest = s.Tokens[1];
  if (intoDestination) {
    if (KindOf(dest) == OperandKind::Word) s.Width16 = true;
    if (KindOf(dest) == OperandKind::DWord) s.Width32 = true;
  }
  widenUpFront(s, start);
  bool first = true;
  while (start <= s.TokenCount && !EndsExpression(s.Tokens[start]) && s.ErrorCode == 0) {
    if (start + 1 > s.TokenCount || EndsExpression(s.Tokens[start + 1])) {
      s.ErrorCode = msg::SyntaxError;  // an operator without its right operand
      return;
    }
    SwapTokens(s, start);
    const std::string right = s.Tokens[start];
    const OperatorRow* row = findOperator(s.Tokens[start + 1]);
    if (row && (row->byteOp == nullptr)) s.Width16 = true;
    // the 32-bit routines take their right operand in the work area that DEFINE ARITH32 places
    if (s.Width32 && s.Pass == 2 && !s.Arith32Defined && !TargetOf(s).placesWorkAreasItself()) {
      s.ErrorCode = msg::Arith32NeedsDefine;
      return;
    }
    if (first) LoadOperand(s, s.Tokens[start - 1], "ARG0");
    LoadOperand(s, right, s.Width32 ? "arith32" : "ARG1");
    if (row) emitOperation(s, *row, right);
    if (start + 2 <= s.TokenCount && s.Tokens[start + 2] == "(") {
      s.ErrorCode = msg::ArrayIndexError;
      return;
    }
    DeleteToken(s, start - 1);
    DeleteToken(s, start - 1);
    first = false;
  }
}

bool ErrorFlagUnread(const CompilerState& s) {
  return s.Pass == 2 && !s.ErrorFlagRead && !s.PlainCode && !s.OldVar;
}

void EmitJump(CompilerState& s, const std::string& mnemonic, const std::string& operands) {
  EmitInstruction(s, mnemonic, operands);
  AddProgramWords(s, 1);  // the assembler expands it to a skip and a goto (or call)
}

// ---- array elements -------------------------------------------------------------------------

namespace {

// Takes "( index )" off the list; returns the index token, or "" after an error.
std::string cutIndex(CompilerState& s, int k) {
  if (k + 3 > s.TokenCount || s.Tokens[k + 1] != "(" || s.Tokens[k + 3] != ")") {
    s.ErrorCode = msg::SyntaxError;
    return {};
  }
  std::string index = s.Tokens[k + 2];
  for (int i = 0; i < 3; ++i) DeleteToken(s, k + 1);
  if (KindOf(index) == OperandKind::Word || KindOf(index) == OperandKind::DWord ||
      (!IsConstant(index) && !IsByteOperand(index))) {
    s.ErrorCode = msg::ArrayIndexError;
    return {};
  }
  return index;
}

std::string hexAddress(int value) { return HexByteText(value) + "H"; }

void midRangeElement(CompilerState& s, int k, const std::string& base, const std::string& index) {
  if (IsConstant(index)) {
    s.Tokens[k] = base + "+" + hexAddress(static_cast<int>(*ConstantValue(index) & 0xFF));
    return;
  }
  int bank = bankDigits(base);
  int address = offsetAfterTilde(base) + ((bank & 1) ? 128 : 0);
  if (TargetOf(s).fullIndirectPointer()) {
    EmitInstruction(s, "movlw", std::to_string(bank));
    EmitPlain(s, "movwf", "fsr0h");
  } else if (bank >= 2) {
    StartCode(s);
    EmitPlain(s, "bsf", "status,7");
    s.IrpSet = true;
  }
  EmitOperand(s, "movf", index, "W");
  EmitPlain(s, "movwf", "fsr");
  EmitInstruction(s, "movlw", std::to_string(address));
  EmitPlain(s, "addwf", "fsr");
  s.Tokens[k] = "indirect";
}

// Bank 4 spans the general registers of banks 1 to 3: index bits 4 and 5 pick the bank (FSR bits
// 5 and 6), bits 0 to 3 the register at 10h..1Fh.
void spanningIndex(CompilerState& s, const std::string& index) {
  EmitOperand(s, "rlf", index, "w");
  EmitRegister(s, "movwf", "ARG1");
  EmitInstruction(s, "movlw", "20H");
  EmitRegister(s, "addwf", "ARG1");
  EmitInstruction(s, "movlw", "0E0H");
  EmitRegister(s, "andwf", "ARG1");
  EmitOperand(s, "movf", index, "W");
  EmitInstruction(s, "andlw", "0FH");
  EmitRegister(s, "iorwf", "ARG1", "w");
  EmitInstruction(s, "andlw", "6FH");
  EmitInstruction(s, "iorlw", "10H");
  EmitPlain(s, "movwf", "fsr");
}

void twelveBitElement(CompilerState& s, int k, const std::string& base, const std::string& index) {
  int bank = bankDigits(base);
  // element 0 is the bank's 10h: an array defined to start elsewhere would write over its neighbours
  if (bank < 1 || bank > 4 || base[1] == '0' || (offsetAfterTilde(base) & 0x1F) != 0x10) {
    s.ErrorCode = msg::ArrayIndexError;
    return;
  }
  if (IsConstant(index)) {
    long n = *ConstantValue(index);
    if (n > (bank == 4 ? 47 : 15)) {
      s.ErrorCode = msg::ArrayIndexError;
      return;
    }
    int realBank = bank == 4 ? 1 + static_cast<int>(n / 16) : bank;
    // the bank form lets the emitter set the FSR bank bits around the access
    s.Tokens[k] = ResolvedOperand::Format('B', realBank, hexAddress(0x10 + static_cast<int>(n % 16)));
    return;
  }
  if (bank == 4) {
    // the computation takes W and ARG1 and then banks every direct access to 10h..1Fh, so a
    // destination's FSR is set up only once the value to store is safe (ComputeSpanningIndex)
    if (k == 1) {
      s.SpanningIndex = index;
    } else {
      spanningIndex(s, index);
      s.SpanningFsr = true;
    }
  } else {
    EmitOperand(s, "movf", index, "W");
    EmitInstruction(s, "andlw", "0FH");
    EmitInstruction(s, "iorlw", "10H");
    EmitPlain(s, "movwf", "fsr");
    s.FsrBankBits = bank;
  }
  s.Tokens[k] = "indirect";
}

}  // namespace

void ArrayElement(CompilerState& s, int k) {
  if (s.ArrayUsed) {
    s.ErrorCode = msg::BracketNotAllowed;
    return;
  }
  s.ArrayUsed = true;
  std::string base = s.Tokens[k];
  if (!isResolvedOperand(base) || KindOf(base) != OperandKind::Byte) {
    s.ErrorCode = msg::ArrayIndexError;
    return;
  }
  std::string index = cutIndex(s, k);
  if (s.ErrorCode) return;
  if (TargetOf(s).fsrSelectsBank()) twelveBitElement(s, k, base, index);
  else midRangeElement(s, k, base, index);
}

void ComputeSpanningIndex(CompilerState& s) {
  if (s.SpanningIndex.empty()) return;
  spanningIndex(s, s.SpanningIndex);
  s.SpanningIndex.clear();
  s.SpanningFsr = true;
}

void ClearSpanningBits(CompilerState& s) {
  if (!s.SpanningFsr) return;
  EmitPlain(s, "bcf", "fsr,5");
  EmitPlain(s, "bcf", "fsr,6");
  s.SpanningFsr = false;
}

void FinishArrayAccess(CompilerState& s) {
  if (s.IrpSet) EmitPlain(s, "bcf", "status,7");
  s.IrpSet = false;
  ClearSpanningBits(s);
}

}  // namespace ky::compiler
