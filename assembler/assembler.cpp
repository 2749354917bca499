/*
 * Assembles source lines into a program image, configuration, listing, symbol list, errors and
 * warnings in two passes over the same split lines. The first pass walks the lines to give each
 * label its address, record equates unevaluated, pick the device and keep each ORG's address. The
 * second pass resolves every equate in line order, then encodes each instruction, pseudo-op and
 * data directive into the image, or into bytes on the 18-series core. The only shared state is the
 * address counter, which both passes must advance identically so labels match. assemble() then
 * turns any overflow into one "does not fit" error.
 */
#include "assembler/assembler.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <unordered_set>

#include "assembler/expression.h"
#include "assembler/instruction_set.h"

namespace za {
namespace {

// Kinds of line that directiveOf recognises; None means an instruction or pseudo-op, and Ignored
// is accepted without effect in either pass.
enum class Directive {
  None,
  Equ,
  Org,
  End,
  List,
  Lrange,
  Device,
  Config,
  RawConfig,
  Dw,
  Db,
  Eeprom,
  Ignored
};

// One spelling of a directive; several spellings share one kind, for example "processor" and
// "device", or "db" and "de".
struct DirectiveName {
  std::string_view name;
  Directive directive;
};
// clang-format off
constexpr std::array<DirectiveName, 14> kDirectives = {{
    {"equ", Directive::Equ},       {"org", Directive::Org},         {"end", Directive::End},
    {"list", Directive::List},     {"lrange", Directive::Lrange},   {"device", Directive::Device},
    {"processor", Directive::Device}, {"config", Directive::Config}, {"__config", Directive::RawConfig},
    {"dw", Directive::Dw},         {"nolist", Directive::Ignored},  {"title", Directive::Ignored},
    {"db", Directive::Db},         {"de", Directive::Db},
}};
// clang-format on

// "EEPROM[5] 1,2,3": the compiler's initial data-EEPROM bytes from EEPROM address 5.
constexpr std::string_view kEepromDirective = "eeprom[";

// Matches the exact text, so the caller must pass the mnemonic in lower case; any word beginning
// "eeprom[" is Eeprom, and placeEeprom parses the address inside the brackets later.
Directive directiveOf(std::string_view lowerMnemonic) {
  for (const auto& d : kDirectives)
    if (d.name == lowerMnemonic) return d.directive;
  if (lowerMnemonic.substr(0, kEepromDirective.size()) == kEepromDirective) return Directive::Eeprom;
  return Directive::None;
}

// Upper-case hexadecimal digits, at least `digits` of them.
std::string hexText(int64_t v, int digits) {
  // Sixteen characters are enough because the value is cut to 24 bits, at most six hex digits, and
  // callers ask for three to six.
  char buf[16];
  // Masking to 24 bits prints a negative value as its 24-bit two's complement, so -1 becomes
  // "FFFFFF".
  std::snprintf(buf, sizeof buf, "%0*X", digits, static_cast<unsigned>(v & 0xFFFFFF));
  return buf;
}

// Pads to four digits and widens to six above FFFFh, so 2007h prints "2007" and 300001h prints
// "300001".
std::string hex4(int64_t v) { return hexText(v, v > 0xFFFF ? 6 : 4); }

// The compiler appends ",A" for the access bank; gpasm's names for the flag are taken as well.
std::optional<int> accessToken(std::string_view t) {
  std::string u = toUpper(t);
  if (u == "A" || u == "ACCESS") return 0;
  if (u == "BANKED") return 1;
  return std::nullopt;
}

// A label or an equate. A label is evaluated when it is defined. An equate keeps views into the
// source text, which must outlive the assembler, and resolve() computes it on first use.
struct Symbol {
  std::string name;
  bool isLabel = false;
  int line = 0;
  int64_t here = 0;       // address of the defining line, for "$" in an equate
  std::string_view expr;  // equates are evaluated when first needed
  // Second EQU operand, the bit number; empty when the equate has no ",bit".
  std::string_view bitExpr;
  bool evaluated = false;
  // Set while resolve() evaluates this equate; meeting it set again means the expression reached
  // itself.
  bool evaluating = false;
  int64_t value = 0;
  // Stays -1 unless resolve() finds a bit operand; evaluateOperands uses it to split a bit symbol
  // into register and bit.
  int bit = -1;
};

// One object per run: run() calls the passes in order, and they share the address counter, the
// symbol table and the output.
class Assembler {
 public:
  // The image starts as kImageWords cells of -1, meaning unused, and the listing as one entry per
  // source line. The device stays "16C84" until a DEVICE or LIST p= line changes it.
  Assembler(const std::vector<std::string>& lines, const AssemblerOptions& options)
      : m_text(lines), m_options(options) {
    m_out.image.assign(kImageWords, -1);
    m_out.listing.resize(lines.size());
    m_out.device = describeDevice("16C84", options.deviceFile, *options.files);
  }

  // Order matters: the layout defines every symbol before encoding, the configuration reads CONF
  // equates and ID words only after encoding has resolved and placed them, and the symbol list
  // holds only what has been evaluated by then.
  Assembly run() {
    splitLines();
    layOutProgram();
    if (!m_fatal) encodeProgram();
    finishConfiguration();
    collectSymbolList();
    // A stable sort keeps messages of one line in the order they were raised.
    auto byLine = [](const AsmError& a, const AsmError& b) { return a.line < b.line; };
    std::stable_sort(m_out.errors.begin(), m_out.errors.end(), byLine);
    std::stable_sort(m_out.warnings.begin(), m_out.warnings.end(), byLine);
    // Moves the results out, so run() is meant to be called once per object.
    return std::move(m_out);
  }

