// The editing rules under the key commands, the keyword files against the compiler's table, and
// the help page against the same table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "common/paths.h"
#include "common/process.h"
#include "common/textfile.h"
#include "compiler/core/dispatch.h"
#include "compiler/core/keywords.h"
#include "editor/core/editing.h"
#include "editor/core/helpsource.h"
#include "editor/core/settings.h"
#include "editor/core/wordlists.h"
#include "testdir.h"

using namespace ky::tav;

namespace {

// The keyword table, then the statement words it lacks (DEFINE, IF, DATE ...) that the
// dispatcher knows; directives only from the table.
std::vector<std::string> reservedWords(WordKind kind) {
  // Walks the table indexes 1..kKeywordCount in order and keeps the words of the wanted kind. For
  // statements, the dispatcher's words are then appended, skipping any already present, so table
  // order comes first.
  std::vector<std::string> words;
  for (int k = 1; k <= ky::compiler::kKeywordCount; ++k) {
    std::string w(ky::compiler::KeywordAt(k));
    if (kindOfReservedWord(w) == kind) words.push_back(w);
  }
  if (kind != WordKind::Statement) return words;
  for (const std::string& w : ky::compiler::DispatchedStatementWords())
    if (kindOfReservedWord(w) == kind && std::find(words.begin(), words.end(), w) == words.end())
      words.push_back(w);
  return words;
}

}  // namespace

// The stops are columns 9, 19, 29 and so on. From column 0, nine blanks reach 9, and a caret
// already on a stop (9, 19) moves a full ten to the next one.
TEST(Editing, TabStopsEveryTenColumns) {
  // column counted from 0 -> blanks inserted
  const std::pair<int, int> cases[] = {{0, 9}, {9, 10}, {10, 9}, {18, 1}, {19, 10}, {25, 4}};
  for (auto [column, blanks] : cases) {
    EXPECT_EQ(blanksToTabStop(column), blanks) << column;
    EXPECT_EQ((column + blanks + 1) % 10, 0) << "caret lands on a stop";
  }
}

TEST(Editing, WordsAtTheCaret) {
  // ")" is no separator of the editing component, "(" is.
  const std::string text = "LOOP: HIGH RB.0,x(LCD)\r\nGOTO LOOP";
  struct {
    size_t pos;
    const char* word;
  } cases[] = {{0, "LOOP"}, {2, "LOOP"},  {6, "HIGH"},  {10, "HIGH"},         {12, "RB"},
               {14, "0"},   {19, "LCD)"}, {24, "GOTO"}, {text.size(), "LOOP"}};
  // Position 10 sits just past HIGH and still yields it, and '.' separates RB from 0. The end of
  // the text yields the last word, LOOP.
  for (auto c : cases) {
    Range r = wordAt(text, c.pos);
    EXPECT_EQ(text.substr(r.start, r.length()), c.word) << c.pos;
  }
  // wordBefore covers the word from its start up to the position, here "HI" (6..8).
  EXPECT_EQ(wordBefore(text, 8), (Range{6, 8}));
  // Ctrl-K T: only blanks end the word, so punctuation and line ends stay inside it.
  Range t = blankDelimitedWordAt(text, 12);
  EXPECT_EQ(text.substr(t.start, t.length()), "RB.0,x(LCD)\r\nGOTO");
}

// The arguments are text, needle, start offset and match case; with false, "goto" matches GOTO at
// 0. The search returns the first match at or after the start, so from 17 nothing is found
// although earlier matches exist. An empty needle or a start beyond the text also gives nothing.
TEST(Editing, SearchRunsForwardWithoutWrapping) {
  const std::string text = "GOTO a\r\ngoto b\r\nGoTo c";
  EXPECT_EQ(findForward(text, "goto", 0, false), 0u);
  EXPECT_EQ(findForward(text, "goto", 1, false), 8u);
  EXPECT_EQ(findForward(text, "goto", 0, true), 8u);
  EXPECT_EQ(findForward(text, "GoTo", 9, true), 16u);
  EXPECT_EQ(findForward(text, "goto", 17, false), std::nullopt);
  EXPECT_EQ(findForward(text, "", 0, false), std::nullopt);
  EXPECT_EQ(findForward(text, "x", text.size() + 5, false), std::nullopt);
}

