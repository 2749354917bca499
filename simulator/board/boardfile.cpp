/*
 * Reads and writes board files, and proposes a board from a BASIC program when there is no board
 * file. parseBoard cuts '#' comments, splits each line into words and hands it to parseLine by its
 * first word; after every accepted line secondDriver checks that no pin has two input parts.
 * Errors are collected per line and reading goes on. formatBoard writes a BoardWiring back in the
 * syntax parseBoard reads. proposeBoard passes each program line through statementWords into
 * Proposal::statement, which collects parts and candidate pins, and Proposal::finish turns the
 * leftover pins the chip has into buttons and LEDs.
 */
#include "simulator/board/boardfile.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

#include "common/paths.h"

namespace ky::board {

namespace {

// Splits on any whitespace; a blank or comment-only line gives no words, which parseBoard uses to
// skip it.
std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Splits on commas: "RB4,RB5" gives two items, and "" gives none, so parsePins can reject an empty
// list.
std::vector<std::string> splitList(const std::string& text) {
  std::vector<std::string> out;
  std::string item;
  std::istringstream in(text);
  while (std::getline(in, item, ',')) out.push_back(item);
  return out;
}

// The whole text must be a number: "12x" fails because strtod stops before the end, and "" is
// rejected before strtod is called.
std::optional<double> number(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || *end) return std::nullopt;
  return v;
}

// "2ms", "1.5V": the number before a unit.
std::optional<double> withUnit(std::string text, const std::string& unit, double scale) {
  // The unit is matched without regard to case and needs at least one character before it; e.g.
  // "2ms" with unit "ms" and scale 1e-3 gives number("2") = 2, then 0.002, while "ms" alone fails
  // the size check.
  std::string u = ky::upper(text);
  if (u.size() <= unit.size() || !u.ends_with(ky::upper(unit))) return std::nullopt;
  auto v = number(text.substr(0, text.size() - unit.size()));
  return v ? std::optional<double>(*v * scale) : std::nullopt;
}

// KEY=VALUE words of a line, keys upper-cased; the other words stay in `rest`.
std::map<std::string, std::string> assignments(const std::vector<std::string>& w,
                                               std::vector<std::string>& rest) {
  // Starts at w[1], skipping the part's name; values keep their case, and a repeated key keeps its
  // last value.
  std::map<std::string, std::string> out;
  for (size_t i = 1; i < w.size(); ++i) {
    auto eq = w[i].find('=');
    if (eq == std::string::npos) rest.push_back(w[i]);
    else out[ky::upper(w[i].substr(0, eq))] = w[i].substr(eq + 1);
  }
  return out;
}

// Stops at the first item that is not a pin; an empty list also fails, because nothing was
// appended.
bool parsePins(const std::string& text, std::vector<std::string>& out) {
  for (const std::string& item : splitList(text)) {
    std::string p = pinName(item);
    if (p.empty()) return false;
    out.push_back(p);
  }
  return !out.empty();
}

std::string parseLcd(const std::vector<std::string>& w, BoardWiring& board) {
  std::vector<std::string> rest;
  auto a = assignments(w, rest);
  LcdWiring lcd;
  // Needs exactly one bare word of two numbers, e.g. "2x16" gives 2 lines of 16 columns.
  if (rest.size() != 1 || std::sscanf(rest[0].c_str(), "%dx%d", &lcd.lines, &lcd.columns) != 2)
    return "lcd needs its size, e.g. lcd 2x16";
  if (lcd.lines < 1 || lcd.lines > 4 || lcd.lines == 3 || lcd.columns < 8 || lcd.columns > 40 ||
      (lcd.lines == 4 && lcd.columns > 20))
    return "an LCD has 1, 2 or 4 lines of 8 to 40 characters (4 lines: at most 20)";
  // Reading a missing key through operator[] gives "", which pinName rejects, so a missing E=
  // reports "lcd needs E=PIN".
  lcd.e = pinName(a["E"]);
  if (lcd.e.empty()) return "lcd needs E=PIN";
  // Either CLK or DAT alone selects the serial module, and then both must be valid pins; otherwise
  // the parallel form needs RS and a D= list.
  if (a.count("CLK") || a.count("DAT")) {
    lcd.clk = pinName(a["CLK"]);
    lcd.dat = pinName(a["DAT"]);
    if (lcd.clk.empty() || lcd.dat.empty()) return "a serial lcd needs CLK=PIN and DAT=PIN";
  } else {
    lcd.rs = pinName(a["RS"]);
    if (lcd.rs.empty()) return "lcd needs RS=PIN";
    if (!parsePins(a["D"], lcd.data) || (lcd.data.size() != 4 && lcd.data.size() != 8))
      return "lcd needs D= four pins (D4-D7) or eight (D0-D7)";
  }
  board.lcd = lcd;
  return "";
}

std::string parseTerminal(const std::vector<std::string>& w, BoardWiring& board) {
  std::vector<std::string> rest;
  auto a = assignments(w, rest);
  TerminalWiring t;
  t.tx = pinName(a["TX"]);
  t.rx = pinName(a["RX"]);
  if (t.tx.empty() && t.rx.empty())
    return "terminal needs TX=PIN (the chip sends) or RX=PIN (the chip receives)";
  bool baud = false;
  // The bare words can come in any order: a positive number is the baud (the last one wins),
  // EVEN/ODD set the parity, and EVEN7/ODD7 also set 7 data bits.
  for (const std::string& r : rest) {
    std::string u = ky::upper(r);
    if (auto v = number(r); v && *v > 0) t.format.baud = *v, baud = true;
    else if (u == "EVEN" || u == "ODD") t.format.parity = u == "EVEN" ? sim::Parity::Even : sim::Parity::Odd;
    else if (u == "EVEN7" || u == "ODD7") {
      t.format.parity = u == "EVEN7" ? sim::Parity::Even : sim::Parity::Odd;
      t.format.dataBits = 7;
    } else if (u == "INVERTED") t.format.inverted = true;
    else return "terminal: '" + r + "' is neither a baud nor EVEN, ODD, EVEN7, ODD7, INVERTED";
  }
  if (!baud) return "terminal needs its baud";
  board.terminals.push_back(t);
  return "";
}

std::string parseLine(const std::vector<std::string>& w, BoardWiring& board) {
  // kind is upper-cased for matching and name lower-cased for messages. A repeated xtal, lcd,
  // keypad or eeprom line replaces the earlier one, while led, speaker, button, knob and terminal
  // lines add parts.
  std::string kind = ky::upper(w[0]);
  std::string name = w[0];
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Takes w[1] as the part's single pin and returns the error text; it does not check for extra
  // words, which each part checks itself.
  auto onePin = [&](std::string& into) -> std::string {
    into = w.size() >= 2 ? pinName(w[1]) : "";
    return into.empty() ? name + " needs a pin, e.g. " + name + " RB0" : "";
  };
  if (kind == "XTAL") {
    // Exactly one number, above 0 and at most 64.
    auto v = w.size() == 2 ? number(w[1]) : std::nullopt;
    if (!v || *v <= 0 || *v > 64) return "xtal needs the crystal in MHz";
    board.xtalMHz = *v;
    return "";
  }
  if (kind == "LCD") return parseLcd(w, board);
  if (kind == "TERMINAL") return parseTerminal(w, board);
  if (kind == "LED" || kind == "SPEAKER") {
    std::string pin;
    if (auto e = onePin(pin); !e.empty()) return e;
    if (w.size() > 2) return name + " takes one pin";
    (kind == "LED" ? board.leds : board.speakers).push_back(pin);
    return "";
  }
  if (kind == "BUTTON" || kind == "SWITCH") {
    ButtonWiring b;
    b.isSwitch = kind == "SWITCH";
    if (auto e = onePin(b.pin); !e.empty()) return e;
    // Words after the pin: HIGH or LOW (the last one wins), or BOUNCE followed by its time as a
    // second word; e.g. "button RB0 BOUNCE 5ms" gives bounceSeconds 0.005. BOUNCE with no valid
    // time falls to the error.
    for (size_t i = 2; i < w.size(); ++i) {
      std::string u = ky::upper(w[i]);
      if (u == "HIGH" || u == "LOW") b.activeHigh = u == "HIGH";
      else if (u == "BOUNCE" && i + 1 < w.size() && withUnit(w[i + 1], "ms", 1e-3))
        b.bounceSeconds = *withUnit(w[++i], "ms", 1e-3);
      else return name + ": '" + w[i] + "' is not HIGH, LOW or BOUNCE Nms";
    }
    board.buttons.push_back(b);
    return "";
  }
  if (kind == "KEYPAD") {
    std::vector<std::string> rest;
    auto a = assignments(w, rest);
    KeypadWiring k;
    // A keypad takes no bare words and exactly four row and four column pins.
    if (!rest.empty() || !parsePins(a["ROWS"], k.rows) || !parsePins(a["COLS"], k.columns) ||
        k.rows.size() != 4 || k.columns.size() != 4)
      return "keypad needs ROWS= four pins and COLS= four pins";
    // Without KEYS= the default names from KeypadWiring stay; a given KEYS must still have 16
    // characters, one per key.
    if (a.count("KEYS")) k.keys = a["KEYS"];
    if (k.keys.size() != 16) return "keypad KEYS= names the 16 keys, row by row";
    board.keypad = k;
    return "";
  }
  if (kind == "KNOB") {
    KnobWiring k;
    if (auto e = onePin(k.pin); !e.empty()) return e;
    if (w.size() > 3) return "knob takes a pin and its voltage";
    // The voltage is optional; without it the KnobWiring default stays.
    if (w.size() == 3) {
      auto v = withUnit(w[2], "V", 1.0);
      if (!v || *v < 0 || *v > 5) return "knob voltage is 0V to 5V";
      k.volts = *v;
    }
    board.knobs.push_back(k);
    return "";
  }
  if (kind == "EEPROM") {
    std::vector<std::string> rest;
    auto a = assignments(w, rest);
    EepromWiring e;
    e.sda = pinName(a["SDA"]);
    e.scl = pinName(a["SCL"]);
    if (e.sda.empty() || e.scl.empty()) return "eeprom needs SDA=PIN and SCL=PIN";
    for (size_t i = 0; i < rest.size(); ++i) {
      if (ky::upper(rest[i]) == "ADDRESS" && i + 1 < rest.size()) {
        // The address is read in hex and its low bit is cleared: "A1" gives 0xA1 & 0xFE = 0xA0.
        // "ADDRESS" as the last word goes to the error.
        e.address = static_cast<int>(std::strtol(rest[++i].c_str(), nullptr, 16)) & 0xFE;
      } else {
        return "eeprom: '" + rest[i] + "' is not ADDRESS HEX";
      }
    }
    board.eeprom = e;
    return "";
  }
  return "unknown part '" + w[0] +
         "' (xtal, lcd, led, button, switch, keypad, knob, terminal, eeprom, speaker)";
}

std::string join(const std::vector<std::string>& pins) {
  std::string out;
  for (const std::string& p : pins) out += (out.empty() ? "" : ",") + p;
  return out;
}

std::string formatNumber(double v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

}  // namespace

// Upper-cases the text and removes every dot, then accepts only three characters: R, a port A to G
// and a bit 0 to 7, or GP and a bit 0 to 7. So "rb.0" gives "RB0", while "GP8" and "RB10" give "".
std::string pinName(const std::string& text) {
  std::string u = ky::upper(text);
  u.erase(std::remove(u.begin(), u.end(), '.'), u.end());
  bool port = u.size() == 3 && u[0] == 'R' && u[1] >= 'A' && u[1] <= 'G';
  bool gpio = u.size() == 3 && u.starts_with("GP");
  if ((port || gpio) && u[2] >= '0' && u[2] <= '7') return u;
  return "";
}

// The labels are the ones drivesPin and secondDriver match on and report, so a new label must be
// added there as well.
std::vector<std::pair<std::string, std::string>> BoardWiring::pins() const {
  std::vector<std::pair<std::string, std::string>> out;
  if (lcd) {
    out.push_back({lcd->e, "lcd E"});
    if (lcd->serial()) {
      out.push_back({lcd->clk, "lcd CLK"});
      out.push_back({lcd->dat, "lcd DAT"});
    } else {
      out.push_back({lcd->rs, "lcd RS"});
      for (const std::string& d : lcd->data) out.push_back({d, "lcd D"});
    }
  }
  for (const std::string& p : leds) out.push_back({p, "led"});
  for (const ButtonWiring& b : buttons) out.push_back({b.pin, b.isSwitch ? "switch" : "button"});
  if (keypad) {
    for (const std::string& p : keypad->rows) out.push_back({p, "keypad row"});
    for (const std::string& p : keypad->columns) out.push_back({p, "keypad column"});
  }
  for (const KnobWiring& k : knobs) out.push_back({k.pin, "knob"});
  for (const TerminalWiring& t : terminals) {
    if (!t.tx.empty()) out.push_back({t.tx, "terminal TX"});
    if (!t.rx.empty()) out.push_back({t.rx, "terminal RX"});
  }
  if (eeprom) {
    out.push_back({eeprom->sda, "eeprom SDA"});
    out.push_back({eeprom->scl, "eeprom SCL"});
  }
  for (const std::string& p : speakers) out.push_back({p, "speaker"});
  return out;
}

namespace {

// Parts that put a level or a pull on their pin; LEDs, speakers and the LCD only follow it.
bool drivesPin(const std::string& what) {
  // "terminal RX" drives the pin because the terminal sends into the chip's receive pin; "terminal
  // TX" only listens.
  return what == "button" || what == "switch" || what.starts_with("keypad") || what == "knob" ||
         what == "terminal RX" || what.starts_with("eeprom");
}

// Two parts driving one pin would fight: the one attached last would win silently.
std::string secondDriver(const BoardWiring& board, std::set<std::string>& reported) {
  // Rebuilds the driver map from the whole board each time, so it works after any accepted line.
  // `reported` lasts for the whole file, so a conflicting pin is reported once, on the line that
  // causes it. The first driver is the first in pins() order: after "knob RB0" and then "button
  // RB0", the message reads "the knob and the button both drive RB0".
  std::map<std::string, std::string> driver;
  for (const auto& [pin, what] : board.pins()) {
    if (!drivesPin(what)) continue;
    auto [at, fresh] = driver.emplace(pin, what);
    if (!fresh && reported.insert(pin).second)
      return "the " + what + " and the " + at->second + " both drive " + pin + ": a pin takes one input part";
  }
  return "";
}

}  // namespace

// Line numbers count every line from 1, including blank and comment lines. A bad line does not
// stop parsing, and the returned board holds whatever the accepted lines set.
BoardWiring parseBoard(const std::string& text, std::vector<std::string>& errors) {
  BoardWiring board;
  std::istringstream in(text);
  std::set<std::string> reported;
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::vector<std::string> w = words(line);
    if (w.empty()) continue;
    std::string e = parseLine(w, board);
    if (e.empty()) e = secondDriver(board, reported);
    if (!e.empty()) errors.push_back("line " + std::to_string(number) + ": " + e);
  }
  return board;
}

