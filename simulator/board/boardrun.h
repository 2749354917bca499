// The board run without a window: load the program into the engine, put the board on it, feed
// the script's inputs at their times and print what the outputs did.
#pragma once
#include <iosfwd>
#include <string>
#include <vector>

#include "simulator/board/board.h"
#include "simulator/board/script.h"

namespace ky::board {

constexpr int kExitBoardOk = 0;
constexpr int kExitBoardUsage = 1;
constexpr int kExitNoHex = 3;
constexpr int kExitNoModel = 7;     // gpsim has no model of the part
constexpr int kExitBadBoard = 8;    // a board or script file that cannot be used

// The board file to use: `given`, else NAME.board beside the program; else the one proposed
// from NAME.bas (`proposed` is then set).
struct BoardChoice {
  BoardSpec spec;
  std::string path;  // "" when proposed
  bool proposed = false;
};

// The program's crystal from its XTAL statement (MHz), 4 when it has none.
double crystalOf(const std::string& basicSource);

struct BoardRunOptions {
  std::string base;       // the program's folder and base name
  std::string device;     // from NAME.SRC
  std::string boardPath;  // --board
  std::string scriptPath; // --script
};

// Prints to `out` (and problems to `err`); returns the exit code.
int runBoardConsole(const BoardRunOptions& options, std::ostream& out, std::ostream& err);

}  // namespace ky::board
