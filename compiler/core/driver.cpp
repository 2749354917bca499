#include "compiler/core/driver.h"

#include <algorithm>
#include <ctime>
#include <iostream>

#include "common/cli.h"
#include "common/paths.h"
#include "common/textfile.h"
#include "compiler/core/diagnostics.h"
#include "compiler/core/dispatch.h"
#include "compiler/core/emit.h"
#include "compiler/core/frame.h"
#include "compiler/core/generators.h"
#include "compiler/core/messages.h"
#include "compiler/core/optimizer.h"
#include "compiler/core/passloop.h"
#include "compiler/core/source.h"
#include "compiler/core/state.h"
#include "compiler/core/target.h"

namespace ky::compiler {

namespace {

struct CommandLine {
  std::string name;
  std::string option;
  bool hasName = false;
};

CommandLine readCommandLine(const std::vector<std::string>& args) {
  size_t first = !args.empty() && args[0].starts_with("/p") ? 1 : 0;
  CommandLine cl;
  if (args.size() > first) {
    cl.name = args[first];
    cl.hasName = true;
  }
  if (args.size() > first + 1) cl.option = args[first + 1];
  return cl;
}

void stampDateAndTime(CompilerState& s) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char date[40], time[40];
  std::snprintf(date, sizeof date, "%02d.%02d.%04d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900);
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
  s.DateText = date;
  s.TimeText = time;
}

// Notes the first output that could not be written; false when `ok` is false.
bool written(CompilerState& s, bool ok, const std::string& path) {
  if (!ok && s.WriteFailure.empty())
    s.WriteFailure = "cannot write " + path + ": " + s.Storage->writeFailure();
  return ok;
}

void startUp(CompilerState& s, const Invocation& call, const CommandLine& cl) {
  s.Status.attach(call.console);
  s.OptionArg = cl.option;
  s.Status.setSilent(cl.option == "/R");
  s.ProgramDir = call.programDir;
  if (call.files) s.Storage = call.files;
  s.LineCounted = call.lineCounted;
  s.Status.setLabel(std::string("Ky_DOD16-Compiler for PIC 16Cxx, version ") + suiteVersion());
  s.Status.setLabel("Ky_DOD16 BASIC-Compiler");
  if (!LoadMessageTable(s, s.ProgramDir + "ky_dod16.txt")) s.Status.addLine("Ky_DOD16.TXT file missing");
  s.DeviceLine = "device  16C84,wdt_on,protect_off";
  s.Device.DeviceName = "16C84";
  ReadDeviceDefinitions(s);
  ResetCompilerState(s);
  stampDateAndTime(s);
  s.Status.setCursor(3);
}

std::string askForName(CompilerState& s, const Invocation& call) {
  s.Status.statusLine("name of BASIC-sourcefile ");
  std::string name;
  if (call.input) std::getline(*call.input, name);
  while (!name.empty() && (name.back() == '\r' || name.back() == ' ')) name.pop_back();
  return name;
}

bool openSource(CompilerState& s, const std::string& name) {
  std::string base = baseName(name);
  s.SourcePath = base;
  s.SourceDir = folderOf(base);
  return !base.empty() && LoadSourceFile(base + ".bas", s.Files[0], *s.Storage);
}

void runPassOne(CompilerState& s, const std::string& name) {
  s.Status.setLabel(Message(s, msg::SourceFile) + ": " + name);
  // Only the name is upper-cased: a folder spelled otherwise would not exist here.
  s.SourceName = folderOf(s.SourcePath) + UpperOutsideQuotes(fileNamePart(s.SourcePath));
  s.Out.open(s.SourcePath + ".SRC", *s.Storage);
  WriteListingHeader(s);
  s.ErrorCode = 0;
  s.Status.statusLine("");
  s.Pass = 1;
  s.Status.setLabel(Message(s, msg::Pass1));
  RunPass(s);
  s.Files[0].next = 0;
  s.Out.close();
  // an error inside the block ended the pass there: that error is the one to report
  if (s.InAsmBlock && s.ErrorCode == 0) s.ErrorCode = msg::AsmNotClosed;
}

void runPassTwo(CompilerState& s) {
  s.Status.setLabel(Message(s, msg::Pass2Line) + " ");
  s.Out.open(s.SourcePath + ".SRC", *s.Storage);
  s.DbgOut.open(s.SourcePath + ".DBG", *s.Storage);
  s.Pass = 2;
  WriteListingHeader(s);
  ResetBeforePass2(s);
  RunPass(s);
  s.Status.setLabel(std::to_string(s.TotalLineCount) + "       ");
  if (s.ErrorCode == 0 && s.CondLevel != 0) s.ErrorCode = msg::ConditionalUnbalanced;
  if (s.ErrorCode == 0 && s.ForCount != s.NextCount) s.ErrorCode = msg::ForNextCountDiffers;
  if (s.ErrorCode == 0) {
    s.Status.setLabel(Message(s, msg::Pass2Finished));
    WriteProgramEnd(s);
    // the last statements add their words unchecked: 259 words estimated for a 10F200's 256
    // must not pass on to the pager
    CheckProgramSize(s);
  }
  WriteSymbolList(s);
  written(s, s.DbgOut.close(), s.DbgOut.path());
}

// Success: the finished text replaces NAME.SRC. It is rewritten in memory, so no temporary file
// is left in the current folder.
void finishSuccessfulCompilation(CompilerState& s) {
  s.Status.setLabel(Message(s, msg::Optimizing));
  s.Status.setLabel("... peep hole optimization");
  s.Out.lines() = OptimizeOutput(s, s.Out.lines());
  TargetOf(s).finishText(s.Out.lines());
  s.Out.line("");
  // The RAM figure joins the header; the blank line that ends the header stays.
  auto& lines = s.Out.lines();
  auto compiled = std::find_if(lines.begin(), lines.end(),
                               [](const std::string& l) { return l.starts_with(";compiled:"); });
  if (compiled != lines.end()) lines.insert(std::next(compiled), RamHeaderLine(UsedRam(s)));
  if (s.Device.RomSize > 0 && s.ProgramWords > s.Device.RomSize - 1) ReportWarning(s, 27);
  const std::string src = s.Out.path();
  if (!written(s, s.Out.close(), src)) {
    // Whatever an earlier build left there is not this program.
    s.Storage->remove(src);
    return;
  }
  if (!written(s, s.Storage->writeLines(s.SourcePath + ".tds", SymbolFileLines(s)), s.SourcePath + ".tds"))
    return;
  s.Status.addLine(Message(s, msg::CompilationSuccessful));
  s.ErrLines.push_back(Message(s, msg::CompilationSuccessful));
}

// An installed suite's program folder may be read-only: the exit code carries the same result,
// so a result file that cannot be written is no failure of the compilation.
void writeResultFile(CompilerState& s, int result) {
  s.Storage->writeLines(kResultFile, {std::to_string(result)});
}

// A failed compilation names its first error on the error stream in the form editors read.
void printError(CompilerState& s, const Invocation& call) {
  if (!call.errors || s.OptionArg == "/E") return;
  if (!s.WriteFailure.empty()) {
    *call.errors << "Ky_DOD16: " << s.WriteFailure << '\n';
    return;
  }
  if (s.ErrorCode == 0) return;
  const std::string file =
      s.ReadingInclude ? s.IncludeName[s.IncludeLevel] : s.Storage->resolve(s.SourcePath + ".bas");
  const int line = s.ReadingInclude ? s.IncludeLineNumber[s.IncludeLevel] : s.MainLineNumber;
  *call.errors << diagnosticLine(file, line, ErrorText(s, s.ErrorCode)) << '\n';
}

}  // namespace

int compileProgram(const Invocation& call) {
  RegisterStatementFamilies();
  CompilerState s;
  CommandLine cl = readCommandLine(call.args);
  startUp(s, call, cl);
  std::string name = cl.hasName ? cl.name : askForName(s, call);
  bool sourceOpened = openSource(s, name);
  if (sourceOpened) {
    runPassOne(s, name);
    s.ErrFileOpen = true;
    s.ErrLines.clear();
    if (s.ErrorCode == 0) runPassTwo(s);
    if (s.ErrorCode == 0) finishSuccessfulCompilation(s);
    else written(s, s.Out.close(), s.Out.path());
  } else {
    s.ErrorCode = msg::FileNotFound;
    // nothing was read, so there is no line to point at: the file tried is all there is to say
    s.Status.statusLine(Message(s, msg::FileNotFound) + ": " + s.SourcePath + ".bas");
  }
  if (s.ErrorCode == msg::AsmNotClosed) ReportAsmBlockError(s, msg::AsmNotClosed);
  if (sourceOpened && (s.ErrorCode > 0 || s.WarningCount > 0)) ReportFinalResult(s);
  if (!s.WriteFailure.empty()) {
    s.Status.statusLine(s.WriteFailure);
    s.ErrLines.push_back(s.SourceName + ".BAS (0): ERROR: " + s.WriteFailure);
  }
  if (s.ErrFileOpen)
    written(s, s.Storage->writeLines(s.SourcePath + ".ERR", s.ErrLines), s.SourcePath + ".ERR");
  int result = !sourceOpened                                ? kResultSourceMissing
               : s.ErrorCode == 0 && s.WriteFailure.empty() ? kResultOk
                                                            : kResultError;
  writeResultFile(s, result);
  if (call.inspect) call.inspect(s);
  printError(s, call);
  return result;
}

}  // namespace ky::compiler