// Writes the parts in a fixed order, not the order of the file that was read; xtal is always
// written, and a button's default LOW is left out.
std::string formatBoard(const BoardWiring& b) {
  std::ostringstream out;
  out << "# what hangs on the pins of the simulated chip (Du_RAZ16)\n";
  out << "xtal " << formatNumber(b.xtalMHz) << "\n";
  if (b.lcd) {
    out << "lcd " << b.lcd->lines << "x" << b.lcd->columns << " E=" << b.lcd->e;
    if (b.lcd->serial()) out << " CLK=" << b.lcd->clk << " DAT=" << b.lcd->dat << "\n";
    else out << " RS=" << b.lcd->rs << " D=" << join(b.lcd->data) << "\n";
  }
  if (b.keypad)
    out << "keypad ROWS=" << join(b.keypad->rows) << " COLS=" << join(b.keypad->columns)
        << " KEYS=" << b.keypad->keys << "\n";
  for (const TerminalWiring& t : b.terminals) {
    out << "terminal";
    if (!t.tx.empty()) out << " TX=" << t.tx;
    if (!t.rx.empty()) out << " RX=" << t.rx;
    out << " " << formatNumber(t.format.baud);
    if (t.format.parity != sim::Parity::None)
      out << (t.format.parity == sim::Parity::Even ? " EVEN" : " ODD") << (t.format.dataBits == 7 ? "7" : "");
    if (t.format.inverted) out << " INVERTED";
    out << "\n";
  }
  if (b.eeprom) {
    char addr[8];
    // Two hex digits, which the eeprom parser reads back in base 16.
    std::snprintf(addr, sizeof addr, "%02X", b.eeprom->address);
    out << "eeprom SDA=" << b.eeprom->sda << " SCL=" << b.eeprom->scl << " ADDRESS " << addr << "\n";
  }
  for (const KnobWiring& k : b.knobs) out << "knob " << k.pin << " " << formatNumber(k.volts) << "V\n";
  for (const std::string& p : b.speakers) out << "speaker " << p << "\n";
  for (const ButtonWiring& bt : b.buttons) {
    out << (bt.isSwitch ? "switch " : "button ") << bt.pin << (bt.activeHigh ? " HIGH" : "");
    if (bt.bounceSeconds > 0) out << " BOUNCE " << formatNumber(bt.bounceSeconds * 1e3) << "ms";
    out << "\n";
  }
  for (const std::string& p : b.leds) out << "led " << p << "\n";
  return out.str();
}

