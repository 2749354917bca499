// The pager's rewriting, checked on the text it produces and on the addresses that text
// assembles to; tests/sim/paging.src runs such a program.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>

#include "assembler/assembler.h"
#include "assembler/pager.h"

namespace {

std::vector<std::string> program(const std::string& device, std::vector<std::string> body) {
  body.insert(body.begin(), "          device    " + device);
  return body;
}

int countMarks(const std::vector<std::string>& lines) {
  return static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.find(za::kPagerMark) != std::string::npos;
  }));
}

// A cascade of this many calls settles well within the pager's round limit.
constexpr int kCascadeThatSettles = 8;

// Index of the first line containing `text` at or after `from`.
size_t lineWith(const std::vector<std::string>& lines, const std::string& text, size_t from = 0) {
  for (size_t i = from; i < lines.size(); ++i)
    if (lines[i].find(text) != std::string::npos) return i;
  return lines.size();
}

TEST(Pager, SinglePageDeviceIsLeftAlone) {
  auto src = program("16F84", {"          call      sub", "sub       return"});
  za::PagerResult r = za::pageProgram(src, {});
  EXPECT_TRUE(r.errors.empty());
  EXPECT_FALSE(r.changed);
  EXPECT_EQ(r.lines, src);
}

TEST(Pager, SinglePageDeviceThatOverflowsIsAnError) {
  auto src = program("16F84", {"          org       3FFh", "          nop", "          nop"});
  za::PagerResult r = za::pageProgram(src, {});
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0].line, 4);
}

// Code that fits without page bits but not with them: the error says the program does not fit, at
// a line of the program, and no jump past the end is reported besides.
TEST(Pager, PageBitsThatPushTheProgramPastTheEndSayItDoesNotFit) {
  auto src = program("16F877A", {"start     return", "          org       1FFDh", "          call      start",
                                 "          goto      start", "          nop"});
  ASSERT_TRUE(za::assemble(src).ok()) << "the fixture must fit without page bits";
  za::PagerResult r = za::pageProgram(src, {});
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0].text, "program does not fit into the 8192 words of 16F877A");
  // the call's restoring page bits land on 2000h: the goto's line is the first that no longer fits
  EXPECT_EQ(r.errors[0].line, 5);
  // Without the pager the assembler says the same of code run on into the ID words.
  auto ran = program("16F877A", {"          org       1FFFh", "          nop", "          nop"});
  za::Assembly a = za::assemble(ran);
  ASSERT_EQ(a.errors.size(), 1u);
  EXPECT_EQ(a.errors[0].text, "program does not fit into the 8192 words of 16F877A");
  EXPECT_EQ(a.errors[0].line, 4);
}

TEST(Pager, FarCallGetsPageBitsBeforeAndAfter) {
  auto src = program("16F877A", {"          call      far", "          nop", "          org       1800h",
                                 "far       return"});
  za::PagerResult r = za::pageProgram(src, {});
  ASSERT_TRUE(r.errors.empty());
  ASSERT_TRUE(r.changed);
  size_t call = lineWith(r.lines, "call");
  ASSERT_GE(call, 2u);
  // Page 3: both bits set before, both cleared after.
  EXPECT_NE(r.lines[call - 2].find("bsf       0Ah,3"), std::string::npos);
  EXPECT_NE(r.lines[call - 1].find("bsf       0Ah,4"), std::string::npos);
  EXPECT_NE(r.lines[call + 1].find("bcf       0Ah,3"), std::string::npos);
  EXPECT_NE(r.lines[call + 2].find("bcf       0Ah,4"), std::string::npos);
  EXPECT_EQ(countMarks(r.lines), 4);
}

