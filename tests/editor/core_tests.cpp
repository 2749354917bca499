// The editor's files and rules without any window: project, side files, collapse encoding,
// settings, texts, the save question pass and the tool table.
#include <gtest/gtest.h>

#include <thread>

#include "common/inifile.h"
#include "common/textfile.h"
#include "editor/core/collapse.h"
#include "editor/core/project.h"
#include "editor/core/savequestions.h"
#include "editor/core/settings.h"
#include "editor/core/sidefiles.h"
#include "editor/core/texts.h"
#include "editor/core/tools.h"
#include "testdir.h"

namespace ky::tav {
// gtest picks up this overload to print a Region in failure messages as {start..end}, adding "
// collapsed" when set.
void PrintTo(const Region& r, std::ostream* os) {
  *os << "{" << r.start << ".." << r.end << (r.collapsed ? " collapsed}" : "}");
}
}  // namespace ky::tav

using namespace ky::tav;
using kytest::readFile;
using kytest::TempDir;
using kytest::writeFile;

namespace {

// The directory and everything from the first dot of the file name are dropped. Both separator
// styles and a drive prefix are understood, and dots in folder names do not count. An empty result
// becomes "Noname".
TEST(ProjectName, KeepsOnlyTheFileNameBeforeItsFirstDot) {
  // clang-format off
  struct { const char* in; const char* out; } cases[] = {
      {"C:\\Work\\test.old.PCL", "test"}, {"test", "test"},
      {"/home/u/rel1.2/led.pcl", "led"},  {"D:led.PCL", "led"},
      {"", "Noname"},                     {".PCL", "Noname"},
      {"C:\\Work\\", "Noname"},
  };
  // clang-format on
  for (auto& c : cases) EXPECT_EQ(projectNameOf(c.in), c.out) << c.in;
}

// Reading pads a short project file. Unlisted tabs become " ", the font defaults to Courier New
// size 8 and every highlight switch is 0. Writing emits every line.
TEST(ProjectFile, AShortFileTakesTheDefaultsAndIsWrittenBackWithAllLines) {
  TempDir d;
  writeFile(d / "p.PCL", "/w/a.bas\r\n/w/b.src\r\n\r\nc.bas\r\n");
  // The file was written as p.PCL, yet reading p.pcl must still find it.
  auto p = readProjectFile(d / "p.pcl");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->files[0], "/w/a.bas");
  // An empty line stands for an empty tab and is held as one blank, like the padded tabs.
  EXPECT_EQ(p->files[2], " ");  // an empty line is an empty tab
  EXPECT_EQ(p->files[3], "c.bas");
  for (int t = 4; t < kTabCount; ++t) EXPECT_EQ(p->files[t], " ");
  EXPECT_EQ(p->fontName, "Courier New");
  EXPECT_EQ(p->fontSize, 8);
  for (int h : p->highlight) EXPECT_EQ(h, 0);

  Project project;
  project.files = p->files;
  ASSERT_TRUE(writeProjectFile(d / "p.PCL", project));
  // Eight tab lines, then font name, size and eight switches make 18 lines, each ending in CR LF,
  // with an empty tab written as one blank.
  EXPECT_EQ(readFile(d / "p.PCL"),
            "/w/a.bas\r\n/w/b.src\r\n \r\nc.bas\r\n \r\n \r\n \r\n \r\n"
            "Courier New\r\n8\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n");
}

TEST(ProjectFile, RoundTripsFontAndSwitches) {
  Project project;
  project.files[1] = "/w/x y.bas";
  project.fontName = "DejaVu Sans Mono";
  project.fontSize = 11;
  project.highlight = {1, 0, 1, 0, 0, 0, 0, 1};
  // projectLines yields the 18 lines, and parseProjectLines must restore files, font and switches,
  // including a file name containing a blank.
  auto lines = projectLines(project);
  ASSERT_EQ(lines.size(), 18u);
  ProjectLines back = parseProjectLines(lines);
  EXPECT_EQ(back.files, project.files);
  EXPECT_EQ(back.fontName, "DejaVu Sans Mono");
  EXPECT_EQ(back.fontSize, 11);
  EXPECT_EQ(back.highlight, project.highlight);
}

