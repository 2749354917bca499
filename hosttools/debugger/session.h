// A debug session over the chip's single step: where it stands, up to four breakpoints, run,
// step, and the variables read and written at a stop. Plain C++ over the loader link; the
// console and the window drive it alike.
#pragma once
#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "hosttools/debugger/program.h"
#include "hosttools/loader/loaderlink.h"

namespace ky::host {

inline constexpr int kBreakpoints = 4;
// The place of a stop the debugger joined without hearing its address.
inline constexpr unsigned kUnknownPlace = 0x10000;

class DebugSession {
 public:
  DebugSession(const DebugProgram& program, ByteChannel& port) : m_program(program), m_link(port) {}

  // Joins the chip within `within`: its stop heard (at the start), a running program stopped,
  // or one waiting at a stop found by its answer.
  LinkStatus connect(std::chrono::milliseconds within);
  bool stopped() const { return m_stopped; }
  // The address of the stop (0: the program's start, before its first statement).
  unsigned address() const { return m_address; }
  const Statement* statement() const { return m_program.statementAt(m_address); }

  // Slot 0..3 of a breakpoint at a statement's address; nullopt when all four are taken.
  std::optional<int> addBreakpoint(unsigned address);
  bool removeBreakpoint(int slot);
  const std::array<std::optional<unsigned>, kBreakpoints>& breakpoints() const { return m_breakpoints; }

  // On to the next breakpoint (and `alsoAt`, a one-time stop for "run to this line"); `arrived`
  // false when none came within `within` (the program runs on).
  LinkStatus run(std::chrono::milliseconds within, bool& arrived, std::optional<unsigned> alsoAt = {});
  LinkStatus step(std::chrono::milliseconds within);
  // A running program: listens `within` for its next stop.
  LinkStatus wait(std::chrono::milliseconds within, bool& arrived);
  // Stops a running program at its next statement (the pin held low by a 00h byte).
  LinkStatus interrupt(std::chrono::milliseconds within, bool& arrived);
  // No more stops: the program runs on by itself and the port can go.
  LinkStatus release();

  // A variable's value (an array element by `index`); bits 0/1; signed types sign-extended.
  LinkStatus read(const Variable& v, int index, long long& value);
  // Every variable given at once, reading neighbours in one go; values as read().
  LinkStatus readAll(const std::vector<const Variable*>& vars, std::vector<long long>& values);
  // Writes `value` (refused outside the type's range: false in `fits`).
  LinkStatus write(const Variable& v, int index, long long value, bool& fits);

  LoaderLink& link() { return m_link; }

 private:
  LinkStatus readBytes(unsigned address, int count, std::vector<uint8_t>& bytes);
  LinkStatus sendBreakpoints(bool everyStatement, std::optional<unsigned> extra);
  LinkStatus resume(std::chrono::milliseconds within, bool& arrived);
  static long long decode(const Variable& v, const uint8_t* bytes);

  const DebugProgram& m_program;
  LoaderLink m_link;
  bool m_stopped = false;
  unsigned m_address = 0;
  std::array<std::optional<unsigned>, kBreakpoints> m_breakpoints{};
};

}  // namespace ky::host