// The enhanced core selects a page with one movlp: a call into page 5 gets movlp 40 before it and
// movlp 0 after it, a goto only the first; a transfer behind the source's own movlp is left alone.
TEST(Pager, EnhancedCoreSelectsPagesWithMovlp) {
  auto src = program("16F1938", {"          call      far", "          goto      far",
                                 "          org       2800h", "far       return"});
  za::PagerResult r = za::pageProgram(src, {});
  ASSERT_TRUE(r.errors.empty());
  size_t call = lineWith(r.lines, "call");
  ASSERT_GE(call, 1u);
  EXPECT_NE(r.lines[call - 1].find("movlp     40"), std::string::npos) << r.lines[call - 1];
  EXPECT_NE(r.lines[call + 1].find("movlp     0 "), std::string::npos) << r.lines[call + 1];
  size_t jump = lineWith(r.lines, "goto");
  EXPECT_NE(r.lines[jump - 1].find("movlp     40"), std::string::npos) << r.lines[jump - 1];
  EXPECT_EQ(countMarks(r.lines), 3);
  ASSERT_TRUE(r.assembly.has_value());
  EXPECT_EQ(r.assembly->image[0], 0x31A8) << "movlp 40";
  EXPECT_EQ(r.assembly->image[2], 0x3180) << "movlp 0";
}

TEST(Pager, EnhancedCoreSourceWithItsOwnMovlpIsLeftAsItIs) {
  auto src = program("16F1938", {"          movlp     far >> 8", "          call      far", "          nop",
                                 "          org       2800h", "far       return"});
  za::PagerResult r = za::pageProgram(src, {});
  EXPECT_TRUE(r.errors.empty());
  EXPECT_FALSE(r.changed);
  EXPECT_EQ(r.lines, src);
}

TEST(Pager, FarGotoNeedsNoRestoreButAGuardedOneDoes) {
  auto src = program(
      "16F877A", {"          goto      far", "          clrw", "          btfsc     3,2",
                  "          goto      far", "          nop", "          org       800h", "far       nop"});
  za::PagerResult r = za::pageProgram(src, {});
  ASSERT_TRUE(r.errors.empty());
  size_t first = lineWith(r.lines, "goto");
  EXPECT_EQ(lineWith(r.lines, za::kPagerMark, first + 1), lineWith(r.lines, "btfsc") - 2)
      << "the bits of the guarded goto stand before its skip";
  size_t second = lineWith(r.lines, "goto", first + 1);
  EXPECT_NE(r.lines[second + 1].find(za::kPagerMark), std::string::npos) << "restored after the guarded goto";
  std::istringstream next(r.lines[first + 1]);
  std::string mnemonic;
  next >> mnemonic;
  EXPECT_EQ(mnemonic, "clrw") << "nothing after the plain goto";
  EXPECT_EQ(countMarks(r.lines), 6);
}

TEST(Pager, SecondRunChangesNothing) {
  auto src = program("16F877A", {"          call      far", "          jz        far",
                                 "          org       800h", "far       return"});
  za::PagerResult once = za::pageProgram(src, {});
  za::PagerResult twice = za::pageProgram(once.lines, {});
  EXPECT_EQ(twice.lines, once.lines);
  EXPECT_FALSE(twice.changed);
}

TEST(Pager, AJumpMacroAcrossTheBoundaryHasTheNewPageSelectedBeforeIt) {
  // jnc at 7FFh: its btfsc stays on page 0, its goto lies at 800h and jumps within page 1, so
  // the bits for page 1 must be set before the macro, not behind it.
  std::vector<std::string> body = {"          org       7FEh", "          nop", "          jnc       near",
                                   "          nop", "near      nop"};
  za::PagerResult r = za::pageProgram(program("16F877A", body), {});
  ASSERT_TRUE(r.errors.empty());
  za::Assembly a = za::assemble(r.lines);
  ASSERT_TRUE(a.ok());
  size_t jump = lineWith(r.lines, "jnc");
  ASSERT_LT(jump, r.lines.size());
  EXPECT_GE(a.listing[jump].address, 0x800);
  EXPECT_NE(r.lines[jump - 2].find("bsf       0Ah,3"), std::string::npos) << r.lines[jump - 2];
  EXPECT_NE(r.lines[jump - 1].find("bcf       0Ah,4"), std::string::npos) << r.lines[jump - 1];
}