TEST(ProjectFile, UnusableLinesLeaveTheFontAndSwitchOff) {
  std::vector<std::string> lines(18, " ");
  lines[8] = "";
  lines[9] = "big";
  lines[10] = "x";
  lines[11] = "1";
  ProjectLines p = parseProjectLines(lines);
  EXPECT_FALSE(p.fontName);
  EXPECT_FALSE(p.fontSize);
  EXPECT_EQ(p.highlight[0], 0);
  EXPECT_EQ(p.highlight[1], 1);
  EXPECT_FALSE(readProjectFile("/nonexistent/none.PCL"));
}

// LastProj.pcl joins folder and name on one line. Reading splits the name off after the last
// separator of either style, so dots in the folder (proj.v2) do not matter.
TEST(LastProject, HoldsFolderAndNameOnOneLine) {
  TempDir d;
  EXPECT_FALSE(readLastProject(d.folder()));
  ASSERT_TRUE(writeLastProject(d.folder(), "/w/proj.v2/", "blink"));
  EXPECT_EQ(readFile(d / "LastProj.pcl"), "/w/proj.v2/blink\r\n");
  auto last = readLastProject(d.folder());
  ASSERT_TRUE(last);
  EXPECT_EQ(last->folder, "/w/proj.v2/");
  EXPECT_EQ(last->name, "blink");
  writeFile(d / "LastProj.pcl", "C:\\Work\\test\r\n");
  EXPECT_EQ(readLastProject(d.folder())->name, "test");
}

// Absolute names are kept. Relative names are joined to the project folder with backslashes turned
// into slashes.
TEST(TabFilePath, BareNamesLieInTheProjectFolder) {
  EXPECT_EQ(tabFilePath("/p/", "blink.bas"), "/p/blink.bas");
  EXPECT_EQ(tabFilePath("/p/", "/w/blink.bas"), "/w/blink.bas");
  EXPECT_EQ(tabFilePath("/p/", "sub\\blink.bas"), "/p/sub/blink.bas");
}

// The side file name is the source file name with its dots removed plus .INI or .clp, in the same
// folder. Dots in folder names stay, and backslashes become slashes.
TEST(SideFiles, NamesDropTheDotsOfTheFileNameOnly) {
  struct {
    const char* src;
    const char* ini;
    const char* clp;
  } cases[] = {
      {"/w/blink.bas", "/w/blinkbas.INI", "/w/blinkbas.clp"},
      {"/w/rel1.2/blink.bas", "/w/rel1.2/blinkbas.INI", "/w/rel1.2/blinkbas.clp"},
      {"C:\\Work\\blink.bas", "C:/Work/blinkbas.INI", "C:/Work/blinkbas.clp"},
      {"a.b.c", "abc.INI", "abc.clp"},
  };
  for (auto& c : cases) {
    EXPECT_EQ(settingsFileName(c.src), c.ini) << c.src;
    EXPECT_EQ(collapseFileName(c.src), c.clp) << c.src;
  }
}