 private:
  // ---- reading -------------------------------------------------------------------------
  void splitLines() {
    // Lines are numbered from 1; the listing and the error lines use that number.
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
  // A leading space stops the first word from being read as a label; the views are then moved back
  // into the caller's text.
  static SourceLine splitWithoutLabel(std::string_view text, int number) {
    std::string shifted = " " + std::string(text);
    SourceLine l = splitSourceLine(shifted, number);
    // The views must point into the caller's text, not into the temporary copy.
    auto rebase = [&](std::string_view v) {
      // An offset in the shifted copy is one more than in the original, so a mnemonic at offset 1
      // of " END" becomes offset 0 of "END"; empty views are left untouched because they need not
      // point into the copy.
      return v.empty() ? v : text.substr(static_cast<size_t>(v.data() - shifted.data()) - 1, v.size());
    };
    l.mnemonic = rebase(l.mnemonic);
    l.operandText = rebase(l.operandText);
    for (auto& o : l.operands) o = rebase(o);
    return l;
  }

  // Errors are kept in the order raised; run() sorts them by line.
  void error(int line, std::string text) { m_out.errors.push_back({line, std::move(text)}); }
  // Each line's warning is kept once, however often the line is encoded.
  void warning(int line, std::string text) {
    // A linear scan of all warnings, so the cost grows with the number already kept.
    for (const AsmError& w : m_out.warnings)
      if (w.line == line && w.text == text) return;
    m_out.warnings.push_back({line, std::move(text)});
  }

  // ---- symbols ---------------------------------------------------------------------------
  static std::string key(std::string_view name) { return toUpper(name); }

  // The label gets the address before the line's own words are counted, so it names the line's
  // first address, in the core's address units, which are bytes on the 18-series core.
  void defineLabel(const SourceLine& l) {
    Symbol s;
    s.name = std::string(l.label);
    s.isLabel = true;
    s.line = l.number;
    s.evaluated = true;
    s.value = m_address;
    addSymbol(std::move(s), l.number);
  }

  // Records the equate unevaluated; its "here" is the address at this line in the first pass,
  // which "$" means in its expression.
  void defineEquate(const SourceLine& l) {
    if (l.label.empty()) return error(l.number, "EQU needs a name in column 1");
    if (l.operands.empty() || l.operands.size() > 2 || l.operands[0].empty())
      return error(l.number, "EQU needs a value (and optionally \",bit\")");
    Symbol s;
    s.name = std::string(l.label);
    s.line = l.number;
    // Without this, "$" in an equate would take the address current when the equate is first used,
    // not where it is written.
    s.here = m_address;
    s.expr = l.operands[0];
    if (l.operands.size() == 2) s.bitExpr = l.operands[1];
    addSymbol(std::move(s), l.number);
  }

  // try_emplace keeps the first definition. A second, identical equate is accepted silently; a
  // label defined twice, or a label against an equate, is always an error naming the earlier line.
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

  // The pointer stays valid while the table grows, as unordered_map keeps its elements in place on
  // rehash.
  Symbol* findSymbol(std::string_view name) {
    auto it = m_symbols.find(key(name));
    return it == m_symbols.end() ? nullptr : &it->second;
  }

  // Evaluates an equate on first use; a cycle (A EQU B, B EQU A) leaves it undefined.
  bool resolve(Symbol& s) {
    if (s.evaluated) return true;
    if (s.evaluating) return false;
    // Each equate that names another costs stack: a chain too long is an error, not a crash.
    if (m_resolveDepth >= kMaxNesting) {
      m_equateTooDeep = true;
      return false;
    }
    s.evaluating = true;
    ++m_resolveDepth;
    // Evaluation may call back into lookupValue and so into resolve() for other equates, which is
    // why the evaluating mark and the depth counter are set first.
    EvalResult v = evaluate(s.expr, s.here, m_lookup);
    EvalResult b;
    // The bit expression is evaluated only after the value succeeded, so one error is reported per
    // equate.
    if (v.ok() && !s.bitExpr.empty()) b = evaluate(s.bitExpr, s.here, m_lookup);
    --m_resolveDepth;
    s.evaluating = false;
    // The depth flag is read before it is cleared, and cleared only when the outermost resolve()
    // returns, so every level of one walk sees it.
    const bool tooDeep = m_equateTooDeep;
    if (m_resolveDepth == 0) m_equateTooDeep = false;
    if (!v.ok() || !b.ok()) {
      // The equate the walk started from reports it; the ones on the way fail it without a
      // line each (once reported they stand at 0, as any equate in error does).
      if (tooDeep && m_resolveDepth > 0) {
        if (m_reportEquateErrors) s.evaluated = true;
        s.value = 0;
        return false;
      }
      if (m_reportEquateErrors && !s.evaluated) {
        const EvalResult& bad = v.ok() ? b : v;
        if (tooDeep) error(s.line, describe({EvalStatus::TooDeep, 0, {}}));
        else if (bad.status != EvalStatus::Undefined || !findSymbol(bad.detail)) error(s.line, describe(bad));
        else error(s.line, "value of '" + s.name + "' depends on itself");
        // Trace of A EQU B+1, B EQU C with C undefined: resolving B reports C at B's line and sets
        // B to 0; the lookup of B then succeeds, so A becomes 1 with no error of its own.
        s.evaluated = true;  // reported once
        s.value = 0;
      }
      // After reporting, this is true, so the caller goes on with 0; in the first pass it is false
      // and the equate stays open for the second.
      return s.evaluated;
    }
    s.value = v.value;
    if (!s.bitExpr.empty()) {
      // An out-of-range bit is reported but still kept masked, so bit 9 is stored as 1 and the
      // encoders see a valid field.
      if (b.value < 0 || b.value > 7)
        error(s.line, "bit number " + std::to_string(b.value) + " out of range 0..7");
      s.bit = static_cast<int>(b.value & 7);
    }
    s.evaluated = true;
    return true;
  }

  // The callback evaluate() uses for names: nullopt when the name is unknown or cannot be resolved
  // yet.
  std::optional<int64_t> lookupValue(std::string_view name) {
    Symbol* s = findSymbol(name);
    if (!s || !resolve(*s)) return std::nullopt;
    return s->value;
  }

  // The second argument is the value of "$" in the expression.
  EvalResult eval(std::string_view text, int64_t here) { return evaluate(text, here, m_lookup); }

  // ---- stage 1: addresses ------------------------------------------------------------------
  void layOutProgram() {
    // First pass: only addresses advance here, and the second pass must advance them by exactly
    // the same amounts, so that the labels defined here match where the words land.
    m_address = 0;
    for (const SourceLine& l : m_lines) {
      Directive d = directiveOf(l.lowerMnemonic);
      if (d == Directive::Equ) {
        defineEquate(l);
        continue;
      }
      if (!l.label.empty()) defineLabel(l);
      // A label on a line of its own has been defined above and takes no space.
      if (l.mnemonic.empty()) continue;
      if (d != Directive::None) {
        // END stops the layout, so labels and equates below it are never defined.
        if (!layOutDirective(l, d)) break;
        if (m_fatal) return;
        continue;
      }
      int words = wordsOf(l);
      // An unknown mnemonic takes no space; the second pass skips it too, so the two passes stay
      // in step.
      if (words < 0) continue;
      // unit() converts words to the core's address units.
      m_address += words * unit();
    }
  }

  // Returns false at END.
  bool layOutDirective(const SourceLine& l, Directive d) {
    // Only directives that move the address or change the device act here; the others wait for the
    // second pass or do nothing.
    switch (d) {
      case Directive::End: return false;
      case Directive::Org: setOrigin(l); break;
      case Directive::Device: selectDevice(l); break;
      case Directive::List: takeListOptions(l); break;
      // DW takes one word per operand whatever the values; the second pass places one word for
      // each operand, even an erroneous one.
      case Directive::Dw: m_address += static_cast<int>(l.operands.size()) * unit(); break;
      case Directive::Db: m_address += bytesOfDb(l); break;
      default: break;
    }
    return true;
  }

  // The ORG address is evaluated once, here, with symbols known so far, so a forward reference to
  // a later label is an error; the second pass reuses the stored address.
  void setOrigin(const SourceLine& l) {
    if (l.operands.size() != 1) return error(l.number, "ORG needs one address");
    EvalResult v = eval(l.operands[0], m_address);
    if (!v.ok()) return error(l.number, "ORG: " + describe(v));
    // Apart from the 18-series core, whose byte addresses reach configuration and data EEPROM
    // above program memory, ORG may go anywhere in the image, including ID and configuration
    // words.
    int64_t limit = core() == Core::Series18 ? 0x1000000 : static_cast<int64_t>(m_out.image.size());
    if (v.value < 0 || v.value >= limit)
      return error(l.number, "ORG address " + hex4(v.value) + "H out of range");
    m_address = static_cast<int>(v.value);
    // Keyed by line number; an ORG in error has no entry, and the second pass then leaves the
    // address where it was.
    m_origins[l.number] = m_address;
  }

  void selectDevice(const SourceLine& l) {
    if (l.operands.empty()) return error(l.number, "DEVICE needs a device name");
    // Device changes are made only in this pass, so the second pass encodes every line for the
    // device chosen last.
    applyDeviceName(l.number, deviceNameFromOperands(std::string(l.operands[0])));
  }

  void takeListOptions(const SourceLine& l) {
    // Only "p=16F84" means something here; the listing options of LIST are accepted as they are.
    for (std::string_view o : l.operands) {
      std::string u = toUpper(o);
      // Example: "LIST p=16F84, r=dec" selects "16F84" and ignores "R=DEC". A DEVICE line or an
      // earlier LIST p= sets m_deviceGiven, and then a later LIST p= is ignored.
      if (u.size() > 2 && u[0] == 'P' && u[1] == '=' && !m_deviceGiven)
        applyDeviceName(l.number, deviceNameFromOperands(u.substr(2)));
    }
  }

  // Rebuilds the image for the device: the enhanced core takes its own image size, and the
  // 18-series core also gets configuration bytes and data-EEPROM cells, all -1 for unused;
  // anything placed earlier is dropped.
  void applyDeviceName(int, const std::string& name) {
    m_out.device = describeDevice(name, m_options.deviceFile, *m_options.files);
    m_deviceGiven = true;
    if (core() == Core::Enhanced14) m_out.image.assign(traitsOf(core()).imageWords, -1);
    if (core() != Core::Series18) return;
    // The 18-series image is kept in words of two bytes, at least kImageWords of them and more for
    // a larger part.
    m_out.image.assign(std::max(kImageWords, m_out.device.romWords), -1);
    m_out.config18.assign(kConfig18Bytes, -1);
    m_out.eeprom18.assign(m_out.device.eepromBytes, -1);
  }

  // Bytes of a DB/DE line (18-series only): one per value; in program memory padded to a word.
  int bytesOfDb(const SourceLine& l) {
    // Raised here in the first pass only; placeDb returns at once on these cores, so the line is
    // reported once and takes no space.
    if (core() != Core::Series18) {
      error(l.number, "'" + std::string(l.mnemonic) + "' is for 18-series devices; use DW");
      return 0;
    }
    int n = static_cast<int>(l.operands.size());
    // Example: "db 1,2,3" takes 4 bytes in program memory, padded to a whole word, but 3 bytes at
    // the configuration or EEPROM addresses.
    return m_address < kConfig18Address ? (n + 1) / 2 * 2 : n;
  }

  // Words of an instruction line; -1 (and an error) for an unknown mnemonic.
  int wordsOf(const SourceLine& l) {
    // The instruction set decides the size on the current core; -1 means the mnemonic is unknown
    // there.
    if (int words = instructionWords(core(), l.lowerMnemonic); words >= 0) return words;
    bool elsewhere = false;
    // Checking the other cores lets the error say the mnemonic belongs to another core instead of
    // calling it unknown.
    for (Core other : {Core::Baseline12, Core::Midrange14, Core::Series18, Core::Enhanced14})
      if (other != core() && findMachineOp(other, l.lowerMnemonic)) elsewhere = true;
    if (elsewhere)
      error(l.number, "'" + std::string(l.mnemonic) + "' does not exist on " + coreName() + " devices");
    else error(l.number, "unknown mnemonic '" + std::string(l.mnemonic) + "'");
    return -1;
  }

  Core core() const { return m_out.device.core(); }
  int unit() const { return traitsOf(core()).addressUnit; }
  std::string coreName() const {
    switch (core()) {
      case Core::Midrange14: return "14-bit-core";
      case Core::Series18: return "18-series";
      case Core::Enhanced14: return "enhanced 14-bit-core";
      default: return "12-bit-core";
    }
  }

  // ---- stage 2: words ------------------------------------------------------------------------
  void encodeProgram() {
    // From here on, equate failures are reported and settle to 0.
    m_reportEquateErrors = true;
    // In line order, so that a fault in a chain of equates is reported at the same line each run.
    for (const SourceLine& l : m_lines)
      if (directiveOf(l.lowerMnemonic) == Directive::Equ && !l.label.empty())
        if (Symbol* s = findSymbol(l.label)) resolve(*s);
    m_address = 0;
    for (const SourceLine& l : m_lines) {
      Directive d = directiveOf(l.lowerMnemonic);
      if (d == Directive::End) break;
      // The listing has one entry per source line, so line number n maps to index n-1.
      ListingEntry& entry = m_out.listing[l.number - 1];
      if (d == Directive::Equ) {
        // Equate lines show their value in the listing; with the name defined twice, the first
        // definition's value is shown.
        if (Symbol* s = l.label.empty() ? nullptr : findSymbol(l.label)) entry.value = s->value;
        continue;
      }
      if (l.mnemonic.empty()) continue;
      if (d != Directive::None) {
        encodeDirective(l, d, entry);
        continue;
      }
      // The line's start is the value of "$" in its operands and the base of relative branches;
      // the word counter feeds the listing.
      m_lineStart = m_address;
      m_lineWords = 0;
      if (const MachineOp* op = findMachineOp(core(), l.lowerMnemonic)) {
        if (core() == Core::Series18) encodeMachine18(l, *op);
        else encodeMachine(l, *op);
        entry.cycles = op->cycles;
        entry.cyclesTaken = op->cyclesSkipping;
      } else if (const PseudoOp* p = findPseudoOp(core(), l.lowerMnemonic)) {
        encodePseudo(l, *p);
        entry.cycles = p->cyclesNotTaken;
        // Zero means no second cycle count is shown when both paths take the same time.
        entry.cyclesTaken = p->cyclesTaken != p->cyclesNotTaken ? p->cyclesTaken : 0;
      } else {
        // Unknown mnemonics were reported in the first pass and place no words here, which matches
        // their zero size there.
        continue;  // reported in stage 1
      }
      entry.address = m_lineStart;
      entry.wordCount = m_lineWords;
    }
  }

  void encodeDirective(const SourceLine& l, Directive d, ListingEntry& entry) {
    switch (d) {
      case Directive::Org:
        // Uses the address stored in the first pass rather than evaluating again, so both passes
        // move to the same place.
        if (auto it = m_origins.find(l.number); it != m_origins.end()) m_address = it->second;
        entry.value = m_address;
        break;
      case Directive::RawConfig: takeRawConfig(l); break;
      case Directive::Dw:
        m_lineStart = m_address;
        m_lineWords = 0;
        for (std::string_view o : l.operands) {
          // Each value sees "$" as the line's first address, not the word being filled.
          EvalResult v = eval(o, m_lineStart);
          if (!v.ok()) error(l.number, describe(v));
          // Placed even when evaluation failed, so the line keeps its word count and later
          // addresses match the first pass.
          place(l.number, static_cast<uint16_t>(v.value & traitsOf(core()).wordMask));
        }
        entry.address = m_lineStart;
        entry.wordCount = m_lineWords;
        break;
      case Directive::Db: placeDb(l, entry); break;
      case Directive::Eeprom: placeEeprom(l); break;
      default: break;
    }
  }

  // Dispatches by core and operand count; each __CONFIG overwrites the previous value, so the last
  // one in the program wins.
  void takeRawConfig(const SourceLine& l) {
    if (core() == Core::Series18) return takeRawConfig18(l);
    if (core() == Core::Enhanced14 && l.operands.size() == 2) return takeAddressedConfig(l);
    if (l.operands.size() != 1) return error(l.number, "__CONFIG needs one value");
    EvalResult v = eval(l.operands[0], m_address);
    if (!v.ok()) return error(l.number, describe(v));
    // finishConfiguration applies this after the CONF equates, so it overrides them.
    m_rawConfig = static_cast<uint16_t>(v.value & traitsOf(core()).wordMask);
  }

  // "__CONFIG 8008h, 1FFFh": CONFIG1 or CONFIG2 of the enhanced core, as gpasm writes them.
  void takeAddressedConfig(const SourceLine& l) {
    // Both operands are evaluated before either is checked; the error names the address if it
    // failed, otherwise the value.
    EvalResult a = eval(l.operands[0], m_address), v = eval(l.operands[1], m_address);
    if (!a.ok() || !v.ok()) return error(l.number, describe(a.ok() ? v : a));
    const CoreTraits& t = traitsOf(core());
    // Some headers give the options as 16-bit values (FFFCh); gpasm writes them so, and the part
    // ignores the two bits above its 14.
    const auto word = static_cast<uint16_t>(v.value & 0xFFFF);
    // Only the first configuration address or the one after it is accepted.
    if (a.value == t.configAddress) m_rawConfig = word;
    else if (a.value == t.configAddress + 1) m_rawConfig2 = word;
    else
      error(l.number, "configuration address " + hex4(a.value) + "H out of range (" + hex4(t.configAddress) +
                          "H or " + hex4(t.configAddress + 1) + "H)");
  }

  // Puts one word at the current address and moves on.
  void place(int line, uint16_t word) {
    // On the 18-series core a word is two bytes, low byte first, each checked by placeByte.
    if (core() == Core::Series18) {
      placeByte(line, word & 0xFF);
      placeByte(line, word >> 8);
      ++m_lineWords;
      return;
    }
    int a = m_address;
    // The address moves on even when the word is rejected, so later lines stay where the first
    // pass put them.
    ++m_address;
    ++m_lineWords;
    if (a >= static_cast<int>(m_out.image.size())) {
      // Overflow is reported once per run; every later word past the end is dropped silently.
      if (!m_overflowReported) error(line, "address beyond the end of memory");
      m_overflowReported = true;
      return;
    }
    // Between the end of the part's program memory and the ID words nothing exists; ID,
    // configuration and EEPROM cells at and above the ID address may still be written.
    if (a < traitsOf(core()).idAddress && a >= m_out.device.romWords) {
      if (!m_overflowReported)
        error(line, "program does not fit: address " + hex4(a) + "H beyond " +
                        std::to_string(m_out.device.romWords) + " words of " + m_out.device.name);
      m_overflowReported = true;
      return;
    }
    // A cell below 0 is unused; anything else was placed by an earlier line, for example two ORGs
    // that overlap.
    if (m_out.image[a] >= 0) {
      error(line, "address " + hex4(a) + "H is used twice");
      return;
    }
    m_out.image[a] = word;
  }

  // Operand values after bit symbols are opened up: "bsf LED" with LED EQU 6,3 is "bsf 6,3".
  struct Operands {
    // Parallel to texts: each value keeps the text it came from, which encode18 needs to tell an
    // access flag "A" from the number 0.
    std::vector<int64_t> values;
    std::vector<std::string_view> texts;
    bool ok = true;
  };

  // Returns with ok false at the first empty or failing operand; destinationIndex says at which
  // value position a lone w or f is a destination, and -1 disables it.
  Operands evaluateOperands(const SourceLine& l, bool bitForm, int destinationIndex) {
    Operands out;
    // "sleep ,A": the compiler's access-bank suffix on an instruction without operands.
    if (core() == Core::Series18 && l.operands.size() == 2 && l.operands[0].empty() &&
        accessToken(l.operands[1]))
      return out;
    for (size_t i = 0; i < l.operands.size(); ++i) {
      std::string_view t = l.operands[i];
      if (t.empty()) {
        error(l.number, "empty operand");
        out.ok = false;
        return out;
      }
      // The position counts values, not operands, because a bit symbol adds two values; "addwf
      // X,w" gives values X and 0.
      if (static_cast<int>(out.values.size()) == destinationIndex && t.size() == 1 &&
          (t[0] == 'w' || t[0] == 'W' || t[0] == 'f' || t[0] == 'F')) {
        out.values.push_back((t[0] == 'w' || t[0] == 'W') ? 0 : 1);
        out.texts.push_back(t);
        continue;
      }
      // Access tokens are taken only after the first operand, so a register named A in first place
      // is still evaluated as an expression.
      if (core() == Core::Series18 && i > 0)
        if (std::optional<int> a = accessToken(t)) {
          out.values.push_back(*a);
          out.texts.push_back(t);
          continue;
        }
      if (bitForm && i == 0 && isPlainSymbol(t)) {
        // s->bit is set only by resolve(), which has run for every equate before encoding, so a
        // bit equate is split here into register and bit.
        if (Symbol* s = findSymbol(t); s && s->bit >= 0) {
          out.values.push_back(s->value);
          out.values.push_back(s->bit);
          out.texts.push_back(t);
          out.texts.push_back(t);
          continue;
        }
      }
      // Operands evaluate with "$" at the line's start.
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
    // Example: "'addwf' takes 1 or 2 operands, found 3"; the plural follows the upper count.
    std::string want = lo == hi ? std::to_string(lo) : std::to_string(lo) + " or " + std::to_string(hi);
    error(l.number, "'" + std::string(l.mnemonic) + "' takes " + want + " operand" + (hi == 1 ? "" : "s") +
                        ", found " + std::to_string(count));
    return false;
  }

  // On any operand error the bare opcode is placed, so the line still takes its one word.
  void encodeMachine(const SourceLine& l, const MachineOp& op) {
    if (op.operands == OperandClass::Indirect) {
      std::optional<uint16_t> word = encodeIndirect(l, op);
      return place(l.number, word ? *word : op.opcode);
    }
    bool bitForm = op.operands == OperandClass::FileBit;
    int dest = op.operands == OperandClass::FileDest ? 1 : -1;
    Operands o = evaluateOperands(l, bitForm, dest);
    if (!o.ok) return place(l.number, op.opcode);
    // encodeWord reports its own errors; nullopt then also falls back to the bare opcode.
    std::optional<uint16_t> word = encodeWord(l, op, o.values);
    place(l.number, word ? *word : op.opcode);
  }

  std::optional<uint16_t> encodeWord(const SourceLine& l, const MachineOp& op,
                                     const std::vector<int64_t>& v) {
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
        // Without a destination the result goes to the register (1).
        int64_t d = v.size() == 2 ? v[1] : 1;
        if (d != 0 && d != 1) {
          error(l.number, "destination must be w (0) or f (1)");
          return std::nullopt;
        }
        if (!f) return std::nullopt;
        // The destination bit sits just above the register field, whose width comes from the
        // core's traits.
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
        // Negative literals down to -128 are taken as their two's complement, so -1 encodes as
        // FFh.
        if (v[0] < -128 || v[0] > 255) {
          error(l.number, "literal " + std::to_string(v[0]) + " out of range 0..255");
          return std::nullopt;
        }
        return static_cast<uint16_t>(op.opcode | (v[0] & 0xFF));
      }
      case OperandClass::Address: {
        if (!expectCount(l, v.size(), 1, 1)) return std::nullopt;
        // The call field may be narrower than the goto field, so call is checked against its own
        // width.
        auto a = addressField(l, v[0], op.mnemonic == "call" ? t.callBits : t.addressBits);
        if (!a) return std::nullopt;
        return static_cast<uint16_t>(op.opcode | *a);
      }
      case OperandClass::Literal5:
      case OperandClass::Literal7: {
        if (!expectCount(l, v.size(), 1, 1)) return std::nullopt;
        const int64_t most = op.operands == OperandClass::Literal5 ? 31 : 127;
        if (v[0] < 0 || v[0] > most) {
          error(l.number, std::string(op.operands == OperandClass::Literal5 ? "bank " : "page ") +
                              std::to_string(v[0]) + " out of range 0.." + std::to_string(most));
          return std::nullopt;
        }
        return static_cast<uint16_t>(op.opcode | v[0]);
      }
      case OperandClass::Branch9: {
        if (!expectCount(l, v.size(), 1, 1)) return std::nullopt;
        if (!addressField(l, v[0], t.addressBits)) return std::nullopt;
        // The offset counts from the next word: a branch at 10h to 08h gives -9, stored in 9 bits
        // as 1F7h.
        const int64_t n = v[0] - (m_lineStart + 1);
        if (n < -256 || n > 255) {
          error(l.number, "branch target " + hex4(v[0]) + "H out of reach (" + std::to_string(n) +
                              " words; -256..255)");
          return std::nullopt;
        }
        return static_cast<uint16_t>(op.opcode | (n & 0x1FF));
      }
      case OperandClass::FsrOffset: {
        if (!expectCount(l, v.size(), 2, 2)) return std::nullopt;
        auto n = fsrNumber(l, v[0], false);
        auto k = fsrOffset(l, v[1]);
        if (!n || !k) return std::nullopt;
        // The FSR number goes in bit 6 and the signed 6-bit offset below it.
        return static_cast<uint16_t>(op.opcode | (*n << 6) | *k);
      }
      case OperandClass::TrisPort:
        if (!expectCount(l, v.size(), 1, 1)) return std::nullopt;
        // The accepted ports run from 5 to the device's last TRIS port.
        if (v[0] < 5 || v[0] > m_out.device.lastTrisPort) {
          int last = m_out.device.lastTrisPort;
          error(l.number, std::string("tris needs port register ") +
                              (last == 7 ? "5, 6 or 7" : "5 to " + std::to_string(last)) + ", found " +
                              std::to_string(v[0]));
          return std::nullopt;
        }
        return static_cast<uint16_t>(op.opcode | v[0]);
      default: break;  // 18-series classes: encode18
    }
    return std::nullopt;
  }

