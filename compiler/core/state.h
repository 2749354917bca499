// The one record of a compilation. Every phase of the compiler reads and writes these fields;
// the names follow the documented field names so that each phase can be checked against them.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/filesystem.h"
#include "compiler/core/device.h"
#include "compiler/core/family_state.h"
#include "compiler/core/output.h"
#include "compiler/core/status.h"
#include "compiler/runtime/requests.h"

namespace ky::compiler {

constexpr int kMaxIncludeLevel = 9;
constexpr int kMaxCondLevel = 15;
constexpr int kMaxTokens = 50;
constexpr int kMaxLabels = 254;  // the 255th label is error 2
constexpr int kMessageCount = 100;
constexpr size_t kMessageWidth = 70;
constexpr size_t kMaxLogicalLine = 230;

// Start-up device definitions: the section of "16C84" in the device file; a missing file is not
// an error here (the first device selection reports it).
struct CompilerState;
void ReadDeviceDefinitions(CompilerState& s);

// The lines of one source file and the position of the next one to read.
struct SourceText {
  std::vector<std::string> lines;
  std::vector<size_t> unmapped;  // indexes, ascending, of UTF-8 lines with a character CP1252 lacks
  size_t next = 0;
  bool atEnd() const { return next >= lines.size(); }
  bool nextUnmapped() const { return std::binary_search(unmapped.begin(), unmapped.end(), next); }
  std::string read() { return atEnd() ? std::string() : lines[next++]; }
};

// A line held back in pass 1 for the frame (LOOKUP/LOOKDN tables): a complete line, or an
// instruction written through EmitInstruction.
struct DeferredLine {
  std::string line;  // used when mnemonic is empty
  std::string mnemonic, operand, extra, secondMnemonic, secondOperand;
};
constexpr int kMaxDeferredLines = 150;

struct Label {
  std::string name;
  uint16_t words = 0;  // ProgramWords at the label
  int dataItems = 0;   // DATA items defined before it (for RESTORE)
};

struct Symbol {
  std::string name;
  std::string replacement;  // resolved operand, e.g. B1~32 or B0~6,3, or a value
  long address = 0;         // explicit definitions: RAM address or constant value
  char kind = 0;            // B, W, D, C, X ... (0 for predefined and AUTO symbols)
  int bank = 0;
};

struct CompilerState {
  // driver and passes
  int Pass = 0;
  int ErrorCode = 0;
  // What the error is about ("TEMP (column 9)"), shown after its message; kept with its code so
  // that another error of the same line does not take it over.
  int ErrorDetailCode = 0;
  std::string ErrorDetail;
  int PendingWarning = 0;
  int WarningCount = 0;
  int TotalLineCount = 0;
  int MainLineNumber = 0;
  int IncludeLevel = 0;
  std::array<int, kMaxIncludeLevel + 1> IncludeLineNumber{};    // index 1..9
  std::array<std::string, kMaxIncludeLevel + 1> IncludeName{};  // index 1..9
  bool ReadingInclude = false;
  // Told of every physical line as it is counted: the language server maps line counts to files.
  std::function<void(const CompilerState&)> LineCounted;
  std::string LineText;
  std::string PendingComment;
  std::string RawLine;
  bool InAsmBlock = false;
  int CondLevel = 0;
  std::array<bool, kMaxCondLevel + 1> CondSkip{};
  std::string SourceName;  // upper-cased, without extension: texts and ERR lines
  std::string SourcePath;  // as the user spelled it, without extension: output files
  std::string SourceDir;
  std::string ProgramDir;
  ky::FileSystem* Storage = &ky::diskFiles();  // where every file is read and written
  std::string OptionArg;
  std::vector<std::string> MessageTable;  // entry k-1 is message k
  DeviceRecord Device;                    // Device.DeviceName is the selected device
  DeviceConfig Config;  // configuration bytes and start-up values of DEFINE DEVICE and CONFIG
  std::string DeviceLine = "device  16C84,wdt_on,protect_off";
  std::string DateText, TimeText;

  // line splitting and dispatch
  std::string Keyword;
  bool InInterruptProc = false;
  bool ReenableInterrupts = false;
  bool InterruptsUsed = false;
  bool SaveAreaDefined = false;
  // A save area leaves the 32-bit work area out: main statements that work in arith32 (their
  // ordinals, from pass 1) are held off from a routine that works there too.
  bool Arith32Touched = false;    // the statement being compiled uses arith32
  bool InterruptArith32 = false;  // pass 1 saw the interrupt routine use arith32
  int StatementOrdinal = 0;
  std::vector<int> Arith32Statements;
  bool WatchdogOn = false;
  bool NoAutoClrwdt = false;
  bool DebugMode = false;
  bool TraceOn = false;
  bool SingleStepArmed = false;

