#include "assembler/assembler.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "assembler/expression.h"
#include "assembler/instruction_set.h"

namespace za {
namespace {

enum class Directive { None, Equ, Org, End, List, Lrange, Device, Config, RawConfig, Dw, Ignored };

struct DirectiveName { std::string_view name; Directive directive; };
constexpr std::array<DirectiveName, 12> kDirectives = {{
    {"equ", Directive::Equ},       {"org", Directive::Org},         {"end", Directive::End},
    {"list", Directive::List},     {"lrange", Directive::Lrange},   {"device", Directive::Device},
    {"processor", Directive::Device}, {"config", Directive::Config}, {"__config", Directive::RawConfig},
    {"dw", Directive::Dw},         {"nolist", Directive::Ignored},  {"title", Directive::Ignored},
}};

Directive directiveOf(std::string_view lowerMnemonic) {
  for (const auto& d : kDirectives)
    if (d.name == lowerMnemonic) return d.directive;
  return Directive::None;
}

std::string hex4(int64_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(v & 0xFFFF));
  return buf;
}

struct Symbol {
  std::string name;
  bool isLabel = false;
  int line = 0;
  int64_t here = 0;            // address of the defining line, for "$" in an equate
  std::string_view expr;       // equates are evaluated when first needed
  std::string_view bitExpr;
  bool evaluated = false;
  bool evaluating = false;
  int64_t value = 0;
  int bit = -1;
};

class Assembler {
 public:
  Assembler(const std::vector<std::string>& lines, const AssemblerOptions& options)
      : m_text(lines), m_options(options) {
    m_out.image.assign(kImageWords, -1);
    m_out.listing.resize(lines.size());
    m_out.device = describeDevice("16C84", options.deviceFile);
  }

  Assembly run() {
    splitLines();
    layOutProgram();
    if (!m_fatal) encodeProgram();
    finishConfiguration();
    collectSymbolList();
    std::stable_sort(m_out.errors.begin(), m_out.errors.end(),
                     [](const AsmError& a, const AsmError& b) { return a.line < b.line; });
    return std::move(m_out);
  }

 private:
  // ---- reading -------------------------------------------------------------------------
  void splitLines() {
    m_lines.reserve(m_text.size());
    for (size_t i = 0; i < m_text.size(); ++i) {
      SourceLine l = splitSourceLine(m_text[i], static_cast<int>(i + 1));
      // A directive written in column 1 ("END", "ORG 0") is a directive, not a label.
      Directive d = directiveOf(toLower(l.label));
      if (!l.label.empty() && d != Directive::None && d != Directive::Equ &&
          directiveOf(l.lowerMnemonic) != Directive::Equ)
        l = splitWithoutLabel(m_text[i], l.number);
      m_lines.push_back(std::move(l));
    }
  }
  static SourceLine splitWithoutLabel(std::string_view text, int number) {
    std::string shifted = " " + std::string(text);
    SourceLine l = splitSourceLine(shifted, number);
    // The views must point into the caller's text, not into the temporary copy.
    auto rebase = [&](std::string_view v) {
      return v.empty() ? v : text.substr(static_cast<size_t>(v.data() - shifted.data()) - 1, v.size());
    };
    l.mnemonic = rebase(l.mnemonic);
    l.operandText = rebase(l.operandText);
    for (auto& o : l.operands) o = rebase(o);
    return l;
  }

  void error(int line, std::string text) { m_out.errors.push_back({line, std::move(text)}); }

  // ---- symbols ---------------------------------------------------------------------------
  static std::string key(std::string_view name) { return toUpper(name); }

  void defineLabel(const SourceLine& l) {
    Symbol s;
    s.name = std::string(l.label);
    s.isLabel = true;
    s.line = l.number;
    s.evaluated = true;
    s.value = m_address;
    addSymbol(std::move(s), l.number);
  }

  void defineEquate(const SourceLine& l) {
    if (l.label.empty()) return error(l.number, "EQU needs a name in column 1");
    if (l.operands.empty() || l.operands.size() > 2 || l.operands[0].empty())
      return error(l.number, "EQU needs a value (and optionally \",bit\")");
    Symbol s;
    s.name = std::string(l.label);
    s.line = l.number;
    s.here = m_address;
    s.expr = l.operands[0];
    if (l.operands.size() == 2) s.bitExpr = l.operands[1];
    addSymbol(std::move(s), l.number);
  }

