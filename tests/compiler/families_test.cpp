// The family registry: every routine a family owns can be written with all it needs, each
// place has one owner, and a family's own state starts afresh with every compilation.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "compiler/core/family.h"
#include "compiler/runtime/library.h"
#include "compiler/statements/timing/timing.h"
#include "test_util.h"

namespace ky::compiler {
namespace {

TEST(Families, EveryRoutineAndWhatItNeedsHasARecord) {
  RegisterStatementFamilies();
  std::set<std::string> entries;
  for (const Family* f : StatementFamilies()) {
    for (const RoutineRecord& r : f->routines) {
      EXPECT_EQ(FindRoutine(r.id), &r) << f->name << " " << r.entry;
      EXPECT_NE(r.write, nullptr) << r.entry;
      EXPECT_TRUE(entries.insert(r.entry).second) << "entry label twice: " << r.entry;
      for (Routine need : r.needs)
        EXPECT_NE(FindRoutine(need), nullptr) << r.entry << " needs a routine without record";
      for (const JumpStub& stub : r.stubs) EXPECT_STRNE(stub.entry, stub.body) << r.entry;
    }
  }
}

TEST(Families, EachStatementHasItsFamilysGenerator) {
  RegisterStatementFamilies();
  std::set<std::string> keywords;
  for (const Family* f : StatementFamilies())
    for (const StatementEntry& e : f->statements) {
      EXPECT_TRUE(keywords.insert(e.keyword).second) << e.keyword << " in two families";
      EXPECT_EQ(FindGenerator(e.keyword), e.generator) << e.keyword;
    }
  for (const char* key : {"HIGH", "WAIT", "LET", kIfStatement, kAssignment, "FOR", "CONFIG", "DEFINE"})
    EXPECT_TRUE(keywords.count(key)) << key;
}

struct Counter {
  int value = 7;
};

TEST(Families, OwnStateIsFreshInEveryCompilationAndCopiedWithTheState) {
  CompilerState s;
  EXPECT_EQ(FamilyState<Counter>(s).value, 7);
  FamilyState<Counter>(s).value = 9;
  CompilerState copy = s;
  FamilyState<Counter>(copy).value = 11;
  EXPECT_EQ(FamilyState<Counter>(s).value, 9);  // a copy does not share it
  ResetCompilerState(s);
  EXPECT_EQ(FamilyState<Counter>(s).value, 7);
  EXPECT_EQ(Timing(s).sleepLabelCount, 0);
}

}  // namespace
}  // namespace ky::compiler
