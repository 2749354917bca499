/*
 * Checks za::evaluate on two tables: texts with the value each must give, where $ is 0x123 and two
 * symbols come from testSymbols, and texts with the fault status each must report instead of a
 * value.
 */
#include <gtest/gtest.h>

#include "assembler/expression.h"

namespace {

struct ExprCase {
  const char* text;
  int64_t value;
};

// Any name other than the two here gets nullopt, which evaluate reports as Undefined.
std::optional<int64_t> testSymbols(std::string_view name) {
  if (name == "ARG1") return 0x0D;
  if (name == "$$WAIT") return 0x40;
  return std::nullopt;
}

TEST(Expression, NumbersOperatorsAndSymbols) {
  // The cases pin precedence and grouping: 0F0h & 3Ch ^ 1 is (0xF0 & 0x3C) ^ 1 = 0x31, and 255 >>
  // 4 << 4 groups leftward to 15 << 4 = 240.
  const ExprCase cases[] = {
      {"12", 12},      {"0Ch", 12},        {"0FFH", 255},
      {"1010B", 10},   {"0x1F", 31},       {"'A'", 65},
      {"$", 0x123},    {"$$ >> 8", 1},     {"$ & 255", 0x23},
      {"ARG1+1", 14},  {"$$WAIT-1", 0x3F}, {"2+3*4", 14},
      {"(2+3)*4", 20}, {"1<<4|1", 17},     {"0F0h & 3Ch ^ 1", 0x31},
      {"-1 + 2", 1},   {"~0 & 7", 7},      {"10 / 3", 3},
      {"10 % 3", 1},   {"  7  ", 7},       {"255 >> 4 << 4", 240},
  };
  for (const auto& c : cases) {
    za::EvalResult r = za::evaluate(c.text, 0x123, testSymbols);
    ASSERT_TRUE(r.ok()) << c.text << ": " << za::describe(r);
    EXPECT_EQ(r.value, c.value) << c.text;
  }
}

TEST(Expression, FaultsAreReportedNotGuessed) {
  const struct {
    const char* text;
    za::EvalStatus status;
  } cases[] = {
      {"nosuch", za::EvalStatus::Undefined},   {"1/0", za::EvalStatus::DivideByZero},
      {"5 % 0", za::EvalStatus::DivideByZero}, {"12G", za::EvalStatus::BadNumber},
      {"102B", za::EvalStatus::BadNumber},     {"(1+2", za::EvalStatus::SyntaxError},
      {"1 +", za::EvalStatus::SyntaxError},    {"", za::EvalStatus::SyntaxError},
      {"1 2", za::EvalStatus::SyntaxError},    {"1 < 2", za::EvalStatus::SyntaxError},
  };
  for (const auto& c : cases) {
    za::EvalResult r = za::evaluate(c.text, 0, testSymbols);
    EXPECT_EQ(r.status, c.status) << c.text;
  }
}

}  // namespace
