/*
 * Checks the numbered keyword table, how SplitStatement cuts operand text into the 1-based Tokens
 * list of a CompilerState, the token list edits, and the number, bit and port text conversions in
 * convert.h. Each splitter or parser failure is read back as ErrorCode on the same state. A state
 * is reused across calls in some tests, so a later call's error replaces an earlier zero.
 */
#include <gtest/gtest.h>

#include <set>

#include "compiler/core/convert.h"
#include "compiler/core/keywords.h"
#include "compiler/core/tokens.h"

namespace ky::compiler {
namespace {

// Keyword numbers run from 1 to kKeywordCount, each non-empty and none repeated; the anchors pin
// words to their numbers, and 0 and 189 return an empty word, so lookups outside the table give
// nothing rather than failing.
TEST(Keywords, TableHas188DistinctWordsInTheirNumberedPlaces) {
  std::set<std::string_view> seen;
  for (int k = 1; k <= kKeywordCount; ++k) {
    ASSERT_FALSE(KeywordAt(k).empty()) << k;
    EXPECT_TRUE(seen.insert(KeywordAt(k)).second) << "twice: " << KeywordAt(k);
  }
  const std::pair<int, const char*> anchors[] = {
      {1, "ADDELAY"},  {23, "ASM"},     {48, "THEN"},        {91, "REM"},     {123, "XTAL"},
      {124, "$CCOFF"}, {136, "CLRWDT"}, {157, "PRINT_8_16"}, {159, "$PLLON"}, {160, "CONF0"},
      {173, "CONF13"}, {174, "+"},      {180, "<>"},         {188, "#"}};
  for (auto [k, word] : anchors) EXPECT_EQ(KeywordAt(k), word) << k;
  EXPECT_TRUE(KeywordAt(0).empty());
  EXPECT_TRUE(KeywordAt(189).empty());
}

TEST(Keywords, OperandWordsAreReservedButSomeStatementWordsAreNot) {
  // Matching is by exact text: lowercase "if" is not a keyword, and the empty string is not one
  // either.
  for (const char* w : {"TO", "THEN", "MOD", "STATUS", ">=", "CONF7"}) EXPECT_TRUE(IsKeyword(w)) << w;
  for (const char* w : {"DEFINE", "SETBAUD", "EEDATA", "LCDHOME", "if", "COUNT", ""})
    EXPECT_FALSE(IsKeyword(w)) << w;
}

struct SplitCase {
  const char* text;
  std::vector<std::string> tokens;
};

class Tokenizer : public ::testing::TestWithParam<SplitCase> {};

TEST_P(Tokenizer, CutsTheOperandText) {
  CompilerState s;
  SplitStatement(s, GetParam().text);
  // Tokens is read from index 1, TokenCount entries long; index 0 is not a token.
  std::vector<std::string> got(s.Tokens.begin() + 1, s.Tokens.begin() + 1 + s.TokenCount);
  EXPECT_EQ(got, GetParam().tokens);
  EXPECT_EQ(s.ErrorCode, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Tokenizer,
    ::testing::Values(SplitCase{"RB.3 ", {"RB", "3"}}, SplitCase{"X = Y + 1 ", {"X", "=", "Y", "+", "1"}},
                      SplitCase{"A<>B ", {"A", "<>", "B"}}, SplitCase{"A <= B ", {"A", "<=", "B"}},
                      SplitCase{"\"OK\" ", {"79", "75"}}, SplitCase{"\"A\",13 ", {"65", "13"}},
                      SplitCase{"\"\"\" ", {"34"}}, SplitCase{"\"\xE9\" ", {"233"}},
                      SplitCase{"X,Y REM a comment ", {"X", "Y"}},
                      SplitCase{"ARR(I)=5 ", {"ARR", "(", "I", ")", "=", "5"}},
                      SplitCase{"$FF %101 ", {"$FF", "%101"}}, SplitCase{"", {}}, SplitCase{"   ", {}}));

// Forty-nine "1," plus a last "1" make 50 tokens; one more comma and "2" make 51, which sets error
// 14.
TEST(TokenizerLimits, FiftyTokensFitAndTheFiftyFirstIsError14) {
  std::string fifty, fiftyOne;
  for (int i = 0; i < 49; ++i) fifty += "1,";
  fifty += "1";
  fiftyOne = fifty + ",2";
  CompilerState s;
  SplitStatement(s, fifty);
  EXPECT_EQ(s.TokenCount, 50);
  EXPECT_EQ(s.ErrorCode, 0);
  SplitStatement(s, fiftyOne);
  EXPECT_EQ(s.ErrorCode, 14);
}

// Sixteen letters pass; the seventeenth sets error 63.
TEST(TokenizerLimits, TokenLongerThan16IsError63) {
  CompilerState s;
  SplitStatement(s, "ABCDEFGHIJKLMNOP ");
  EXPECT_EQ(s.ErrorCode, 0);
  SplitStatement(s, "ABCDEFGHIJKLMNOPQ ");
  EXPECT_EQ(s.ErrorCode, 63);
}

// With joinFractions the dot stays inside the number, unlike RB.3 above.
TEST(TokenizerLimits, XtalKeepsTheDecimalFraction) {
  CompilerState s;
  SplitStatement(s, "3.579 ", SplitOptions{.joinFractions = true});
  ASSERT_EQ(s.TokenCount, 1);
  EXPECT_EQ(s.Tokens[1], "3.579");
}

TEST(TokenList, DeleteInsertSwap) {
  CompilerState s;
  SplitStatement(s, "A B C ");
  // Trace: A B C, delete 2 gives A C, insert Z at 1 gives Z A C, swapping 2 with the next gives Z
  // C A.
  DeleteToken(s, 2);
  InsertToken(s, 1, "Z");
  SwapTokens(s, 2);
  std::vector<std::string> got(s.Tokens.begin() + 1, s.Tokens.begin() + 1 + s.TokenCount);
  EXPECT_EQ(got, (std::vector<std::string>{"Z", "C", "A"}));
  DeleteToken(s, 9);  // out of range: nothing happens
  EXPECT_EQ(s.TokenCount, 3);
}

TEST(Conversions, BitAndNumberTexts) {
  CompilerState s;
  EXPECT_EQ(BitMaskLiteral(0), "00000001B");
  EXPECT_EQ(BitMaskLiteral(7), "10000000B");
  EXPECT_EQ(InvertBitText("00000100B"), "11111011B");
  EXPECT_EQ(BinaryToDecimal(s, "%101"), "5");
  // Nine ones keep only the first eight, 11111111 = 255; a digit 2 sets error 17.
  EXPECT_EQ(BinaryToDecimal(s, "%111111111"), "255");  // the first eight digits count
  EXPECT_EQ(s.ErrorCode, 0);
  BinaryToDecimal(s, "%102");
  EXPECT_EQ(s.ErrorCode, 17);
  EXPECT_EQ(HexToDecimal("$FF"), "255");
  EXPECT_EQ(HexToDecimal("$FFFFFFFF"), "4294967295");
  EXPECT_EQ(HexByteText(171), "AB");
  EXPECT_EQ(HexByteText(5), "05");
  // 65537 = 1 * 65536 + 1, so the high and low 16-bit words are both 1.
  auto [low, high] = DecimalToWords("65537");
  EXPECT_EQ(low, 1);
  EXPECT_EQ(high, 1);
  CompilerState t;
  EXPECT_EQ(ParseNumber(t, "1234"), 1234);
  // A non-digit makes ParseNumber return -1 and set error 17.
  EXPECT_EQ(ParseNumber(t, "12A"), -1);
  EXPECT_EQ(t.ErrorCode, 17);
}

TEST(Conversions, PortsByNameAndRegister) {
  EXPECT_EQ(PortNameFromRegister("B0~5"), "RA");
  EXPECT_EQ(PortNameFromRegister("X0~9"), "RE");
  EXPECT_EQ(PortNameFromRegister("B0~4"), "");
  EXPECT_EQ(PortNameFromRegister("B1~6"), "");
  CompilerState s;
  // Ports are listed as text; a port name or a register text counts only when it resolves to a
  // listed port, and the PORTB spelling is not accepted.
  s.Device.Ports = {"RA5", "RB8", "", "", ""};
  EXPECT_TRUE(DeviceHasPort(s, "RB"));
  EXPECT_TRUE(DeviceHasPort(s, "X0~5"));
  EXPECT_FALSE(DeviceHasPort(s, "RC"));
  EXPECT_FALSE(DeviceHasPort(s, "B0~7"));
  EXPECT_FALSE(DeviceHasPort(s, "PORTB"));
}

}  // namespace
}  // namespace ky::compiler