  void addSymbol(Symbol s, int line) {
    auto [it, inserted] = m_symbols.try_emplace(key(s.name), s);
    if (inserted) return;
    const Symbol& old = it->second;
    // The same equate twice (a register listed twice in a symbol file) is harmless.
    if (!old.isLabel && !s.isLabel && toUpper(old.expr) == toUpper(s.expr) &&
        toUpper(old.bitExpr) == toUpper(s.bitExpr))
      return;
    error(line, "symbol '" + s.name + "' already defined in line " + std::to_string(old.line));
  }

  Symbol* findSymbol(std::string_view name) {
    auto it = m_symbols.find(key(name));
    return it == m_symbols.end() ? nullptr : &it->second;
  }

  // Evaluates an equate on first use; a cycle (A EQU B, B EQU A) leaves it undefined.
  bool resolve(Symbol& s) {
    if (s.evaluated) return true;
    if (s.evaluating) return false;
    s.evaluating = true;
    EvalResult v = evaluate(s.expr, s.here, m_lookup);
    EvalResult b;
    if (v.ok() && !s.bitExpr.empty()) b = evaluate(s.bitExpr, s.here, m_lookup);
    s.evaluating = false;
    if (!v.ok() || !b.ok()) {
      if (m_reportEquateErrors && !s.evaluated) {
        const EvalResult& bad = v.ok() ? b : v;
        if (bad.status != EvalStatus::Undefined || !findSymbol(bad.detail))
          error(s.line, describe(bad));
        else
          error(s.line, "value of '" + s.name + "' depends on itself");
        s.evaluated = true;  // reported once
        s.value = 0;
      }
      return s.evaluated;
    }
    s.value = v.value;
    if (!s.bitExpr.empty()) {
      if (b.value < 0 || b.value > 7) error(s.line, "bit number " + std::to_string(b.value) + " out of range 0..7");
      s.bit = static_cast<int>(b.value & 7);
    }
    s.evaluated = true;
    return true;
  }

  std::optional<int64_t> lookupValue(std::string_view name) {
    Symbol* s = findSymbol(name);
    if (!s || !resolve(*s)) return std::nullopt;
    return s->value;
  }

  EvalResult eval(std::string_view text, int64_t here) { return evaluate(text, here, m_lookup); }

  // ---- stage 1: addresses ------------------------------------------------------------------
  void layOutProgram() {
    m_address = 0;
    for (const SourceLine& l : m_lines) {
      Directive d = directiveOf(l.lowerMnemonic);
      if (d == Directive::Equ) {
        defineEquate(l);
        continue;
      }
      if (!l.label.empty()) defineLabel(l);
      if (l.mnemonic.empty()) continue;
      if (d != Directive::None) {
        if (!layOutDirective(l, d)) break;
        if (m_fatal) return;
        continue;
      }
      int words = wordsOf(l);
      if (words < 0) continue;
      m_address += words;
    }
  }

  // Returns false at END.
  bool layOutDirective(const SourceLine& l, Directive d) {
    switch (d) {
      case Directive::End: return false;
      case Directive::Org: setOrigin(l); break;
      case Directive::Device: selectDevice(l); break;
      case Directive::List: takeListOptions(l); break;
      case Directive::Dw: m_address += static_cast<int>(l.operands.size()); break;
      default: break;
    }
    return true;
  }

  void setOrigin(const SourceLine& l) {
    if (l.operands.size() != 1) return error(l.number, "ORG needs one address");
    EvalResult v = eval(l.operands[0], m_address);
    if (!v.ok()) return error(l.number, "ORG: " + describe(v));
    if (v.value < 0 || v.value >= kImageWords) return error(l.number, "ORG address " + hex4(v.value) + "H out of range");
    m_address = static_cast<int>(v.value);
    m_origins[l.number] = m_address;
  }

