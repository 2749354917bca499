// The token list of the current statement: the operand text cut into short texts, numbered from
// 1. Generators read and edit it in place; a statement after THEN finds its tokens already there.
#pragma once
#include <string>
#include <string_view>

#include "compiler/core/state.h"

namespace ky::compiler {

struct SplitOptions {
  bool joinFractions = false;  // XTAL: "3.579" stays one token
};

// Cuts `text` (upper-cased outside quotes) into Tokens/TokenCount: strings become character
// codes, operators one-character tokens, "RB.3" gives RB and 3, REM ends the statement.
// Errors: 14 for a 51st token, 63 for a token longer than 16 characters.
void SplitStatement(CompilerState& s, std::string_view text, const SplitOptions& options = {});

// Replaces every quoted string by the decimal codes of its characters, separated by commas:
// "OK" -> 79,75 ; """ -> 34.
std::string ExpandStringLiterals(std::string_view text);

void DeleteToken(CompilerState& s, int k);
void InsertToken(CompilerState& s, int k, const std::string& text);
void SwapTokens(CompilerState& s, int k);

// Name resolution of the token list; installed by the symbol code, a no-op until then.
void ResolveNames(CompilerState& s);
using NameResolver = void (*)(CompilerState&);
void InstallNameResolver(NameResolver resolver);

}  // namespace ky::compiler
