#include <gtest/gtest.h>

#include <algorithm>

#include "compiler/core/emit.h"
#include "compiler/core/frame.h"
#include "compiler/runtime/library.h"
#include "test_util.h"

namespace ky::compiler {
namespace {

std::string I(const std::string& m, const std::string& ops = {}) { return InstructionLine(m, ops); }

bool contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Lines from the first one equal to `from` up to (not including) the first one equal to `to`.
std::vector<std::string> between(const std::vector<std::string>& lines, const std::string& from,
                                 const std::string& to) {
  auto a = std::find(lines.begin(), lines.end(), from);
  auto b = std::find(a, lines.end(), to);
  return {a, b};
}

class FrameTest : public ::testing::Test {
 protected:
  // the interrupt entry and the tables are written by their families
  void SetUp() override { RegisterStatementFamilies(); }

  CompilerState frameState(const std::string& device, bool oscCal) {
    RegisterStatementFamilies();  // the interrupt entry and the tables are the families' frame places
    m_dir.write("DEFAULT.EQU", ":" + device + "\r\nSTATUS    EQU 3\r\nCONF0 EQU 0\r\nCONF1 EQU 1\r\n:\r\n");
    CompilerState s;
    s.Pass = 2;
    s.PlainCode = true;  // the whole frame; the tests of the trimmed head clear it
    s.ProgramDir = m_dir.path().string() + "/";
    s.Device.DeviceName = device;
    s.Device.HasOscCal = oscCal;
    s.Device.RomSize = 1024;
    s.Device.PageSize = 512;
    s.Device.Ports = {"RA5", "RB8", "", "", ""};
    s.Config.ConfigBytes.fill(0xFF);
    s.Config.ConfigBytes[0] = 0x3F;
    s.Out.open("unused");
    return s;
  }
  test::ScratchFolder m_dir;
};

TEST_F(FrameTest, FourteenBitHeadWithoutOscCal) {
  CompilerState s = frameState("16F84", false);
  s.Config.ConfigLines = {"CONFIG    WDT_OFF"};
  s.Symbols = {{"STATUS", "X0~3", 0, 0, 0},
               {"COUNT", "B1~32", 0, 0, 0},
               {"LED", "B0~6,3", 6, 'B', 0},
               {"MAXV", "1000", 1000, 'C', 0}};
  s.FirstUserSymbol = 2;
  EnsureFrame(s);
  ASSERT_EQ(s.ErrorCode, 0);
  EXPECT_TRUE(test::MatchesGolden(s.Out.lines(), "frame_16f84.src"));
  const auto& out = s.Out.lines();
  EXPECT_EQ(out[0], "          device  16C84,wdt_on,protect_off");
  EXPECT_EQ(out[1], "          CONFIG    WDT_OFF");
  EXPECT_TRUE(contains(out, "CONF0     EQU       03FH"));
  EXPECT_TRUE(contains(out, "CONF1     EQU       0FFH"));
  EXPECT_TRUE(contains(out, "COUNT      EQU       160"));
  EXPECT_TRUE(contains(out, "LED        EQU       6,3"));
  EXPECT_TRUE(contains(out, "MAXV       EQU       232"));  // equates keep the low byte
  EXPECT_TRUE(contains(out, "$_COLD    btfss     status,3"));
  EXPECT_TRUE(contains(out, "$_INTUP"));
  EXPECT_TRUE(contains(out, "          retfie"));
  EXPECT_TRUE(s.FrameWritten);
  EXPECT_FALSE(s.FrameBusy);
  size_t before = out.size();
  EnsureFrame(s);  // once only
  EXPECT_EQ(s.Out.lines().size(), before);
}

TEST_F(FrameTest, TwelveBitHeadWithOscCal) {
  CompilerState s = frameState("12F508", true);
  EnsureFrame(s);
  ASSERT_EQ(s.ErrorCode, 0);
  const auto& out = s.Out.lines();
  auto cold = between(out, "$_COLD    movwf     osccal_", "$_COLDX");
  std::vector<std::string> want = {"$_COLD    movwf     osccal_",
                                   I("goto", "$_COLD1"),
                                   I("nop"),
                                   I("nop"),
                                   "$_COLD1   btfsc     status,3",
                                   I("goto", "$_START"),
                                   "$_COLD2   bcf       status,5",
                                   I("btfsc", "status,3")};
  EXPECT_EQ(cold, want);
  EXPECT_FALSE(contains(out, "$_INTUP"));
  EXPECT_TRUE(contains(out, I("movwf", "status")));
  EXPECT_TRUE(contains(out, I("retlw", "0")));
  auto startup = between(out, "$_START   clrwdt", ";*****  main program  *****");
  std::vector<std::string> wantStart = {
      "$_START   clrwdt",    I("clrf", "err_"), I("movlw", "255"), I("movwf", "RATRIS_"),
      I("movwf", "RBTRIS_"), I("movlw", "255"), I("option")};
  EXPECT_EQ(startup, wantStart);
}

TEST_F(FrameTest, FourteenBitOscCalWithInternalRc) {
  CompilerState s = frameState("16F628", true);
  s.Config.InternalRcOsc = true;
  EnsureFrame(s);
  EXPECT_TRUE(contains(s.Out.lines(), "$_COLD    call      1023"));
  WriteProgramEnd(s);
  auto end = between(s.Out.lines(),
                     "$\xB0"
                     "END_X   goto      $\xB0"
                     "END_X       ;program must stop here",
                     "<none>");
  std::vector<std::string> want = {
      "$\xB0"
      "END_X   goto      $\xB0"
      "END_X       ;program must stop here",
      I("ORG", "03FFH"), I("retlw", "128") + "          ;just for JW types", "          END"};
  EXPECT_EQ(end, want);
  CompilerState n = frameState("16F628", true);
  n.Config.InternalRcOsc = true;
  n.Config.CalibrationWord = false;  // $NCALDEF
  WriteProgramEnd(n);
  EXPECT_EQ(n.Out.lines().size(), 2u);
}

TEST_F(FrameTest, StartupOptions) {
  CompilerState s = frameState("16F628", false);
  s.OscconWanted = true;
  s.OscconValue = 0x60;
  s.InitVariables = true;
  s.Symbols = {{"V", "B0~12", 0, 0, 0}, {"WV", "W1~20", 0, 0, 0}, {"FLAG", "B0~13,2", 0, 0, 0}};
  s.FirstUserSymbol = 1;
  EnsureFrame(s);
  const auto& out = s.Out.lines();
  auto startup = between(out, "$_START   clrwdt", "<none>");
  std::vector<std::string> want = {"$_START   clrwdt",
                                   I("clrf", "err_"),
                                   I("bsf", "status,5"),
                                   I("movlw", "96"),
                                   I("movwf", "osccon"),
                                   I("bcf", "status,5"),
                                   I("movlw", "255"),
                                   I("bsf", "status,5"),
                                   I("movwf", "1"),
                                   I("bcf", "status,5"),
                                   ";*****  main program  *****",
                                   I("clrf", "12"),
                                   I("bsf", "status,5"),
                                   I("clrf", "20"),
                                   I("bcf", "status,5"),
                                   I("bsf", "status,5"),
                                   I("clrf", "20+1"),
                                   I("bcf", "status,5"),
                                   I("bcf", "13,2"),
                                   ""};
  EXPECT_EQ(startup, want);
}

void writeUartMarker(CompilerState& s) { WriteSrcLine(s, "; uart hook"); }
void writeDebugMarker(CompilerState& s) { WriteSrcLine(s, "; debug hook"); }

// Puts the frame's hooks back as they were when a test ends.
class HookGuard {
 public:
  HookGuard(FrameHook hook, FrameHookWriter writer)
      : m_hook(hook), m_previous(RegisterFrameHook(hook, writer)) {}
  ~HookGuard() { RegisterFrameHook(m_hook, m_previous); }