// The arguments are block start, block length and caret offset; a caret inside the block yields no
// value.
TEST(Editing, BlockMoveLandsWhereTheCaretWasInTheShortenedText) {
  // block [2, 5) of "abcdefgh"
  EXPECT_EQ(caretAfterCut(2, 3, 7), 4u);            // after the block: moves back by its length
  EXPECT_EQ(caretAfterCut(2, 3, 5), 2u);            // right behind it
  EXPECT_EQ(caretAfterCut(2, 3, 1), 1u);            // before it: stays
  EXPECT_EQ(caretAfterCut(2, 3, 3), std::nullopt);  // inside: nothing moves
}

// The word is matched as a prefix without regard to case, and the symbols come back in their own
// spelling, in the order shown, from a list of 93.
TEST(Editing, CompletionOffersTheSymbolsThatBeginWithTheWord) {
  EXPECT_EQ(autoCompleteSymbols().size(), 93u);
  EXPECT_EQ(completionsFor("lcd", autoCompleteSymbols()),
            (std::vector<std::string>{"LcdClear", "LcdDelay", "LcdInit", "LcdType", "LcdWrite"}));
  EXPECT_EQ(completionsFor("i2cwr", autoCompleteSymbols()),
            (std::vector<std::string>{"I2cWr", "I2cWrB", "I2cWrite"}));
  EXPECT_TRUE(completionsFor("xyz", autoCompleteSymbols()).empty());
}

// colourByName ignores case and surrounding blanks and does not know ORANGE. In a word list the
// first line is the colour, and the remaining lines are trimmed and upper-cased, with empty ones
// dropped. An unknown colour falls back to black, and a missing file gives no value.
TEST(WordLists, ColoursAndFiles) {
  EXPECT_EQ(colourByName("navy"), (Rgb{0, 0, 128}));
  EXPECT_EQ(colourByName(" GRAY "), (Rgb{128, 128, 128}));
  EXPECT_EQ(colourByName("ORANGE"), std::nullopt);
  kytest::TempDir d;
  kytest::writeFile(d / "k.dat", "fuchsia\r\nhigh\r\n\r\n  Low \r\n");
  auto list = readWordList(d / "k.dat");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->colour, (Rgb{255, 0, 255}));
  EXPECT_EQ(list->words, (std::vector<std::string>{"HIGH", "LOW"}));
  kytest::writeFile(d / "u.dat", "ORANGE\r\nX\r\n");
  EXPECT_EQ(readWordList(d / "u.dat")->colour, (Rgb{0, 0, 0}));
  EXPECT_FALSE(readWordList(d / "none.dat"));
}

// The shipped keyword files are the compiler's keyword table; KY_UPDATE_DATA=1 rewrites them.
TEST(WordLists, ShippedFilesAreTheCompilersKeywordTable) {
  struct {
    std::string file, colour;
    WordKind kind;
  } files[] = {{kKeywordFile, "BLUE", WordKind::Statement}, {kDirectiveFile, "TEAL", WordKind::Directive}};
  for (const auto& f : files) {
    const std::string path = std::string(KY_DATA_DIR) + "/" + f.file;
    auto expected = wordListLines(f.colour, reservedWords(f.kind));
    // Any value of the variable, even 0, triggers the rewrite; the comparison that follows then
    // reads the freshly written file.
    if (std::getenv("KY_UPDATE_DATA")) {
      ASSERT_TRUE(ky::writeLines(path, expected));
    }
    EXPECT_EQ(ky::readLines(path).value_or(std::vector<std::string>{}), expected)
        << f.file << " differs from the compiler's keyword table";
  }
  // Operators such as "<>" and "$" have their own kind and go into neither file, while PRINT_8_16,
  // digits and underscores included, is a statement.
  EXPECT_EQ(kindOfReservedWord("<>"), WordKind::Operator);
  EXPECT_EQ(kindOfReservedWord("$"), WordKind::Operator);
  EXPECT_EQ(kindOfReservedWord("PRINT_8_16"), WordKind::Statement);
}

