// DEFINE: variables at fixed addresses, aliases, bit variables, constants, AUTO placement in the
// device's RAM blocks, and the special forms (ARITH32, STACK, SERIN/SEROUT SOFT). DEFINE works in
// pass 1; in pass 2 it finds its name already defined and does nothing.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>

#include "compiler/core/convert.h"
#include "compiler/core/diagnostics.h"
#include "compiler/core/family.h"
#include "compiler/core/generators.h"
#include "compiler/core/messages.h"
#include "compiler/core/operand.h"
#include "compiler/core/state.h"
#include "compiler/core/symbols.h"
#include "compiler/core/target.h"
#include "compiler/core/tokens.h"
#include "compiler/statements/define.h"
#include "compiler/statements/expressions.h"

namespace ky::compiler {

namespace {

constexpr int kBlocks = 4;
constexpr long kMaxOldVarAddress = 0x1FF;  // the four banks of a 14-bit core

bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
bool isNumberText(const std::string& t) {
  return !t.empty() && (isDigit(t[0]) || t[0] == '$' || t[0] == '%');
}
bool isTildeForm(const std::string& t) { return IsResolved(t); }
bool isPortName(const std::string& t) { return t.size() == 2 && t[0] == 'R' && t[1] >= 'A' && t[1] <= 'E'; }

std::string token(const CompilerState& s, int k) { return k <= s.TokenCount ? s.Tokens[k] : std::string(); }

// The offset inside a bank: 18-series banks hold 256 bytes (the emitter's access-bank rule).
long bankOffsetMask(const CompilerState& s) { return TargetOf(s).bankStride() - 1; }

// "B1~20" -> 20 + 1 * 128 (256 on 18-series devices); the bank may have two digits there.
long tildeAddress(const CompilerState& s, const std::string& text) {
  std::optional<ResolvedOperand> op = ParseResolved(text);
  return op ? op->offset() + op->bank * TargetOf(s).bankStride() : 0;
}

std::string afterTilde(const std::string& t) {
  size_t p = t.find('~');
  return p == std::string::npos ? t : t.substr(p + 1);
}

// The kind letter after AS (BYTE B, WORD W, DWORD D, CONST C ...); B without AS.
char kindAfterAs(const CompilerState& s, int asPosition) {
  if (token(s, asPosition) != "AS" || token(s, asPosition + 1).empty()) return 'B';
  return token(s, asPosition + 1)[0];
}

bool defineStack(CompilerState& s) {
  if (token(s, 2) != "=") {
    RaiseErrorAt(s, msg::WrongOperandCount, "STACK",
                 "write DEFINE STACK = a byte variable of AUTO (14), or an address");
    return false;
  }
  std::string value = token(s, 3);
  int k = LookupSymbol(s, value);
  if (k >= 0) {
    const std::string& r = s.Symbols[k].replacement;
    if (!r.empty() && (r[0] == 'W' || r[0] == 'D')) {
      s.ErrorCode = msg::ConstantOutOfRange;
      return false;
    }
    s.StackArea = r.back() == '_' ? r : r + "_";
  } else {
    int64_t address = LiteralValue(s, value);
    if (address < 32 || address > 127) {
      s.ErrorCode = msg::ValueOutOfRange;
      return false;
    }
    s.StackArea = std::to_string(address);
  }
  s.StackDefined = true;
  s.SaveAreaDefined = true;
  return true;
}

void moveToNextBlockWhenFull(CompilerState& s, bool refused);

// Block 0 is taken from the device record when the first AUTO variable is placed, so that a
// DEFINE DEVICE before it has already filled the record.
void startAllocator(CompilerState& s) {
  if (s.AllocStarted) return;
  s.AllocStarted = true;
  s.AllocBlock = 0;
  s.AllocBase = s.Device.VarBlockStart[0];
  s.AllocLimit = s.Device.VarBlockEnd[0];
  s.AllocUsed = s.Device.VarBlockAllocStart[0];
  // under $OLDVAR the letter variables fill the start of block 0 (bytes, then words)
  if (s.OldVar && s.AllocUsed >= 0) {
    s.AllocUsed += static_cast<int>(s.Device.Var8Letters.size() + 2 * s.Device.Var16Letters.size());
    moveToNextBlockWhenFull(s, false);
  }
}

// A variable that was refused for want of room also moves the allocator on, so that the next
// definition gets the next block instead of failing again.
void moveToNextBlockWhenFull(CompilerState& s, bool refused) {
  if (!refused && s.AllocBase + s.AllocUsed <= s.AllocLimit) return;
  ++s.AllocBlock;
  if (s.AllocBlock >= kBlocks) {
    s.AllocUsed = -1;
    return;
  }
  s.AllocBase = s.Device.VarBlockStart[s.AllocBlock] - 128;
  s.AllocLimit = s.Device.VarBlockEnd[s.AllocBlock] - 128;
  s.AllocUsed = s.Device.VarBlockAllocStart[s.AllocBlock];
}

// Places one variable of kind 'B' (size bytes), 'W' or 'D' in the next AUTO block with room and
// returns its operand form, or "" with error 65.
std::string placeAuto(CompilerState& s, char kind, long size, long offset) {
  startAllocator(s);
  if (s.AllocUsed < 0) {
    if (s.FirstUserSymbol == 0)
      RaiseErrorAt(s, msg::NoFreeRam, "", "the program has no DEFINE DEVICE line before it");
    else s.ErrorCode = msg::NoFreeRam;
    return {};
  }
  std::string address = std::to_string(s.AllocBase + s.AllocUsed + offset);
  std::string block = std::to_string(s.AllocBlock);
  std::string placed;
  if (kind == 'W' || kind == 'D') {
    s.AllocUsed += kind == 'W' ? 2 : 4;
    if (s.AllocBase + s.AllocUsed < s.AllocLimit) placed = std::string(1, kind) + block + "~" + address;
    else s.ErrorCode = msg::NoFreeRam;
  } else {
    s.AllocUsed += static_cast<int>(size < 1 ? 1 : size);
    // an array is never placed past the end of its block
    if (size > 1 && s.AllocBase + s.AllocUsed - 1 > s.AllocLimit) s.ErrorCode = msg::NoFreeRam;
    else placed = "B" + block + "~" + address;
  }
  moveToNextBlockWhenFull(s, s.ErrorCode == msg::NoFreeRam);
  return placed;
}

// A 12-bit core reaches array element n as its bank's 10h + n, wherever the array was put, so
// an AUTO array takes the start of a bank's block 10h..1Fh that nothing has used yet. Worked
// example (12F509, block 1 = 90h..9Fh): BUF = AUTO (8) gives B1~16, the next AUTO byte B1~24.
std::string placeTwelveBitArray(CompilerState& s, long size, long offset) {
  startAllocator(s);
  if (offset != 0) {
    s.ErrorCode = msg::ArrayIndexError;
    return {};
  }
  for (int n = std::max(1, s.AllocBlock); n < kBlocks && s.AllocUsed >= 0; ++n) {
    int start = s.Device.VarBlockStart[n] - 128;
    int used = n == s.AllocBlock ? s.AllocUsed : s.Device.VarBlockAllocStart[n];
    if (used != 0 || (start & 0x1F) != 0x10 || start + size - 1 > s.Device.VarBlockEnd[n] - 128) continue;
    if (n == s.AllocBlock) {
      s.AllocUsed += static_cast<int>(size);
      moveToNextBlockWhenFull(s, false);
    } else {
      // the allocator is still in an earlier block: it finds these bytes taken when it gets here
      s.Device.VarBlockAllocStart[n] += static_cast<int>(size);
    }
    return "B" + std::to_string(n) + "~" + std::to_string(start);
  }
  s.ErrorCode = msg::NoFreeRam;
  return {};
}

// Worked example (VARB0 0Ch): COUNT = AUTO gives B0~12, TOTAL = AUTO AS WORD then W0~13.
void defineAuto(CompilerState& s, Symbol& sym, long offset) {
  long size = 1;
  if (token(s, 4) == "(") {
    size = LiteralValue(s, token(s, 5));
    if (token(s, 6) != ")") s.ErrorCode = msg::SyntaxError;
    for (int i = 0; i < 3; ++i) DeleteToken(s, 4);
  }
  char kind = kindAfterAs(s, 4);
  if ((kind == 'W' || kind == 'D') && size > 1) s.ErrorCode = msg::VariableKindNotAllowed;
  int errorBefore = s.ErrorCode;
  s.ErrorCode = 0;
  bool twelveBitArray = !TargetOf(s).banksContiguous() && kind == 'B' && size > 1;
  std::string placed =
      twelveBitArray ? placeTwelveBitArray(s, size, offset) : placeAuto(s, kind, size, offset);
  if (!placed.empty()) sym.replacement = placed;
  if (s.ErrorCode == 0) s.ErrorCode = errorBefore;
}

// The value of an explicit definition after aliases and literals are resolved; sets the alias
// address. Returns false after an error that ends the statement.
bool resolveExplicitValue(CompilerState& s, std::string& value, long& aliasAddress, bool isConst) {
  // "10H" would be read as the address 10: the digits before the letter.
  if (std::string hint = HexadecimalHint(value); !hint.empty() && isDigit(value[0])) {
    // DEFINE runs in pass 1 only: the error must outlive the pass-1 filter.
    RaiseErrorAt(s, msg::SyntaxError + 1000, value, hint);
    return false;
  }
  if (!value.empty() && !isNumberText(value)) {
    int k = LookupSymbol(s, value);
    if (k >= 0) {
      value = s.Symbols[k].replacement;
      aliasAddress = s.Symbols[k].address;
      if (value.size() >= 3 && value[0] == 'X' && isTildeForm(value))
        value = TargetOf(s).selectsBanksByBits() ? afterTilde(value) : std::to_string(tildeAddress(s, value));
    }
  }
  if (!value.empty() && (value[0] == '$' || value[0] == '%')) {
    int64_t v = LiteralValue(s, value);
    if (v >= 0) value = std::to_string(v);
  }
  if (!TargetOf(s).selectsBanksByBits() && !isTildeForm(value) && !isPortName(value)) {
    if (!value.empty() && isDigit(value[0])) {
      if (std::atol(value.c_str()) < 128 && !isConst) s.ErrorCode = msg::NeedsAsConst;
    } else {
      s.ErrorCode = msg::NotPossibleWithSettings;
    }
  }
  if (value.find_first_of("$%") != std::string::npos) {
    s.ErrorCode = msg::ValueOutOfRange;
    return false;
  }
  return true;
}

void defineExplicit(CompilerState& s, Symbol& sym, long offset) {
  if (token(s, 2) == "=") DeleteToken(s, 2);
  bool isConst = token(s, 3) == "AS" && token(s, 4).starts_with("C");
  std::string value = token(s, 2);
  long aliasAddress = 0;
  bool alias = !value.empty() && !isNumberText(value) && LookupSymbol(s, value) >= 0;
  if (!resolveExplicitValue(s, value, aliasAddress, isConst)) return;
  std::string replacement = value;
  long address = alias ? aliasAddress + offset : 0;
  bool addressKnown = false;

  if (!replacement.empty() && !isDigit(replacement[0]) && !isTildeForm(replacement)) {
    int k = LookupSymbol(s, replacement);
    if (k >= 0 && isTildeForm(s.Symbols[k].replacement)) {
      replacement = s.Symbols[k].replacement;
      address = tildeAddress(s, replacement) + offset;
      if (!TargetOf(s).selectsBanksByBits() && address == 0 && !isConst) s.ErrorCode = msg::NeedsAsConst;
    }
  } else if (isTildeForm(replacement)) {
    // the whole address (bank included) is kept, so that an alias stays in its variable's bank
    std::string bit =
        replacement.find(',') != std::string::npos ? replacement.substr(replacement.find(',')) : "";
    address = tildeAddress(s, replacement.substr(0, replacement.find(','))) + offset;
    replacement = std::to_string(address & bankOffsetMask(s)) + bit;
    addressKnown = true;
  }

  std::string third = token(s, 3);
  if (!third.empty() && third != "AS") {
    if (third.size() == 1 && third[0] >= '0' && third[0] <= '7') {
      if (isPortName(replacement)) replacement = std::to_string(5 + (replacement[1] - 'A'));
    } else {
      s.ErrorCode = msg::BitOutOfRange;
    }
  }
  if (!addressKnown && !replacement.empty() && isDigit(replacement[0])) {
    // read with a bound: no register or constant of these parts has more than 32 bits, and a
    // longer number would overflow the address it moves by the offset
    std::string digits = replacement.substr(0, replacement.find(','));
    long value = 0;
    auto read = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (read.ec != std::errc() || value > 0xFFFFFFFFL) return void(s.ErrorCode = msg::ValueOutOfRange);
    address = value + offset;
  }

  int bank = TargetOf(s).bankOfAddress(address);
  bool numeric = !replacement.empty() && isDigit(replacement[0]);
  if (!numeric && !isTildeForm(replacement))  // reported already in pass 1
    RaiseErrorAt(s, msg::kReportedInPass1, replacement,
                 replacement == "AUTO" ? "write DEFINE " + token(s, 1) + " = AUTO" : "");
  std::string bit =
      replacement.find(',') != std::string::npos ? replacement.substr(replacement.find(',')) : "";
  if (address != 0) replacement = std::to_string(address & bankOffsetMask(s)) + bit;

  char kind = third == "AS" ? kindAfterAs(s, 3) : 'B';
  if (kind == 'C' || kind == 'X') replacement = std::to_string(address);
  else replacement = std::string(1, kind) + std::to_string(bank) + "~" + afterTilde(replacement);
  sym.replacement = replacement;
  sym.address = address;
  sym.kind = kind;
  sym.bank = bank;
}

// "DEFINE LED = RB 3": the register gets ",3"; a bit given by name gets that symbol's text.
void appendBitNumber(CompilerState& s, Symbol& sym) {
  std::string bit = token(s, 3);
  if (bit.empty() || bit == "AS") return;
  if (isDigit(bit[0])) {
    sym.replacement += "," + bit;
    return;
  }
  int k = LookupSymbol(s, bit);
  if (k < 0) s.ErrorCode = msg::NameOrNumberExpected;
  else sym.replacement += "," + s.Symbols[k].replacement;
}

bool handledAsSpecialForm(CompilerState& s, const std::string& operands) {
  const std::string first = token(s, 1);
  if (TargetOf(s).placesWorkAreasItself() && (first == "ARITH32" || first == "STACK")) {
    s.PendingWarning = first == "ARITH32" ? 77 : 76;
    return true;
  }
  if (first == "DEVICE" || first == "KEYS") {
    Generator g = FindGenerator("DEFINE " + first);
    if (g) g(s, operands);
    else s.ErrorCode = msg::SyntaxError;
    return true;
  }
  // "DEFINE SEROUT SOFT", also written "DEFINE SEROUT = SOFT"
  if ((first == "SERIN" || first == "SEROUT") &&
      (token(s, 2) == "SOFT" || (token(s, 2) == "=" && token(s, 3) == "SOFT"))) {
    (first == "SERIN" ? s.SoftSerialIn : s.SoftSerialOut) = true;
    return true;
  }
  if (first == "STACK" && !defineStack(s)) return true;
  if (first == "ARITH32") s.Arith32Defined = true;
  return false;
}

// $OLDVAR: the replacement is kept as written.
// The letter model keeps a definition's text and has no placement and no kinds, so AUTO and AS
// are refused rather than dropped; an offset moves a numeric address and is refused on a name.
// DEFINE acts in pass 1 only, where this mode forgets errors 3 to 20: these errors lie outside.
void defineOldVar(CompilerState& s, Symbol& sym, long offset) {
  if (token(s, 2) == "=") DeleteToken(s, 2);
  std::string text = token(s, 2);
  if (text.empty()) {
    s.ErrorCode = msg::NameOrNumberExpected;
    return;
  }
  if (text == "AUTO" || token(s, 3) == "AS") {
    s.ErrorCode = msg::NotPossibleWithSettings;
    return;
  }
  if (offset != 0) {
    std::optional<long> address = OldVarAddress(text);
    if (!address) {
      s.ErrorCode = msg::NotPossibleWithSettings;
      return;
    }
    if (*address + offset < 0 || *address + offset > kMaxOldVarAddress) {
      s.ErrorCode = msg::ValueOutOfRange;
      return;
    }
    text = std::to_string(*address + offset);
  }
  if (s.TokenCount >= 3) {
    const std::string bit = token(s, 3);
    if (s.TokenCount > 3 || bit.size() != 1 || bit[0] < '0' || bit[0] > '7') {
      s.ErrorCode = msg::ValueOutOfRange;
      return;
    }
    text += "," + bit;
  }
  sym.replacement = text;
}

void GenDefine(CompilerState& s, const std::string& operands) {
  SplitStatement(s, operands);
  if (handledAsSpecialForm(s, operands)) return;
  const std::string name = token(s, 1);
  if (LookupSymbol(s, name) >= 0) {
    if (s.Pass == 1) s.ErrorCode = msg::NameAlreadyDefined;
    return;
  }
  if (static_cast<int>(s.Symbols.size()) + 1 >= kMaxSymbols + 1) {
    s.ErrorCode = msg::TableFull;
    return;
  }
  long offset = 0;
  if (token(s, 4) == "+" || token(s, 4) == "-") {
    if (!isNumberText(token(s, 5))) {
      s.ErrorCode = msg::WrongOperandCount;
      return;
    }
    offset = static_cast<long>(LiteralValue(s, token(s, 5))) * (token(s, 4) == "-" ? -1 : 1);
    DeleteToken(s, 4);
    DeleteToken(s, 4);
  }
  s.Symbols.push_back({name, {}, 0, 0, 0});
  Symbol& sym = s.Symbols.back();
  if (name.size() == 1 && std::isalpha(static_cast<unsigned char>(name[0]))) {
    RaiseErrorAt(s, msg::ValueOutOfRange, name, "one-letter names are reserved: use two letters or more");
    return;
  }
  if (name.size() < 2 || token(s, 3) == "=") {
    s.ErrorCode = msg::ValueOutOfRange;
    return;
  }
  if (s.OldVar) {
    defineOldVar(s, sym, offset);
    return;
  }
  if (name == "ARITH32" && token(s, 3) == "AUTO" && s.TokenCount == 3) {
    InsertToken(s, 4, "(");
    InsertToken(s, 5, "16");
    InsertToken(s, 6, ")");
  }
  bool autoPlaced = token(s, 3) == "AUTO";
  if (autoPlaced) defineAuto(s, sym, offset);
  else defineExplicit(s, sym, offset);
  if (!autoPlaced && s.TokenCount == 3) appendBitNumber(s, sym);
  const std::string& r = sym.replacement;
  if (r.size() < 3 && !r.empty() && ((r[0] >= 'A' && r[0] <= 'P') || (r[0] >= 'S' && r[0] <= 'Z')))
    sym.replacement += "_";
}

}  // namespace

// A variable the compiler keeps for itself goes to the next block when the current one is too
// full for it: the program never asked for a place, so a refusal there is no error of the program.
std::string PlaceHiddenVariable(CompilerState& s, bool word) {
  const int errorBefore = s.ErrorCode;
  std::string placed;
  for (int tries = 0; tries < kBlocks && placed.empty(); ++tries) {
    s.ErrorCode = 0;
    placed = placeAuto(s, word ? 'W' : 'B', 1, 0);
    if (s.AllocUsed < 0) break;
  }
  if (s.ErrorCode == 0) s.ErrorCode = errorBefore;
  return placed;
}

namespace {
constexpr StatementEntry kStatements[] = {{"DEFINE", GenDefine}};
}  // namespace

namespace families {
extern const Family define;
const Family define{"define", kStatements, {}, {}};
}  // namespace families

}  // namespace ky::compiler