// Bookmarks are stored in the same settings file as the device type.
TEST(SideFiles, BookmarksAreWrittenBesideTheDeviceType) {
  TempDir d;
  std::string src = d / "blink.bas";
  // An existing lower-case settings file, as the tool chain may have written it, is the one used.
  writeFile(d / "blinkbas.ini", "[DEVICE]\r\nPICTYPE=16F84\r\n");
  // A settings file without bookmarks reads as emptyBookmarks().
  EXPECT_EQ(readBookmarks(src), emptyBookmarks());
  Bookmarks b = emptyBookmarks();
  b[0] = 3;
  b[9] = 120;
  ASSERT_TRUE(writeBookmarks(src, b));
  EXPECT_EQ(readBookmarks(src), b);
  // The device type can still be read after the bookmarks were written, so writing keeps the other
  // keys. No second, upper-case file appears beside the existing one.
  EXPECT_EQ(readPicType(src, ""), "16F84");
  EXPECT_FALSE(kytest::fs::exists(d / "blinkbas.INI"));
  // Without a settings file readPicType returns the fallback it is given, here "" and then
  // kDefaultPicType (16F628).
  EXPECT_EQ(readPicType(d / "other.bas", ""), "");
  EXPECT_EQ(readPicType(d / "other.bas", kDefaultPicType), "16F628");
  // When no settings file exists, writePicType creates otherbas.INI with the upper-case extension.
  ASSERT_TRUE(writePicType(d / "other.bas", "16F877A"));
  EXPECT_EQ(ky::IniFile(d / "otherbas.INI").readString("DEVICE", "PICTYPE"), "16F877A");
}

// Shorthand that builds ParagraphFlags from a brace list with one entry per level.
ParagraphFlags flags(std::initializer_list<bool> f) { return ParagraphFlags(f); }

// One character per paragraph, 64 to a line, so 130 paragraphs give lines of 64, 64 and 2. No
// paragraphs give no lines.
TEST(Collapse, EncodesOneCharacterPerParagraphSixtyFourToALine) {
  std::vector<ParagraphFlags> paragraphs(130);
  auto lines = encodeCollapse(paragraphs);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], std::string(64, '@'));
  EXPECT_EQ(lines[1].size(), 64u);
  EXPECT_EQ(lines[2], "@@");
  EXPECT_TRUE(encodeCollapse({}).empty());
  // Each code is 64 plus, for each level i up to three, 4^i when the level is present and a
  // further 2·4^i when it is collapsed. For example {true, false} gives 64+1+2+4 = 71, 'G'.
  struct {
    ParagraphFlags f;
    char code;
  } codes[] = {
      {flags({}), '@'},
      {flags({false}), 'A'},
      {flags({true}), 'C'},
      {flags({true, false}), 'G'},
      {flags({false, true}), 'M'},
      {flags({true, true, true}), char(64 + 63)},
      {flags({false, false, false, true}), char(64 + 1 + 4 + 16)},  // a fourth level is dropped
  };
  for (auto& c : codes) EXPECT_EQ(encodeCollapse({c.f})[0][0], c.code);
}

// Paragraphs that share a level in a consecutive run form a region, with inclusive start and end
// indexes, so "@AAA@" gives {1, 3}. A one-paragraph run gives none, and a run to the end of the
// text still counts. The lines are joined, so a run across the 64-character break is one region.
TEST(Collapse, DecodesLevelByLevel) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::vector<Region> regions;
  };
  Case cases[] = {
      {"one expanded", {"@AAA@"}, {{1, 3, false}}},
      {"collapsed outer, expanded inner", {"CGGC@"}, {{0, 3, true}, {1, 2, false}}},
      {"run of one paragraph", {"@A@"}, {}},
      {"run up to the end of the text", {"@CC"}, {{1, 2, true}}},
      {"inner regions apart", {"AEEAEEA"}, {{0, 6, false}, {1, 2, false}, {4, 5, false}}},
      {"over a line break", {std::string(63, '@') + "A", "A@"}, {{63, 64, false}}},
      {"empty file", {}, {}},
  };
  for (auto& c : cases) EXPECT_EQ(decodeCollapse(c.lines), c.regions) << c.name;
}

