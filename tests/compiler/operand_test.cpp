// The one reading of a resolved operand that the emitter, the resolver, the pin statements, the
// frame and the peephole pass share.
#include <gtest/gtest.h>

#include "compiler/core/operand.h"

namespace ky::compiler {
namespace {

TEST(ResolvedOperand, ParseAndFormatAgree) {
  struct Case {
    const char* text;
    char kind;
    int bank;
    const char* address;
    int offset;
    const char* bit;
  };
  const Case cases[] = {{"B1~32", 'B', 1, "32", 32, ""},  {"W0~14+1", 'W', 0, "14+1", 14, ""},
                        {"X0~6", 'X', 0, "6", 6, ""},     {"B0~6,3", 'B', 0, "6,3", 6, ",3"},
                        {"D12~5", 'D', 12, "5", 5, ""},   {"B0~A_", 'B', 0, "A_", 0, ""},
                        {"B2~10H", 'B', 2, "10H", 10, ""}};
  for (const Case& c : cases) {
    auto op = ParseResolved(c.text);
    ASSERT_TRUE(op) << c.text;
    EXPECT_EQ(op->kind, c.kind) << c.text;
    EXPECT_EQ(op->bank, c.bank) << c.text;
    EXPECT_EQ(op->address, c.address) << c.text;
    EXPECT_EQ(op->offset(), c.offset) << c.text;
    EXPECT_EQ(op->bit(), c.bit) << c.text;
    EXPECT_EQ(op->text(), c.text);
  }
}

TEST(ResolvedOperand, OtherTokensAreNotOperands) {
  for (const char* text : {"", "B1", "RB", "12", "indirect", "B~3", "BA~3", "B123~4", "~12", "B1+~2"})
    EXPECT_FALSE(ParseResolved(text)) << text;
}

}  // namespace
}  // namespace ky::compiler
