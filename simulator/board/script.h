// A script of timed inputs for a board run, one a line:
//   at 10ms key 1 down        at 60ms key 1 up        at 10ms key 1 for 50ms
//   at 0 serial "A\r"         at 0 serial RB3 "text"
//   at 5ms press RB3          at 9ms release RB3      at 5ms press RB3 for 2ms
//   at 0 knob RA0 1.5V        at 1s mark NAME         end 2s
// Times are absolute from the power-on: 12us, 3ms, 1.5s, or cycles (a plain number).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace ky::board {

struct ScriptEvent {
  enum class Kind { Key, Button, Knob, Serial, Mark };
  double seconds = 0;
  uint64_t cycles = 0;  // when the time was given in cycles
  bool inCycles = false;
  Kind kind = Kind::Mark;
  std::string target;  // key name, pin, mark name
  std::string text;    // serial text
  bool down = false;
  double volts = 0;
  int line = 0;
};

struct Script {
  std::vector<ScriptEvent> events;  // in time order
  double endSeconds = 1.0;
  uint64_t endCycles = 0;
  bool endInCycles = false;
};

// Each wrong line adds "line N: reason" to `errors`.
Script parseScript(const std::string& text, std::vector<std::string>& errors);

// "1.5s" -> 1.5; "12" is 12 cycles (inCycles); nullopt-like false when it is no time.
bool parseTime(const std::string& text, double& seconds, uint64_t& cycles, bool& inCycles);

// "\r\n", "\x41", "\"" in a quoted text.
std::string unescape(const std::string& text);
// Bytes as a quoted-text body: printable characters as they are, others as \r \n \xNN.
std::string escape(const std::string& bytes);

}  // namespace ky::board