// Nested and separate regions pass through flags and lines unchanged, except that decoding orders
// them by level.
TEST(Collapse, RegionsSurviveEncodingAndFoldLevels) {
  std::vector<Region> regions = {{0, 9, false}, {2, 4, true}, {6, 8, false}, {11, 13, true}};
  auto lines = encodeCollapse(flagsFromRegions(regions, 14));
  EXPECT_EQ(lines[0], "AAMMMAEEEA@CCC");
  // Decoding yields the outer level first.
  EXPECT_EQ(decodeCollapse(lines),
            (std::vector<Region>{{0, 9, false}, {11, 13, true}, {2, 4, true}, {6, 8, false}}));

  // The first field counts the regions a paragraph lies in but does not start, and the second is
  // true on a region's first paragraph. Paragraph 2 lies in 0..9 and starts 2..4, giving {1,
  // true}; paragraph 3 lies in both, giving {2, false}.
  auto levels = foldLevelsFor(regions, 14);
  EXPECT_EQ(levels[0], (FoldLevel{0, true}));
  EXPECT_EQ(levels[1], (FoldLevel{1, false}));
  EXPECT_EQ(levels[2], (FoldLevel{1, true}));
  EXPECT_EQ(levels[3], (FoldLevel{2, false}));
  EXPECT_EQ(levels[10], (FoldLevel{0, false}));
  // Marks the collapsed region starts (2 and 11); together with the levels they rebuild the
  // original regions.
  std::vector<bool> collapsed(14);
  collapsed[2] = collapsed[11] = true;
  EXPECT_EQ(regionsFromFoldLevels(levels, collapsed), regions);
}

// Without tav.ini the defaults apply: autoComplete off, kyRur16 on, picKit2 off. Writing stores
// the programmer switches as 0/1 under PROMMER and keeps the unrelated [OTHER] section.
TEST(Settings, TavIniDefaultsAndRoundTrip) {
  TempDir d;
  TavSettings s = readSettingsFile(d.folder());
  EXPECT_FALSE(s.autoComplete);
  EXPECT_TRUE(s.kyRur16);
  EXPECT_FALSE(s.picKit2);
  writeFile(d / "tav.ini", "[AUTOCOMPLETE]\r\nAUTOCOMPL=1\r\n[OTHER]\r\nX=y\r\n");
  s = readSettingsFile(d.folder());
  EXPECT_TRUE(s.autoComplete);
  s.kyRur16 = false;
  s.picKit2 = true;
  ASSERT_TRUE(writeSettingsFile(d.folder(), s));
  ky::IniFile ini(d / "tav.ini");
  EXPECT_EQ(ini.readString("PROMMER", "KY_RUR16"), "0");
  EXPECT_EQ(ini.readString("PROMMER", "PICKIT2"), "1");
  EXPECT_EQ(ini.readString("OTHER", "X"), "y");
  TavSettings back = readSettingsFile(d.folder());
  EXPECT_TRUE(back.autoComplete);
  EXPECT_FALSE(back.kyRur16);
  EXPECT_TRUE(back.picKit2);
}

// An entry is {Class.Name.index:text}, with one to four dot-separated numbers in the index. Text
// outside braces is skipped. A malformed entry is dropped on its own, so a good entry after it is
// still read.
TEST(Localisation, ParsesEveryEntryOfALine) {
  auto e = parseLocalisationLine(
      "xx{TMeldung..1:Datei fehlt: Name?} {TMainMenu.Projekt1.2:&Save}{TMainMenu..0.1.2.3:Deep}");
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[0], (LocalisationEntry{"TMeldung", "", {1}, "Datei fehlt: Name?"}));
  EXPECT_EQ(e[1], (LocalisationEntry{"TMainMenu", "Projekt1", {2}, "&Save"}));
  EXPECT_EQ(e[2].index, (std::vector<int>{0, 1, 2, 3}));

  struct {
    const char* line;
    size_t count;
  } malformed[] = {
      {"TMeldung..1:no brace}", 0},      {"{TMeldung..x:bad index}", 0},
      {"{TMeldung..1.2.3.4.5:five}", 0}, {"{TMeldung..1 no colon}", 0},
      {"{TMeldung..:empty}", 0},         {"{TMeldung..1:open", 0},
      {"{bad}{TStatusBar..2:ok}", 1},    {"", 0},
  };
  for (auto& m : malformed) EXPECT_EQ(parseLocalisationLine(m.line).size(), m.count) << m.line;
}

