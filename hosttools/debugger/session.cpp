/*
 * Drives a program stopped by the chip's single step over the loader link. connect() joins the
 * chip and learns where it stands; run() and step() load the breakpoint list and resume; wait()
 * and interrupt() listen for, or force, the next stop; release() clears every breakpoint and lets
 * the program go. m_stopped gates the calls: run() and step() refuse with Unexpected until a stop
 * has been heard. Every read of RAM goes through readBytes(), which splits it so no single read
 * crosses a 256-byte line. readAll() merges nearby variables into shared ranges, and decode()
 * turns their low-byte-first bytes into values.
 */
#include "hosttools/debugger/session.h"

#include <algorithm>

namespace ky::host {
namespace {

using std::chrono::milliseconds;

// A stop's 'B' may already wait in the line (sent before the port was opened); listen briefly
// before asking.
constexpr milliseconds kListenFirst{300};
// The most a read asks in one go: an answer of 64 bytes is 70 ms at 9600 baud.
constexpr int kChunk = 64;
// Variables this close together are read as one range.
constexpr unsigned kJoinGap = 8;

}  // namespace

LinkStatus DebugSession::connect(milliseconds within) {
  const auto end = std::chrono::steady_clock::now() + within;
  unsigned address = 0;
  // The first listen lasts kListenFirst, or `within` if that is shorter, to catch a stop report
  // already in the line before anything is sent.
  LinkStatus s = m_link.awaitStop(std::min(within, kListenFirst), address);
  // a running program stops at the pin held low; one waiting at a stop answers the byte with '?'
  while (s == LinkStatus::NoAnswer && std::chrono::steady_clock::now() < end) {
    if (s = m_link.sendByte(0); s != LinkStatus::Ok) return s;
    s = m_link.awaitStop(kListenFirst, address);
    // '?' (3Fh) means the chip was already waiting at a stop and answered the byte. The place is
    // then kUnknownPlace until the registers below are read.
    if (s == LinkStatus::Unexpected && m_link.lastHeard() == "3F") {
      s = LinkStatus::Ok;
      address = kUnknownPlace;
    }
  }
  // NoAnswer at the deadline, or any fault of the link, comes back unchanged, and the session
  // stays not stopped.
  if (s != LinkStatus::Ok) return s;
  m_stopped = true;
  m_address = address;
  // the stop's report went by before the port was open: the chip still holds its address
  if (auto place = m_program.stopPlaceRegisters(); place && address == kUnknownPlace) {
    std::vector<uint8_t> high, low;
    if (s = readBytes(place->first, 1, high); s != LinkStatus::Ok) return s;
    if (s = readBytes(place->second, 1, low); s != LinkStatus::Ok) return s;
    m_address = static_cast<unsigned>(high[0]) << 8 | low[0];
  }
  // Sends the breakpoints already set, with no every-statement entry and no extra stop.
  return sendBreakpoints(false, {});
}

// An address already set returns its own slot, so a duplicate never takes a second one. Otherwise
// it takes the first empty slot.
std::optional<int> DebugSession::addBreakpoint(unsigned address) {
  for (int k = 0; k < kBreakpoints; ++k)
    if (m_breakpoints[static_cast<size_t>(k)] == address) return k;
  for (int k = 0; k < kBreakpoints; ++k) {
    if (m_breakpoints[static_cast<size_t>(k)]) continue;
    m_breakpoints[static_cast<size_t>(k)] = address;
    return k;
  }
  return std::nullopt;
}

bool DebugSession::removeBreakpoint(int slot) {
  // A slot out of 0..3, or one already empty, gives false and changes nothing.
  if (slot < 0 || slot >= kBreakpoints || !m_breakpoints[static_cast<size_t>(slot)]) return false;
  m_breakpoints[static_cast<size_t>(slot)].reset();
  return true;
}

// Unused slots hold 0: no statement reports that address (the start-up code lies before them).
LinkStatus DebugSession::sendBreakpoints(bool everyStatement, std::optional<unsigned> extra) {
  // The list is filled in this order: the every-statement entry, then `extra`, then the user
  // breakpoints not already in it, cut off at kBreakpoints. A step with four breakpoints set
  // therefore sends 0xFFFF and only the first three.
  uint16_t list[kBreakpoints] = {};
  int n = 0;
  if (everyStatement) list[n++] = 0xFFFF;
  if (extra && n < kBreakpoints) list[n++] = static_cast<uint16_t>(*extra);
  for (const auto& b : m_breakpoints)
    if (b && n < kBreakpoints && std::find(list, list + n, *b) == list + n)
      list[n++] = static_cast<uint16_t>(*b);
  return m_link.setBreakpoints(list);
}

LinkStatus DebugSession::resume(milliseconds within, bool& arrived) {
  arrived = false;
  // m_stopped is cleared only once the go command has gone through.
  if (LinkStatus s = m_link.go(); s != LinkStatus::Ok) return s;
  m_stopped = false;
  return wait(within, arrived);
}

LinkStatus DebugSession::wait(milliseconds within, bool& arrived) {
  arrived = false;
  unsigned address = 0;
  LinkStatus s = m_link.awaitStop(within, address);
  // No stop within the time is not a fault: Ok with `arrived` false.
  if (s == LinkStatus::NoAnswer) return LinkStatus::Ok;  // it runs
  if (s != LinkStatus::Ok) return s;
  arrived = m_stopped = true;
  m_address = address;
  return s;
}

LinkStatus DebugSession::interrupt(milliseconds within, bool& arrived) {
  arrived = m_stopped;
  // a statement that takes long (WAIT) may let one byte go by unseen: a few, spaced
  constexpr int kTries = 5;
  // The time is shared among the tries: with 1000 ms, each of the five listens 200 ms. It ends at
  // the first stop, and sends nothing if the session is already stopped.
  for (int k = 0; k < kTries && !arrived; ++k) {
    if (LinkStatus s = m_link.sendByte(0); s != LinkStatus::Ok) return s;
    if (LinkStatus s = wait(within / kTries, arrived); s != LinkStatus::Ok) return s;
  }
  return LinkStatus::Ok;
}

LinkStatus DebugSession::run(milliseconds within, bool& arrived, std::optional<unsigned> alsoAt) {
  arrived = false;
  // run() and step() without a stop return Unexpected and leave the link untouched.
  if (!m_stopped) return LinkStatus::Unexpected;
  if (LinkStatus s = sendBreakpoints(false, alsoAt); s != LinkStatus::Ok) return s;
  return resume(within, arrived);
}

LinkStatus DebugSession::step(milliseconds within) {
  if (!m_stopped) return LinkStatus::Unexpected;
  if (LinkStatus s = sendBreakpoints(true, {}); s != LinkStatus::Ok) return s;
  bool arrived = false;
  LinkStatus s = resume(within, arrived);
  // Unlike run(), step() reports no stop within the time as NoAnswer.
  return s == LinkStatus::Ok && !arrived ? LinkStatus::NoAnswer : s;
}

LinkStatus DebugSession::release() {
  // Not stopped: there is nothing to release, so Ok.
  if (!m_stopped) return LinkStatus::Ok;
  uint16_t none[kBreakpoints] = {};
  // The all-zero list is sent before go, so the program does not stop again at a breakpoint.
  if (LinkStatus s = m_link.setBreakpoints(none); s != LinkStatus::Ok) return s;
  m_stopped = false;
  return m_link.go();
}

LinkStatus DebugSession::readBytes(unsigned address, int count, std::vector<uint8_t>& bytes) {
  bytes.clear();
  std::vector<uint8_t> part;
  while (count > 0) {
    // 14-bit cores reach RAM through an 8-bit pointer: no read crosses a 256-byte line
    int n = std::min({count, kChunk, static_cast<int>(256 - (address & 0xFF))});
    if (LinkStatus s = m_link.readData(false, address, n, part); s != LinkStatus::Ok) return s;
    bytes.insert(bytes.end(), part.begin(), part.end());
    address += static_cast<unsigned>(n);
    count -= n;
  }
  return LinkStatus::Ok;
}

long long DebugSession::decode(const Variable& v, const uint8_t* bytes) {
  // A bit variable takes bit `v.bit` of the first byte only.
  if (v.kind == VarKind::Bit) return (bytes[0] >> v.bit) & 1;
  unsigned long long value = 0;
  for (int k = v.bytes() - 1; k >= 0; --k) value = value << 8 | bytes[k];  // low byte first
  const int bits = 8 * v.bytes();
  // A 2-byte signed value read as FE FF gives FFFEh; its top bit is set, so 65534 - 65536 = -2.
  if (v.isSigned && (value >> (bits - 1)) & 1) return static_cast<long long>(value) - (1LL << bits);
  return static_cast<long long>(value);
}

LinkStatus DebugSession::read(const Variable& v, int index, long long& value) {
  std::vector<uint8_t> bytes;
  // An element lies `index` times its size past the start: element 3 of a 2-byte array is 6 bytes
  // in.
  unsigned address = v.address + static_cast<unsigned>(index * v.bytes());
  if (LinkStatus s = readBytes(address, v.bytes(), bytes); s != LinkStatus::Ok) return s;
  value = decode(v, bytes.data());
  return LinkStatus::Ok;
}

LinkStatus DebugSession::readAll(const std::vector<const Variable*>& vars, std::vector<long long>& values) {
  struct Want {
    unsigned first, end;  // the range of bytes
    size_t index;
  };
  std::vector<Want> wants;
  // Each want keeps its place in `vars`, so the values come back in the caller's order after
  // sorting by address.
  for (size_t k = 0; k < vars.size(); ++k)
    wants.push_back({vars[k]->address, vars[k]->address + static_cast<unsigned>(vars[k]->bytes()), k});
  std::sort(wants.begin(), wants.end(), [](const Want& a, const Want& b) { return a.first < b.first; });
  values.assign(vars.size(), 0);
  for (size_t k = 0; k < wants.size();) {
    unsigned first = wants[k].first, end = wants[k].end;
    size_t last = k;
    // Joins the next variable while it starts within kJoinGap bytes of the range's end and the
    // whole range stays within kChunk. For example, 20h (2 bytes) and 28h (1 byte) become one
    // 10-byte read from 20h to 29h.
    while (last + 1 < wants.size() && wants[last + 1].first <= end + kJoinGap &&
           std::max(end, wants[last + 1].end) - first <= kChunk)
      end = std::max(end, wants[++last].end);
    std::vector<uint8_t> bytes;
    // Any bytes in the gaps are read along with the rest and then ignored.
    if (LinkStatus s = readBytes(first, static_cast<int>(end - first), bytes); s != LinkStatus::Ok) return s;
    for (size_t j = k; j <= last; ++j)
      values[wants[j].index] = decode(*vars[wants[j].index], &bytes[wants[j].first - first]);
    k = last + 1;
  }
  return LinkStatus::Ok;
}

LinkStatus DebugSession::write(const Variable& v, int index, long long value, bool& fits) {
  // The allowed ranges follow from the size: 1 byte signed is -128..127, 2 bytes unsigned is
  // 0..65535, and an unsigned bit is 0..1. A value outside gives `fits` false and Ok, with nothing
  // written.
  const int bits = v.kind == VarKind::Bit ? 1 : 8 * v.bytes();
  const long long low = v.isSigned ? -(1LL << (bits - 1)) : 0;
  const long long high = v.isSigned ? (1LL << (bits - 1)) - 1 : (1LL << bits) - 1;
  fits = value >= low && value <= high;
  if (!fits) return LinkStatus::Ok;
  const unsigned address = v.address + static_cast<unsigned>(index * v.bytes());
  // A bit is written by reading its byte and writing it back with only that bit changed, so the
  // other seven bits keep their values.
  if (v.kind == VarKind::Bit) {
    std::vector<uint8_t> now;
    if (LinkStatus s = readBytes(address, 1, now); s != LinkStatus::Ok) return s;
    uint8_t byte = static_cast<uint8_t>(value ? now[0] | (1 << v.bit) : now[0] & ~(1 << v.bit));
    return m_link.writeRam(address, byte);
  }
  const auto raw = static_cast<unsigned long long>(value);
  // The bytes are written one writeRam each, low byte first. A fault part way leaves the earlier
  // bytes already written.
  for (int k = 0; k < v.bytes(); ++k)
    if (LinkStatus s =
            m_link.writeRam(address + static_cast<unsigned>(k), static_cast<uint8_t>(raw >> (8 * k)));
        s != LinkStatus::Ok)
      return s;
  return LinkStatus::Ok;
}

}  // namespace ky::host