  // FSR0 and FSR1 by their register addresses (4, 6); the indirect moves also take INDF0 and
  // INDF1 (0, 1), as gpasm does.
  std::optional<int> fsrNumber(const SourceLine& l, int64_t f, bool indfToo) {
    // indfToo lets INDF0 and INDF1 stand for their FSRs in the indirect moves only.
    if (f == 4 || (indfToo && f == 0)) return 0;
    if (f == 6 || (indfToo && f == 1)) return 1;
    error(l.number, "'" + std::string(l.mnemonic) + "' needs FSR0 (4) or FSR1 (6)" +
                        (indfToo ? ", or INDF0/INDF1" : "") + ", found " + std::to_string(f));
    return std::nullopt;
  }
  std::optional<int> fsrOffset(const SourceLine& l, int64_t k) {
    // Stored as 6-bit two's complement, so -1 becomes 3Fh and -32 becomes 20h.
    if (k >= -32 && k <= 31) return static_cast<int>(k & 0x3F);
    error(l.number, "FSR offset " + std::to_string(k) + " out of range -32..31");
    return std::nullopt;
  }

  // moviw/movwi: "++FSR0", "--FSR0", "FSR0++", "FSR0--" (mode 0..3 in the low bits) or
  // "k[FSR0]" (a bare "FSR0" is 0[FSR0]).
  std::optional<uint16_t> encodeIndirect(const SourceLine& l, const MachineOp& op) {
    // The single operand is parsed from its text, not evaluated whole, because "++" and "[...]"
    // are not expressions.
    if (!expectCount(l, l.operands.size(), 1, 1)) return std::nullopt;
    std::string_view t = l.operands[0];
    int mode = -1;
    std::string_view offset;
    // Prefix forms are checked before suffix forms; what remains in t is the FSR, evaluated below.
    if (t.starts_with("++") || t.starts_with("--")) {
      mode = t[0] == '+' ? 0 : 1;
      t.remove_prefix(2);
    } else if (t.ends_with("++") || t.ends_with("--")) {
      mode = t.back() == '+' ? 2 : 3;
      t.remove_suffix(2);
    } else if (size_t open = t.find('['); open != std::string_view::npos && t.ends_with("]")) {
      offset = t.substr(0, open);
      t = t.substr(open + 1, t.size() - open - 2);
    }
    auto value = [&](std::string_view text) -> std::optional<int64_t> {
      EvalResult v = eval(text, m_lineStart);
      if (v.ok()) return v.value;
      error(l.number, describe(v));
      return std::nullopt;
    };
    std::optional<int64_t> f = value(t);
    std::optional<int> n = f ? fsrNumber(l, *f, true) : std::nullopt;
    if (!n) return std::nullopt;
    // The short forms put the FSR number in bit 2 and the mode in bits 0 and 1: "FSR1++" with FSR1
    // equal to 6 adds 1<<2 and mode 2.
    if (mode >= 0) return static_cast<uint16_t>(op.opcode | (*n << 2) | mode);
    std::optional<int64_t> k = offset.empty() ? std::optional<int64_t>(0) : value(offset);
    std::optional<int> field = k ? fsrOffset(l, *k) : std::nullopt;
    if (!field) return std::nullopt;
    // 3F00h reads, 3F80h writes: the write bit of the short form (8) moves to bit 7.
    return static_cast<uint16_t>(0x3F00 | ((op.opcode & 0x8) << 4) | (*n << 6) | *field);
  }