// The name is upper-cased and an optional "PIC" prefix removed; names starting with "12" use the
// four-entry GP table and all others the fourteen-entry table. E.g. "pic12f675" channel 3 gives
// "GP4", and "16F877" channel 5 gives "RE0". A channel outside the chosen table gives "".
std::string analogPin(const std::string& device, int channel) {
  static const char* const kEightPin[] = {"GP0", "GP1", "GP2", "GP4"};
  static const char* const kPortA[] = {"RA0", "RA1", "RA2", "RA3", "RA5", "RE0", "RE1",
                                       "RE2", "RB2", "RB3", "RB1", "RB4", "RB0", "RB5"};
  std::string d = ky::upper(device);
  if (d.starts_with("PIC")) d = d.substr(3);
  if (d.starts_with("12")) return channel >= 0 && channel < 4 ? kEightPin[channel] : "";
  return channel >= 0 && channel < 14 ? kPortA[channel] : "";
}

namespace {

// A BASIC line as words: the label and the comment cut off, commas as blanks, upper case.
std::vector<std::string> statementWords(std::string line) {
  // Tracks double quotes so that an apostrophe or comma inside a string stays; outside one, an
  // apostrophe cuts the rest of the line, and commas and '=' become blanks. E.g. `SEROUT
  // RB.1,9600,"A,B"` gives SEROUT RB.1 9600 "A,B".
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (!quoted && line[i] == '\'') {
      line.erase(i);
      break;
    }
    if (!quoted && (line[i] == ',' || line[i] == '=')) line[i] = ' ';
  }
  std::vector<std::string> w = words(ky::upper(line));
  if (!w.empty() && w[0].ends_with(":")) w.erase(w.begin());
  if (!w.empty() && w[0] == "REM") w.clear();
  return w;
}