TEST(Pager, ATableBehindAComputedJumpAcrossTheBoundaryGetsNoPageBits) {
  // movwf PC at 7FFh jumps into the table at 800h: nothing falls through into it, and page bits
  // in front of its first entry would shift every entry by two
  for (const char* jump : {"          movwf     2", "          addwf     2,f", "          addwf     02h,1"}) {
    std::vector<std::string> body = {"          org       7FEh", "          nop", jump,
                                     "table     retlw     11", "          retlw     22"};
    za::PagerResult r = za::pageProgram(program("16F877A", body), {});
    ASSERT_TRUE(r.errors.empty()) << jump;
    za::Assembly a = za::assemble(r.lines);
    ASSERT_TRUE(a.ok());
    size_t first = lineWith(r.lines, "retlw     11");
    ASSERT_LT(first, r.lines.size());
    EXPECT_EQ(a.listing[first].address, 0x800) << jump;
  }
}

TEST(Pager, InsertedLinesThatPushCodeOntoTheNextPageAreFollowed) {
  // The call sits near the end of page 0; the inserted lines move the code behind it past
  // the boundary, so that code must select page 1 when execution falls into it.
  std::vector<std::string> body = {"          org       7FBh",
                                   "          call      far",
                                   "          nop",
                                   "          nop",
                                   "          nop",
                                   "          org       1000h",
                                   "far       return"};
  za::PagerResult r = za::pageProgram(program("16F877A", body), {});
  ASSERT_TRUE(r.errors.empty());
  za::Assembly a = za::assemble(r.lines);
  ASSERT_TRUE(a.ok());
  // Every instruction of the page-1 part that follows a fall-through sees page 1 selected:
  // the last page-select pair before the first nop at or beyond 800h names page 1.
  size_t firstOnPage1 = 0;
  for (size_t i = 0; i < r.lines.size(); ++i)
    if (a.listing[i].address >= 0x800 && a.listing[i].address < 0x1000 &&
        r.lines[i].find("nop") != std::string::npos) {
      firstOnPage1 = i;
      break;
    }
  ASSERT_GT(firstOnPage1, 0u);
  size_t lastSelect = firstOnPage1;
  while (lastSelect > 0 && r.lines[lastSelect].find(za::kPagerMark) == std::string::npos) --lastSelect;
  ASSERT_GT(lastSelect, 0u);
  EXPECT_NE(r.lines[lastSelect - 1].find("bsf       0Ah,3"), std::string::npos) << r.lines[lastSelect - 1];
  EXPECT_NE(r.lines[lastSelect].find("bcf       0Ah,4"), std::string::npos) << r.lines[lastSelect];
}

TEST(Pager, ACallThatItsPageBitsPushOntoTheTargetPageStillSettles) {
  // At 7FEh the call needs page bits; with them in front it sits at 800h, on the page of its
  // target. The selection must stay, or the call moves back and the rounds never end.
  auto src = program("16F877A", {"          org       7FEh", "          call      far", "          nop",
                                 "          org       900h", "far       return"});
  za::PagerResult r = za::pageProgram(src, {});
  EXPECT_TRUE(r.errors.empty()) << r.errors[0].text;
  EXPECT_LE(r.rounds, 4);
  za::Assembly a = za::assemble(r.lines);
  ASSERT_TRUE(a.ok());
  size_t call = lineWith(r.lines, "call");
  EXPECT_EQ(a.listing[call].address, 0x800);
  EXPECT_NE(r.lines[call - 2].find("bsf       0Ah,3"), std::string::npos);
}

// `chain` calls at the start to labels packed four words apart just below the end of page 0,
// the label of the first call nearest the boundary. A far call moves them all by its page bits,
// the first label onto page 1; the page bits of its call move the next label over, and so on:
// every round decorates one call more.
std::vector<std::string> cascadingCalls(int chain) {
  constexpr int kSpacing = 4;
  constexpr int kPageEnd = 0x800;
  auto label = [](int i) { return "L" + std::to_string(i); };
  std::vector<std::string> body = {"          call      far"};
  for (int i = 0; i < chain; ++i) body.push_back("          call      " + label(i));
  for (int address = 1 + chain; address < kPageEnd - chain * kSpacing; ++address)
    body.push_back("          nop");
  for (int i = chain - 1; i >= 0; --i) {
    std::string l = label(i);
    l.resize(10, ' ');
    body.push_back(l + "return");
    for (int k = 1; k < kSpacing; ++k) body.push_back("          nop");
  }
  body.push_back("          org       1800h");
  body.push_back("far       return");
  return program("16F877A", body);
}

