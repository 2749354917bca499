// A statement family as the compiler sees it: the statements it compiles, the runtime routines it
// owns and the places of the program frame it fills. Each family defines one Family object in its
// folder under statements/; statements/families.cpp lists them all, once.
#pragma once
#include <span>

#include "compiler/core/family_state.h"
#include "compiler/core/frame.h"
#include "compiler/core/generators.h"
#include "compiler/runtime/requests.h"

namespace ky::compiler {

// Writes a routine's text through WriteSrcLine (the library writer counts the words of the text).
using RoutineWriter = void (*)(CompilerState& s);

enum class Cores { All, NotTwelveBit, TwelveBitOnly };

// A jump at the entry label to the routine's body: 12-bit cores can call only the first half of
// a page, so the library puts these there.
struct JumpStub {
  const char* entry;
  const char* body;
};

// Everything the compiler knows of one runtime routine.
struct RoutineRecord {
  Routine id;
  const char* entry;  // the label a statement calls
  RoutineWriter write;
  std::span<const Routine> needs = {};   // requested with it
  std::span<const JumpStub> stubs = {};  // 12-bit cores (every core if stubsOnEveryCore)
  Cores cores = Cores::All;              // device classes that get it
  bool stubsOnEveryCore = false;
  // pass 2, before the runtime block is written: requests what the form the routine takes needs
  RoutineWriter prepare = nullptr;
};

struct StatementEntry {
  const char* keyword;  // the dispatch row's statement word, kIfStatement or kAssignment
  Generator generator;
};

struct FrameHookEntry {
  FrameHook hook;
  FrameHookWriter writer;
};

struct Family {
  const char* name;
  std::span<const StatementEntry> statements;
  std::span<const RoutineRecord> routines;
  std::span<const FrameHookEntry> hooks;
};

// The families in registration order (statements/families.cpp).
std::span<const Family* const> StatementFamilies();

// Hooks a family's statements, routines and frame places in; called for each family of the list.
void RegisterFamily(const Family& f);

namespace families {}  // namespace families

// A family's own per-compilation state, value-initialised on first use in each compilation.
template <class T>
T& FamilyState(CompilerState& s) {
  return s.Families.get<T>();
}

}  // namespace ky::compiler
