/*
 * Runs the editor's full build as two runs of the chain: the compiler alone, then, once it has
 * passed, the optional pager and the assembler. The device the compiler wrote decides whether the
 * pager is included. takeOver folds each run into one BuildOutcome, and locateError then picks the
 * file and line for the caret. Tool availability is read from the program folder at construction
 * and on refreshAvailability.
 */
#include "editor/core/buildcontroller.h"

#include <utility>

#include "assembler/buildsize.h"
#include "assembler/tool_run.h"
#include "common/paths.h"
#include "common/textfile.h"

namespace ky::tav {

BuildController::BuildController(BuildChain& chain, std::string programFolder)
    : m_chain(chain), m_programFolder(std::move(programFolder)) {
  refreshAvailability();
}

void BuildController::refreshAvailability() { m_availability = toolAvailability(m_programFolder); }

namespace {

// Takes over what one run of the chain did; false when the build goes no further.
bool takeOver(BuildOutcome& outcome, const BuildResult& run, BuildStep firstStep) {
  outcome.base = run.base;
  if (run.sourceMissing) {
    outcome.sourceMissing = true;
    // The missing file is the run's base plus the input extension of the step the run started
    // with.
    outcome.missingFile = run.base + stepInfo(firstStep).inputExtension;
    outcome.failed = true;
    return false;
  }
  outcome.startCode = run.startCode;
  if (!run.steps.empty()) {
    // The last step run decides the outcome: the failing one, or the final one on success.
    outcome.decidingStep = run.steps.back();
    outcome.anyStepRan = true;
  }
  // Each run overwrites failed, so after the second run it reflects only that run; the first one
  // had passed.
  outcome.failed = run.failed;
  return !run.failed;
}

}  // namespace

BuildOutcome BuildController::runFull(const std::string& mainSource, const DeviceAfterCompile& device) {
  BuildOutcome outcome;
  // The device decides whether the pager runs, and only the compiler's output names it: the
  // chain runs in two parts around that look.
  if (!mainSource.empty() &&
      takeOver(outcome, m_chain.run(mainSource, {BuildStep::Compiler}), BuildStep::Compiler)) {
    const std::string picType = device ? device(outcome.base) : std::string();
    std::vector<BuildStep> rest;
    // For an 18-series device, or with no pager installed, the assembler follows the compiler
    // directly.
    if (available(Tool::Pager) && !isEighteenSeries(picType)) rest.push_back(BuildStep::Pager);
    rest.push_back(BuildStep::Assembler);
    // The result is not needed since nothing follows; rest.front() names the step whose input is
    // reported if the source is missing.
    takeOver(outcome, m_chain.run(mainSource, rest), rest.front());
  } else if (mainSource.empty()) {
    // With no main file, failed keeps its default true and no step counts as run.
    outcome.missingFile = ".bas";
    outcome.sourceMissing = true;
  }
  locateError(outcome);
  // sizeLine stays "" when no size line can be had.
  if (outcome.built()) outcome.sizeLine = za::sizeLineOfBuild(outcome.base, m_programFolder).value_or("");
  return outcome;
}

void BuildController::locateError(BuildOutcome& outcome) const {
  if (!outcome.anyStepRan) return;
  const StepResult& step = outcome.decidingStep;
  if (!step.check.failed || !step.check.readable) return;
  outcome.errorLine = step.check.errorLine;
  outcome.errorExtension = step.step == BuildStep::Compiler ? ".bas" : ".src";
  // Only an error in the .src is traced further; a compiler error already points into the .bas.
  if (outcome.errorLine <= 0 || outcome.errorExtension != ".src") return;
  const auto src = readLines(outcome.base + ".SRC");
  const auto [file, line] = za::basicOrigin(src.value_or(std::vector<std::string>{}), outcome.errorLine);
  // The caret moves only when the .SRC names the main file's own .bas as the origin, compared
  // without case; an origin in another file leaves the error in the .src.
  if (line > 0 && iequals(fileNamePart(file), fileNamePart(outcome.base) + ".bas")) {
    outcome.errorExtension = ".bas";
    outcome.errorLine = line;
  }
}

}  // namespace ky::tav
