#include "assembler/pager.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <unordered_map>

#include "assembler/expression.h"
#include "assembler/instruction_set.h"
#include "assembler/source_line.h"
#include "assembler/tool_run.h"
#include "common/textfile.h"

namespace za {
namespace {

// How a transfer of control needs its page bits.
enum class Transfer { None, Jump, Call, Conditional, LongCall };

struct TransferKind {
  std::string_view mnemonic;
  Transfer transfer;
  int targetOperand;
};
// clang-format off
constexpr std::array<TransferKind, 12> kTransfers = {{
    {"goto", Transfer::Jump, 0},         {"call", Transfer::Call, 0},
    {"jz", Transfer::Conditional, 0},    {"jnz", Transfer::Conditional, 0},
    {"jc", Transfer::Conditional, 0},    {"jnc", Transfer::Conditional, 0},
    {"jdc", Transfer::Conditional, 0},   {"jb", Transfer::Conditional, 2},
    {"jnb", Transfer::Conditional, 2},   {"cc", Transfer::Conditional, 0},
    {"lcall", Transfer::LongCall, 0},    {"ljmp", Transfer::None, 0},
}};
// clang-format on

const TransferKind* transferOf(std::string_view lowerMnemonic) {
  for (const auto& t : kTransfers)
    if (t.mnemonic == lowerMnemonic) return &t;
  return nullptr;
}

bool isSkip(std::string_view m) { return m == "btfsc" || m == "btfss" || m == "decfsz" || m == "incfsz"; }

// Execution never falls through these, so crossing a page boundary behind them needs nothing.
bool endsFlow(std::string_view m) {
  return m == "goto" || m == "ljmp" || m == "return" || m == "retlw" || m == "retfie";
}

// movwf PC (or addwf PC,F) is a computed jump: what follows it is a table, never reached by falling
// through, and a page selection put in front of it would shift every entry.
bool writesProgramCounter(const SourceLine& line) {
  if ((line.lowerMnemonic != "movwf" && line.lowerMnemonic != "addwf") || line.operands.empty()) return false;
  const std::string target = toLower(line.operands[0]);
  if (target != "pc" && target != "pcl" && target != "2" && target != "02h" && target != "0x02" &&
      target != "2h")
    return false;
  if (line.lowerMnemonic == "movwf" || line.operands.size() < 2) return true;
  const std::string destination = toLower(line.operands[1]);
  return destination == "f" || destination == "1";
}

using Decorations = std::map<int, std::pair<std::vector<std::string>, std::vector<std::string>>>;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The label field of a line as written: "FAR" of "FAR       goto FAR", "L1:" of "L1: nop".
std::string_view labelField(std::string_view line) {
  if (line.empty() || isBlank(line[0]) || line[0] == ';') return {};
  size_t end = 0;
  while (end < line.size() && !isBlank(line[end]) && line[end] != ';' && line[end] != ':') ++end;
  if (end < line.size() && line[end] == ':') ++end;
  return line.substr(0, end);
}

// "          bcf       0Ah,3" with the label "FAR" becomes "FAR       bcf       0Ah,3".
std::string withLabel(std::string_view label, const std::string& line) {
  std::string body = line.substr(std::min(line.find_first_not_of(" \t"), line.size()));
  std::string out(label);
  out.append(label.size() < 10 ? 10 - label.size() : 1, ' ');
  return out + body;
}

// The line with its label field blanked, so that the label can be put back in the same place.
std::string withoutLabel(const std::string& line, size_t labelSize) {
  return std::string(labelSize, ' ') + line.substr(labelSize);
}

// A label whose line the pager prefixed stands on the first added line (calls and jumps to it
// must run the page selection); the text of the compiler is the one with the label back home.
void restoreMovedLabel(std::string_view label, std::string& line) {
  bool blanked = line.size() >= label.size() && line.find_first_not_of(' ') >= label.size();
  line = blanked ? std::string(label) + line.substr(label.size()) : std::string(label) + " " + line;
}

class Pager {
 public:
  Pager(const std::vector<std::string>& source, const AssemblerOptions& options) : m_options(options) {
    std::string_view movedLabel;
    for (size_t i = 0; i < source.size(); ++i) {
      if (source[i].find(kPagerMark) != std::string::npos) {  // added by an earlier run
        if (std::string_view l = labelField(source[i]); !l.empty()) movedLabel = l;
        continue;
      }
      m_original.push_back(source[i]);
      m_inputLine.push_back(static_cast<int>(i + 1));
      if (!movedLabel.empty()) restoreMovedLabel(movedLabel, m_original.back());
      movedLabel = {};
    }
    m_hadMarks = m_original.size() != source.size();
  }

