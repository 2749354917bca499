#include "compiler/core/optimizer.h"
#include "compiler/core/operand.h"
#include "compiler/core/target.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <optional>
#include <set>

namespace ky::compiler {

namespace {

constexpr const char* kMarker = "><";
constexpr size_t kMnemonicColumn = 10;  // 0-based: column 11
constexpr size_t kOperandColumn = 20;   // 0-based: column 21

std::string mnemonic(const std::string& line, size_t n) {
  return line.size() > kMnemonicColumn ? line.substr(kMnemonicColumn, n) : std::string();
}
std::string operandField(const std::string& line) {
  return line.size() > kOperandColumn ? line.substr(kOperandColumn) : std::string();
}
void commentOut(std::string& line) {
  if (!line.empty()) line[0] = ';';
}

const std::string kBcf5 = "          bcf       status,5";
const std::string kBsf5 = "          bsf       status,5";
const std::string kBcf6 = "          bcf       status,6";
const std::string kBsf6 = "          bsf       status,6";

// "B1~160" left in an operand by a generator: the bank tag goes, the address stays.
void dropBankTag(std::string& line) {
  size_t p = line.find('~');
  if (p == std::string::npos || p < 2) return;
  if (IsOperandKind(line[p - 2])) line.erase(p - 2, 3);
}

// The skip instructions: a line after one of them may not have run.
bool skipsNext(const std::string& line) {
  static const char* const kSkips[] = {"btfsc",  "btfss",  "decfsz", "incfsz", "cpfseq",
                                       "cpfsgt", "cpfslt", "tstfsz", "infsnz", "dcfsnz"};
  std::string m = mnemonic(line, 6);
  m = m.substr(0, m.find(' '));
  return std::any_of(std::begin(kSkips), std::end(kSkips), [&](const char* k) { return m == k; });
}

// Rule 3: "movwf X" then "movf X,w" reloads what W still holds. Only the same register counts
// (comparing a part of the names dropped the load of ARG1 after "movwf 21"), and only when both
// lines surely ran in a row: no label on the load, no skip before the store.
std::optional<long> registerAddress(const CompilerState& s, std::string text);

bool reloadsStoredValue(const std::string& line, const std::array<std::string, 4>& w) {
  const std::string& previous = w[3];
  if (mnemonic(line, 5) != "movf " || mnemonic(previous, 6) != "movwf " || !line.starts_with(" ") ||
      previous.starts_with(";"))
    return false;
  for (int k = 2; k >= 0; --k) {
    if (w[k].starts_with(";")) continue;  // comments between skip and store change nothing
    if (skipsNext(w[k])) return false;
    break;
  }
  std::string load = operandField(line);
  std::string stored = operandField(previous);
  return !stored.empty() && load == stored + ",w";
}

// The same for a load written "movf X,W" on a 14-bit core, where source comments (and bank
// selections the pass has already dropped) may stand between store and load. X must be general
// RAM (a port reads its pins, not W), and the load goes only when the next instruction sets Z
// itself (reloadKeepsNoFlag), since a ",W" load may be kept for its Z flag further on.
bool reloadsStoredValueUpper(const CompilerState& s, const std::string& line,
                             const std::array<std::string, 4>& w) {
  if (!TargetOf(s).hasMidrangeShortForms() || s.PlainCode || mnemonic(line, 5) != "movf " ||
      !line.starts_with(" "))
    return false;
  int store = 3;
  while (store >= 0 && w[store].starts_with(";")) --store;
  if (store < 1 || mnemonic(w[store], 6) != "movwf " || !w[store].starts_with(" ")) return false;
  int before = store - 1;
  while (before >= 0 && w[before].starts_with(";")) --before;
  if (before < 0 || skipsNext(w[before])) return false;
  std::string stored = operandField(w[store]);
  if (stored.empty() || operandField(line) != stored + ",W") return false;
  std::optional<long> address = registerAddress(s, stored);
  return address && (*address & 0x7F) >= 0x20;
}

// Instructions that set Z without reading it: after one of them the Z of a dropped load is lost
// anyway.
bool setsZeroFlag(const std::string& line) {
  if (!line.starts_with(" ")) return false;
  std::string m = mnemonic(line, 6);
  m = m.substr(0, m.find(' '));
  static const char* const kSetters[] = {"addwf", "subwf", "andwf", "iorwf", "xorwf", "movf",
                                         "incf",  "decf",  "comf",  "clrf",  "clrw",  "addlw",
                                         "sublw", "andlw", "iorlw", "xorlw"};
  return std::any_of(std::begin(kSetters), std::end(kSetters), [&](const char* k) { return m == k; });
}

// Rule 4 ("addwf X,w" then "movf X,w") is not applied: W then holds the sum, not X, so the load
// is always needed.

bool unreachableJump(const std::string& line, const std::string& previous) {
  return mnemonic(line, 4) == "goto" && mnemonic(previous, 4) == "goto" &&
         !operandField(previous).starts_with("$") && !line.starts_with("$$") && !line.starts_with("$\xB0") &&
         !line.starts_with("$_") && !previous.starts_with(";");
}

bool clrwdtAfterJump(const std::string& line, const std::string& previous, const char* jump) {
  size_t n = std::string(jump).size();
  return mnemonic(line, 6) == "clrwdt" && mnemonic(previous, n) == jump && !previous.starts_with(";") &&
         line.starts_with(" ");
}

// "movf x,w" also sets the Z flag, which "movwf" does not: a reload is dropped only when the
// next instruction does not test that flag.
bool testsZeroFlag(const std::string& line) {
  std::string m = mnemonic(line, 6);
  m = m.substr(0, m.find(' '));
  std::string operand = operandField(line);
  std::transform(operand.begin(), operand.end(), operand.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  static const char* const kZeroJumps[] = {"jz", "jnz", "bz", "bnz", "skpz", "skpnz"};
  if (std::any_of(std::begin(kZeroJumps), std::end(kZeroJumps), [&](const char* j) { return m == j; }))
    return true;
  return (m == "btfsc" || m == "btfss") &&
         (operand.starts_with("status,2") || operand.starts_with("status,z"));
}

// Registers every bank reaches at the same address on the 14-bit cores: the core registers, and
// 70h..7Fh on the parts whose top 16 bytes are common RAM (the runtime registers lie there).
bool commonRamDevice(const CompilerState& s) {
  static const char* const kParts[] = {"16F87", "16F62", "16F64", "16F88"};
  const std::string& d = s.Device.DeviceName;
  return std::any_of(std::begin(kParts), std::end(kParts), [&](const char* p) { return d.starts_with(p); });
}

std::optional<long> registerAddress(const CompilerState& s, std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  long extra = 0;
  if (size_t plus = text.find('+'); plus != std::string::npos) {
    std::string k = text.substr(plus + 1);
    if (k.empty() || k.size() > 2 || !std::all_of(k.begin(), k.end(), ::isdigit)) return std::nullopt;
    extra = std::stol(k);
    text.resize(plus);
  }
  if (!text.empty() && std::all_of(text.begin(), text.end(), ::isdigit) && text.size() < 6)
    return std::stol(text) + extra;
  for (auto it = s.Symbols.rbegin(); it != s.Symbols.rend(); ++it)
    if (it->name == text) {
      std::optional<ResolvedOperand> r = ParseResolved(it->replacement);
      if (!r || r->kind != 'X' || !r->bit().empty()) return std::nullopt;
      return r->bank * 128L + r->offset() + extra;
    }
  return std::nullopt;
}

// An instruction that does the same whatever bank is selected and cannot skip or jump: a literal
// operation, or a file operation on a register all banks share (not the bank bits themselves).
bool bankIndependent(const CompilerState& s, const std::string& line) {
  if (!line.starts_with(" ")) return false;
  std::string m = mnemonic(line, 6);
  m = m.substr(0, m.find(' '));
  static const char* const kLiteral[] = {"movlw", "addlw", "sublw", "andlw", "iorlw", "xorlw", "clrw"};
  if (std::any_of(std::begin(kLiteral), std::end(kLiteral), [&](const char* k) { return m == k; }))
    return true;
  static const char* const kFile[] = {"movf", "movwf", "addwf", "subwf", "andwf", "iorwf", "xorwf", "incf",
                                      "decf", "clrf",  "comf",  "rlf",   "rrf",   "swapf", "bcf",   "bsf"};
  if (std::none_of(std::begin(kFile), std::end(kFile), [&](const char* k) { return m == k; })) return false;
  std::string operand = operandField(line);
  std::string reg = operand.substr(0, operand.find(','));
  std::optional<long> address = registerAddress(s, reg);
  if (!address || *address > 0x7F) return false;
  if (*address == 3)
    return (m == "bcf" || m == "bsf") && operand.size() > reg.size() + 1 && operand[reg.size() + 1] >= '0' &&
           operand[reg.size() + 1] <= '2';
  if (*address == 0 || *address == 2 || *address == 4 || *address == 0x0A || *address == 0x0B) return true;
  return *address >= 0x70 && commonRamDevice(s);
}

// "bcf status,5", one or two bank-independent instructions, "bsf status,5": bank 1 may stay
// selected. No label can stand between them, and none of them skips.
bool needlessBankOneExit(const CompilerState& s, const std::string& line,
                         const std::array<std::string, 4>& w) {
  if (line != kBsf5 || !TargetOf(s).hasMidrangeShortForms() || s.OldVar || s.PlainCode) return false;
  if (w[2] == kBcf5 && bankIndependent(s, w[3])) return true;
  return w[1] == kBcf5 && bankIndependent(s, w[2]) && bankIndependent(s, w[3]);
}

// The window W0 (oldest) .. W3 (the line before L). Returns true when L is a reload that may go
// once the next line shows the flags do not matter.
enum class Reload { None, UnlessZeroTested, IfZeroSet };

// inRoutine: the line lies in a runtime routine ($$ label). The bank and ",W" rules leave the
// routines as written, so that their timing stays exactly as specified.
Reload applyRules(CompilerState& s, std::string& line, std::array<std::string, 4>& w, bool inRoutine) {
  if (line == kBsf5 && w[3] == kBcf5) {
    commentOut(line);
    commentOut(w[3]);
  } else if (line == kBsf6 && w[3] == kBsf5 && w[1] == kBcf6 && w[0] == kBcf5 &&
             mnemonic(w[2], 5) == "movlw") {
    for (std::string* l : {&w[0], &w[1], &w[3], &line}) commentOut(*l);
  } else if (!inRoutine && needlessBankOneExit(s, line, w)) {
    commentOut(line);
    commentOut(w[2] == kBcf5 ? w[2] : w[1]);
  } else if (reloadsStoredValue(line, w)) {
    return Reload::UnlessZeroTested;
  } else if (!inRoutine && reloadsStoredValueUpper(s, line, w)) {
    return Reload::IfZeroSet;
  } else if (unreachableJump(line, w[3]) || clrwdtAfterJump(line, w[3], "goto") ||
             clrwdtAfterJump(line, w[3], "retlw")) {
    commentOut(line);
    --s.ProgramWords;
  }
  return Reload::None;
}

// --- Bank tracking across statements ---
// Every statement leaves bank 0 selected, so a run of statements on bank-1 variables selects and
// leaves bank 1 again and again. Over the whole program text two rewrites keep every register
// access in the bank it had: a bank select is dropped when no instruction depends on that bank bit
// before the bit is written again (on every path), and then a select that writes the value the bit
// surely holds already. Anything the pass does not understand counts as reading both bits and
// leaving them unknown.

enum class NodeKind { Select, Transparent, Use, Barrier, Skip, Goto, CondJump, End };

struct Node {
  size_t line = 0;
  NodeKind kind = NodeKind::Barrier;
  int bit = 0;             // Select: 0 for RP0 (status,5), 1 for RP1 (status,6)
  int value = 0;           // Select: the value written
  std::string target;      // Goto, CondJump: the label, lower case
  bool labelled = false;   // a label stands on the instruction's own line
  bool entry = false;      // reached from somewhere the text does not show
  bool removable = false;  // outside the runtime routines and the frame before the program
  bool open = false;       // runs past the end of the text
  bool readsBank = false;  // Skip: its register lies in a bank
  std::vector<size_t> next;
};

const std::string kMainProgram = ";*****  main program  *****";

std::string lowerCopy(std::string t) {
  std::transform(t.begin(), t.end(), t.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return t;
}

bool labelChar(unsigned char c) {
  return std::isalnum(c) || c == '_' || c == '$' || c == '.' || c == '?' || c == '@' || c >= 0x80;
}

std::vector<std::string> splitFields(const std::string& text) {
  std::vector<std::string> fields;
  std::string code = text.substr(0, text.find(';'));
  size_t p = 0;
  while (p < code.size()) {
    while (p < code.size() && (code[p] == ' ' || code[p] == '\t')) ++p;
    size_t b = p;
    while (p < code.size() && code[p] != ' ' && code[p] != '\t') ++p;
    if (p > b) fields.push_back(code.substr(b, p - b));
  }
  return fields;
}

void addNames(const std::string& text, std::set<std::string>& names) {
  std::string lower = lowerCopy(text.substr(0, text.find(';')));
  for (size_t p = 0; p < lower.size();) {
    if (!labelChar(static_cast<unsigned char>(lower[p]))) {
      ++p;
      continue;
    }
    size_t b = p;
    while (p < lower.size() && labelChar(static_cast<unsigned char>(lower[p]))) ++p;
    names.insert(lower.substr(b, p - b));
  }
}

// movwf PCL, or a file operation on PCL writing back: a computed jump.
bool writesPcl(const CompilerState& s, const std::string& m, const std::string& operand) {
  std::string reg = operand.substr(0, operand.find(','));
  if (registerAddress(s, reg) != 2L) return false;
  if (m == "movwf") return true;
  std::string dest =
      operand.find(',') == std::string::npos ? "f" : lowerCopy(operand.substr(operand.find(',') + 1));
  return dest != "w" && dest != "0";
}

NodeKind classify(const CompilerState& s, const std::string& m, const std::string& operand,
                  const std::string& line, Node& n) {
  static const char* const kCondJumps[] = {"jz", "jnz", "jc", "jnc", "jdc"};
  static const char* const kSkips[] = {"btfsc", "btfss", "decfsz", "incfsz"};
  static const char* const kFile[] = {"movf", "movwf", "addwf", "subwf", "andwf",  "iorwf", "xorwf",
                                      "incf", "decf",  "clrf",  "comf",  "rlf",    "rrf",   "swapf",
                                      "bcf",  "bsf",   "btfsc", "btfss", "decfsz", "incfsz"};
  auto in = [&](const auto& list) {
    return std::any_of(std::begin(list), std::end(list), [&](const char* k) { return m == k; });
  };
  std::string op = lowerCopy(operand);
  if ((m == "bcf" || m == "bsf") && (op == "status,5" || op == "status,6")) {
    n.bit = op.back() == '5' ? 0 : 1;
    n.value = m == "bsf";
    return NodeKind::Select;
  }
  if (m == "goto") return (n.target = op, NodeKind::Goto);
  if (in(kCondJumps)) return (n.target = op, NodeKind::CondJump);
  if (m == "return" || m == "retlw" || m == "retfie") return NodeKind::End;
  if (m == "nop" || m == "clrwdt") return NodeKind::Transparent;
  if (!in(kFile) && bankIndependent(s, line)) return NodeKind::Transparent;
  if (!in(kFile)) return NodeKind::Barrier;
  std::optional<long> address = registerAddress(s, operand.substr(0, operand.find(',')));
  if (!address || (*address & 0x7F) == 3 || writesPcl(s, m, operand)) return NodeKind::Barrier;
  if (in(kSkips)) {
    // a skip reads its register like any other instruction: one in a bank is read there
    long a = *address;
    n.readsBank = a > 0x7F || !(a == 0 || a == 2 || a == 4 || a == 0x0A || a == 0x0B ||
                                (a >= 0x70 && commonRamDevice(s)));
    return NodeKind::Skip;
  }
  return bankIndependent(s, line) ? NodeKind::Transparent : NodeKind::Use;
}

std::vector<Node> readProgram(const CompilerState& s, const std::vector<std::string>& lines) {
  std::vector<Node> nodes;
  std::map<std::string, size_t> labelAt;  // label -> node it stands before
  std::set<std::string> escaped;          // labels named anywhere but as a jump target
  std::vector<std::string> pending;
  bool inRoutine = false, inProgram = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line == kMainProgram) inProgram = true;
    if (line.empty() || line[0] == ';') continue;
    std::vector<std::string> f = splitFields(line);
    if (f.empty()) continue;
    size_t first = 0;
    if (line[0] != ' ' && line[0] != '\t') {
      std::string label = lowerCopy(f[0]);
      if (label.ends_with(':')) label.pop_back();
      pending.push_back(label);
      inRoutine = label.starts_with("$$");
      // what the frame adds behind the end keeps its text, like the runtime routines
      if (label ==
          "$\xb0"
          "end_x")
        inProgram = false;
      first = 1;
    }
    if (f.size() <= first) continue;
    Node n;
    n.line = i;
    n.labelled = first == 1;
    std::string m = lowerCopy(f[first]);
    std::string operand = f.size() > first + 1 ? f[first + 1] : std::string();
    n.kind = first == 0 ? classify(s, m, operand, line, n) : NodeKind::Barrier;
    if (first == 1 && (m == "goto" || m == "return" || m == "retlw" || m == "retfie")) {
      n.kind = m == "goto" ? NodeKind::Goto : NodeKind::End;
      n.target = lowerCopy(operand);
    }
    n.removable = inProgram && !inRoutine && !n.labelled;
    if (n.kind != NodeKind::Goto && n.kind != NodeKind::CondJump)
      for (size_t k = first + 1; k < f.size(); ++k) addNames(f[k], escaped);
    for (const std::string& l : pending) labelAt[l] = nodes.size();
    pending.clear();
    nodes.push_back(std::move(n));
  }
  const size_t count = nodes.size();
  std::vector<bool> labelled(count + 1, false);
  for (const auto& [label, at] : labelAt) labelled[at] = true;
  auto jumpTarget = [&](const Node& n) -> std::optional<size_t> {
    auto it = labelAt.find(n.target);
    if (it == labelAt.end()) return std::nullopt;
    return it->second;
  };
  // a jump to something not a plain label: no path through it can be followed
  for (Node& n : nodes)
    if ((n.kind == NodeKind::Goto || n.kind == NodeKind::CondJump) && !jumpTarget(n))
      n.kind = NodeKind::Barrier;
  for (const auto& [label, at] : labelAt)
    if (escaped.count(label) && at < count) nodes[at].entry = true;
  for (size_t k = 0; k < count; ++k) {
    Node& n = nodes[k];
    bool falls = n.kind != NodeKind::Goto && n.kind != NodeKind::End;
    if (falls && k + 1 < count) n.next.push_back(k + 1);
    if (n.kind == NodeKind::Goto || n.kind == NodeKind::CondJump) n.next.push_back(*jumpTarget(n));
    if (n.kind == NodeKind::Skip && k + 2 < count) {
      n.next.push_back(k + 2);
      // a skip over the first word of a jump lands on its goto
      const Node& skipped = nodes[k + 1];
      if (skipped.kind == NodeKind::CondJump) n.next.push_back(*jumpTarget(skipped));
    }
    if ((falls && k + 1 == count) || (n.kind == NodeKind::Skip && k + 2 >= count)) n.open = true;
    // the line after a goto or return is reached only by a jump to its label, or from a table
    if (!falls && k + 1 < count && !labelled[k + 1]) nodes[k + 1].entry = true;
  }
  if (count) nodes[0].entry = true;
  return nodes;
}

// Per bank bit: which instructions' bits are read later before being written (backward), and which
// value each bit surely has in front of each instruction (forward; -1 unknown, -2 not reached).
std::vector<std::array<bool, 2>> liveAfter(const std::vector<Node>& nodes) {
  std::vector<std::array<bool, 2>> in(nodes.size(), {false, false}), out(nodes.size(), {false, false});
  for (bool changed = true; changed;) {
    changed = false;
    for (size_t k = nodes.size(); k-- > 0;) {
      const Node& n = nodes[k];
      std::array<bool, 2> o = {n.open, n.open};
      for (size_t j : n.next) o = {o[0] || in[j][0], o[1] || in[j][1]};
      std::array<bool, 2> i = o;
      if (n.kind == NodeKind::Select) i[n.bit] = false;
      else if (n.kind == NodeKind::Use || n.kind == NodeKind::Barrier || n.kind == NodeKind::End ||
               n.readsBank)
        i = {true, true};
      if (i != in[k] || o != out[k]) changed = true;
      in[k] = i;
      out[k] = o;
    }
  }
  return out;
}

std::vector<std::array<int, 2>> knownBefore(const std::vector<Node>& nodes,
                                            const std::vector<bool>& dropped) {
  auto join = [](int a, int b) { return a == -2 ? b : b == -2 ? a : a == b ? a : -1; };
  std::vector<std::array<int, 2>> in(nodes.size(), {-2, -2});
  for (size_t k = 0; k < nodes.size(); ++k)
    if (nodes[k].entry) in[k] = {-1, -1};
  for (bool changed = true; changed;) {
    changed = false;
    for (size_t k = 0; k < nodes.size(); ++k) {
      const Node& n = nodes[k];
      std::array<int, 2> o = in[k];
      if (n.kind == NodeKind::Select && !dropped[k]) o[n.bit] = n.value;
      else if (n.kind == NodeKind::Barrier) o = {-1, -1};
      for (size_t j : n.next) {
        std::array<int, 2> v = {join(in[j][0], o[0]), join(in[j][1], o[1])};
        if (v != in[j]) {
          in[j] = v;
          changed = true;
        }
      }
    }
  }
  return in;
}

// A select right behind a skip is what the skip passes over, and must stay.
void trackBanks(CompilerState& s, std::vector<std::string>& lines) {
  if (!TargetOf(s).hasMidrangeShortForms() || s.PlainCode || s.OldVar) return;
  std::vector<Node> nodes = readProgram(s, lines);
  auto mayGo = [&](size_t k) {
    return nodes[k].kind == NodeKind::Select && nodes[k].removable &&
           (k == 0 || nodes[k - 1].kind != NodeKind::Skip);
  };
  std::vector<bool> dropped(nodes.size(), false);
  std::vector<std::array<bool, 2>> live = liveAfter(nodes);
  for (size_t k = 0; k < nodes.size(); ++k)
    if (mayGo(k) && !live[k][nodes[k].bit]) dropped[k] = true;
  std::vector<std::array<int, 2>> known = knownBefore(nodes, dropped);
  for (size_t k = 0; k < nodes.size(); ++k)
    if (mayGo(k) && known[k][nodes[k].bit] == nodes[k].value) dropped[k] = true;
  for (size_t k = 0; k < nodes.size(); ++k)
    if (dropped[k]) {
      commentOut(lines[nodes[k].line]);
      --s.ProgramWords;
    }
}

}  // namespace

std::vector<std::string> OptimizeOutput(CompilerState& s, const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  out.reserve(lines.size() + 4);
  std::array<std::string, 4> w = {kMarker, kMarker, kMarker, kMarker};
  bool inRoutine = false;
  Reload pendingReload = Reload::None;  // W3 is a reload that may go, depending on this line
  for (std::string line : lines) {
    std::replace(line.begin(), line.end(), '\t', ' ');
    dropBankTag(line);
    bool instruction = !line.empty() && line[0] != ';';
    if (instruction && !line.starts_with(" ")) inRoutine = line.starts_with("$$");
    // a label may be reached with other flags, and a comment leaves the next line unknown
    bool dropReload = instruction && line.starts_with(" ") &&
                      ((pendingReload == Reload::UnlessZeroTested && !testsZeroFlag(line)) ||
                       (pendingReload == Reload::IfZeroSet && setsZeroFlag(line)));
    if (dropReload) {
      commentOut(w[3]);
      --s.ProgramWords;
    }
    pendingReload = instruction ? applyRules(s, line, w, inRoutine) : Reload::None;
    if (w[0] != kMarker) out.push_back(w[0]);
    w = {std::move(w[1]), std::move(w[2]), std::move(w[3]), std::move(line)};
  }
  for (auto& l : w) out.push_back(std::move(l));
  trackBanks(s, out);
  return out;
}

}  // namespace ky::compiler