// Until apply(), the built-in German texts are used; saveQuestion puts the name between messages 2
// and 3. The file is found despite the differing case of its name, and its byte E4 reads as ä.
// Message 99 is out of range and ignored, and messages not replaced keep their defaults.
TEST(Localisation, ReplacesMessagesStatusTextsAndHelpFile) {
  TempDir d;
  writeFile(d / "Ky_Tav_M.txt",
            "; comment line\r\n{TMeldung..2:File}{TMeldung..3:changed! Save? \xE4}\r\n"
            "{TStatusBar..1:Insert}{TForm1..0:help.html}{TMeldung..99:ignored}\r\n");
  EditorTexts texts;
  EXPECT_EQ(texts.saveQuestion("a.bas"), "Datei a.bas wurde geändert! Speichern?");
  EXPECT_EQ(texts.missingFile("x.pcl"), "Datei nicht vorhanden! Name? : x.pcl");
  EXPECT_EQ(texts.startFailed(2), "Fehler bei ShellExecute! Fehler 2");
  EXPECT_EQ(texts.status(2), "Überschreiben");
  texts.apply(readLocalisationFile(d / "ky_tav_m.TXT"));
  EXPECT_EQ(texts.saveQuestion("a.bas"), "File a.bas changed! Save? ä");
  EXPECT_EQ(texts.status(1), "Insert");
  EXPECT_EQ(texts.helpFile(), "help.html");
  EXPECT_EQ(texts.message(13), "Editor schließen?");
}

// Applying the shipped file must reproduce every built-in message and status text.
TEST(Localisation, ShippedFileHoldsTheGermanDefaults) {
  auto entries = readLocalisationFile(std::string(KY_DATA_DIR) + "/Ky_Tav_M.txt");
  ASSERT_FALSE(entries.empty());
  EditorTexts defaults, shipped;
  shipped.apply(entries);
  for (int n = 1; n <= kMessageCount; ++n) EXPECT_EQ(shipped.message(n), defaults.message(n)) << n;
  for (int n = 1; n <= kStatusCount; ++n) EXPECT_EQ(shipped.status(n), defaults.status(n)) << n;
}

// Only modified tabs (a, c, d) are asked. A yes saves the tab by index and a no skips it. The
// result is true when every save requested succeeded.
TEST(askToSaveChanges, AsksForEachModifiedTabAndSavesOnYes) {
  EditorTexts texts;
  std::vector<TabChange> tabs = {{"a.bas", true}, {"b.bas", false}, {"c.bas", true}, {"d", true}};
  std::vector<std::string> questions;
  std::vector<int> saved;
  bool ok = askToSaveChanges(
      tabs, texts,
      [&](const std::string& q) {
        questions.push_back(q);
        return q.find("c.bas") == std::string::npos;
      },
      [&](int t) {
        saved.push_back(t);
        return true;
      });
  EXPECT_TRUE(ok);
  EXPECT_EQ(questions, (std::vector<std::string>{texts.saveQuestion("a.bas"), texts.saveQuestion("c.bas"),
                                                 texts.saveQuestion("d")}));
  EXPECT_EQ(saved, (std::vector<int>{0, 3}));

  saved.clear();
  ok = askToSaveChanges(
      tabs, texts, [](const std::string&) { return true; },
      [&](int t) {
        saved.push_back(t);
        return t != 2;
      });
  EXPECT_FALSE(ok);
  // Tab 3 is never asked or saved once tab 2 fails, and false is returned.
  EXPECT_EQ(saved, (std::vector<int>{0, 2}));  // stops at the failed save
}