// Every entry needs syntax, example and text, and no word may belong to two entries. Every
// statement and directive needs an entry and an anchor id="Marke_<word>".
TEST(Help, EveryReservedWordHasAnEntryWithSyntaxAndExample) {
  auto lines = ky::readLines(KY_HELP_SOURCE);
  ASSERT_TRUE(lines);
  auto entries = parseHelpSource(*lines);
  std::set<std::string> documented;
  for (const auto& e : entries) {
    EXPECT_FALSE(e.syntax.empty()) << e.words.front();
    EXPECT_FALSE(e.example.empty()) << e.words.front();
    EXPECT_FALSE(e.text.empty()) << e.words.front();
    // insert().second is false for a word already seen, which marks it as documented twice.
    for (const auto& w : e.words) EXPECT_TRUE(documented.insert(w).second) << w << " twice";
  }
  const std::string html = renderHelpHtml(entries);
  for (WordKind kind : {WordKind::Statement, WordKind::Directive})
    for (const auto& w : reservedWords(kind)) {
      EXPECT_TRUE(documented.count(w)) << w << " has no help entry";
      EXPECT_NE(html.find("id=\"Marke_" + w + "\""), std::string::npos) << w;
    }
  EXPECT_NE(html.find("id=\"Help_Topic\""), std::string::npos);
}

// The help teaches by its examples: each program starts at its own DEVICE line ($OLDVAR, which
// must come first, goes with the next one), and the real compiler must take it exactly as the page
// shows it, without a warning. Every statement an entry explains is in one of its examples.
TEST(Help, EveryExampleCompilesAsShown) {
  auto lines = ky::readLines(KY_HELP_SOURCE);
  ASSERT_TRUE(lines);
  const auto statements = ky::compiler::DispatchedStatementWords();
  kytest::TempDir dir("kyhelp");
  const std::string compiler = KY_PROGRAM_DIR "/Ky_DOD16";
  int programs = 0;
  for (const auto& e : parseHelpSource(*lines)) {
    std::vector<std::vector<std::string>> split;
    for (const auto& l : e.example) {
      // A new program starts at the first example line and at each DEFINE DEVICE line.
      if (split.empty() || l.rfind("DEFINE DEVICE", 0) == 0) {
        std::vector<std::string> next;
        // A trailing $OLDVAR is moved from the previous program to the head of the new one, so it
        // stays ahead of its DEVICE line.
        if (!split.empty() && !split.back().empty() && split.back().back() == "$OLDVAR") {
          next.push_back("$OLDVAR");
          split.back().pop_back();
        }
        split.push_back(next);
      }
      split.back().push_back(l);
    }
    std::string all;
    // Each line is upper-cased with a blank on either side, so the reads at at-1 and at+size below
    // never leave the string.
    for (const auto& l : e.example) all += " " + ky::upper(l) + " ";
    for (const auto& w : e.words) {
      // Only words the dispatcher runs as statements must appear in an example.
      if (std::find(statements.begin(), statements.end(), w) == statements.end()) continue;
      bool shown = false;
      // An occurrence counts only when neither neighbour is a letter, digit or underscore, so HIGH
      // inside HIGHER or MY_HIGH does not count.
      for (size_t at = all.find(w); at != std::string::npos && !shown; at = all.find(w, at + 1))
        shown = !std::isalnum(static_cast<unsigned char>(all[at - 1])) && all[at - 1] != '_' &&
                !std::isalnum(static_cast<unsigned char>(all[at + w.size()])) && all[at + w.size()] != '_';
      EXPECT_TRUE(shown) << w << " has no example";
    }
    for (const auto& program : split) {
      std::string shown = e.words.front() + ":\n";
      for (const auto& l : program) shown += l + "\n";
      EXPECT_EQ(program[program.front() == "$OLDVAR" ? 1 : 0].rfind("DEFINE DEVICE", 0), 0u) << shown;
      // Removes the result and error files first, so files left by the previous program cannot
      // make this one pass.
      ky::removeFile(dir / "$$$RES.TC$");
      ky::removeFile(dir / "P.ERR");
      ASSERT_TRUE(ky::writeLines(dir / "P.bas", program));
      for (const auto& l : program)  // an included file is the reader's own: any will do
        if (l.rfind("$INCLUDE ", 0) == 0) kytest::writeFile(dir / (l.substr(9) + ".inc"), "REM part\r\n");
      ky::Started s = kytest::quietly([&] {
        return ky::startProcess(compiler, {dir / "P", "/E"}, dir.folder());
      });
      ASSERT_TRUE(s.ok());
      ASSERT_TRUE(ky::waitProcess(s.pid, {}, std::chrono::seconds(20))) << shown;
      const std::string err = kytest::readFile(dir / "P.ERR");
      // Success is read from the first character of $$$RES.TC$ being "0", not from the exit
      // status, and P.ERR must contain no WARNING.
      EXPECT_EQ(kytest::readFile(dir / "$$$RES.TC$").substr(0, 1), "0") << shown << err;
      EXPECT_EQ(err.find("WARNING"), std::string::npos) << shown << err;
      ++programs;
    }
  }
  // Requiring more than 60 compiled programs keeps a parse that found few examples from passing
  // quietly.
  EXPECT_GT(programs, 60);
}