TEST(Pager, ACascadeWithinTheRoundLimitSettles) {
  za::PagerResult r = za::pageProgram(cascadingCalls(kCascadeThatSettles), {});
  ASSERT_TRUE(r.errors.empty()) << r.errors[0].text;
  EXPECT_GT(r.rounds, kCascadeThatSettles / 2) << "the fixture no longer cascades";
  EXPECT_LE(r.rounds, za::kPagerMaxRounds);
  // In the settled text every call whose label ended up on page 1 has its page bits.
  za::Assembly a = za::assemble(r.lines);
  ASSERT_TRUE(a.ok());
  std::map<std::string, int64_t> labels;
  for (const auto& sym : a.symbols) labels[sym.name] = sym.value;
  int farLabels = 0;
  for (size_t i = 2; i < r.lines.size(); ++i) {
    size_t at = r.lines[i].find("call      L");
    if (at == std::string::npos) continue;
    bool farLabel = labels.at(r.lines[i].substr(at + 10)) >= 0x800;
    farLabels += farLabel;
    EXPECT_EQ(r.lines[i - 1].find(za::kPagerMark) != std::string::npos, farLabel) << r.lines[i];
  }
  EXPECT_GT(farLabels, 1);
}

TEST(Pager, ACascadeLongerThanTheRoundLimitIsAnErrorAndLeavesTheSource) {
  auto src = cascadingCalls(za::kPagerMaxRounds + 4);
  za::PagerResult r = za::pageProgram(src, {});
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_NE(r.errors[0].text.find("does not settle after " + std::to_string(za::kPagerMaxRounds) + " rounds"),
            std::string::npos)
      << r.errors[0].text;
  EXPECT_EQ(r.lines, src);
  EXPECT_FALSE(r.changed);
}

// A call reaches the page-0 line `stub`, whose goto leaves for page 3: the label must name the
// inserted page selection, not the goto behind it, in every way a label can be written.
TEST(Pager, ALabelStaysInFrontOfTheLinesInsertedForItsLine) {
  struct Case {
    const char* stubLine;
    const char* label;
  };
  const Case cases[] = {
      {"stub      goto      far", "stub"},
      {"stub:     goto      far", "stub"},
      {"stub:goto far", "stub"},
      {"stub\tgoto\tfar", "stub"},
      {"a_label_longer_than_ten goto far", "a_label_longer_than_ten"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stubLine);
    auto src = program("16F877A", {"          call      " + std::string(c.label), "          nop", c.stubLine,
                                   "          org       1800h", "far       return"});
    za::PagerResult r = za::pageProgram(src, {});
    ASSERT_TRUE(r.errors.empty());
    za::Assembly a = za::assemble(r.lines);
    ASSERT_TRUE(a.ok());
    size_t go = lineWith(r.lines, "goto");
    ASSERT_GE(go, 2u);
    int64_t label = -1;
    for (const auto& sym : a.symbols)
      if (sym.name == c.label) label = sym.value;
    EXPECT_EQ(label, a.listing[go - 2].address) << "the label names the first page select";
    EXPECT_NE(r.lines[go - 2].find(za::kPagerMark), std::string::npos);
    EXPECT_EQ(r.lines[go - 2].rfind(c.label, 0), 0u) << r.lines[go - 2];
    // Run again, the compiler's text comes back first: nothing changes, nothing is lost.
    za::PagerResult again = za::pageProgram(r.lines, {});
    EXPECT_EQ(again.lines, r.lines);
    EXPECT_FALSE(again.changed);
  }
}