 private:
  FrameHook m_hook;
  FrameHookWriter m_previous;
};

// A family's start-up lines land at their place: the UART set-up after the DATA pointer and
// before the main program, the debug lines after the variable clearing and only in debug mode.
TEST_F(FrameTest, RegisteredHooksWriteAtTheirPlace) {
  RegisterStatementFamilies();  // the guards stand in for the owners, not beside them
  HookGuard uart(FrameHook::UartSetup, writeUartMarker);
  HookGuard debug(FrameHook::DebugStart, writeDebugMarker);
  for (bool debugMode : {false, true}) {
    CompilerState s = frameState("16F84", false);
    s.DataItemCount = 1;
    s.InitVariables = true;
    s.DebugMode = debugMode;
    s.Symbols = {{"V", "B0~12", 0, 0, 0}};
    s.FirstUserSymbol = 1;
    EnsureFrame(s);
    ASSERT_EQ(s.ErrorCode, 0);
    auto tail = between(s.Out.lines(), I("clrf", "datptr_"), "<none>");
    std::vector<std::string> want = {I("clrf", "datptr_"),          I("clrf", "datptr_+1"), "; uart hook",
                                     ";*****  main program  *****", I("clrf", "12"),        ""};
    if (debugMode) want.push_back("; debug hook");
    EXPECT_EQ(tail, want) << "debug mode " << debugMode;
  }
}

TEST(Equates, ValueForms) {
  struct Case {
    bool oldVar;
    const char* replacement;
    const char* value;
  };
  const Case cases[] = {{false, "B1~32", "160"}, {false, "B0~6,3", "6,3"},  {false, "1000", "232"},
                        {false, "X0~3", "3"},    {false, "PORTB", "PORTB"}, {true, "A", "A_"},
                        {true, "QX", "QX"},      {true, "%101", "101B"},    {true, "$FF", "0FFH"},
                        {true, "$1F", "1FH"},    {true, "B_,3", "B_,3"}};
  for (const Case& c : cases) {
    CompilerState s;
    s.OldVar = c.oldVar;
    EXPECT_EQ(EquateValue(s, c.replacement), c.value) << c.replacement;
  }
  CompilerState d;
  EXPECT_EQ(EquateValue(d, "D1~32"), "160");  // a double word is listed by its address
  EXPECT_EQ(d.ErrorCode, 0);
}

TEST_F(FrameTest, MissingSymbolFileOrSection) {
  CompilerState s = frameState("16F84", false);
  s.Device.DeviceName = "16F877";
  EnsureFrame(s);
  EXPECT_EQ(s.ErrorCode, 51);
  CompilerState t = frameState("16F84", false);
  t.ProgramDir = "/nonexistent/";
  EnsureFrame(t);
  EXPECT_EQ(t.ErrorCode, 58);
}

TEST_F(FrameTest, DeferredLinesAreBoundedAndWrittenInOrder) {
  CompilerState s = frameState("16F84", false);
  s.Pass = 1;
  for (int i = 0; i < kMaxDeferredLines; ++i) DeferLine(s, {"$_T" + std::to_string(i), {}, {}, {}, {}, {}});
  EXPECT_EQ(s.ErrorCode, 0);
  DeferLine(s, {"ONE TOO MANY", {}, {}, {}, {}, {}});
  EXPECT_EQ(s.ErrorCode, 1014);  // queued in pass 1: reported as 14, not forgiven
  s.ErrorCode = 0;
  s.Pass = 2;
  EnsureFrame(s);
  const auto& out = s.Out.lines();
  auto first = std::find(out.begin(), out.end(), "$_T0");
  ASSERT_NE(first, out.end());
  EXPECT_EQ(*(first + 149), "$_T149");
  EXPECT_EQ(*(first + 150), ";******* runtime subroutines *******");
}

void writeKeyTable(CompilerState& s) { WriteSrcLine(s, "$$KEYTAB  table"); }

TEST_F(FrameTest, KeypadTableStandsBeforeTheRuntimeBlock) {
  static constexpr RoutineRecord kTable{.id = Routine::KeyTable, .entry = "$$KEYTAB", .write = writeKeyTable};
  static constexpr RoutineRecord kInkey{.id = Routine::Inkey, .entry = "$$INKEY", .write = writeKeyTable};
  CompilerState s = frameState("16F84", false);  // the families first: the guards replace their records
  test::RoutineRecordGuard tableRecord(Routine::KeyTable, &kTable), inkeyRecord(Routine::Inkey, &kInkey);
  s.Runtime.request(Routine::Inkey);
  EnsureFrame(s);
  const auto& out = s.Out.lines();
  auto table = std::find(out.begin(), out.end(), "$$KEYTAB  table");
  auto block = std::find(out.begin(), out.end(), ";******* runtime subroutines *******");
  EXPECT_LT(table, block);
}

// --- runtime library ---------------------------------------------------------------------

// Each text counts as the assembler places it: a jump pseudo-instruction is a skip and a goto,
// a long call on a 12-bit core both page bits and the call.
void writeAnd(CompilerState& s) { WriteSrcLine(s, "$$AND     jz        $$AND"); }
void writeSeri(CompilerState& s) { WriteSrcLine(s, "$$SERI_   lcall     $$DLY"); }
void writeDelay(CompilerState& s) { WriteSrcLine(s, std::string("$$DLY     ") + WaitLoopInstruction(s)); }

// Stand-in records: software serial input reaches the shared bit delay through its needs.
constexpr Routine kSeriNeeds[] = {Routine::BitDelay};
constexpr JumpStub kSeriStub[] = {{"$$SERI", "$$SERI_"}};
// clang-format off
constexpr RoutineRecord kAnd{.id = Routine::And, .entry = "$$AND", .write = writeAnd};
constexpr RoutineRecord kSeri{.id = Routine::SerialIn, .entry = "$$SERI", .write = writeSeri, .needs = kSeriNeeds, .stubs = kSeriStub};
constexpr RoutineRecord kDelay{.id = Routine::BitDelay, .entry = "$$DLY", .write = writeDelay};
// clang-format on

struct RoutineTexts {
  test::RoutineRecordGuard andRecord{Routine::And, &kAnd};
  test::RoutineRecordGuard seriRecord{Routine::SerialIn, &kSeri};
  test::RoutineRecordGuard delayRecord{Routine::BitDelay, &kDelay};
};

TEST(RuntimeLibrary, AlwaysPresentPartsAndOneCopyOfEachRoutine) {
  RoutineTexts texts;
  CompilerState s;
  s.PlainCode = true;
  s.Device.DeviceName = "16F84";
  s.Out.open("unused");
  s.Runtime.request(Routine::And);
  s.Runtime.request(Routine::And);
  WriteRuntimeLibrary(s);
  WriteRuntimeLibrary(s);
  std::vector<std::string> want = {";******* runtime subroutines *******",
                                   "$$CLK     nop",
                                   I("retfie"),
                                   "$$AND     jz        $$AND",
                                   "$$CERR    movlw     80h",
                                   I("goto", "$$XERR"),
                                   "$$XERR    iorwf     ERR_",
                                   I("retlw", "0")};
  EXPECT_EQ(s.Out.lines(), want);
  EXPECT_EQ(s.ProgramWords, 1 + 1 + 2 + 4);  // the four instructions of $$CERR and $$XERR count as well
}

TEST(RuntimeLibrary, TwelveBitStubsAndSharedDelay) {
  RoutineTexts texts;
  CompilerState s;
  s.PlainCode = true;
  s.Device.DeviceName = "12F508";
  s.Out.open("unused");
  RequestRoutine(s, Routine::SerialIn);
  WriteRuntimeLibrary(s);
  const auto& out = s.Out.lines();
  EXPECT_EQ(out[2], I("retlw", "0"));
  auto stub = std::find(out.begin(), out.end(), "$$SERI    goto      $$SERI_");
  auto body = std::find(out.begin(), out.end(), "$$SERI_   lcall     $$DLY");
  auto delay = std::find(out.begin(), out.end(), "$$DLY     nop");
  ASSERT_NE(stub, out.end());
  ASSERT_NE(body, out.end());
  ASSERT_NE(delay, out.end());
  EXPECT_LT(stub, body);
  EXPECT_LT(body, delay);
  EXPECT_EQ(s.ProgramWords, 1 + 1 + 1 + 3 + 1 + 4);
}

TEST(RuntimeLibrary, WatchdogDecidesTheWaitLoopInstruction) {
  CompilerState s;
  EXPECT_STREQ(WaitLoopInstruction(s), "nop");
  s.WatchdogOn = true;
  EXPECT_STREQ(WaitLoopInstruction(s), "clrwdt");
  s.NoLibClrwdt = true;
  EXPECT_STREQ(WaitLoopInstruction(s), "nop");
}

TEST(RuntimeLibrary, RequestedRoutineWithoutTextStopsTheCompilation) {
  CompilerState s;
  s.Device.DeviceName = "16F84";
  s.Out.open("unused");
  test::RoutineRecordGuard none(Routine::Random, nullptr);
  s.Runtime.request(Routine::Random);
  WriteRuntimeLibrary(s);
  EXPECT_EQ(s.ErrorCode, 17);
}

// A statement asking for a routine that no family owns stops at once, in the compiler, rather
// than leaving a call to a label that the assembler will not find.
TEST(RuntimeLibrary, CallingARoutineWithoutRecordIsAnError) {
  test::RoutineRecordGuard none(Routine::Lcd, nullptr);
  CompilerState s;
  s.Device.DeviceName = "16F84";
  s.Out.open("unused");
  CallRoutine(s, Routine::Lcd);
  EXPECT_EQ(s.ErrorCode, 17);
  EXPECT_FALSE(s.Runtime.has(Routine::Lcd));
  EXPECT_TRUE(s.Out.lines().empty());
}

// Dependencies come with the routine: the division brings the loop set-up at once; the
// multiplication's form decides when the block is written: the full product (the program reads
// ERR) adds through $$ADD16 and shares the set-up, the low half needs neither. Each is written once.
TEST(RuntimeLibrary, CallRequestsWhatTheRoutineNeeds) {
  RegisterStatementFamilies();
  for (bool errorRead : {true, false}) {
    SCOPED_TRACE(errorRead);
    CompilerState s;
    s.Pass = 2;
    s.FrameWritten = true;  // the calls alone, not the head before them
    s.ErrorFlagRead = errorRead;
    s.Device.DeviceName = "16F84";
    s.Out.open("unused");
    CallRoutine(s, Routine::Mult16);
    CallRoutine(s, Routine::Div16);
    ASSERT_EQ(s.ErrorCode, 0);
    EXPECT_TRUE(s.Runtime.has(Routine::Setup));
    EXPECT_FALSE(s.Runtime.has(Routine::Sub16));
    EXPECT_EQ(s.Out.lines(), (std::vector<std::string>{I("call", "$$MLY16"), I("call", "$$DIV16")}));
    WriteRuntimeLibrary(s);
    ASSERT_EQ(s.ErrorCode, 0);
    const auto& out = s.Out.lines();
    EXPECT_EQ(std::count(out.begin(), out.end(), "$$ADD16"), errorRead ? 1 : 0);
    EXPECT_EQ(std::count(out.begin(), out.end(), "$$SETUP"), 1);
    EXPECT_EQ(std::count(out.begin(), out.end(), "$$MLY16"), 1);
    // the overflow is only computed where it can be read
    EXPECT_EQ(std::count(out.begin(), out.end(), I("bsf", "ERR_,7")), errorRead ? 1 : 0);
  }
}

// Without $PLAINCODE the head holds what the program can reach: no sleep, no interrupt enable and
// no routine reporting an overflow leave nothing before $_START; a sleep brings the wake-up test
// at reset, code that may enable interrupts brings the entry at the vector (word 4).
TEST_F(FrameTest, TrimmedHeadKeepsWhatTheProgramReaches) {
  auto head = [](const CompilerState& s) {
    return between(s.Out.lines(), "          org     0", "$_START   clrwdt");
  };
  auto words = [](const std::vector<std::string>& lines, const std::string& until) {
    int n = 0;
    for (const std::string& l : lines) {
      if (l == until) break;
      if (l.size() > 10 && l.compare(0, 10, std::string(10, ' ')) == 0 && l.find("org") == std::string::npos)
        ++n;
      else if (l.size() > 10 && l[0] != ';' && l[0] != ' ' && l.find(' ') != std::string::npos) ++n;
    }
    return n;
  };
  struct Case {
    bool sleep, interrupts;
    std::vector<std::string> present, absent;
  };
  const Case cases[] = {
      {false,
       false,
       {},
       {"$_COLD    btfss     status,3", "$_INTUP", "$_WAKE", "$$CLK     nop", "$$CERR    movlw     80h"}},
      {true, false, {"$_COLD    btfss     status,3", "$_WAKE"}, {"$_INTUP", "$$CLK     nop"}},
      {false, true, {"$_COLD    goto      $_START", "$_INTUP", "$$CLK     nop", I("retfie")}, {"$_WAKE"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.sleep) + std::to_string(c.interrupts));
    CompilerState s = frameState("16F84", false);
    s.PlainCode = false;
    s.SleepUsed = c.sleep;
    s.InterruptControlSeen = c.interrupts;
    EnsureFrame(s);
    ASSERT_EQ(s.ErrorCode, 0);
    std::vector<std::string> lines = head(s);
    for (const std::string& p : c.present) EXPECT_TRUE(contains(lines, p)) << p;
    for (const std::string& a : c.absent) EXPECT_FALSE(contains(lines, a)) << a;
    if (c.interrupts) {
      EXPECT_EQ(words(lines, "$_INTUP"), 4);
    }
    if (!c.sleep && !c.interrupts) {
      EXPECT_EQ(words(lines, "$_START   clrwdt"), 0);
    }
    // the option register keeps its reset value
    auto startup = between(s.Out.lines(), "$_START   clrwdt", ";*****  main program  *****");
    EXPECT_EQ(startup, (std::vector<std::string>{"$_START   clrwdt", I("clrf", "err_")}));
  }
}

}  // namespace
}  // namespace ky::compiler