bool isPort(const std::string& w) { return w.size() == 2 && w[0] == 'R' && w[1] >= 'A' && w[1] <= 'G'; }

// "RB.0" or "RB 0" at w[i]; advances i past it.
std::string pinAt(const std::vector<std::string>& w, size_t& i) {
  // Either one dotted word such as "RB.0", or a port word followed by a single-digit word ("RB,0"
  // after commas became blanks). The dot is required in the first form, so a plain word like "RB0"
  // is not taken as a pin. On no match, i is left as it was.
  if (i < w.size() && !pinName(w[i]).empty() && w[i].find('.') != std::string::npos) return pinName(w[i++]);
  if (i + 1 < w.size() && isPort(w[i]) && w[i + 1].size() == 1 &&
      std::isdigit(static_cast<unsigned char>(w[i + 1][0]))) {
    i += 2;
    return w[i - 2] + w[i - 1];
  }
  return "";
}

// A whole decimal number at w[i], otherwise the fallback; e.g. "$FF" or a missing word gives the
// fallback.
int intAt(const std::vector<std::string>& w, size_t i, int fallback) {
  if (i >= w.size()) return fallback;
  char* end = nullptr;
  long v = std::strtol(w[i].c_str(), &end, 10);
  return end && !*end ? static_cast<int>(v) : fallback;
}