  // Register numbers may carry their bank bits (86h for TRISB); those are dropped, as the bank
  // is selected by separate instructions.
  std::optional<int> fileField(const SourceLine& l, int64_t f) {
    const CoreTraits& t = traitsOf(core());
    // The limit counts bank bits, so an address from another bank passes the check and only its
    // low bits are kept.
    if (f < 0 || f >= t.fileLimit) {
      error(l.number, "register address " + std::to_string(f) + " out of range");
      return std::nullopt;
    }
    // Example with a 7-bit field: 86h keeps 06h.
    return static_cast<int>(f & ((1 << t.fileBits) - 1));
  }

  std::optional<int> addressField(const SourceLine& l, int64_t a, int bits) {
    // A target at or beyond the part's program memory is an error before any page bits are
    // dropped.
    if (a < 0 || a >= m_out.device.romWords) {
      error(l.number, "jump target " + std::to_string(a) + " outside program memory of " + m_out.device.name);
      return std::nullopt;
    }
    // A 12-bit core's call reaches only the first half of each 512-word page.
    if (core() == Core::Baseline12 && bits == 8 && (a & 0x100)) {
      error(l.number, "call target " + hex4(a) + "H lies in the upper half of a page");
      return std::nullopt;
    }
    // Page bits above the field are dropped; selecting the page is left to separate instructions,
    // as the pseudo-op expansions do. With a 9-bit field, 345h keeps 145h.
    return static_cast<int>(a & ((1 << bits) - 1));
  }