TEST(Pager, ALabelOnASkipGoesInFrontOfTheBitsOfTheGuardedJump) {
  auto src = program("16F877A", {"          call      loop", "          nop", "loop      btfsc     3,2",
                                 "          goto      far", "          return", "          org       1800h",
                                 "far       return"});
  za::PagerResult r = za::pageProgram(src, {});
  ASSERT_TRUE(r.errors.empty());
  za::Assembly a = za::assemble(r.lines);
  ASSERT_TRUE(a.ok());
  size_t skip = lineWith(r.lines, "btfsc");
  ASSERT_GE(skip, 2u);
  EXPECT_EQ(r.lines[skip - 2].rfind("loop      bsf", 0), 0u) << r.lines[skip - 2];
  EXPECT_EQ(r.lines[skip].find("loop"), std::string::npos) << r.lines[skip];
  auto loop = std::find_if(a.symbols.begin(), a.symbols.end(),
                           [](const za::SymbolValue& v) { return v.name == "loop"; });
  ASSERT_NE(loop, a.symbols.end());
  EXPECT_EQ(loop->value, a.listing[skip - 2].address) << "a call to loop runs the bits of the guarded goto";
}

TEST(Pager, ALabelOnALineBehindAPageBoundaryIsEnteredThroughItsSelection) {
  // `next` falls on page 1 once the far call's bits push it over: the fall-through selection
  // stands in front of it, and a jump to `next` from page 0 must run that selection too.
  auto src =
      program("16F877A", {"          org       7FCh", "          call      far", "next      nop",
                          "          goto      next", "          org       1800h", "far       return"});
  za::PagerResult r = za::pageProgram(src, {});
  ASSERT_TRUE(r.errors.empty());
  za::Assembly a = za::assemble(r.lines);
  ASSERT_TRUE(a.ok());
  size_t nop = lineWith(r.lines, "nop");
  ASSERT_LT(nop, r.lines.size());
  EXPECT_EQ(r.lines[nop].rfind("next", 0), std::string::npos) << "the label moved off the nop";
  size_t labelled = lineWith(r.lines, "next ");
  EXPECT_LT(labelled, nop);
  EXPECT_NE(r.lines[labelled].find(za::kPagerMark), std::string::npos) << r.lines[labelled];
}

TEST(Pager, BaselineCoreUsesTheStatusPageBits) {
  auto src =
      program("16C57", {"          goto      far", "          org       200h", "far       goto      far"});
  za::PagerResult r = za::pageProgram(src, {});
  ASSERT_TRUE(r.errors.empty());
  EXPECT_NE(r.lines[1].find("bsf       03h,5"), std::string::npos);
  EXPECT_NE(r.lines[2].find("bcf       03h,6"), std::string::npos);
}

}  // namespace

// The assembly the pager hands back stands for its text: the same words, symbols and errors as
// assembling that text again, whether it added lines, had nothing to add or cannot page.
TEST(Pager, ItsAssemblyIsThatOfItsText) {
  const std::vector<std::vector<std::string>> cases = {
      program("16F84", {"          call      sub", "sub       return"}),
      program("16F84", {"          goto      nowhere"}),
      program("16F877A", {"          call      far", "          jz        far", "          org       800h",
                          "far       return"}),
      program("16F877A", {"          nop", "          movlw     undefined"}),
      program("18F452", {"          call      sub", "sub       return"}),
  };
  for (const auto& src : cases) {
    za::PagerResult r = za::pageProgram(src, {});
    ASSERT_TRUE(r.assembly.has_value()) << src[1];
    za::Assembly again = za::assemble(r.lines);
    EXPECT_EQ(r.assembly->image, again.image) << src[1];
    ASSERT_EQ(r.assembly->errors.size(), again.errors.size()) << src[1];
    for (size_t k = 0; k < again.errors.size(); ++k) {
      EXPECT_EQ(r.assembly->errors[k].line, again.errors[k].line);
      EXPECT_EQ(r.assembly->errors[k].text, again.errors[k].text);
    }
    EXPECT_EQ(r.assembly->symbols.size(), again.symbols.size()) << src[1];
  }
}