// A tool counts as available when a plain file for it is in the program folder; a folder with a
// tool's name does not count. toolPath gives the file as found, ky_dod16.
TEST(Tools, AvailableByTheFilesInTheProgramFolder) {
  TempDir d;
  EXPECT_EQ(toolAvailability(d.folder()), ToolAvailability{});
  writeFile(d / "ky_dod16", "");
  writeFile(d / "Za_ZUZ16", "");
  kytest::fs::create_directory(d / "Di_REZOR");  // a folder is no tool
  auto a = toolAvailability(d.folder());
  EXPECT_TRUE(available(a, Tool::Compiler));
  EXPECT_TRUE(available(a, Tool::Assembler));
  EXPECT_FALSE(available(a, Tool::Debugger));
  EXPECT_FALSE(available(a, Tool::Pager));
  EXPECT_EQ(toolPath(d.folder(), Tool::Compiler), d / "ky_dod16");
}

// The program arguments put a PIC prefix on the device and add .hex to the base path, keeping the
// blank inside one argument. The target arguments are -T -R for true and -W for false.
TEST(Tools, Pk2cmdArgumentLists) {
  EXPECT_EQ(pk2cmdProgramArgs("16F628", "/w/my blink"),
            (std::vector<std::string>{"-PPIC16F628", "-F/w/my blink.hex", "-M", "-HK"}));
  EXPECT_EQ(pk2cmdTargetArgs("16F84", true), (std::vector<std::string>{"-PPIC16F84", "-T", "-R"}));
  EXPECT_EQ(pk2cmdTargetArgs("16F84", false), (std::vector<std::string>{"-PPIC16F84", "-W"}));
  TempDir d;
  // Before PK2CMD is written, findPk2cmd may find one elsewhere, but never in this folder.
  EXPECT_FALSE(findPk2cmd(d.folder()) && findPk2cmd(d.folder())->rfind(d.folder(), 0) == 0);
  writeFile(d / "PK2CMD", "");
  EXPECT_EQ(findPk2cmd(d.folder()), d / "PK2CMD");
}

// The first line whose first word is DEVICE, in any case and with leading blanks allowed, yields
// the text before the first comma, upper-cased, with a PIC prefix removed. Comments and words like
// DEVICES do not match, and no match gives "". isEighteenSeries tests for a leading "18".
TEST(Tools, DeviceLineOfAnAssemblerSource) {
  struct {
    std::vector<std::string> lines;
    const char* device;
  } cases[] = {
      {{"; listing", "DEVICE    16F84,WDT_ON,PROTECT_OFF"}, "16F84"},
      {{"device  16c84,wdt_on,protect_off"}, "16C84"},
      {{"  DEVICE PIC18F452"}, "18F452"},
      {{"; DEVICE 16F84", "DEVICES 1", "label: nop"}, ""},
      {{}, ""},
  };
  for (auto& c : cases) EXPECT_EQ(deviceFromSource(c.lines), c.device);
  EXPECT_TRUE(isEighteenSeries("18F452"));
  EXPECT_FALSE(isEighteenSeries("16F18"));
  EXPECT_FALSE(isEighteenSeries(""));
}

// The script execs sleep, so the started pid is the sleeping process itself. closeAll ends and
// reaps it, after which kill with signal 0 fails. Starting a program that is absent yields a code
// below 32 and leaves the tool not running.
TEST(Tools, OnlyTheEditorsOwnToolProcessesAreClosed) {
  TempDir d;
  kytest::writeScript(d / "Ky_RUR16", "exec sleep 30\n");
  ToolProcesses tools;
  EXPECT_FALSE(tools.running(Tool::Programmer));
  ky::Started s = tools.start(Tool::Programmer, d / "Ky_RUR16", {"/w/blink"}, d.folder());
  ASSERT_TRUE(s.ok());
  EXPECT_TRUE(tools.running(Tool::Programmer));
  EXPECT_FALSE(tools.running(Tool::Debugger));
  tools.closeAll();
  EXPECT_FALSE(tools.running(Tool::Programmer));
  EXPECT_NE(kill(s.pid, 0), 0);  // reaped, gone

  ky::Started missing = tools.start(Tool::Debugger, d / "Di_REZOR", {}, d.folder());
  EXPECT_LT(missing.code, 32);
  EXPECT_FALSE(tools.running(Tool::Debugger));
}

}  // namespace