  void encodePseudo(const SourceLine& l, const PseudoOp& p) {
    // A pseudo-op of three operands takes a register, a bit and a target, so its first operand may
    // be a bit symbol.
    bool bitForm = p.operandCount == 3;
    Operands o = evaluateOperands(l, bitForm, -1);
    // "jnz L,A": the compiler's access-bank suffix; the skip reads STATUS in the access bank anyway.
    if (core() == Core::Series18 && o.ok && o.values.size() == static_cast<size_t>(p.operandCount) + 1 &&
        accessToken(o.texts.back())) {
      o.values.pop_back();
      o.texts.pop_back();
    }
    // A wrong count still lets the steps run, so the expansion keeps its full size.
    bool good = o.ok && expectCount(l, o.values.size(), p.operandCount, p.operandCount);
    for (const ExpansionStep& s : p.steps) {
      if (core() == Core::Series18) {
        // The step is called first so it places its words even after an earlier failure; the &&
        // keeps one failure from reporting again in later steps.
        good = encodeStep18(l, s, o.values, good) && good;
        continue;
      }
      if (!good) {
        // After a failure each remaining step places a zero word, keeping the size the first pass
        // counted.
        place(l.number, 0);
        continue;
      }
      std::optional<uint16_t> w = encodeStep(l, s, o.values);
      if (!w) good = false;
      place(l.number, w ? *w : 0);
    }
  }

  std::optional<uint16_t> encodeStep(const SourceLine& l, const ExpansionStep& s,
                                     const std::vector<int64_t>& v) {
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
    } else if (s.first == Arg::PageOfOperand0) {
      if (!addressField(l, v[0], t.addressBits)) return std::nullopt;
      // Gives the page number of the target, so 345h gives 3 for the step's literal instruction.
      args = {v[0] >> 8};
    } else {
      if (s.first != Arg::None) args.push_back(argValue(s.first, s.firstFixed));
      if (s.second != Arg::None) args.push_back(argValue(s.second, s.secondFixed));
    }
    const MachineOp* op = findMachineOp(core(), mnemonic);
    if (!op) return std::nullopt;  // every expansion uses instructions of both cores
    // Address steps are checked here against call or goto width like encodeWord's address case.
    if (op->operands == OperandClass::Address) {
      auto a = addressField(l, args[0], op->mnemonic == "call" ? t.callBits : t.addressBits);
      if (!a) return std::nullopt;
      return static_cast<uint16_t>(op->opcode | *a);
    }
    return encodeWord(l, *op, args);
  }