  PagerResult run(const std::vector<std::string>& source) {
    PagerResult r;
    Assembly first = assemble(m_original, m_options);
    m_device = first.device;
    // An 18-series call or goto reaches all program memory: there is nothing to page.
    if (m_device.deviceClass == DeviceClass::Series18) {
      r.lines = source;
      if (!m_hadMarks) r.assembly = std::move(first);
      return r;
    }
    if (!m_device.paged()) {
      checkSize(first, r);
      r.lines = m_hadMarks ? m_original : source;
      r.changed = m_hadMarks;
      r.assembly = std::move(first);
      return r;
    }
    Decorations current;
    Assembly a;
    for (r.rounds = 1; r.rounds <= kPagerMaxRounds; ++r.rounds) {
      build(current);
      // the first round adds nothing yet: its text is the compiler's, assembled above
      a = r.rounds == 1 ? std::move(first) : assemble(m_built, m_options);
      Decorations next = decorate(a);
      if (next == current) {
        if (int line = lineBeyondMemory(a); line > 0) {
          r.errors.push_back({line, programDoesNotFit(m_device)});
          r.lines = source;
          return r;
        }
        r.lines = m_built;
        r.changed = r.lines != source;
        r.assembly = std::move(a);
        return r;
      }
      current = std::move(next);
    }
    // Page bits that push the program past the part's end keep moving its jumps: that is the cause.
    if (int line = lineBeyondMemory(a); line > 0) r.errors.push_back({line, programDoesNotFit(m_device)});
    else
      r.errors.push_back(
          {0, "page selection does not settle after " + std::to_string(kPagerMaxRounds) + " rounds"});
    r.lines = source;
    return r;
  }

 private:
  void checkSize(const Assembly& a, PagerResult& r) {
    if (int i = firstEntryBeyondMemory(a); i >= 0)
      r.errors.push_back({m_inputLine[static_cast<size_t>(i)], programDoesNotFit(m_device)});
  }

  // The input line of the first instruction of a built text that lies past program memory; 0 when
  // all of it fits. Lines the pager added count as the next original line after them.
  int lineBeyondMemory(const Assembly& a) const {
    const int k = firstEntryBeyondMemory(a);
    if (k < 0) return 0;
    for (size_t j = static_cast<size_t>(k); j < m_origin.size(); ++j)
      if (m_origin[j] >= 0) return m_inputLine[static_cast<size_t>(m_origin[j])];
    return m_inputLine.empty() ? 0 : m_inputLine.back();
  }

  void build(const Decorations& d) {
    m_built.clear();
    m_origin.clear();
    for (size_t i = 0; i < m_original.size(); ++i) {
      auto it = d.find(static_cast<int>(i));
      std::string_view label = labelField(m_original[i]);
      if (it == d.end() || it->second.first.empty() || label.empty()) {
        if (it != d.end())
          for (const auto& l : it->second.first) add(l, -1);
        add(m_original[i], static_cast<int>(i));
      } else {
        // `call FAR` must arrive in front of the bits that FAR's own line needs
        const auto& before = it->second.first;
        add(withLabel(label, before[0]), -1);
        for (size_t k = 1; k < before.size(); ++k) add(before[k], -1);
        add(withoutLabel(m_original[i], label.size()), static_cast<int>(i));
      }
      if (it != d.end())
        for (const auto& l : it->second.second) add(l, -1);
    }
  }
  void add(const std::string& l, int origin) {
    m_built.push_back(l);
    m_origin.push_back(origin);
  }

  bool selectsWithMovlp() const { return m_device.core() == Core::Enhanced14; }

  // The lines that make the page bits name `page`: both bits, so the count never changes; on the
  // enhanced core one movlp, which reaches every page.
  std::vector<std::string> selectPage(int page) const {
    if (selectsWithMovlp()) {
      std::string operand = std::to_string(page * m_device.pageWords >> 8);
      operand.resize(20, ' ');
      return {"          movlp     " + operand + kPagerMark};
    }
    const CoreTraits& t = traitsOf(m_device.core());
    char reg[8];
    std::snprintf(reg, sizeof reg, "%02Xh", t.pageBitReg);
    std::vector<std::string> out;
    for (int k = 0; k < 2; ++k) {
      std::string m = (page >> k) & 1 ? "bsf       " : "bcf       ";
      std::string operand = std::string(reg) + "," + std::to_string(k == 0 ? t.pageBit0 : t.pageBit1);
      operand.resize(20, ' ');
      out.push_back("          " + m + operand + kPagerMark);
    }
    return out;
  }

  int pageOf(int address) const { return address / m_device.pageWords; }

  Decorations decorate(const Assembly& a) {
    std::unordered_map<std::string, int64_t> values;
    for (const auto& s : a.symbols) values[toUpper(s.name)] = s.value;
    SymbolLookup lookup = [&](std::string_view n) -> std::optional<int64_t> {
      auto it = values.find(toUpper(n));
      if (it == values.end()) return std::nullopt;
      return it->second;
    };
    Decorations d;
    int previous = -1;  // built index of the previous instruction of the compiler's text
    for (size_t k = 0; k < m_built.size(); ++k) {
      const ListingEntry& e = a.listing[k];
      if (m_origin[k] < 0 || e.address < 0 || e.wordCount == 0 ||
          e.address >= traitsOf(m_device.core()).idAddress)
        continue;
      SourceLine line = splitSourceLine(m_built[k], static_cast<int>(k + 1));
      markPageCrossing(a, previous, static_cast<int>(k), d);
      if (const TransferKind* t = transferOf(line.lowerMnemonic))
        selectForTransfer(a, line, *t, previous, static_cast<int>(k), lookup, d);
      previous = static_cast<int>(k);
    }
    return d;
  }