std::string portPin(const std::string& port, int bit) { return port + std::to_string(bit); }

// Carries state from statement to statement: lcdType from LCDTYPE is read by a later LCDINIT, TRIS
// masks are read by later OUTPUT/LET statements, and inputs and outputs are turned into parts only
// in finish.
struct Proposal {
  BoardWiring board;
  int lcdType = 0;
  std::set<std::string> taken;  // pins other parts use: not LEDs or buttons
  std::vector<std::string> outputs, inputs;
  std::set<std::string> activeHigh;
  std::map<std::string, int> inputMask;  // TRIS constants: input pins of a port
  std::string device;

  void lcdInit(const std::vector<std::string>& w) {
    // w[1] must be a bare port word such as "RB", and at least two more words must follow.
    if (w.size() < 4 || !isPort(w[1])) return;
    LcdWiring lcd;
    const std::string& p = w[1];
    size_t next = 2;
    // Types 3 and 4 are serial modules. Type 3 takes one bit c and uses c, c+1 and c+2 for clock,
    // data and E; type 4 names all three bits (defaults 0, 1, 2). Lines and columns follow these
    // bit words.
    if (lcdType == 3 || lcdType == 4) {
      int c = intAt(w, 2, 0);
      int d = lcdType == 3 ? c + 1 : intAt(w, 3, 1);
      int e = lcdType == 3 ? c + 2 : intAt(w, 4, 2);
      next = lcdType == 3 ? 3 : 5;
      lcd.clk = portPin(p, c), lcd.dat = portPin(p, d), lcd.e = portPin(p, e);
    } else {
      // Parallel: LCDTYPE values from 16 up map to (lcdType-16)%3. Kind 0 puts data on bits 0-3, E
      // on 4 and RS on 5; kind 1 puts data on 4-7, E on 2 and RS on 3; kind 2 puts data on 4-7, E
      // on 3 and RS on 2. E.g. LCDTYPE 17 with "LCDINIT RB 2 16" gives D=RB4-RB7, E=RB2, RS=RB3
      // and a 2x16 display.
      int kind = lcdType >= 16 ? (lcdType - 16) % 3 : lcdType;
      bool upper = kind != 0;
      for (int b = 0; b < 4; ++b) lcd.data.push_back(portPin(p, upper ? 4 + b : b));
      lcd.e = portPin(p, kind == 0 ? 4 : kind == 1 ? 2 : 3);
      lcd.rs = portPin(p, kind == 0 ? 5 : kind == 1 ? 3 : 2);
    }
    lcd.lines = intAt(w, next, 2);
    lcd.columns = intAt(w, next + 1, 16);
    board.lcd = lcd;
  }