  // ---- 18-series ---------------------------------------------------------------------------
  // Byte addresses: program memory from 0, configuration bytes from 300000h, data EEPROM from
  // F00000h. Words are stored low byte first.
  void placeByte(int line, int value) {
    // The address moves on for every byte, even a rejected one, so later bytes land where the
    // first pass expects.
    int64_t a = m_address++;
    int32_t* cell = nullptr;
    const int romBytes = m_out.device.romWords * 2;
    if (a < romBytes) {
      // Program bytes share 16-bit image words: byte 5 is the high half of word 2.
      int32_t& word = m_out.image[a / 2];
      // An unused word becomes FFFFh first, so a word with one placed byte reads erased in its
      // other half.
      if (word < 0) word = 0xFFFF;
      int shift = (a & 1) ? 8 : 0;
      // A per-byte set tells which half of a word is taken; the word's value alone cannot once one
      // byte is placed.
      if (!m_used18.insert(a).second) return error(line, "address " + hex4(a) + "H is used twice");
      word = (word & ~(0xFF << shift)) | ((value & 0xFF) << shift);
      return;
    }
    // Configuration bytes and data-EEPROM bytes live in their own arrays, not in the image.
    if (a >= kConfig18Address && a < kConfig18Address + kConfig18Bytes)
      cell = &m_out.config18[a - kConfig18Address];
    int64_t e = a - kEeprom18Address;
    if (e >= 0 && e < static_cast<int64_t>(m_out.eeprom18.size())) cell = &m_out.eeprom18[e];
    if (!cell) {
      if (!m_overflowReported)
        error(line, a < kConfig18Address ? "program does not fit: address " + hex4(a) + "H beyond " +
                                               std::to_string(romBytes) + " bytes of " + m_out.device.name
                                         : "address " + hex4(a) + "H is not memory of " + m_out.device.name);
      m_overflowReported = true;
      return;
    }
    // -1 marks an unused configuration or EEPROM byte.
    if (*cell >= 0) return error(line, "address " + hex4(a) + "H is used twice");
    *cell = value & 0xFF;
  }

  void placeDb(const SourceLine& l, ListingEntry& entry) {
    if (core() != Core::Series18) return;
    m_lineStart = m_address;
    for (std::string_view o : l.operands) {
      EvalResult v = eval(o, m_lineStart);
      // A bad or out-of-range byte is reported but still placed, masked to 8 bits, so the line
      // keeps its size.
      if (!v.ok()) error(l.number, describe(v));
      else if (v.value < -128 || v.value > 255)
        error(l.number, "byte " + std::to_string(v.value) + " out of range 0..255");
      placeByte(l.number, static_cast<int>(v.value));
    }
    // In program memory an odd count gets a zero pad byte, matching bytesOfDb's rounding.
    if (m_lineStart < kConfig18Address && (m_address & 1)) placeByte(l.number, 0);
    entry.address = m_lineStart;
    // Rounded up to whole words: three bytes at the configuration addresses list as 2 words.
    entry.wordCount = static_cast<int>((m_address - m_lineStart + 1) / 2);
  }

  // Data-EEPROM bytes at 2100h + address (18-series: F00000h + address); the program address
  // does not move.
  void placeEeprom(const SourceLine& l) {
    std::string_view m = l.mnemonic;
    // The mnemonic must end at the "]", as in "EEPROM[5]"; the text between "eeprom[" and "]" is
    // the address expression.
    size_t close = m.find(']');
    if (close == std::string_view::npos || close + 1 != m.size())
      return error(l.number, "EEPROM[address] expected");
    EvalResult a = eval(m.substr(kEepromDirective.size(), close - kEepromDirective.size()), m_address);
    if (!a.ok()) return error(l.number, "EEPROM: " + describe(a));
    // The size is the device's data EEPROM, on the 18-series core the array built for it.
    int size = core() == Core::Series18 ? static_cast<int>(m_out.eeprom18.size()) : m_out.device.eepromBytes;
    int64_t at = a.value;
    // Bytes go to consecutive EEPROM addresses; the first bad byte ends the line, leaving earlier
    // ones placed.
    for (std::string_view o : l.operands) {
      EvalResult v = eval(o, m_address);
      if (!v.ok()) return error(l.number, describe(v));
      if (v.value < -128 || v.value > 255)
        return error(l.number, "byte " + std::to_string(v.value) + " out of range 0..255");
      if (at < 0 || at >= size)
        return error(l.number, "EEPROM address " + std::to_string(at) + " beyond the " +
                                   std::to_string(size) + " data-EEPROM bytes of " + m_out.device.name);
      int32_t& cell = core() == Core::Series18
                          ? m_out.eeprom18[static_cast<size_t>(at)]
                          : m_out.image[static_cast<size_t>(traitsOf(core()).eepromAddress + at)];
      if (cell >= 0) return error(l.number, "EEPROM address " + std::to_string(at) + " is used twice");
      cell = static_cast<int32_t>(v.value & 0xFF);
      ++at;
    }
  }

  // "__CONFIG 300001h, 22h" sets one configuration byte, as gpasm's 18-series form does.
  void takeRawConfig18(const SourceLine& l) {
    if (l.operands.size() != 2)
      return error(l.number, "__CONFIG needs an address and a value on 18-series devices");
    EvalResult a = eval(l.operands[0], m_address), v = eval(l.operands[1], m_address);
    if (!a.ok() || !v.ok()) return error(l.number, describe(a.ok() ? v : a));
    // The address becomes an index from the first configuration byte; an index beyond
    // kConfig18Bytes is rejected.
    int64_t k = a.value - kConfig18Address;
    if (k < 0 || k >= kConfig18Bytes)
      return error(l.number, "configuration address " + hex4(a.value) + "H out of range");
    // Only the low 8 bits of the value are kept; finishConfiguration18 applies these after the
    // CONF equates, so they win, and a later __CONFIG for the same byte replaces an earlier one.
    m_rawConfig18[static_cast<int>(k)] = static_cast<uint8_t>(v.value);
  }

  void encodeMachine18(const SourceLine& l, const MachineOp& op) {
    // Only the destination form takes a lone w or f, and only the bit form splits a bit symbol.
    int dest = op.operands == OperandClass::FileDestAccess ? 1 : -1;
    Operands o = evaluateOperands(l, op.operands == OperandClass::FileBitAccess, dest);
    std::vector<uint16_t> words;
    if (o.ok) words = encode18(l, op, o.values, o.texts);
    // On failure the opcode is repeated for the instruction's word count, so two-word instructions
    // still take two words.
    if (words.empty()) words.assign(static_cast<size_t>(za::wordsOf(op.operands)), op.opcode);
    for (uint16_t w : words) place(l.number, w);
  }

  bool encodeStep18(const SourceLine& l, const ExpansionStep& s, const std::vector<int64_t>& v, bool good) {
    const MachineOp* op = findMachineOp(core(), s.mnemonic);
    std::vector<uint16_t> words;
    if (good) {
      std::vector<int64_t> args;
      // Each step takes its two arguments from fixed numbers or the pseudo-op's operands; other
      // argument kinds add nothing.
      for (auto [arg, fixed] : {std::pair{s.first, s.firstFixed}, std::pair{s.second, s.secondFixed}}) {
        if (arg == Arg::Fixed) args.push_back(fixed);
        else if (arg == Arg::Operand0 || arg == Arg::Operand1 || arg == Arg::Operand2)
          args.push_back(v[static_cast<size_t>(arg == Arg::Operand0 ? 0 : arg == Arg::Operand1 ? 1 : 2)]);
      }
      // No texts are passed, so access tokens in expansion steps are plain numbers.
      words = encode18(l, *op, args, {});
    }
    bool ok = !words.empty();
    // A failed step places zero words of its full size to keep the layout.
    if (!ok) words.assign(static_cast<size_t>(za::wordsOf(op->operands)), 0);
    for (uint16_t w : words) place(l.number, w);
    return ok;
  }