  // Falling through into the next page leaves the bits of the old one: select the new page.
  void markPageCrossing(const Assembly& a, int previous, int k, Decorations& d) {
    if (previous < 0) return;
    const ListingEntry& p = a.listing[previous];
    const ListingEntry& e = a.listing[k];
    bool sticky = m_stickyCrossings.count(m_origin[k]) > 0;
    // by last words: the goto of a jnc at 7FFh lies at 800h and must find the new page's bits
    int page = pageOf(e.address + e.wordCount - 1);
    if (!sticky && pageOf(p.address + p.wordCount - 1) == page) return;
    SourceLine prevLine = splitSourceLine(m_built[previous], previous + 1);
    if (endsFlow(prevLine.lowerMnemonic) || writesProgramCounter(prevLine)) return;
    if (p.address + p.wordCount < e.address - 8) return;  // an ORG lies between them
    m_stickyCrossings.insert(m_origin[k]);
    auto& before = d[m_origin[isSkip(prevLine.lowerMnemonic) ? previous : k]].first;
    auto sel = selectPage(page);
    before.insert(before.end(), sel.begin(), sel.end());
  }

  void selectForTransfer(const Assembly& a, const SourceLine& line, const TransferKind& t, int previous,
                         int k, const SymbolLookup& lookup, Decorations& d) {
    if (t.transfer == Transfer::None || static_cast<int>(line.operands.size()) <= t.targetOperand) return;
    // a transfer right behind the source's own movlp has its page chosen by the source
    if (previous >= 0 && !m_stickyTransfers.count(m_origin[k]) &&
        splitSourceLine(m_built[previous], previous + 1).lowerMnemonic == "movlp")
      return;
    const ListingEntry& e = a.listing[k];
    int jumpWord = e.address + e.wordCount - 1;  // the goto or call itself
    EvalResult target = evaluate(line.operands[t.targetOperand], e.address, lookup);
    if (!target.ok()) return;  // the assembler reports it
    int targetPage = pageOf(static_cast<int>(target.value));
    int ownPage = pageOf(jumpWord);
    // Once decorated, a line keeps its page selection even when the added lines have moved it
    // onto its target's page: dropping them would move it back, and the rounds would never end
    // (a call at 7FEh to 900h). Selecting the page one is already on is harmless.
    bool sticky = m_stickyTransfers.count(m_origin[k]) > 0;
    if (targetPage == ownPage && !sticky) return;
    m_stickyTransfers.insert(m_origin[k]);
    bool guarded = false;
    if (previous >= 0) {
      SourceLine prevLine = splitSourceLine(m_built[previous], previous + 1);
      guarded = isSkip(prevLine.lowerMnemonic) &&
                a.listing[previous].address + a.listing[previous].wordCount == e.address;
    }
    if (t.transfer != Transfer::LongCall) {
      // A skip in front must still skip the jump itself, so the bits go in front of the skip.
      auto& before = d[m_origin[guarded ? previous : k]].first;
      auto sel = selectPage(targetPage);
      before.insert(before.end(), sel.begin(), sel.end());
    }
    bool continuesHere = t.transfer != Transfer::Jump || guarded;
    if (continuesHere) {
      auto& after = d[m_origin[k]].second;
      auto sel = selectPage(pageOf(e.address + e.wordCount + (selectsWithMovlp() ? 1 : 2)));
      after.insert(after.end(), sel.begin(), sel.end());
    }
  }

  AssemblerOptions m_options;
  DeviceInfo m_device;
  std::vector<std::string> m_original;
  std::vector<int> m_inputLine;
  std::vector<std::string> m_built;
  std::vector<int> m_origin;
  bool m_hadMarks = false;
  std::set<int> m_stickyTransfers;  // original lines whose transfer has had page bits
  std::set<int> m_stickyCrossings;  // original lines that have had a fall-through selection
};

}  // namespace

PagerResult pageProgram(const std::vector<std::string>& source, const AssemblerOptions& options) {
  return Pager(source, options).run(source);
}

int runPager(const std::string& nameArgument, const std::string& programFolder, ky::FileSystem& files) {
  ToolRun run(nameArgument, programFolder, files);
  if (!run.readSource()) return 1;
  PagerResult r = pageProgram(run.source(), run.options());
  if (!r.errors.empty()) return run.fail(r.errors);
  if (r.changed && !files.writeLines(run.path(".SRC"), r.lines))
    return run.fail("cannot rewrite the source file: " + files.writeFailure());
  return run.succeed();
}

}  // namespace za
