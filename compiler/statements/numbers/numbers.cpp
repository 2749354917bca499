// CONASC / BINTOASC (ASCII digits), CONDEZ / CONDEC / BINTODEC (digit values) and BINTOBCD
// (packed BCD): a number's decimal digits stored into a byte array, least significant first.
#include <optional>

#include "compiler/core/emit.h"
#include "compiler/core/messages.h"
#include "compiler/core/operand.h"
#include "compiler/core/state.h"
#include "compiler/core/target.h"
#include "compiler/statements/expressions.h"
#include "compiler/statements/numbers/numbers.h"

namespace ky::compiler {

namespace {

// Byte k of a source: a variable's byte, or a constant's.
void loadSourceByte(CompilerState& s, const std::string& source, int k) {
  if (IsConstant(source)) {
    EmitInstruction(s, "movlw", std::to_string((*ConstantValue(source) >> (8 * k)) & 0xFF));
  } else {
    EmitOperand(s, "movf", ByteOf(source, k), "W");
  }
}

int widthOf(const std::string& source) { return OperandBits(source) / 8; }

bool isValueOperand(const std::string& t) {
  return IsConstant(t) ? ConstantValue(t).has_value() : IsRamOperand(t) || KindOf(t) == OperandKind::DWord;
}

// The two operands of a conversion: a value and the first byte of a byte array.
bool takeOperands(CompilerState& s, const std::string& operands) {
  TakeStatementTokens(s, s.Keyword, operands);
  if (s.ErrorCode) return false;
  if (s.TokenCount != 2) return (s.ErrorCode = msg::WrongOperandCount), false;
  return true;
}

void storeDigits(CompilerState& s, const std::string& destination, bool word) {
  static const char* const kDigits[] = {"ARG5", "ARG4+1", "ARG4", "ARG3+1", "ARG3"};
  for (int k = 0; k < (word ? 5 : 3); ++k) {
    EmitRegister(s, "movf", kDigits[k], "W");
    EmitOperand(s, "movwf", ByteOf(destination, k));
  }
}

void generateDecimal(CompilerState& s, const std::string& operands, bool digitValues) {
  if (!takeOperands(s, operands)) return;
  const std::string source = s.Tokens[1], destination = s.Tokens[2];
  if (!isValueOperand(source) || KindOf(destination) != OperandKind::Byte)
    return void(s.ErrorCode = msg::VariableRequired);
  if (widthOf(source) > 2) return void(s.ErrorCode = msg::VariableRequired);
  bool word = widthOf(source) == 2;
  ConvertToDecimalDigits(s, source);
  if (s.ErrorCode) return;
  if (digitValues) {
    EmitInstruction(s, "movlw", "0fH");
    for (const char* digit : {"ARG5", "ARG4+1", "ARG4"}) EmitRegister(s, "andwf", digit);
    if (word) {
      EmitRegister(s, "andwf", "ARG3");
      EmitRegister(s, "andwf", "ARG3+1");
    }
  }
  storeDigits(s, destination, word);
}

void GenConAsc(CompilerState& s, const std::string& operands) { generateDecimal(s, operands, false); }
void GenConDez(CompilerState& s, const std::string& operands) { generateDecimal(s, operands, true); }

int bankBytes(const CompilerState& s) { return TargetOf(s).bankSize(); }

// The RAM address of the destination's first byte. fsr reaches banks 0 and 1 of a 14-bit core
// without IRP and FSR0 all of an 18-series part's memory; on a 12-bit core the routine's
// registers share bank 0 with fsr, so a bank-1 destination takes a copy (bcdIntoBankOne).
std::optional<int> bcdAddress(CompilerState& s, const std::string& destination) {
  const int bankSize = bankBytes(s);
  const bool wholePointer = TargetOf(s).fullIndirectPointer();
  const int lastBank = wholePointer ? 15 : 1;
  int bank = 0, offset = 0;
  if (IsConstant(destination)) {
    std::optional<uint32_t> v = ConstantValue(destination);
    if (!v || *v > (wholePointer ? 4091u : 252u)) return std::nullopt;
    bank = static_cast<int>(*v) / bankSize;
    offset = static_cast<int>(*v) % bankSize;
  } else {
    std::optional<ResolvedOperand> r = ParseResolved(destination);
    if (!r || r->kind != 'B' || r->bit() != "") return std::nullopt;
    bank = r->bank;
    offset = r->offset();
  }
  if (bank > lastBank) return std::nullopt;
  return bank * bankSize + offset;
}

// Bytes the routine writes: two for a byte, three for a word, five for a double word.
int bcdBytes(int width) { return width == 4 ? 5 : width + 1; }

// 12-bit core, destination in bank 1: the digits are made in ARG4 .. ARG5 of bank 0 and then
// copied, as the routine's own registers would be read in bank 1 while fsr pointed there. A
// double word's five bytes do not fit there.
void bcdIntoBankOne(CompilerState& s, const std::string& destination, int width) {
  static const char* const kScratch[] = {"ARG4", "ARG4+1", "ARG5"};
  EmitInstruction(s, "movlw", kScratch[bcdBytes(width) - 1]);
  EmitRegister(s, "movwf", "fsr");
  CallRoutine(s, width == 2 ? Routine::Bcd2 : Routine::Bcd3);
  for (int k = 0; k < bcdBytes(width); ++k) {
    EmitRegister(s, "movf", kScratch[k], "W");
    EmitOperand(s, "movwf", ByteOf(destination, k));
  }
}

void GenBinToBcd(CompilerState& s, const std::string& operands) {
  if (!takeOperands(s, operands)) return;
  const std::string source = s.Tokens[1];
  std::string destination = s.Tokens[2];
  if (!isValueOperand(source)) return void(s.ErrorCode = msg::VariableRequired);
  if (!IsConstant(destination) && KindOf(destination) != OperandKind::Byte)
    return void(s.ErrorCode = msg::VariableRequired);
  std::optional<int> address = bcdAddress(s, destination);
  if (!address) return void(s.ErrorCode = msg::ValueOutOfRange);
  int width = widthOf(source);
  if (width == 4 && s.Pass == 2 && !s.Arith32Defined) return void(s.ErrorCode = msg::Arith32NeedsDefine);
  const int bankSize = bankBytes(s);
  const bool copied = TargetOf(s).fsrSelectsBank() && *address >= bankSize;
  if (copied && bcdBytes(width) > 3) return void(s.ErrorCode = msg::ValueOutOfRange);
  if (IsConstant(destination))
    destination = ResolvedOperand::Format('B', *address / bankSize, std::to_string(*address % bankSize));
  for (int k = 0; k < 5; ++k) EmitOperand(s, "clrf", ByteOf(destination, k));
  LoadValue32(s, source);
  if (copied) return bcdIntoBankOne(s, destination, width);
  const Routine routine = width == 4 ? Routine::Bcd1 : width == 2 ? Routine::Bcd2 : Routine::Bcd3;
  const int top = *address + bcdBytes(width) - 1;
  if (TargetOf(s).fullIndirectPointer()) {
    PointFsr0At(s, top);
  } else {
    EmitInstruction(s, "movlw", std::to_string(top));
    EmitRegister(s, "movwf", "fsr");
  }
  CallRoutine(s, routine);
}

}  // namespace

void ConvertToDecimalDigits(CompilerState& s, const std::string& source) {
  loadSourceByte(s, source, 0);
  EmitRegister(s, "movwf", "ARG1+1");
  if (widthOf(source) >= 2) {
    loadSourceByte(s, source, 1);
    EmitRegister(s, "movwf", "ARG1");
  } else {
    EmitRegister(s, "clrf", "ARG1");
  }
  CallRoutine(s, Routine::LcdDecimal);
}

void LoadValue32(CompilerState& s, const std::string& source) {
  static const char* const kBytes[] = {"ARG0", "ARG0+1", "ARG1", "ARG1+1"};
  int width = widthOf(source);
  for (int k = 0; k < 4; ++k) {
    if (k < width) {
      loadSourceByte(s, source, k);
      EmitRegister(s, "movwf", kBytes[k]);
    } else {
      EmitRegister(s, "clrf", kBytes[k]);
    }
  }
}

namespace {
struct LoopLabels {
  int pass = 0;
  int count = 0;
};
}  // namespace

// Counted from 1 in each pass, so that both passes give a statement the same labels.
std::string NextLcdLoopLabel(CompilerState& s) {
  LoopLabels& labels = FamilyState<LoopLabels>(s);
  if (labels.pass != s.Pass) labels = {s.Pass, 0};
  return "$_LCD" + std::to_string(++labels.count);
}

namespace {
constexpr StatementEntry kStatements[] = {
    {"CONASC", GenConAsc}, {"BINTOASC", GenConAsc}, {"CONDEZ", GenConDez},
    {"CONDEC", GenConDez}, {"BINTODEC", GenConDez}, {"BINTOBCD", GenBinToBcd},
};
}  // namespace

namespace families {
extern const Family numbers;
const Family numbers{"numbers", kStatements, kNumberRoutines, {}};
}  // namespace families

}  // namespace ky::compiler