  // directive switches
  bool CarryCheck = true;      // $CCON / $CCOFF
  bool GosubCounting = false;  // $GSUBCNT
  bool NoLibClrwdt = false;    // $NOLIBCW
  int OscconValue = 0x60;      // $OSCCON
  bool OscconWanted = false;
  int VcfgValue = 0;  // $VCFG
  bool VcfgSet = false;
  std::string DbgLineOffset;        // $DBGLOFFS
  bool PllOn = false;               // $PLLON
  bool NoDataLimit = false;         // $NDABO
  bool InitVariables = false;       // $INITVAR
  bool ObjectLinesWritten = false;  // the object-file LIST lines are in the output
  bool ObjectFileMode = false;      // $OBJ2HEX
  bool OldVar = false;              // $OLDVAR
  bool PlainCode = false;           // $PLAINCODE: no inline word forms, no bank/,W peephole
  int LabelsWritten = 0;            // grows with every label: code after one can be reached from elsewhere
  bool ErrorFlagRead = false;       // pass 1 met ERR var or a line naming ERR_; kept for pass 2
  // What pass 1 saw that the frame must serve (kept for pass 2): a sleep instruction (the wake-up
  // path), code that may touch the interrupt enables (the interrupt vector), a family whose code
  // lives inside the cold start (the full head).
  bool SleepUsed = false;
  bool InterruptControlSeen = false;
  bool FullFrameHead = false;
  bool I2C4x = false;  // $I2C4X

  int CalibrationValue = 128;  // CALVAL

  // DEFINE state
  bool Arith32Defined = false;
  bool StackDefined = false;
  std::string StackArea;
  bool SoftSerialIn = false, SoftSerialOut = false;
  bool AllocStarted = false;  // the AUTO allocator has taken block 0 from the device record
  int AllocBlock = 0, AllocBase = 0, AllocLimit = 0, AllocUsed = -1;

  // runtime library requests
  RuntimeRequests Runtime;
  // what each statement family keeps for itself (FamilyState<T>, core/family.h)
  FamilyStates Families;

  // counts kept for the end-of-pass checks of FOR and NEXT
  int ForCount = 0;
  int NextCount = 0;

  // emission
  uint16_t ProgramWords = 0;
  int CurrentBank18 = -1;
  bool FrameWritten = false;
  bool StartupWritten = false;
  std::vector<DeferredLine> DeferredLines;
  bool FrameBusy = false;
  bool CodeOnLine = false;
  uint16_t LastDbgWords = 0;
  std::string DbgLabel;
  std::string IfGotoTarget;
  std::vector<Label> LabelTable;
  int DataItemCount = 0;

  // symbols (device symbols first, then the user's)
  std::vector<Symbol> Symbols;
  int FirstUserSymbol = 0;       // entry number (from 1) of the first user symbol; 0 = not yet set
  int SymbolsBeforeDevice = -1;  // $OLDVAR: user symbols defined before the device symbols came
  std::string SymbolsDevice;     // the part whose names are in the symbol table (normal mode)

  // tokens of the current statement, numbered from 1 (Tokens[0] unused)
  std::array<std::string, kMaxTokens + 2> Tokens{};
  // tokens written after a "." (RB.3): only there is a bit number above 7 an error
  std::array<bool, kMaxTokens + 2> TokenAfterDot{};
  int TokenCount = 0;

  // per-line width flags of expressions
  bool Width16 = false;
  bool Width32 = false;
  bool ExprStoredDirect = false;  // the byte fast path stored the result itself
  bool IrpSet = false;            // an array element in banks 2/3 set IRP for this statement
  int FsrBankBits = 0;            // 12-bit core: FSR bits 5/6 to set around an "indirect" access
  std::string SpanningIndex;      // 12-bit bank-4 destination: index whose FSR set-up waits for the value
  bool SpanningFsr = false;       // FSR holds the bank bits of a bank-4 element until they are cleared
  bool ArrayUsed = false;         // an array element was taken in this statement (a second is error 47)

  // flow statements: label counters (restarted each pass so both passes agree), the FOR stack
  // and the GOSUB targets that the stub table lists
  struct ForEntry {
    std::string variable;  // resolved operand of the control variable
    std::string label;     // "$_FOR" + n
    std::string endValue;  // token after TO
    int offsetSign = 0;    // +1 / -1 for "+ n" / "- n"
    long offset = 0;
    bool computedEnd = false;  // the end expression was computed once at FOR
  };
  std::vector<ForEntry> ForStack;
  // per nesting depth, the word placed to keep a computed end where a nested loop cannot reach it
  std::vector<std::string> ForEndSlots;
  int ForLabelCount = 0, IfLabelCount = 0, IdcLabelCount = 0, OnExitCount = 0, EndLabelCount = 0;
  std::vector<std::string> GosubTargets;  // distinct targets in order of first appearance
  int GosubCallCount = 0;

  // the main source (level 0) and the include files of levels 1..9
  std::array<SourceText, kMaxIncludeLevel + 1> Files;

  // the open assembler output and the status window
  OutputFile Out;
  OutputFile DbgOut;  // NAME.DBG: line records and symbol list
  StatusWindow Status;
  std::vector<std::string> ErrLines;  // NAME.ERR as it grows
  bool ErrFileOpen = false;
  bool LineNotCp1252 = false;  // the line just read has a character no CP1252 byte stands for
  std::string WriteFailure;    // "cannot write NAME.SRC: No space left on device": the first output lost
};

// The state reset before pass 1: tables, requests, flags.
void ResetCompilerState(CompilerState& s);
// What pass 2 starts afresh (everything else carries over from pass 1).
void ResetBeforePass2(CompilerState& s);
// Label counters and the FOR stack, restarted for each pass.
void ResetFlowCounters(CompilerState& s);
// What every line starts afresh.
void ResetLineState(CompilerState& s);

// Message k of the message table, or its number when the table has no text for it.
std::string Message(const CompilerState& s, int number);

bool IsTwelveBitCore(const CompilerState& s);
bool IsEighteenSeries(const CompilerState& s);

}  // namespace ky::compiler