  // The words of one 18-series instruction; empty (and an error) when an operand is wrong.
  // `texts` tells an access-bank token ("A") from a number; empty for expansion steps.
  std::vector<uint16_t> encode18(const SourceLine& l, const MachineOp& op, std::vector<int64_t> v,
                                 const std::vector<std::string_view>& texts) {
    // True only where the operand's source text was an access token, not the number it evaluated
    // to.
    auto isAccessAt = [&](size_t i) { return i < texts.size() && accessToken(texts[i]).has_value(); };
    const uint16_t code = op.opcode;
    switch (op.operands) {
      case OperandClass::None:
        if (!expectCount(l, v.size(), 0, 0)) return {};
        return {code};
      case OperandClass::Fast: {
        if (!expectCount(l, v.size(), 0, 1)) return {};
        if (!v.empty() && v[0] != 0 && v[0] != 1) return fail18(l, "fast-return flag must be 0 or 1");
        // The flag goes in bit 0; without it the return is not fast.
        return {static_cast<uint16_t>(code | (v.empty() ? 0 : v[0]))};
      }
      case OperandClass::FileAccess: {
        if (!expectCount(l, v.size(), 1, 2)) return {};
        auto fa = fileAccess18(l, v[0], v.size() == 2 ? std::optional<int64_t>(v[1]) : std::nullopt);
        if (!fa) return {};
        return {static_cast<uint16_t>(code | *fa)};
      }
      case OperandClass::FileDestAccess: {
        if (!expectCount(l, v.size(), 1, 3)) return {};
        // "incf X,A": the compiler's access-bank suffix behind a defaulted destination.
        if (v.size() == 2 && isAccessAt(1)) v.insert(v.begin() + 1, 1);
        int64_t d = v.size() >= 2 ? v[1] : 1;
        if (d != 0 && d != 1) return fail18(l, "destination must be w (0) or f (1)");
        auto fa = fileAccess18(l, v[0], v.size() == 3 ? std::optional<int64_t>(v[2]) : std::nullopt);
        if (!fa) return {};
        // The destination goes in bit 9 and fileAccess18 supplies the access flag in bit 8 and the
        // low address byte.
        return {static_cast<uint16_t>(code | (d << 9) | *fa)};
      }
      case OperandClass::FileBitAccess: {
        if (!expectCount(l, v.size(), 2, 3)) return {};
        if (v[1] < 0 || v[1] > 7)
          return fail18(l, "bit number " + std::to_string(v[1]) + " out of range 0..7");
        auto fa = fileAccess18(l, v[0], v.size() == 3 ? std::optional<int64_t>(v[2]) : std::nullopt);
        if (!fa) return {};
        // The bit number occupies bits 9 to 11, above the access flag.
        return {static_cast<uint16_t>(code | (v[1] << 9) | *fa)};
      }
      case OperandClass::Literal8:
        if (!expectCount(l, v.size(), 1, 1)) return {};
        if (v[0] < -128 || v[0] > 255)
          return fail18(l, "literal " + std::to_string(v[0]) + " out of range 0..255");
        return {static_cast<uint16_t>(code | (v[0] & 0xFF))};
      case OperandClass::Literal4:
        if (!expectCount(l, v.size(), 1, 1)) return {};
        if (v[0] < 0 || v[0] > 15) return fail18(l, "bank " + std::to_string(v[0]) + " out of range 0..15");
        return {static_cast<uint16_t>(code | v[0])};
      case OperandClass::Branch8:
      case OperandClass::Branch11: {
        if (!expectCount(l, v.size(), 1, 1)) return {};
        // The offset is masked to the field width: -9 in 8 bits becomes F7h.
        int bits = op.operands == OperandClass::Branch8 ? 8 : 11;
        auto n = relative18(l, v[0], bits);
        if (!n) return {};
        return {static_cast<uint16_t>(code | (*n & ((1 << bits) - 1)))};
      }
      case OperandClass::LongJump:
      case OperandClass::LongCall: {
        size_t most = op.operands == OperandClass::LongCall ? 2 : 1;
        if (!expectCount(l, v.size(), 1, most)) return {};
        // A flag "A" evaluates to 0, so "call L,A" is a plain call.
        int64_t fast = v.size() == 2 ? v[1] : 0;  // "call L,A" (the compiler's text) is a plain call
        if (fast != 0 && fast != 1) return fail18(l, "fast-call flag must be 0 or 1");
        auto k = target18(l, v[0]);
        if (!k) return {};
        // The word address is split: low 8 bits in the first word, the next 12 in the second. Byte
        // target 1234h is word 91Ah, giving code|1Ah and F009h.
        return {static_cast<uint16_t>(code | (fast << 8) | (*k & 0xFF)),
                static_cast<uint16_t>(0xF000 | ((*k >> 8) & 0xFFF))};
      }
      case OperandClass::Lfsr:
        if (!expectCount(l, v.size(), 2, 2)) return {};
        if (v[0] < 0 || v[0] > 2) return fail18(l, "lfsr needs FSR 0, 1 or 2");
        if (v[1] < 0 || v[1] > 0xFFF)
          return fail18(l, "lfsr address " + std::to_string(v[1]) + " out of range");
        // FSR number in bits 4 and 5 with the address's top 4 bits, its low 8 in the second word:
        // "lfsr 1,123h" gives code|11h and F023h.
        return {static_cast<uint16_t>(code | (v[0] << 4) | (v[1] >> 8)),
                static_cast<uint16_t>(0xF000 | (v[1] & 0xFF))};
      case OperandClass::Movff:
        if (!expectCount(l, v.size(), 2, 2)) return {};
        for (int64_t f : {v[0], v[1]})
          if (f < 0 || f > 0xFFF) return fail18(l, "register address " + std::to_string(f) + " out of range");
        // Source and destination each fill the 12-bit field of one word.
        return {static_cast<uint16_t>(code | v[0]), static_cast<uint16_t>(0xF000 | v[1])};
      default: return fail18(l, "'" + std::string(l.mnemonic) + "' does not exist on 18-series devices");
    }
  }

  // Reports the error and returns the empty result that means failure to the callers of encode18.
  std::vector<uint16_t> fail18(const SourceLine& l, std::string text) {
    error(l.number, std::move(text));
    return {};
  }

  // File field and access flag: without a flag, 00h..7Fh and F80h..FFFh are reached through the
  // access bank and every other address through BSR, as gpasm decides.
  std::optional<int> fileAccess18(const SourceLine& l, int64_t f, std::optional<int64_t> a) {
    // Addresses up to FFFh are accepted; an explicit flag must be 0 or 1.
    if (f < 0 || f > 0xFFF) {
      error(l.number, "register address " + std::to_string(f) + " out of range");
      return std::nullopt;
    }
    if (a && *a != 0 && *a != 1) {
      error(l.number, "access flag must be A (0) or 1");
      return std::nullopt;
    }
    bool inAccessBank = f < 0x80 || f >= 0xF80;
    // Through the access bank 80h..FFh are F80h..FFFh; a full address outside the access bank
    // would reach another register.
    if (a && *a == 0 && !inAccessBank && f > 0xFF) {
      error(l.number,
            "register " + hexText(f, 3) + "h" + " is not in the access bank (00h..7Fh, F80h..FFFh)");
      return std::nullopt;
    }
    // Without a flag the choice follows the access bank: 25h and F83h go through it, 123h is
    // banked.
    int banked = a ? static_cast<int>(*a) : inAccessBank ? 0 : 1;
    // A full address reaches its register only when BSR holds its bank, which the assembler
    // cannot see: gpasm's message 302, said here so that a wrong bank is not encoded silently.
    if (banked && f > 0xFF)
      warning(l.number, "register " + hexText(f, 3) + "h" + " is not in bank 0: BSR must select bank " +
                            std::to_string(f >> 8));
    // The access flag sits at bit 8 above the low address byte, so banked 123h encodes as 123h.
    return (banked << 8) | static_cast<int>(f & 0xFF);
  }

  // Word address of a goto or call target.
  std::optional<int64_t> target18(const SourceLine& l, int64_t a) {
    // Targets are byte addresses and must be even and inside program memory; the result is the
    // word address.
    if (a < 0 || a >= m_out.device.romWords * 2 || (a & 1)) {
      error(l.number, "jump target " + std::to_string(a) +
                          (a & 1 ? " is odd" : " outside program memory of " + m_out.device.name));
      return std::nullopt;
    }
    return a / 2;
  }

  // Words from the next instruction to the target, within what the field holds.
  std::optional<int> relative18(const SourceLine& l, int64_t target, int bits) {
    if (!target18(l, target)) return std::nullopt;
    // m_address is still this instruction's first byte, as its words are placed after encoding, so
    // the offset counts from the next word: at 100h a branch to F0h gives -9.
    int64_t n = (target - (m_address + 2)) / 2;
    // An 8-bit field reaches -128 to 127 words, an 11-bit field -1024 to 1023.
    int64_t reach = int64_t{1} << (bits - 1);
    if (n < -reach || n >= reach) {
      error(l.number, "branch target " + hex4(target) + "H out of reach (" + std::to_string(n) + " words; " +
                          std::to_string(-reach) + ".." + std::to_string(reach - 1) + ")");
      return std::nullopt;
    }
    return static_cast<int>(n);
  }

