#include "compiler/core/family.h"

#include <cstdio>
#include <cstdlib>

#include "compiler/runtime/library.h"

namespace ky::compiler {

namespace {

// Two owners of one keyword, routine or frame place would make the result depend on the order
// of the list; that is a fault of the build, found at the first compilation.
[[noreturn]] void duplicate(const char* what, const char* family) {
  std::fprintf(stderr, "Ky_DOD16: %s registered twice (family %s)\n", what, family);
  std::abort();
}

}  // namespace

void RegisterFamily(const Family& f) {
  for (const StatementEntry& e : f.statements)
    if (RegisterGenerator(e.keyword, e.generator)) duplicate(e.keyword, f.name);
  for (const RoutineRecord& r : f.routines)
    if (RegisterRoutineRecord(r.id, &r)) duplicate(r.entry, f.name);
  for (const FrameHookEntry& h : f.hooks)
    if (RegisterFrameHook(h.hook, h.writer)) duplicate("frame hook", f.name);
}

}  // namespace ky::compiler