  void selectDevice(const SourceLine& l) {
    if (l.operands.empty()) return error(l.number, "DEVICE needs a device name");
    applyDeviceName(l.number, deviceNameFromOperands(std::string(l.operands[0])));
  }

  void takeListOptions(const SourceLine& l) {
    // Only "p=16F84" means something here; the listing options of LIST are accepted as they are.
    for (std::string_view o : l.operands) {
      std::string u = toUpper(o);
      if (u.size() > 2 && u[0] == 'P' && u[1] == '=' && !m_deviceGiven)
        applyDeviceName(l.number, deviceNameFromOperands(u.substr(2)));
    }
  }

  void applyDeviceName(int line, const std::string& name) {
    if (classOfDevice(name) == DeviceClass::Series18) {
      error(line, "18-series devices (" + name + ") are not supported by this assembler");
      m_fatal = true;
      return;
    }
    m_out.device = describeDevice(name, m_options.deviceFile);
    m_deviceGiven = true;
  }

  // Words of an instruction line; -1 (and an error) for an unknown mnemonic.
  int wordsOf(const SourceLine& l) {
    if (findMachineOp(core(), l.lowerMnemonic)) return 1;
    if (const PseudoOp* p = findPseudoOp(l.lowerMnemonic)) return static_cast<int>(p->steps.size());
    if (findMachineOp(otherCore(), l.lowerMnemonic))
      error(l.number, "'" + std::string(l.mnemonic) + "' does not exist on " + coreName() + " devices");
    else
      error(l.number, "unknown mnemonic '" + std::string(l.mnemonic) + "'");
    return -1;
  }

  Core core() const { return m_out.device.core(); }
  Core otherCore() const { return core() == Core::Midrange14 ? Core::Baseline12 : Core::Midrange14; }
  std::string coreName() const { return core() == Core::Midrange14 ? "14-bit-core" : "12-bit-core"; }

  // ---- stage 2: words ------------------------------------------------------------------------
  void encodeProgram() {
    m_reportEquateErrors = true;
    // In line order, so that a fault in a chain of equates is reported at the same line each run.
    for (const SourceLine& l : m_lines)
      if (directiveOf(l.lowerMnemonic) == Directive::Equ && !l.label.empty())
        if (Symbol* s = findSymbol(l.label)) resolve(*s);
    m_address = 0;
    for (const SourceLine& l : m_lines) {
      Directive d = directiveOf(l.lowerMnemonic);
      if (d == Directive::End) break;
      ListingEntry& entry = m_out.listing[l.number - 1];
      if (d == Directive::Equ) {
        if (Symbol* s = l.label.empty() ? nullptr : findSymbol(l.label)) entry.value = s->value;
        continue;
      }
      if (l.mnemonic.empty()) continue;
      if (d != Directive::None) {
        encodeDirective(l, d, entry);
        continue;
      }
      m_lineStart = m_address;
      m_lineWords = 0;
      if (const MachineOp* op = findMachineOp(core(), l.lowerMnemonic)) {
        encodeMachine(l, *op);
        entry.cycles = op->cycles;
        entry.cyclesTaken = op->cyclesSkipping;
      } else if (const PseudoOp* p = findPseudoOp(l.lowerMnemonic)) {
        encodePseudo(l, *p);
        entry.cycles = p->cyclesNotTaken;
        entry.cyclesTaken = p->cyclesTaken != p->cyclesNotTaken ? p->cyclesTaken : 0;
      } else {
        continue;  // reported in stage 1
      }
      entry.address = m_lineStart;
      entry.wordCount = m_lineWords;
    }
  }

  void encodeDirective(const SourceLine& l, Directive d, ListingEntry& entry) {
    switch (d) {
      case Directive::Org:
        if (auto it = m_origins.find(l.number); it != m_origins.end()) m_address = it->second;
        entry.value = m_address;
        break;
      case Directive::RawConfig: takeRawConfig(l); break;
      case Directive::Dw:
        m_lineStart = m_address;
        m_lineWords = 0;
        for (std::string_view o : l.operands) {
          EvalResult v = eval(o, m_lineStart);
          if (!v.ok()) error(l.number, describe(v));
          place(l.number, static_cast<uint16_t>(v.value & traitsOf(core()).wordMask));
        }
        entry.address = m_lineStart;
        entry.wordCount = m_lineWords;
        break;
      default: break;
    }
  }

