// The board run without a window: load the program into the engine, put the board on it, feed
// the script's inputs at their times and print what the outputs did.
#pragma once
#include <iosfwd>
#include <string>
#include <vector>

#include "assembler/codfile.h"
#include "simulator/board/basiclines.h"
#include "simulator/board/board.h"
#include "simulator/board/script.h"

namespace ky::board {

constexpr int kExitBoardOk = 0;
constexpr int kExitBoardUsage = 1;
constexpr int kExitNoHex = 3;
constexpr int kExitNoModel = 7;   // gpsim has no model of the part
constexpr int kExitBadBoard = 8;  // a board or script file that cannot be used

// The board file to use: `given`, else NAME.board beside the program; else the one proposed
// from NAME.bas (`proposed` is then set).
struct BoardChoice {
  BoardWiring wiring;
  std::string path;  // "" when proposed
  bool proposed = false;
};

// The program's crystal from its XTAL statement (MHz), 4 when it has none.
double crystalOf(const std::string& basicSource);

struct BoardRunOptions {
  std::string base;        // the program's folder and base name
  std::string device;      // from NAME.SRC
  std::string boardPath;   // --board
  std::string scriptPath;  // --script
};

// A program loaded into the engine with its board on it: what the console run and the window share.
struct Session {
  std::unique_ptr<sim::Chip> chip;
  std::unique_ptr<Board> board;
  BoardWiring wiring;
  std::string boardPath;  // the board file read; "" when the board was proposed
  std::string source;     // NAME.bas
  BasicLines lines;
  std::vector<za::TdsVariable> variables;
};
// Loads NAME.HEX and puts the board on it; on failure the exit code and `error` say why.
int openSession(const BoardRunOptions& options, Session& session, std::string& error);
// "NAME = value" of each variable of NAME.tds.
std::vector<std::pair<std::string, unsigned long>> variableValues(const Session& session);

// Prints to `out` (and problems to `err`); returns the exit code.
int runBoardConsole(const BoardRunOptions& options, std::ostream& out, std::ostream& err);

}  // namespace ky::board
