// The board's LCD controller against the HD44780 data sheet, and board files: reading, writing
// and the board proposed from a program's statements.
#include <gtest/gtest.h>

#include "simulator/board/basiclines.h"
#include "simulator/board/boardfile.h"
#include "simulator/board/hd44780.h"
#include "simulator/board/script.h"

using ky::board::Hd44780;

namespace {

// Cycles at 1 MHz (a 4 MHz crystal): one cycle is one microsecond.
constexpr double kRate = 1e6;

struct Bus4 {
  Hd44780 lcd;
  uint64_t t = 0;
  explicit Bus4(int lines = 2, int columns = 16) : lcd(lines, columns, kRate) { lcd.setFourBitWiring(true); }
  void nibble(bool rs, uint8_t n, uint64_t waitAfter) {
    lcd.latch(t, rs, static_cast<uint8_t>(n << 4));
    t += waitAfter;
  }
  void byte(bool rs, uint8_t b, uint64_t waitAfter = 50) {
    nibble(rs, b >> 4, 1);
    nibble(rs, b & 15, waitAfter);
  }
  void text(const std::string& s) {
    for (char c : s) byte(true, static_cast<uint8_t>(c));
  }
  // The data sheet's initialisation by instruction for a 4-bit interface.
  void init(uint8_t functionSet = 0x28) {
    t = 16000;
    nibble(false, 3, 4200);
    nibble(false, 3, 150);
    nibble(false, 3, 50);
    nibble(false, 2, 50);
    byte(false, functionSet);
    byte(false, 0x0C);
    byte(false, 0x06);
    byte(false, 0x01, 1600);
  }
};

TEST(Hd44780, FourBitInitialisationThenTextOnBothLines) {
  Bus4 b;
  b.init();
  b.text("Hello");
  b.byte(false, 0xC0);
  b.text("World");
  EXPECT_EQ(b.lcd.line(1), "Hello           ");
  EXPECT_EQ(b.lcd.line(2), "World           ");
  EXPECT_TRUE(b.lcd.warnings().empty());
}

TEST(Hd44780, WritesWhileBusyAreLostAndReported) {
  struct Case {
    const char* what;
    uint64_t gap;  // after the clear command; B follows 600 us after A
    const char* shown;
    bool warned;
  };
  // clear takes 1.52 ms: a byte after 1 ms is lost, one after 1.6 ms lands
  for (const Case& c :
       {Case{"too soon", 1000, "B               ", true}, Case{"in time", 1600, "AB              ", false}}) {
    SCOPED_TRACE(c.what);
    Bus4 b;
    b.init();
    b.byte(false, 0x01, c.gap);
    b.text("A");
    b.t += 600;
    b.text("B");
    EXPECT_EQ(b.lcd.line(1), c.shown);
    EXPECT_EQ(!b.lcd.warnings().empty(), c.warned);
  }
  // before 15 ms after power-on the controller takes nothing
  Hd44780 early(2, 16, kRate);
  early.latch(1000, false, 0x30);
  ASSERT_EQ(early.warnings().size(), 1u);
  EXPECT_NE(early.warnings()[0].find("command 30h lost"), std::string::npos);
}

TEST(Hd44780, AddressCounterAndLineStarts) {
  // two lines: 27h runs on to 40h; four lines of 20: line 3 is 14h, line 4 is 54h
  Bus4 two;
  two.init();
  two.byte(false, 0x80 | 0x27);
  two.text("xy");
  EXPECT_EQ(two.lcd.line(2), "y               ");
  Bus4 four(4, 20);
  four.init();
  four.byte(false, 0x80 | 0x14);
  four.text("three");
  four.byte(false, 0x80 | 0x54);
  four.text("four");
  EXPECT_EQ(four.lcd.line(3), "three               ");
  EXPECT_EQ(four.lcd.line(4), "four                ");
  EXPECT_EQ(four.lcd.line(1), std::string(20, ' '));
}

TEST(Hd44780, ModesTheProgramMustSet) {
  // one-line mode on a two-line module leaves line 2 dark; display off shows nothing;
  // a display shift left moves the window one address on
  Bus4 oneLine;
  oneLine.init(0x20);
  oneLine.byte(false, 0xC0);
  oneLine.text("Z");
  EXPECT_EQ(oneLine.lcd.line(2), std::string(16, ' '));
  Bus4 shifted;
  shifted.init();
  shifted.text("ABC");
  shifted.byte(false, 0x18);
  EXPECT_EQ(shifted.lcd.line(1), "BC              ");
  shifted.byte(false, 0x08);
  EXPECT_EQ(shifted.lcd.line(1), std::string(16, ' '));
  // without the switch to four bits every nibble is a whole byte with D0-D3 at 0
  Bus4 stuck;
  stuck.t = 16000;
  stuck.nibble(false, 3, 4200);
  stuck.byte(false, 0x0C);  // 00h then C0h: a DDRAM address, not display on
  EXPECT_FALSE(stuck.lcd.displayOn());
  EXPECT_FALSE(stuck.lcd.fourBitMode());
}

TEST(BoardFile, WrongLinesAreNamed) {
  struct Case {
    const char* line;
    const char* error;
  };
  const Case cases[] = {
      {"lcd 3x16 E=RB4 RS=RB5 D=RB0,RB1,RB2,RB3", "1, 2 or 4 lines"},
      {"lcd 2x16 E=RB4 D=RB0,RB1,RB2,RB3", "lcd needs RS=PIN"},
      {"led XY3", "led needs a pin"},
      {"knob RA0 7V", "0V to 5V"},
      {"terminal TX=RC6", "needs its baud"},
      {"keypad ROWS=RB7,RB6,RB5 COLS=RB0,RB1,RB2,RB3", "four pins"},
      {"button RB0 sticky", "'sticky'"},
      {"motor RB0", "unknown part 'motor'"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> errors;
    ky::board::parseBoard("xtal 4\n" + std::string(c.line) + "\n", errors);
    ASSERT_EQ(errors.size(), 1u) << c.line;
    EXPECT_EQ(errors[0].rfind("line 2: ", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
  }
}

TEST(BoardFile, TwoInputPartsOnOnePinAreRefused) {
  // An LED or the LCD may share a pin with a key (boards do that); two parts driving it may not.
  std::vector<std::string> errors;
  ky::board::parseBoard(
      "button RB0\nled RB0\nlcd 2x16 E=RA1 RS=RA0 D=RB4,RB5,RB6,RB7\n"
      "keypad ROWS=RC0,RC1,RC2,RC3 COLS=RB4,RB5,RB6,RB7\nknob RC0\nswitch RB0\n",
      errors);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].rfind("line 5: ", 0), 0u) << errors[0];
  EXPECT_NE(errors[0].find("both drive RC0"), std::string::npos) << errors[0];
  EXPECT_EQ(errors[1].rfind("line 6: ", 0), 0u) << errors[1];
  EXPECT_NE(errors[1].find("both drive RB0"), std::string::npos) << errors[1];
}

TEST(BoardFile, WrittenBoardReadsBackTheSame) {
  const std::string text =
      "xtal 20\nlcd 4x20 E=RC2 RS=RC3 D=RC4,RC5,RC6,RC7\nkeypad ROWS=RB7,RB6,RB5,RB4 COLS=RB0,RB1,RB2,RB3 "
      "KEYS=123A456B789CE0FD\nterminal TX=RC6 RX=RC7 4800 ODD7\neeprom SDA=RD1 SCL=RD2 ADDRESS A2\n"
      "knob RA0 1.25V\nspeaker RB3\nbutton RA4 HIGH BOUNCE 2ms\nled RD0\n";
  std::vector<std::string> errors;
  auto board = ky::board::parseBoard(text, errors);
  ASSERT_TRUE(errors.empty()) << errors[0];
  EXPECT_EQ(board.terminals.at(0).format.dataBits, 7);
  EXPECT_EQ(board.eeprom->address, 0xA2);
  EXPECT_DOUBLE_EQ(board.buttons.at(0).bounceSeconds, 2e-3);
  std::string written = ky::board::formatBoard(board);
  EXPECT_EQ(written.substr(written.find('\n') + 1), text);
}

TEST(BoardFile, ProposedFromTheStatements) {
  const std::string program =
      "DEFINE DEVICE 16F877A\nXTAL 10\nLCDTYPE 1\nLCDINIT RC 4 20\nSEROUT RB,0,9600,X\n"
      "SERIN RB,3,9600,X\nADINP 5,X\nHIGH RB.2 ' a lamp\nLOW RC,2\nIF RB.6 = 0 THEN GOTO X\nI2CINIT RA,1,0\n";
  auto board = ky::board::proposeBoard(program, "16F877A", [](const std::string&) { return true; });
  // UPLINES wiring: data on bits 4-7, E on bit 2, RS on bit 3; RC2 is the LCD's, not a lamp
  ASSERT_TRUE(board.lcd);
  EXPECT_EQ(board.lcd->data, (std::vector<std::string>{"RC4", "RC5", "RC6", "RC7"}));
  EXPECT_EQ(board.lcd->e + board.lcd->rs, "RC2RC3");
  EXPECT_EQ(board.lcd->lines * 100 + board.lcd->columns, 420);
  ASSERT_EQ(board.terminals.size(), 1u);
  EXPECT_EQ(board.terminals[0].tx + board.terminals[0].rx, "RB0RB3");
  EXPECT_EQ(board.knobs.at(0).pin, "RE0");
  EXPECT_EQ(board.leds, std::vector<std::string>{"RB2"});
  EXPECT_EQ(board.buttons.at(0).pin, "RB6");
  EXPECT_EQ(board.eeprom->sda + board.eeprom->scl, "RA1RA0");
  EXPECT_DOUBLE_EQ(board.xtalMHz, 10);
}

TEST(Script, TimesInputsAndFaults) {
  std::vector<std::string> errors;
  auto s = ky::board::parseScript(
      "at 10ms key 1 for 50ms\nat 2s serial RB3 \"A\\r\"\nat 100 knob RA0 1.5V\nat 1.5s mark two\nend 3s\n",
      errors);
  ASSERT_TRUE(errors.empty()) << errors[0];
  ASSERT_EQ(s.events.size(), 5u);
  EXPECT_DOUBLE_EQ(s.events[1].seconds, 0.06);
  EXPECT_FALSE(s.events[1].down);
  EXPECT_EQ(s.events[2].text, "A\r");
  EXPECT_TRUE(s.events[3].inCycles);
  EXPECT_EQ(s.events[3].cycles, 100u);
  EXPECT_DOUBLE_EQ(s.endSeconds, 3);
  ky::board::parseScript("at 1ms key\nat 1ms wiggle RB0\nsoon mark\nat 1ms serial RB0\n", errors);
  EXPECT_EQ(errors.size(), 4u);
}

}  // namespace

namespace {

TEST(BasicLines, AddressesBelongToTheLineBeforeThem) {
  // a listing as Za_ZUZ16 writes it: frame code, two BASIC lines, the end label, a routine
  const std::string listing =
      "                          22 ;\xF8~\xF8"
      "00004\n"
      "0000 1D83           1/2   245 $_COLD    btfss     status,3\n"
      "                          23 ;\xF8~\xF8"
      "00004' a comment\n"
      "0001 1D83           1/2   245 $_COLD    btfss     status,3\n"
      "                          145 ;\xF8~\xF8"
      "00005LOOP: HIGH RB.0\n"
      "0032 30FE           1     146           movlw     11111110B\n"
      "0033 1683           1     147           bsf       status,5\n"
      "                          152 ;\xF8~\xF8"
      "00006      WAIT 500\n"
      "0038 30F4           1     153           movlw     244\n"
      "004C 284C           2     176 $\xB0"
      "END_X   goto      $\xB0"
      "END_X\n"
      "004D 0008           2     177 $$LCDCMD  return\n";
  auto lines = ky::board::BasicLines::fromListing(listing);
  EXPECT_EQ(lines.lineOf(0x33), 5);
  EXPECT_EQ(lines.lineOf(0x38), 6);
  EXPECT_FALSE(lines.lineOf(0x00));  // behind a blank line's marker: the frame
  EXPECT_FALSE(lines.lineOf(0x01));
  EXPECT_FALSE(lines.lineOf(0x4D));
  EXPECT_EQ(lines.callerOf(0x34, false), 5) << "the call at 33h returns to 34h";
  EXPECT_FALSE(lines.callerOf(0x32, false)) << "a call in the frame";
  // 18 series: an rcall (two bytes) or a call (four) before the return address
  EXPECT_EQ(lines.callerOf(0x34, true), 5);
  EXPECT_EQ(lines.callerOf(0x3C, true), 6);
  EXPECT_FALSE(lines.callerOf(0x31, true));
  EXPECT_EQ(lines.firstAddress(6), 0x38u);
  // an 18-series layout: the library and the frame right behind the program's first line
  auto series18 = ky::board::BasicLines::fromListing(
      "                           13 ;\xF8~\xF8"
      "00002XTAL 4\n"
      "0000 EF14 F000      2     290 $_COLDY   goto      $_START\n"
      "0004 5074           1     292 $$WAIT    movf      ERG,w\n"
      "0028 0004           1     307 $_START   clrwdt\n"
      "                          320 ;\xF8~\xF8"
      "00004WAIT 50\n"
      "0048 EC02 F000      2     327           call      $$WAIT\n");
  EXPECT_FALSE(series18.lineOf(0x00));
  EXPECT_FALSE(series18.lineOf(0x04));
  EXPECT_FALSE(series18.lineOf(0x28));
  EXPECT_EQ(series18.lineOf(0x48), 4);
  EXPECT_EQ(lines.lineStarts(), (std::vector<uint32_t>{0x32, 0x38}));
}

}  // namespace