  void takeRawConfig(const SourceLine& l) {
    if (l.operands.size() != 1) return error(l.number, "__CONFIG needs one value");
    EvalResult v = eval(l.operands[0], m_address);
    if (!v.ok()) return error(l.number, describe(v));
    m_rawConfig = static_cast<uint16_t>(v.value & traitsOf(core()).wordMask);
  }

  // Puts one word at the current address and moves on.
  void place(int line, uint16_t word) {
    int a = m_address;
    ++m_address;
    ++m_lineWords;
    if (a >= kImageWords) {
      if (!m_overflowReported) error(line, "address beyond the end of memory");
      m_overflowReported = true;
      return;
    }
    if (a < kIdAddress && a >= m_out.device.romWords) {
      if (!m_overflowReported)
        error(line, "program does not fit: address " + hex4(a) + "H beyond " + std::to_string(m_out.device.romWords) +
                        " words of " + m_out.device.name);
      m_overflowReported = true;
      return;
    }
    if (m_out.image[a] >= 0) {
      error(line, "address " + hex4(a) + "H is used twice");
      return;
    }
    m_out.image[a] = word;
  }

  // Operand values after bit symbols are opened up: "bsf LED" with LED EQU 6,3 is "bsf 6,3".
  struct Operands {
    std::vector<int64_t> values;
    std::vector<std::string_view> texts;
    bool ok = true;
  };

  Operands evaluateOperands(const SourceLine& l, bool bitForm, int destinationIndex) {
    Operands out;
    for (size_t i = 0; i < l.operands.size(); ++i) {
      std::string_view t = l.operands[i];
      if (t.empty()) {
        error(l.number, "empty operand");
        out.ok = false;
        return out;
      }
      if (static_cast<int>(out.values.size()) == destinationIndex && t.size() == 1 &&
          (t[0] == 'w' || t[0] == 'W' || t[0] == 'f' || t[0] == 'F')) {
        out.values.push_back((t[0] == 'w' || t[0] == 'W') ? 0 : 1);
        out.texts.push_back(t);
        continue;
      }
      if (bitForm && i == 0 && isPlainSymbol(t)) {
        if (Symbol* s = findSymbol(t); s && s->bit >= 0) {
          out.values.push_back(s->value);
          out.values.push_back(s->bit);
          out.texts.push_back(t);
          out.texts.push_back(t);
          continue;
        }
      }
      EvalResult v = eval(t, m_lineStart);
      if (!v.ok()) {
        error(l.number, describe(v));
        out.ok = false;
        return out;
      }
      out.values.push_back(v.value);
      out.texts.push_back(t);
    }
    return out;
  }

  bool expectCount(const SourceLine& l, size_t count, size_t lo, size_t hi) {
    if (count >= lo && count <= hi) return true;
    std::string want = lo == hi ? std::to_string(lo) : std::to_string(lo) + " or " + std::to_string(hi);
    error(l.number, "'" + std::string(l.mnemonic) + "' takes " + want + " operand" + (hi == 1 ? "" : "s") +
                        ", found " + std::to_string(count));
    return false;
  }

  void encodeMachine(const SourceLine& l, const MachineOp& op) {
    bool bitForm = op.operands == OperandClass::FileBit;
    int dest = op.operands == OperandClass::FileDest ? 1 : -1;
    Operands o = evaluateOperands(l, bitForm, dest);
    if (!o.ok) return place(l.number, op.opcode);
    std::optional<uint16_t> word = encodeWord(l, op, o.values);
    place(l.number, word ? *word : op.opcode);
  }