  void terminal(const std::string& pin, const std::vector<std::string>& w, size_t at, bool chipSends) {
    // The baud is the word after the pin, and a following EVEN/ODD word (ending in 7 for 7 data
    // bits) sets the format.
    int baud = intAt(w, at, 0);
    if (pin.empty() || baud <= 0) return;
    sim::UartFormat f;
    f.baud = baud;
    std::string parity = at + 1 < w.size() ? w[at + 1] : "";
    if (parity.starts_with("EVEN") || parity.starts_with("ODD")) {
      f.parity = parity.starts_with("EVEN") ? sim::Parity::Even : sim::Parity::Odd;
      if (parity.ends_with("7")) f.dataBits = 7;
    }
    // A terminal with the same baud and a free slot for this direction takes the pin, so SEROUT
    // RB.1 9600 and SERIN RB.2 9600 become one terminal with TX=RB1 and RX=RB2. A pin already in
    // that slot adds nothing; otherwise a new terminal is made.
    for (TerminalWiring& t : board.terminals) {
      std::string& slot = chipSends ? t.tx : t.rx;
      if (t.format.baud == f.baud && slot.empty()) {
        slot = pin;
        return;
      }
      if (slot == pin) return;
    }
    TerminalWiring t;
    t.format = f;
    (chipSends ? t.tx : t.rx) = pin;
    board.terminals.push_back(t);
  }

