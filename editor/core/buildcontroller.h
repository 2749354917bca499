// The editor's full build without widgets: the chain's steps for the main file, the pager left
// out for an 18-series device or when it is not installed, and where the error is to be shown.
// The tools present in the program folder are its state; the window enables its commands by it.
#pragma once
#include <functional>
#include <string>

#include "chaindriver/buildchain.h"
#include "editor/core/tools.h"

namespace ky::tav {

struct BuildOutcome {
  std::string base;            // "" when the main tab holds no file
  bool sourceMissing = false;  // the input of the first step that was due could not be opened
  std::string missingFile;     // that input, as the user is told
  int startCode = 0;           // of the last start; 0 when nothing was started
  bool failed = true;
  StepResult decidingStep;  // the step that ran last (only when one ran)
  bool anyStepRan = false;
  // Where the caret goes: line 0 for none, in base + errorExtension (".bas" or ".src"). An error
  // in code that a BASIC line of the main file produced is put on that BASIC line.
  int errorLine = 0;
  std::string errorExtension = ".bas";
  std::string sizeLine;  // what the program takes of the part; "" unless built
  bool built() const { return !failed && startCode >= 32; }
};

class BuildController {
 public:
  BuildController(BuildChain& chain, std::string programFolder);

  // Looks again which tools lie in the program folder.
  void refreshAvailability();
  bool available(Tool tool) const { return ky::tav::available(m_availability, tool); }
  const ToolAvailability& availability() const { return m_availability; }

  // The device the compiler wrote, asked for once it has passed ("" when it named none).
  using DeviceAfterCompile = std::function<std::string(const std::string& base)>;
  // Compiler, then (pager,) assembler for the main source; stops at the first failed step.
  BuildOutcome runFull(const std::string& mainSource, const DeviceAfterCompile& device);

 private:
  void locateError(BuildOutcome& outcome) const;

  BuildChain& m_chain;
  std::string m_programFolder;
  ToolAvailability m_availability{};
};

}  // namespace ky::tav