  std::optional<uint16_t> encodeWord(const SourceLine& l, const MachineOp& op, const std::vector<int64_t>& v) {
    const CoreTraits& t = traitsOf(core());
    switch (op.operands) {
      case OperandClass::None:
        if (!expectCount(l, v.size(), 0, 0)) return std::nullopt;
        return op.opcode;
      case OperandClass::File: {
        if (!expectCount(l, v.size(), 1, 1)) return std::nullopt;
        auto f = fileField(l, v[0]);
        if (!f) return std::nullopt;
        return static_cast<uint16_t>(op.opcode | *f);
      }
      case OperandClass::FileDest: {
        if (!expectCount(l, v.size(), 1, 2)) return std::nullopt;
        auto f = fileField(l, v[0]);
        int64_t d = v.size() == 2 ? v[1] : 1;
        if (d != 0 && d != 1) {
          error(l.number, "destination must be w (0) or f (1)");
          return std::nullopt;
        }
        if (!f) return std::nullopt;
        return static_cast<uint16_t>(op.opcode | (d << t.fileBits) | *f);
      }
      case OperandClass::FileBit: {
        if (!expectCount(l, v.size(), 2, 2)) return std::nullopt;
        auto f = fileField(l, v[0]);
        if (v[1] < 0 || v[1] > 7) {
          error(l.number, "bit number " + std::to_string(v[1]) + " out of range 0..7");
          return std::nullopt;
        }
        if (!f) return std::nullopt;
        return static_cast<uint16_t>(op.opcode | (v[1] << t.fileBits) | *f);
      }
      case OperandClass::Literal8: {
        if (!expectCount(l, v.size(), 1, 1)) return std::nullopt;
        if (v[0] < -128 || v[0] > 255) {
          error(l.number, "literal " + std::to_string(v[0]) + " out of range 0..255");
          return std::nullopt;
        }
        return static_cast<uint16_t>(op.opcode | (v[0] & 0xFF));
      }
      case OperandClass::Address: {
        if (!expectCount(l, v.size(), 1, 1)) return std::nullopt;
        auto a = addressField(l, v[0], op.mnemonic == "call" ? t.callBits : t.addressBits);
        if (!a) return std::nullopt;
        return static_cast<uint16_t>(op.opcode | *a);
      }
      case OperandClass::TrisPort:
        if (!expectCount(l, v.size(), 1, 1)) return std::nullopt;
        if (v[0] < 5 || v[0] > 7) {
          error(l.number, "tris needs port register 5, 6 or 7, found " + std::to_string(v[0]));
          return std::nullopt;
        }
        return static_cast<uint16_t>(op.opcode | v[0]);
    }
    return std::nullopt;
  }

  // Register numbers may carry their bank bits (86h for TRISB); those are dropped, as the bank
  // is selected by separate instructions.
  std::optional<int> fileField(const SourceLine& l, int64_t f) {
    const CoreTraits& t = traitsOf(core());
    int64_t limit = core() == Core::Midrange14 ? 0x200 : 0x80;
    if (f < 0 || f >= limit) {
      error(l.number, "register address " + std::to_string(f) + " out of range");
      return std::nullopt;
    }
    return static_cast<int>(f & ((1 << t.fileBits) - 1));
  }

  std::optional<int> addressField(const SourceLine& l, int64_t a, int bits) {
    if (a < 0 || a >= m_out.device.romWords) {
      error(l.number, "jump target " + std::to_string(a) + " outside program memory of " + m_out.device.name);
      return std::nullopt;
    }
    // A 12-bit core's call reaches only the first half of each 512-word page.
    if (core() == Core::Baseline12 && bits == 8 && (a & 0x100)) {
      error(l.number, "call target " + hex4(a) + "H lies in the upper half of a page");
      return std::nullopt;
    }
    return static_cast<int>(a & ((1 << bits) - 1));
  }

  void encodePseudo(const SourceLine& l, const PseudoOp& p) {
    bool bitForm = p.operandCount == 3;
    Operands o = evaluateOperands(l, bitForm, -1);
    bool good = o.ok && expectCount(l, o.values.size(), p.operandCount, p.operandCount);
    for (const ExpansionStep& s : p.steps) {
      if (!good) {
        place(l.number, 0);
        continue;
      }
      std::optional<uint16_t> w = encodeStep(l, s, o.values);
      if (!w) good = false;
      place(l.number, w ? *w : 0);
    }
  }