  void statement(const std::vector<std::string>& w) {
    const std::string& s = w[0];
    size_t i = 1;
    // Whole numbers only; a missing or non-positive value gives 4.
    if (s == "XTAL") board.xtalMHz = intAt(w, 1, 4) > 0 ? intAt(w, 1, 4) : 4;
    else if (s == "LCDTYPE") lcdType = intAt(w, 1, 0);
    else if (s == "LCDINIT") lcdInit(w);
    else if (s == "DEFINE" && w.size() >= 3 && w[1] == "KEYS" && isPort(w[2])) {
      KeypadWiring k;
      // Rows are bits 7 down to 4 and columns bits 0 to 3: "DEFINE KEYS = RB" gives rows RB7, RB6,
      // RB5, RB4 and columns RB0 to RB3.
      for (int b = 7; b >= 4; --b) k.rows.push_back(portPin(w[2], b));
      for (int b = 0; b < 4; ++b) k.columns.push_back(portPin(w[2], b));
      board.keypad = k;
    } else if (s == "I2CINIT" && w.size() >= 4 && isPort(w[1])) {
      // Bits default to SDA 1 and SCL 0; the address is 0xA0 and the size 256 bytes.
      board.eeprom = EepromWiring{portPin(w[1], intAt(w, 2, 1)), portPin(w[1], intAt(w, 3, 0)), 0xA0, 256};
    } else if (s == "SEROUT" || s == "PRINT" || s == "SERIN") {
      std::string pin = pinAt(w, i);
      // SERIN is the chip receiving, so its pin goes in the rx slot; SEROUT and PRINT fill tx.
      terminal(pin, w, i, s != "SERIN");
    } else if (s == "ADINP") {
      std::string pin = analogPin(device, intAt(w, 1, -1));
      // One knob at 2.5 V per analog pin, however often the program reads it.
      if (!pin.empty() && std::none_of(board.knobs.begin(), board.knobs.end(),
                                       [&](const KnobWiring& k) { return k.pin == pin; }))
        board.knobs.push_back({pin, 2.5});
    } else if (s == "SOUND" || s == "DTMFOUT") {
      std::string pin = pinAt(w, i);
      if (!pin.empty()) board.speakers.push_back(pin);
      // DTMFOUT also adds the pin on the same port whose bit is the word after the first pin.
      if (s == "DTMFOUT" && i < w.size() && pin.size() == 3)
        board.speakers.push_back(portPin(pin.substr(0, 2), intAt(w, i, 0)));
    } else if (s == "HIGH" || s == "LOW" || s == "TOGGLE" || s == "PWM" || s == "PULSOUT") {
      // The pin may be "", which finish skips.
      outputs.push_back(pinAt(w, i));
    } else if (s == "PULS_IN") {
      // a high pulse is measured on a line that rests low: a button to +5 V
      std::string pin = pinAt(w, i);
      inputs.push_back(pin);
      if (intAt(w, i, 0) == 1) activeHigh.insert(pin);
    } else if (s == "TRIS" && w.size() >= 3 && isPort(w[1])) {
      // Set bits of the mask mark input pins of that port.
      inputMask[w[1]] = intAt(w, 2, 0);
    } else if ((s == "OUTPUT" && w.size() >= 3 && isPort(w[1])) ||
               (s == "LET" && w.size() >= 3 && isPort(w[1]))) {
      // Every bit not set in the port's mask becomes an output; with no earlier TRIS the mask
      // reads as 0, so all eight are. E.g. TRIS RB 3 and then LET RB = X give RB2 to RB7.
      for (int b = 0; b < 8; ++b)
        if (!(inputMask[w[1]] >> b & 1)) outputs.push_back(portPin(w[1], b));
    } else if (s == "SET" && w.size() == 2 && w[1] == "INTE") {
      // RB0 is taken as an interrupt input, so it becomes a button.
      inputs.push_back("RB0");
    }
    // a pin the program reads in a condition: IF RB.3 = 0
    for (const std::string& word : w)
      if (word.size() == 4 && word[2] == '.' && !pinName(word).empty() && s == "IF")
        inputs.push_back(pinName(word));
  }

  void finish(const std::function<bool(const std::string&)>& hasPin) {
    // Pins of the parts placed so far; no LEDs or buttons exist yet at this point.
    for (const auto& [pin, what] : board.pins()) taken.insert(pin);
    // `seen` is shared by both loops, so a pin the program both reads and sets becomes a button
    // only. Buttons are active low unless PULS_IN marked them, and pins the chip lacks are
    // dropped.
    std::set<std::string> seen;
    for (const std::string& p : inputs)
      if (!p.empty() && !taken.count(p) && hasPin(p) && seen.insert(p).second)
        board.buttons.push_back({p, activeHigh.count(p) > 0, false, 0});
    for (const std::string& p : outputs)
      if (!p.empty() && !taken.count(p) && hasPin(p) && seen.insert(p).second) board.leds.push_back(p);
    std::sort(board.leds.begin(), board.leds.end());
  }
};

}  // namespace

BoardWiring proposeBoard(const std::string& basicSource, const std::string& device,
                         const std::function<bool(const std::string&)>& hasPin) {
  Proposal p;
  p.device = device;
  std::istringstream in(basicSource);
  for (std::string line; std::getline(in, line);) {
    // Removes the carriage return of CRLF text so it does not end up in the last word.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> w = statementWords(line);
    // Statements are taken in source order, so an LCDTYPE after LCDINIT does not affect that LCD.
    if (!w.empty()) p.statement(w);
  }
  p.finish(hasPin);
  return p.board;
}

}  // namespace ky::board