// The help page links every example program, and only those that ship beside it.
TEST(Help, LinksEveryExampleProgramThatShipsBesideThePage) {
  auto lines = ky::readLines(KY_HELP_SOURCE);
  ASSERT_TRUE(lines);
  std::set<std::string> linked;
  // The linked set comes from the entries' program lines and must equal the .bas files in the
  // examples folder. Each linked program must also exist under the program folder's examples.
  for (const auto& e : parseHelpSource(*lines)) linked.insert(e.programs.begin(), e.programs.end());
  std::set<std::string> shipped;
  for (const auto& entry : std::filesystem::directory_iterator(KY_EXAMPLES_DIR))
    if (entry.path().extension() == ".bas") shipped.insert(entry.path().filename().string());
  EXPECT_EQ(linked, shipped);
  for (const auto& program : linked)
    EXPECT_TRUE(std::filesystem::exists(std::string(KY_PROGRAM_DIR) + "/examples/" + program)) << program;
}

// A leading '#' marks a remark, '=' starts an entry with its words (upper-cased), ':' gives
// syntax, '>' an example line with '>' and one blank removed, '@' a linked program, and other
// lines text. ": orphan" gives no entry of its own.
TEST(Help, SourceBlocks) {
  auto entries =
      parseHelpSource({"# remark", "= high low", ": HIGH pin", "Drives it.", "> HIGH RB.0", ">   WAIT 1", "",
                       "", ": orphan", "", "= END", ": END", "> END", "@ blink.bas", "Stops."});
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].words, (std::vector<std::string>{"HIGH", "LOW"}));
  EXPECT_EQ(entries[0].example, (std::vector<std::string>{"HIGH RB.0", "  WAIT 1"}));
  EXPECT_EQ(entries[0].text, "Drives it.");
  EXPECT_EQ(entries[1].programs, (std::vector<std::string>{"blink.bas"}));
  EXPECT_TRUE(entries[0].programs.empty());
  EXPECT_NE(renderHelpHtml(entries).find("<a href=\"examples/blink.bas\">"), std::string::npos);
  // Entry text is HTML-escaped, so A<B appears as A&lt;B.
  EXPECT_NE(renderHelpHtml({{{"A<B"}, {"x & y"}, {"z"}, "t", {}}}).find("A&lt;B"), std::string::npos);
  // Programs of one example share a single <pre>, separated by an empty line, and $OLDVAR stays
  // with the program after it.
  const std::string programs = renderHelpHtml(
      {{{"W"}, {"W"}, {"DEFINE DEVICE = A", "W", "$OLDVAR", "DEFINE DEVICE = B", "W"}, "t", {}}});
  EXPECT_NE(programs.find("<pre>DEFINE DEVICE = A\nW\n\n$OLDVAR\nDEFINE DEVICE = B\nW\n</pre>"),
            std::string::npos);
}

TEST(Settings, APortableFolderKeepsTheSettingsAnInstalledOneUsesTheUsersFolder) {
  kytest::TempDir portable, config;
  // A folder that accepts a new file keeps the settings; otherwise the user folder is returned
  // with a trailing slash and created.
  EXPECT_EQ(chooseSettingsFolder(portable.folder(), config / "ky"), portable.folder());
  // /proc cannot take a new file, not even for root.
  EXPECT_EQ(chooseSettingsFolder("/proc/", config / "ky"), config / "ky/");
  EXPECT_TRUE(std::filesystem::is_directory(config / "ky"));
}