  std::optional<uint16_t> encodeStep(const SourceLine& l, const ExpansionStep& s, const std::vector<int64_t>& v) {
    const CoreTraits& t = traitsOf(core());
    auto argValue = [&](Arg a, int fixed) -> int64_t {
      switch (a) {
        case Arg::Fixed: return fixed;
        case Arg::Operand0: return v[0];
        case Arg::Operand1: return v[1];
        case Arg::Operand2: return v[2];
        default: return 0;
      }
    };
    std::string_view mnemonic = s.mnemonic;
    std::vector<int64_t> args;
    if (s.first == Arg::PageBit0Reg || s.first == Arg::PageBit1Reg) {
      // Page bits of the target: bit 11 (12) of the address on 14-bit cores, bit 9 (10) on 12-bit.
      int shift = t.addressBits + (s.first == Arg::PageBit1Reg ? 1 : 0);
      bool set = (v[0] >> shift) & 1;
      mnemonic = set ? "bsf" : "bcf";
      args = {t.pageBitReg, s.first == Arg::PageBit0Reg ? t.pageBit0 : t.pageBit1};
    } else {
      if (s.first != Arg::None) args.push_back(argValue(s.first, s.firstFixed));
      if (s.second != Arg::None) args.push_back(argValue(s.second, s.secondFixed));
    }
    const MachineOp* op = findMachineOp(core(), mnemonic);
    if (!op) return std::nullopt;  // every expansion uses instructions of both cores
    if (op->operands == OperandClass::Address) {
      auto a = addressField(l, args[0], op->mnemonic == "call" ? t.callBits : t.addressBits);
      if (!a) return std::nullopt;
      return static_cast<uint16_t>(op->opcode | *a);
    }
    return encodeWord(l, *op, args);
  }

  // ---- results -----------------------------------------------------------------------------
  void finishConfiguration() {
    const CoreTraits& t = traitsOf(core());
    uint16_t word = t.wordMask;  // erased
    // The compiler writes its configuration bytes as CONF0 (low) and CONF1 (high) equates.
    if (auto c0 = lookupIfDefined("CONF0")) word = static_cast<uint16_t>((word & 0xFF00) | (*c0 & 0xFF));
    if (auto c1 = lookupIfDefined("CONF1")) word = static_cast<uint16_t>((word & 0x00FF) | ((*c1 & 0xFF) << 8));
    if (m_rawConfig) word = *m_rawConfig;
    m_out.configWord = static_cast<uint16_t>(word & t.wordMask);
    for (int i = 0; i < 4; ++i) {
      int32_t w = m_out.image[kIdAddress + i];
      if (w < 0) break;
      m_out.id += "0123456789ABCDEF"[w & 0xF];
    }
  }

  std::optional<int64_t> lookupIfDefined(std::string_view name) {
    Symbol* s = findSymbol(name);
    if (!s || !s->evaluated) return std::nullopt;
    return s->value;
  }

  void collectSymbolList() {
    m_out.symbols.reserve(m_symbols.size());
    for (const auto& [k, s] : m_symbols)
      if (s.evaluated) m_out.symbols.push_back({s.name, s.value, s.bit, s.isLabel});
    std::sort(m_out.symbols.begin(), m_out.symbols.end(),
              [](const SymbolValue& a, const SymbolValue& b) { return toUpper(a.name) < toUpper(b.name); });
  }

  const std::vector<std::string>& m_text;
  AssemblerOptions m_options;
  std::vector<SourceLine> m_lines;
  std::unordered_map<std::string, Symbol> m_symbols;
  std::unordered_map<int, int> m_origins;
  SymbolLookup m_lookup = [this](std::string_view n) { return lookupValue(n); };
  Assembly m_out;
  int m_address = 0;
  int m_lineStart = 0;
  int m_lineWords = 0;
  bool m_deviceGiven = false;
  bool m_fatal = false;
  bool m_reportEquateErrors = false;
  bool m_overflowReported = false;
  std::optional<uint16_t> m_rawConfig;
};

}  // namespace

Assembly assemble(const std::vector<std::string>& lines, const AssemblerOptions& options) {
  return Assembler(lines, options).run();
}

}  // namespace za