  // ---- results -----------------------------------------------------------------------------
  void finishConfiguration() {
    if (core() == Core::Series18) return finishConfiguration18();
    const CoreTraits& t = traitsOf(core());
    // Starts fully erased; the CONF equates then replace whole bytes and a __CONFIG replaces the
    // word.
    uint16_t word = t.wordMask;  // erased
    // The compiler writes its configuration bytes as CONF0 (low) and CONF1 (high) equates.
    if (auto c0 = lookupIfDefined("CONF0")) word = static_cast<uint16_t>((word & 0xFF00) | (*c0 & 0xFF));
    if (auto c1 = lookupIfDefined("CONF1"))
      word = static_cast<uint16_t>((word & 0x00FF) | ((*c1 & 0xFF) << 8));
    if (m_rawConfig) word = *m_rawConfig;
    // The enhanced core keeps all 16 bits, as takeAddressedConfig does for its header values.
    m_out.configWord = core() == Core::Enhanced14 ? word : static_cast<uint16_t>(word & t.wordMask);
    // Parts with a second configuration word (16F88, 16F88x) get it at the next address, from
    // CONF2 (low) and CONF3 (high), once the program changed a bit of it.
    auto c2 = lookupIfDefined("CONF2"), c3 = lookupIfDefined("CONF3");
    // Both equates must exist and at least one byte must differ from FFh, and the 12-bit core has
    // no second word.
    if (core() != Core::Baseline12 && c2 && c3 && ((*c2 & 0xFF) != 0xFF || (*c3 & 0xFF) != 0xFF))
      m_out.image[t.configAddress + 1] =
          static_cast<int32_t>((((*c3 & 0xFF) << 8) | (*c2 & 0xFF)) & t.wordMask);
    // A __CONFIG for the second address overrides the CONF2/CONF3 value.
    if (m_rawConfig2) m_out.image[t.configAddress + 1] = *m_rawConfig2;
    // The ID text takes the low nibble of each of up to four ID words and stops at the first
    // unused one: words 1, 2, 0Ah, unused give "12A".
    for (int i = 0; i < 4; ++i) {
      int32_t w = m_out.image[t.idAddress + i];
      if (w < 0) break;
      m_out.id += "0123456789ABCDEF"[w & 0xF];
    }
  }

  // The compiler's CONF0 .. CONF13 equates are the configuration bytes 300000h .. 30000Dh.
  void finishConfiguration18() {
    // For each configuration byte the CONFn equate comes first and a raw __CONFIG for the same
    // byte replaces it.
    for (int n = 0; n < kConfig18Bytes; ++n) {
      if (auto c = lookupIfDefined("CONF" + std::to_string(n)))
        m_out.config18[n] = static_cast<int32_t>(*c & 0xFF);
      if (auto it = m_rawConfig18.find(n); it != m_rawConfig18.end()) m_out.config18[n] = it->second;
    }
    // The first two configuration bytes also fill configWord, low byte first.
    m_out.configWord = static_cast<uint16_t>(((m_out.config18[1] & 0xFF) << 8) | (m_out.config18[0] & 0xFF));
  }

  // Looks up without resolving, so an equate never used and never resolved counts as undefined.
  std::optional<int64_t> lookupIfDefined(std::string_view name) {
    Symbol* s = findSymbol(name);
    if (!s || !s->evaluated) return std::nullopt;
    return s->value;
  }

  // Only evaluated symbols are listed; the table has no order, so they are sorted by name ignoring
  // case.
  void collectSymbolList() {
    m_out.symbols.reserve(m_symbols.size());
    for (const auto& [k, s] : m_symbols)
      if (s.evaluated) m_out.symbols.push_back({s.name, s.value, s.bit, s.isLabel});
    std::sort(m_out.symbols.begin(), m_out.symbols.end(),
              [](const SymbolValue& a, const SymbolValue& b) { return toUpper(a.name) < toUpper(b.name); });
  }

  // The SourceLine views point into these strings, so the caller's lines must outlive the
  // assembler.
  const std::vector<std::string>& m_text;
  AssemblerOptions m_options;
  std::vector<SourceLine> m_lines;
  // Keyed by the upper-case name, see key().
  std::unordered_map<std::string, Symbol> m_symbols;
  // Source line number to the address each ORG set in the first pass.
  std::unordered_map<int, int> m_origins;
  // Captures this, so the object must stay where it was built; a copy would still look up symbols
  // in the original.
  SymbolLookup m_lookup = [this](std::string_view n) { return lookupValue(n); };
  Assembly m_out;
  // Current address in the core's address units, bytes on the 18-series core; both passes start it
  // at 0.
  int m_address = 0;
  // First address of the line being encoded: "$" in its operands and the base of its branches.
  int m_lineStart = 0;
  int m_lineWords = 0;
  bool m_deviceGiven = false;
  bool m_fatal = false;
  bool m_reportEquateErrors = false;
  // How many resolve() calls are open at once, checked against kMaxNesting.
  int m_resolveDepth = 0;
  bool m_equateTooDeep = false;  // a lookup failed for depth, not for a missing name
  // Shared by both overflow checks of place() and by placeByte, so one run reports at most one
  // overflow.
  bool m_overflowReported = false;
  std::optional<uint16_t> m_rawConfig;
  std::optional<uint16_t> m_rawConfig2;  // CONFIG2 of the enhanced core
  // Configuration byte index from the first configuration address to the raw __CONFIG value.
  std::map<int, uint8_t> m_rawConfig18;
  std::unordered_set<int64_t> m_used18;  // program-memory bytes placed (18-series)
};

}  // namespace

Assembly assemble(const std::vector<std::string>& lines, const AssemblerOptions& options) {
  // Built and run in one expression, so the assembler never moves after its lookup lambda captured
  // it.
  Assembly a = Assembler(lines, options).run();
  // A program that outgrows the part also sends its jumps past the end: one error says why, at
  // the line where it stops fitting (whose BASIC line the caller can name).
  const int beyond = firstEntryBeyondMemory(a);
  // Without an entry past the end, the errors stand as run() left them.
  if (beyond < 0) return a;
  // Each overflow and out-of-memory jump error gives way to the one error placed below.
  std::erase_if(a.errors, [](const AsmError& x) {
    return x.text.starts_with("program does not fit") ||
           x.text.find("outside program memory") != std::string::npos;
  });
  // Entry index i belongs to source line i+1.
  a.errors.push_back({beyond + 1, programDoesNotFit(a.device)});
  // The new error joins the others in line order, as run() sorted them.
  std::stable_sort(a.errors.begin(), a.errors.end(),
                   [](const AsmError& x, const AsmError& y) { return x.line < y.line; });
  return a;
}

int firstEntryBeyondMemory(const Assembly& a) {
  // The 18-series core is not checked here and always gives -1.
  if (a.device.deviceClass == DeviceClass::Series18) return -1;
  const int rom = a.device.romWords;
  const int idAddress = traitsOf(a.device.core()).idAddress;
  // Where the previous placed line ended; an ORG elsewhere breaks the run.
  int runEnd = -1;  // where the code placed so far ends; an org starts a new run
  for (size_t i = 0; i < a.listing.size(); ++i) {
    const ListingEntry& e = a.listing[i];
    // Entries with a negative address or no words did not place code.
    if (e.address < 0 || e.wordCount == 0) continue;
    // Below the ID words only program memory is there; on a part whose memory ends right at them,
    // code that runs on from below would land on the ID words unnoticed.
    const bool pastTheEnd =
        e.address < idAddress ? e.address + e.wordCount > rom : runEnd == e.address && e.address == rom;
    if (pastTheEnd) return static_cast<int>(i);
    runEnd = e.address + e.wordCount;
  }
  return -1;
}

// The whole-program message, with the part's size in words and its name.
std::string programDoesNotFit(const DeviceInfo& device) {
  return "program does not fit into the " + std::to_string(device.romWords) + " words of " + device.name;
}

}  // namespace za
