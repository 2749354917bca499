// Du_RAZ16: the simulator front for a built program. It hands NAME.cod (written by Za_ZUZ16) to
// gpsim: with its window, or headless for a number of cycles, printing the program's variables.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "assembler/codfile.h"

namespace du {

constexpr long kDefaultConsoleCycles = 1000000;

// The program the command line names.
struct Program {
  std::string base;     // folder and base name, as given ("/home/u/blink")
  std::string codPath;  // an existing base + ".cod", found without regard to case; "" when none
  std::string device;   // from the DEVICE line of NAME.SRC ("16F84"); "" when unknown
};
Program findProgram(const std::string& nameArgument);

// gpsim's name of a device: "16F84" -> "p16f84".
std::string gpsimProcessor(const std::string& device);

// gpsim along PATH (an executable file); nullopt when there is none.
std::optional<std::string> findGpsim();

// gpsim takes a file as COD only when its name ends in ".cod" written in lower case; a file found
// as NAME.COD gets a lower-case link beside it. Returns the name to hand over.
std::string codNameForGpsim(const std::string& codPath);

// Commands run before the first instruction: the power-on state of STATUS (gpsim's models of the
// newer 12-bit parts start as after a wake-up from sleep, and the program would take that path).
std::vector<std::string> powerOnCommands(const std::string& processor);

// The window sections Du_RAZ16 adds to gpsim's settings file when the user has none for them, so
// that the first start shows the source (with the BASIC file) and the RAM beside the main window.
// `existing` is the file's text; returns the text to append (empty: nothing missing).
std::string missingWindowSections(const std::string& existing);

// The variables of NAME.tds (bytes, words, double words and bits), in file order.
std::vector<za::TdsVariable> programVariables(const std::string& base);

// Headless run: the gpsim script that runs `cycles` cycles and reads every byte of `vars`.
std::vector<std::string> consoleScript(const std::string& processor, long cycles,
                                       const std::vector<za::TdsVariable>& vars);
// The cycles gpsim had run when the run ended, from the output of that script; nullopt when it
// did not say. Fewer than asked for: something stopped it early (a break, a watchdog reset).
std::optional<long> cyclesRun(const std::string& gpsimOutput);
// What gpsim printed when the run ended ("cycle break: ...", a watchdog's notice), one line each.
std::string stopNotice(const std::string& gpsimOutput);
// "NAME = value" lines from gpsim's output of that script; nullopt when a value is missing.
std::optional<std::vector<std::string>> consoleReport(const std::string& gpsimOutput,
                                                      const std::vector<za::TdsVariable>& vars);

}  // namespace du
