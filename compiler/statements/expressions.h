// Operands and expressions: what a statement's tokens mean after name resolution, how an operand
// is loaded into the runtime registers, how an arithmetic expression becomes instructions, and
// how an array element is addressed. Every statement family works through these functions.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "compiler/core/state.h"
#include "compiler/runtime/library.h"  // CallRoutine

namespace ky::compiler {

// The class of a token after name resolution, decided by its first character.
enum class OperandKind {
  Byte,      // B, R, X: byte variable, port register, device register
  Word,      // W: 16-bit variable (low byte first)
  DWord,     // D: 32-bit variable
  Constant,  // decimal text
  Indirect,  // "indirect": an array element reached through FSR
  Other,     // operator, keyword, label ...
};

OperandKind KindOf(const std::string& token);
bool IsByteOperand(const std::string& token);  // B, R, X and "indirect"
bool IsRamOperand(const std::string& token);   // B, R, W, X and "indirect"
bool IsConstant(const std::string& token);     // decimal digits only
// The value of a decimal token; nullopt for anything else or a value above 32 bits.
std::optional<uint32_t> ConstantValue(const std::string& token);
// 8, 16 or 32; a constant by its value; 0 for tokens that are no operand.
int OperandBits(const std::string& token);

// $OLDVAR: the address a definition's text names ("0CH", "12", "$0C", "%1100"), if it is a number.
std::optional<long> OldVarAddress(const std::string& text);

// "W0~13" + 1 -> "W0~13+1": byte k of a multi-byte variable, as the emitter accepts it.
std::string ByteOf(const std::string& operand, int k);
// "ERG" + 2 -> "ERG+2" (k = 0 gives the register itself).
std::string RegisterByte(const std::string& reg, int k);

bool IsComparison(const std::string& token);    // =, <>, <, >, <=, >=
bool IsOperator(const std::string& token);      // +, -, *, /, MOD, AND, OR, XOR
bool EndsExpression(const std::string& token);  // end of list, TO, THEN, ELSE or a comparison

// The usual start of a generator: after THEN/ELSE the tokens are in place with the statement's
// own word first, which is removed; otherwise `operands` is split and its names are resolved.
void TakeStatementTokens(CompilerState& s, const std::string& keyword, const std::string& operands);
// The statement's own tokens: after THEN those of an ELSE part follow in the same list.
int OwnTokenCount(const CompilerState& s);

// Name resolution of the token list (installed into ResolveNames): symbols become their resolved
// operands, bit variables two tokens, "$"/"%" literals decimals; errors 11, 17, 19, 20, 46.
void ResolveStatementNames(CompilerState& s);

// The program frame is written before the first line of code of pass 2; EmitInstruction sees to
// that itself, a statement that starts with a label or a plain instruction calls this first.
void StartCode(CompilerState& s);

// Loads into W are written "movf x,W": the peephole pass only drops a lower-case "movf x,w" right
// after "movwf x" (when Z is not tested next); the upper case keeps every load as written.
// Instructions on runtime registers (ARG0, ERG, ERR_ ...): written as named, no bank selection.
void EmitRegister(CompilerState& s, const std::string& mnemonic, const std::string& reg,
                  const std::string& extra = {});
// 18-series: FSR0 := a whole data-memory address, FSR0H first (a statement before may have left
// another bank there).
void PointFsr0At(CompilerState& s, int address);
// Instructions on a user operand; an array element on a 12-bit core gets its FSR bank bits
// set around the access.
void EmitOperand(CompilerState& s, const std::string& mnemonic, const std::string& operand,
                 const std::string& extra = {});
// W := the byte operand or constant (movf op,w or movlw n).
void LoadW(CompilerState& s, const std::string& token);

// Puts a constant or variable into reg ("ARG0", "ARG1", "arith32" ...), widened to the current
// width; a wide constant or a word operand raises the width flags first. Error 62 for a 32-bit
// constant without DEFINE ARITH32.
void LoadOperand(CompilerState& s, const std::string& token, const std::string& reg);

// Evaluates the expression whose first operator is token `start` (left operand at start-1), left
// to right, up to EndsExpression. Leaves the value in ERG and the tokens reduced to one
// placeholder at start-1. With intoDestination (an assignment "d = a op b", start 4) the width
// follows d, and the byte fast path stores into d itself and sets s.ExprStoredDirect.
void EvaluateExpression(CompilerState& s, int start, bool intoDestination = false);

// The array element at token k ("name ( index )"): emits the index code and leaves one operand
// at k (an address form or "indirect"). Errors 17, 46, 47.
void ArrayElement(CompilerState& s, int k);
// What ends a statement that used an array element: IRP or the FSR bank bits cleared again.
void FinishArrayAccess(CompilerState& s);
// 12-bit cores, an array spanning banks 1 to 3 (bank 4) with a variable index: the destination's
// FSR set-up that ArrayElement left pending, and the end of the banked FSR (bits 5 and 6 cleared).
void ComputeSpanningIndex(CompilerState& s);
void ClearSpanningBits(CompilerState& s);

// A two-word pseudo-instruction: jz, jnz, jc, jnc, jb, jnb, cc ("jb" operands "RB,3,$_EL1").
// Bit 7 of ERR_ need not follow an inline addition or comparison: no statement of the program
// reads it (known from pass 1; pass 1 itself writes every update).
bool ErrorFlagUnread(const CompilerState& s);

void EmitJump(CompilerState& s, const std::string& mnemonic, const std::string& operands);

}  // namespace ky::compiler
