#include "compiler/core/emit.h"
#include "compiler/core/messages.h"
#include "compiler/core/operand.h"

#include "assembler/instruction_set.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "compiler/core/frame.h"
#include "compiler/core/symbols.h"
#include "compiler/core/target.h"

namespace ky::compiler {

const char* const kCompilerVersion = "Ky_DOD16 VER.6.0-3.4";

namespace {

constexpr const char* kIndent = "          ";
constexpr char kMarker[] = "\xF8~\xF8";

std::string upperCopy(std::string text, size_t limit) {
  if (text.size() > limit) text.resize(limit);
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

bool isLiteralInstruction(const std::string& upperMnemonic) {
  return upperMnemonic.size() >= 5 && upperMnemonic.compare(3, 2, "LW") == 0;
}

// An operand on its way to the output: the text without bank tag and the bank it named.
struct Operand {
  std::string text;
  int bank = 0;
};

// "B1~32" -> {"32", 1}; "B12~5" -> {"5", 12}; anything else stays as it is, bank 0.
Operand stripBankTag(const std::string& text, int bank) {
  if (std::optional<ResolvedOperand> r = ParseResolved(text)) return {r->address, r->bank};
  return {text, bank};
}

std::string afterTilde(const std::string& text) {
  size_t p = text.find('~');
  return p == std::string::npos ? text : text.substr(p + 1);
}

// "RB" or "RB,3,$_EL0": a port named as the statements name it, up to its bit.
bool startsWithPortName(const std::string& text) {
  return text.size() >= 2 && text[0] == 'R' && text[1] >= 'A' && text[1] <= 'E' &&
         (text.size() == 2 || text[2] == ',');
}

// Symbol names are replaced by their resolved operand; the last entry of that name wins.
Operand resolveOperand(const CompilerState& s, const std::string& text) {
  // the 18-series symbols have no RA..RE: the port register reads the pins, a write lands in the latch
  if (TargetOf(s).portsByRegisterName() && startsWithPortName(text))
    return {TargetOf(s).inputRegister(text[1]) + text.substr(2), 0};
  Operand op{text, 0};
  if (!s.OldVar && !text.empty())
    for (const Symbol& sym : s.Symbols)
      if (sym.name == text) op = {sym.replacement, sym.bank};
  return stripBankTag(op.text, op.bank);
}

// $OLDVAR names carry their bank in their form: the third character "_" and a first letter
// outside A, B, C, S, T, U mark bank 1 (e.g. "D_X", "D_X+1", "D_X+123").
int oldVarBank(const std::string& t) {
  bool formOk =
      t.size() == 3 || (t.size() == 5 && t.compare(3, 2, "+1") == 0) || (t.size() == 7 && t[3] == '+');
  if (!formOk || t[2] != '_') return 0;
  char first = static_cast<char>(std::toupper(static_cast<unsigned char>(t[0])));
  return std::string_view("ABCSTU").find(first) == std::string_view::npos ? 1 : 0;
}

long numericValue(const std::string& text) {
  // "242,2", a bit of the register at 242
  if (size_t comma = text.find(','); comma != std::string::npos) return numericValue(text.substr(0, comma));
  // "162+1", the high byte of a word at 162: a banked address, not the access bank's 0.
  if (size_t plus = text.find('+'); plus != std::string::npos && plus > 0)
    return numericValue(text.substr(0, plus)) + numericValue(text.substr(plus + 1));
  if (text.empty() || text.size() > 9) return 0;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
  return std::stol(text);
}

// "255+1" in bank 1 of an 18-series part is offset 0 of bank 2 (a word at 1FFh): each byte of a
// variable that crosses a bank is reached in its own bank. Literals keep the text, and 12-bit
// banks are not contiguous, so they are left alone too.
Operand ownBank(const CompilerState& s, Operand op, bool literal) {
  if (literal || !TargetOf(s).banksContiguous() || op.text.find('+') == std::string::npos) return op;
  for (char c : op.text)
    if (c != '+' && !std::isdigit(static_cast<unsigned char>(c))) return op;
  const long bankSize = TargetOf(s).bankStride();
  long value = numericValue(op.text);
  if (value < bankSize) return op;
  return {std::to_string(value % bankSize), op.bank + static_cast<int>(value / bankSize)};
}

// 18-series: "242,2" in bank 15 -> "4082,2", the register by its full address (bit kept).
std::string fullAddressText(const Operand& op) {
  size_t comma = op.text.find(',');
  return std::to_string(op.bank * 256 + numericValue(op.text)) +
         (comma == std::string::npos ? "" : op.text.substr(comma));
}

bool pagedCore(const CompilerState& s) {
  return !IsEighteenSeries(s) && s.Device.PageSize > 0 && s.Device.RomSize > s.Device.PageSize;
}

// The pager selects page 0 in front of a call from a later page (the runtime routines, the GOSUB
// stubs and the tables lie there) and the caller's page behind it; behind an lcall, which selects
// its own page, only the caller's. The DATA reader stands behind the program, on another page
// than most of its callers. A LOOKUP jumps to its code in the frame and back.
void countPagerSelects(CompilerState& s, const std::string& mnemonic, const std::string& operand) {
  std::string m = upperCopy(mnemonic, 10);
  // an 18-series goto and call take two words, also at the end of a jump pseudo-instruction
  static const char* const kTwoWordEnd[] = {"GOTO", "CALL", "LCALL", "LJMP", "JZ",  "JNZ",
                                            "JC",   "JNC",  "JDC",   "JB",   "JNB", "CC"};
  if (IsEighteenSeries(s) &&
      std::find(std::begin(kTwoWordEnd), std::end(kTwoWordEnd), m) != std::end(kTwoWordEnd))
    ++s.ProgramWords;
  if (!pagedCore(s)) return;
  bool laterPage = !s.FrameBusy && s.ProgramWords >= s.Device.PageSize;
  if (s.FrameBusy) {
    if (m == "GOTO" && operand.starts_with("$LOOKX")) s.ProgramWords += 2;
  } else if (m == "LCALL") {
    if (laterPage || operand == "$$DATRD") s.ProgramWords += 2;
  } else if (m == "CALL") {
    if (laterPage) s.ProgramWords += 4;
  } else if (m == "GOTO" && laterPage && (operand.starts_with("$$") || operand.starts_with("$LOOKA"))) {
    s.ProgramWords += 2;
  }
}

void writeInstruction(CompilerState& s, const std::string& mnemonic, const std::string& operand,
                      const std::string& extra, const char* suffix = "") {
  countPagerSelects(s, mnemonic, operand);
  std::string ops = operand;
  if (!extra.empty()) ops += "," + extra;
  ops += suffix;
  if (ops.find("arith32") != std::string::npos || ops.find("ARITH32") != std::string::npos)
    s.Arith32Touched = true;
  WriteSrcLine(s, InstructionLine(mnemonic, ops));
}

void writeBankBits(CompilerState& s, const char* op, int bank) {
  const char* reg = TargetOf(s).bankRegister();
  if (bank & 1) {
    WriteSrcLine(s, InstructionLine(op, std::string(reg) + ",5"));
    ++s.ProgramWords;
  }
  if (bank & 2) {
    WriteSrcLine(s, InstructionLine(op, std::string(reg) + ",6"));
    ++s.ProgramWords;
  }
}

// Pass 1 notes what the frame must serve: a sleep needs the wake-up path, and code that may set
// an interrupt enable needs the interrupt vector. Assembler blocks are not read that closely.
void noteFrameNeeds(CompilerState& s, const std::string& mnemonic, const std::string& operand) {
  if (s.Pass != 1) return;
  std::string upper = upperCopy(mnemonic, 10);
  if (upper == "SLEEP") s.SleepUsed = true;
  if (s.InAsmBlock) {
    s.InterruptControlSeen = true;
    return;
  }
  if (isLiteralInstruction(upper)) return;
  std::string op = upperCopy(operand, 40);
  if (op.find("INTCON") != std::string::npos || op.find("GIE") != std::string::npos ||
      op.find("PEIE") != std::string::npos) {
    s.InterruptControlSeen = true;
    return;
  }
  // INTCON by its address: 0Bh in every bank of a 14-bit core, FF2h (or F2h of the access bank)
  long address = numericValue(stripBankTag(operand, 0).text);
  if (IsEighteenSeries(s) ? (address == 0xFF2 || address == 0xF2)
                          : (address % 128 == 11 && !IsTwelveBitCore(s)))
    s.InterruptControlSeen = true;
}

void writeSingleStepHook(CompilerState& s) {
  if (!s.SingleStepArmed || s.FrameBusy) return;
  s.SingleStepArmed = false;
  WriteSrcLine(s, InstructionLine("movlw", "$$ >> 8"));
  WriteSrcLine(s, InstructionLine("movwf", "APCNT_H"));
  WriteSrcLine(s, InstructionLine("movlw", "$ & 255"));
  WriteSrcLine(s, InstructionLine("movwf", "APCNT_L"));
  const Target& target = TargetOf(s);
  bool farCall = target.needsFarCalls(s.Device.RomSize, s.Device.PageSize);
  // the teaching board enters the step routine through its fixed entry at 254
  const char* entry = IsTeachingBoard(s.Device.DeviceName) ? "$$_S_S_I" : "$$_SSTEPy";
  WriteSrcLine(s, InstructionLine(farCall ? "lcall" : "call", entry));
  // the call: two words on 18-series parts; with lcall both page bits and the call, and the two
  // page selects the pager puts back behind it (one hook a statement: they add up)
  AddProgramWords(s, 4 + (farCall ? 5 : target.callWords()));
}

// Inside ASM ... ENDASM: the fields as the user wrote them, no banks, no word count.
void emitAsmBlockLine(CompilerState& s, const std::string& mnemonic, const Operand& first,
                      const std::string& extra, const std::string& secondMnemonic, const Operand& second) {
  std::string ops = first.text;
  // 18-series: a register of another bank by its full address, so that the assembler reaches
  // F80h..FFFh through the access bank and the others through BSR; its offset alone would land
  // in bank 0 or on BSR's bank
  if (!TargetOf(s).selectsBanksByBits() && first.bank != 0 && numericValue(first.text) != 0 &&
      !isLiteralInstruction(upperCopy(mnemonic, 10)))
    ops = fullAddressText(first);
  for (const std::string* field : {&extra, &secondMnemonic, &second.text})
    if (!field->empty()) ops += "," + *field;
  WriteSrcLine(s, InstructionLine(mnemonic, ops));
}

bool takesNoFileRegister(const std::string& upperMnemonic) {
  static const char* const kNoFile[] = {
      "GOTO", "CLRWDT", "DAW", "NOP", "POP", "PUSH", "RCALL", "RESET", "RETFIE", "RETLW", "RETURN", "SLEEP",
      "CALL", "BZ",     "BRA", "BOV", "BNZ", "BNOV", "BNN",   "BNC",   "BN",     "BC",    "MOVLW",  "MOVLB"};
  for (const char* m : kNoFile)
    if (upperMnemonic == m) return true;
  return false;
}

bool takesDestination(const std::string& upperMnemonic) {
  static const char* const kWithDestination[] = {"ADDWF",  "ADDWFC", "ANDWF",  "COMF",   "DECF",  "DECFSZ",
                                                 "DCFSNZ", "INCF",   "INCFSZ", "INFSNZ", "IORWF", "MOVF",
                                                 "RLCF",   "RLNCF",  "RRCF",   "RRNCF",  "RLF",   "RRF",
                                                 "SUBFWB", "SUBWF",  "SUBWFB", "SWAPF",  "XORWF"};
  for (const char* m : kWithDestination)
    if (upperMnemonic == m) return true;
  return false;
}

// 18-series: access bank for bank 0 below 128 and bank 15 above 127, else movlb when the bank
// differs from the one selected last on this line.
void emitEighteen(CompilerState& s, const std::string& mnemonic, const Operand& given,
                  const std::string& givenExtra) {
  std::string up = upperCopy(mnemonic, 10);
  bool literal = isLiteralInstruction(up);
  bool noFile = takesNoFileRegister(up);
  const Operand op = ownBank(s, given, literal || noFile);
  long value = numericValue(op.text);
  bool access = !literal && !noFile && ((op.bank == 0 && value < 128) || (op.bank == 15 && value > 127));
  bool banked = !literal && !access && !noFile;
  // "decf 21,1" would take the flag for the destination and reach the access bank's 21
  const std::string extra = banked && givenExtra.empty() && takesDestination(up) ? "F" : givenExtra;
  if (banked && op.bank != s.CurrentBank18) {
    WriteSrcLine(s, InstructionLine("movlb", std::to_string(op.bank)));
    ++s.ProgramWords;
    s.CurrentBank18 = op.bank;
  }
  // jb/jnb end with their label, so no flag can follow: the full address lets the assembler
  // choose the access bank (00h..7Fh, F80h..FFFh) or BSR as decided here
  if (up == "JB" || up == "JNB") {
    writeInstruction(s, mnemonic, value != 0 ? fullAddressText(op) : op.text, extra);
    ++s.ProgramWords;
    return;
  }
  // the flag also where the bank is still selected: the assembler would take an offset below
  // 80h without it for the access bank
  writeInstruction(s, mnemonic, op.text, extra, access ? ",A" : (banked ? ",1" : ""));
  ++s.ProgramWords;
}

void emitBanked(CompilerState& s, const std::string& mnemonic, const Operand& firstGiven,
                const std::string& extra, const std::string& secondMnemonic, const Operand& secondGiven) {
  bool literal1 = isLiteralInstruction(upperCopy(mnemonic, 10));
  bool literal2 = isLiteralInstruction(upperCopy(secondMnemonic, 10));
  const Operand first = ownBank(s, firstGiven, literal1);
  const Operand second = ownBank(s, secondGiven, literal2);
  if (first.bank != 0 && !literal1) writeBankBits(s, "bsf", first.bank);
  writeInstruction(s, mnemonic, first.text, extra);
  ++s.ProgramWords;
  if (first.bank != 0 && !literal1 && second.bank != first.bank) writeBankBits(s, "bcf", first.bank);
  if (secondMnemonic.empty()) return;
  if (second.bank != 0 && !literal2) writeBankBits(s, "bsf", second.bank);
  writeInstruction(s, secondMnemonic, second.text, {});
  ++s.ProgramWords;
  if (!literal2) writeBankBits(s, "bcf", second.bank);
}

}  // namespace

std::string InstructionLine(const std::string& mnemonic, const std::string& operands) {
  std::string line = kIndent + mnemonic;
  if (!operands.empty()) {
    if (mnemonic.size() < 10) line.append(10 - mnemonic.size(), ' ');
    line += operands;
  }
  return line;
}

std::string LabelledInstructionLine(const std::string& label, const std::string& mnemonic,
                                    const std::string& operands) {
  std::string text = InstructionLine(mnemonic, operands);
  constexpr size_t kWidth = 10;  // the indent of an instruction line
  if (label.size() >= kWidth) return label + " " + text.substr(kWidth);
  return label + text.substr(label.size());
}

void WriteLabelledLine(CompilerState& s, const std::string& label, const std::string& mnemonic,
                       const std::string& operands) {
  WriteSrcLine(s, LabelledInstructionLine(label, mnemonic, operands));
}

void WriteTblrdTable(CompilerState& s, const std::string& entry, const std::string& mask,
                     const std::string& data, const std::string& bytes) {
  std::string label = entry;
  if (!mask.empty()) {
    WriteLabelledLine(s, label, "andlw", mask);
    label.clear();
  }
  WriteLabelledLine(s, label, "addlw", data + " & 255");
  WriteLabelledLine(s, "", "movwf", "tblptrl");
  WriteLabelledLine(s, "", "movlw", "(" + data + " >> 8) & 255");
  WriteLabelledLine(s, "", "btfsc", "status,0");
  WriteLabelledLine(s, "", "addlw", "1");
  WriteLabelledLine(s, "", "movwf", "tblptrh");
  WriteLabelledLine(s, "", "movlw", data + " >> 16");
  WriteLabelledLine(s, "", "movwf", "tblptru");
  WriteLabelledLine(s, "", "tblrd*");
  WriteLabelledLine(s, "", "movf", "tablat,w");
  WriteLabelledLine(s, "", "return");
  WriteLabelledLine(s, data, "db", bytes);
}

void WriteSrcLine(CompilerState& s, const std::string& text) { s.Out.line(text); }

void WriteSourceComment(CompilerState& s, const std::string& text) {
  if (text.empty() || text[0] != ';') {
    WriteSrcLine(s, text);
    return;
  }
  // every line read comes here, twice: built in place rather than through printf and temporaries
  std::string count = std::to_string(s.TotalLineCount);
  std::string line;
  line.reserve(sizeof kMarker + 5 + text.size());
  line.append(";").append(kMarker).append(count.size() < 5 ? 5 - count.size() : 0, '0').append(count);
  line.append(text, 1);
  WriteSrcLine(s, line);
}

void FlushPendingComment(CompilerState& s) {
  if (s.PendingComment.empty() || s.FrameBusy) return;
  WriteSourceComment(s, s.PendingComment);
  s.PendingComment.clear();
}

void EmitInstruction(CompilerState& s, const std::string& mnemonic, const std::string& operand,
                     const std::string& extra, const std::string& secondOperand,
                     const std::string& secondMnemonic) {
  if (s.Pass == 2 && !s.FrameWritten) EnsureFrame(s);
  noteFrameNeeds(
      s, mnemonic.find('~') != std::string::npos && mnemonic.size() >= 3 ? mnemonic.substr(3) : mnemonic,
      resolveOperand(s, operand).text);
  Operand first = resolveOperand(s, operand);
  Operand second = resolveOperand(s, secondOperand);
  FlushPendingComment(s);
  std::string mnem =
      mnemonic.find('~') != std::string::npos && mnemonic.size() >= 3 ? mnemonic.substr(3) : mnemonic;
  std::string extraText = afterTilde(extra);
  std::string mnem2 = afterTilde(secondMnemonic);
  writeSingleStepHook(s);
  if (s.InAsmBlock) {
    emitAsmBlockLine(s, mnem, first, extraText, mnem2, second);
  } else if (!TargetOf(s).selectsBanksByBits()) {
    emitEighteen(s, mnem, first, extraText);
    if (!mnem2.empty()) emitEighteen(s, mnem2, second, {});
  } else {
    if (s.OldVar) {
      // an address resolved from the symbol file keeps its bank; a bare name shows it in its form
      if (first.bank == 0) first.bank = oldVarBank(first.text);
      if (second.bank == 0) second.bank = oldVarBank(second.text);
    }
    emitBanked(s, mnem, first, extraText, mnem2, second);
  }
  s.CodeOnLine = true;
}

void EmitDirect(CompilerState& s, const std::string& mnemonic, const std::string& operand,
                const std::string& extra, const std::string& secondOperand,
                const std::string& secondMnemonic) {
  if (s.Pass == 2 && !s.FrameWritten) EnsureFrame(s);
  noteFrameNeeds(s, mnemonic, operand);
  FlushPendingComment(s);
  writeSingleStepHook(s);
  const char* suffix = TargetOf(s).accessSuffix();
  writeInstruction(s, mnemonic, operand, extra, suffix);
  ++s.ProgramWords;
  if (secondMnemonic.empty()) return;
  writeInstruction(s, secondMnemonic, secondOperand, {}, suffix);
  ++s.ProgramWords;
}

void EmitPlain(CompilerState& s, const std::string& mnemonic, const std::string& operand) {
  // A bank selection may be a program's first instruction (TRIS RB,0 first): it belongs behind org 0.
  if (s.Pass == 2 && !s.FrameWritten) EnsureFrame(s);
  noteFrameNeeds(s, mnemonic, operand);
  writeInstruction(s, mnemonic, operand, {}, TargetOf(s).accessSuffix());
  ++s.ProgramWords;
}

void EmitLabel(CompilerState& s, const std::string& text) {
  ++s.LabelsWritten;
  WriteSrcLine(s, text);
  s.CurrentBank18 = -1;
}

void CheckProgramSize(CompilerState& s) {
  int words = s.ProgramWords;
  // straight code that runs on into the next page gets that page selected by the pager
  if (pagedCore(s) && words > 0) words += 2 * ((words - 1) / s.Device.PageSize);
  if (s.Device.RomSize > 0 && words > s.Device.RomSize) s.ErrorCode = msg::ProgramMemoryFull;
}

namespace {
// The words of one line as the assembler places it: an instruction or pseudo-instruction takes
// what the core's instruction table gives it, DW one word a value, DB and DE (18-series) two
// bytes a word; directives none. A mnemonic the table does not know counts one word.
int instructionWords(const CompilerState& s, const std::string& line) {
  size_t at = 0;
  if (!line.empty() && line[0] != ' ' && line[0] != '\t') at = line.find_first_of(" \t");  // the label field
  at = line.find_first_not_of(" \t", at == std::string::npos ? line.size() : at);
  if (at == std::string::npos || line[at] == ';') return 0;
  size_t end = std::min(line.find_first_of(" \t;", at), line.size());
  std::string m = line.substr(at, end - at);
  std::transform(m.begin(), m.end(), m.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (int words = za::instructionWords(TargetOf(s).core(), m); words >= 0) return words;
  if (m == "dw" || m == "db" || m == "de") {
    std::string operands = line.substr(end, line.find(';', end) - end);
    int values = 1 + static_cast<int>(std::count(operands.begin(), operands.end(), ','));
    return m == "dw" ? values : (values + 1) / 2;
  }
  static const char* const kNoWords[] = {"equ",       "end",    "list",     "device",
                                         "processor", "config", "__config", "lrange"};
  for (const char* d : kNoWords)
    if (m == d) return 0;
  return m.starts_with("eeprom") ? 0 : 1;
}
}  // namespace

int WordsOfLinesFrom(const CompilerState& s, size_t from) {
  const auto& lines = s.Out.lines();
  int words = 0;
  for (size_t k = from; k < lines.size(); ++k) {
    const std::string& l = lines[k];
    size_t at = l.find_first_not_of(" \t");
    if (at != std::string::npos && at > 0 && upperCopy(l.substr(at, 4), 4) == "ORG ") return -1;
    words += instructionWords(s, l);
  }
  return words;
}

void AddProgramWords(CompilerState& s, int n) {
  CheckProgramSize(s);
  s.ProgramWords = static_cast<uint16_t>(s.ProgramWords + n);
}

namespace {
void bankBitsFor(CompilerState& s, const char* op, int address) {
  if (!TargetOf(s).selectsBanksByBits()) return;
  if ((address >= 128 && address <= 254) || (address >= 385 && address <= 510)) EmitPlain(s, op, "status,5");
  if (address >= 257 && address <= 510) EmitPlain(s, op, "status,6");
}
}  // namespace

void SelectBank(CompilerState& s, int address) { bankBitsFor(s, "bsf", address); }
void DeselectBank(CompilerState& s, int address) { bankBitsFor(s, "bcf", address); }

int FindLabel(const CompilerState& s, const std::string& name) {
  for (size_t i = 0; i < s.LabelTable.size(); ++i)
    if (s.LabelTable[i].name == name) return static_cast<int>(i);
  return -1;
}

void DefineLabel(CompilerState& s, const std::string& labelWithColon) {
  s.DbgLabel = labelWithColon;
  ++s.LabelsWritten;
  if (s.Pass == 2 && !s.FrameWritten) EnsureFrame(s);
  std::string name = labelWithColon;
  if (!name.empty() && name.back() == ':') name.pop_back();
  if (s.Pass == 2) {
    EmitLabel(s, name);
    int k = FindLabel(s, name);
    if (k >= 0) s.LabelTable[k].words = s.ProgramWords;
    return;
  }
  if (FindLabel(s, name) >= 0 || LookupSymbol(s, name) >= 0) {
    s.ErrorCode = msg::NameDefinedTwice;
    return;
  }
  if (static_cast<int>(s.LabelTable.size()) >= kMaxLabels) {
    s.ErrorCode = msg::TableFull;  // the table is full: the label is not kept
    return;
  }
  s.LabelTable.push_back({name, s.ProgramWords, s.DataItemCount});
}

void WriteListingHeader(CompilerState& s) {
  WriteSrcLine(s, ";>---------------------------------------------<");
  WriteSrcLine(s, ";>        Ky_DOD16 PIC BASIC Compiler          <");
  WriteSrcLine(s, ";>        BASIC to PIC assembler, Linux        <");
  WriteSrcLine(s, ";>---------------------------------------------<");
  WriteSrcLine(s, ";source file:   " + s.SourceName + ".BAS");
  WriteSrcLine(s, ";compiler:      " + std::string(kCompilerVersion));
  WriteSrcLine(s, ";compiled:      " + s.DateText + " " + s.TimeText);
  WriteSrcLine(s, "");
}

}  // namespace ky::compiler

namespace ky::compiler {

// Worked example: the line "LOOP: GOTO START" gives "LOOP\START\LOOP:    GOTO START": the
// label field, then the label padded to eight and the statement moved to column ten.
void WriteDebugRecord(CompilerState& s) {
  if (!s.CodeOnLine || s.Keyword == "INTERRUPT" || s.Keyword == "EQU" || s.ProgramWords == s.LastDbgWords)
    return;
  std::string target = (s.Keyword == "GOTO" || s.Keyword == "GOSUB") && s.TokenCount >= 1 ? s.Tokens[1] : "";
  std::string labelField = "$$*";
  std::string raw = s.RawLine;
  if (s.InAsmBlock && !raw.empty() && raw[0] != ' ') {
    size_t blank = raw.find(' ');
    std::string word = raw.substr(0, blank);
    raw.erase(0, blank == std::string::npos ? raw.size() : blank);
    for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    labelField = word;
    s.DbgLabel = word + ":";
  }
  if (s.DbgLabel.size() < 8) s.DbgLabel.append(8 - s.DbgLabel.size(), ' ');
  size_t colon = raw.find(':');
  if (colon != std::string::npos && colon < 10) {
    labelField = raw.substr(0, colon);
    raw = std::string(colon + 1, ' ') + raw.substr(colon + 1);
  }
  if (!s.IfGotoTarget.empty()) labelField += "\\" + s.IfGotoTarget;
  if (!target.empty()) labelField += "\\" + target;
  size_t leading = raw.find_first_not_of(' ');
  if (leading == std::string::npos) leading = raw.size();
  if (leading < 9) raw.insert(0, 9 - leading, ' ');
  raw.erase(0, std::min(s.DbgLabel.size(), raw.size()));
  s.DbgOut.line(labelField + "\\" + s.DbgLabel + raw);
  s.LastDbgWords = s.ProgramWords;
  s.DbgLabel.clear();
}

void WriteSymbolList(CompilerState& s) {
  s.DbgOut.line("SYMBOLE");
  for (size_t k = 0; k < 255; ++k)
    s.DbgOut.line(k < s.Symbols.size() ? s.Symbols[k].replacement + "=" + s.Symbols[k].name : "........");
}

std::vector<std::string> SymbolFileLines(const CompilerState& s) {
  std::vector<std::string> lines;
  size_t first = s.FirstUserSymbol > 0 ? static_cast<size_t>(s.FirstUserSymbol - 1) : 0;
  for (size_t k = first; k < s.Symbols.size(); ++k) {
    const Symbol& sym = s.Symbols[k];
    lines.push_back(sym.name + (sym.kind == 'C' ? "~C~" : "~") + sym.replacement);
  }
  return lines;
}

}  // namespace ky::compiler
