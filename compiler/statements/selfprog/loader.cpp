// The loader text. The host talks to it at 9600 baud, 8N1, on the one loader pin (half duplex:
// the pin is an input except while the loader answers); every answer follows a whole command.
//   'R' ah al n        -> n words (n = 0: 256), high byte first, then the checksum byte
//   'W' ah al dh dl cs -> 'K' written, 'C' checksum wrong, 'A' address refused (nothing written)
//   'Q'                -> 'K', then the loader leaves (restart, or back behind SELFPROG)
//   anything else      -> '?'
// A checksum makes the bytes it closes add up to 0 (mod 256). Refused addresses: the first 256
// words, those at or past the end of program memory, and the loader itself. Parts with 4-word
// write blocks take their block in the order of its addresses, the last word starting the write.
// 18-series parts: addresses are byte addresses (as their listings and the single step give
// them), a word at an even one; below 200h and odd addresses are refused. The first word of a
// 64-byte block erases it, the last word of a write block (8 or 32 bytes) starts the write.
// Single step: before each statement the loader sends 'B' and the statement's address (high,
// low) when the address matches a breakpoint (FFFFh in the first one: every statement), or when
// the host holds the pin low (it sends 00h to stop a running program), and waits for the host:
//   'g'             goes on
//   'm' 4 x (ah al) breakpoints 0..3, high byte first (0: none) -> 'K'
//   'r' ah al n     n RAM bytes from ah:al (n = 0: 256), then the checksum
//   'e' ah al n     the same from the data EEPROM, on parts that have one (else '?')
//   'w' ah al d cs  writes d to RAM at ah:al -> 'K', or 'C' when the checksum is wrong
//   anything else   -> '?'
// RAM addresses: bank * 128 + offset on 14-bit cores, 12 bits on 18-series parts.
#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "compiler/core/emit.h"
#include "compiler/core/target.h"
#include "compiler/runtime/library.h"
#include "compiler/statements/selfprog/selfprog.h"

namespace ky::compiler {

namespace {

bool isJumpPseudo(const std::string& mnemonic) {
  return mnemonic.size() >= 2 && mnemonic[0] == 'j' && mnemonic != "jmp";
}

// On 18-series parts call and goto take two words and a skip over them three cycles: inside the
// loader rcall and bra keep it below 200h in modes 3 and 4, and every path takes the cycles it
// takes on the 14-bit cores, so the bit timing is the same.
struct Writer {
  CompilerState& s;
  bool nearLoader = true;  // the loader's routines are written with this text
  bool eighteen = IsEighteenSeries(s);
  int words = 0;

  void operator()(const std::string& label, const std::string& mnemonic, const std::string& operands = {}) {
    if (eighteen) return eighteenLine(label, mnemonic, operands);
    WriteLabelledLine(s, label, mnemonic, operands);
    words += isJumpPseudo(mnemonic) ? 2 : 1;
  }
  void ins(const std::string& mnemonic, const std::string& operands = {}) { (*this)("", mnemonic, operands); }

  // "$$SPRET_", "0", "$_COLDY" lie in the program; "$$SP.." too for the single step of modes 3 and 4.
  bool near(const std::string& target) const {
    if (target == "$$SPRET_" || !target.starts_with("$$")) return false;
    return nearLoader || !target.starts_with("$$SP");
  }

  void eighteenLine(const std::string& label, const std::string& mnemonic, const std::string& operands) {
    auto put = [&](const std::string& l, const std::string& m, const std::string& o) {
      WriteLabelledLine(s, l, m, o);
      words += m == "call" || m == "goto" ? 2 : isJumpPseudo(m) ? 3 : 1;
    };
    size_t comma = operands.rfind(',');
    std::string target = comma == std::string::npos ? operands : operands.substr(comma + 1);
    if ((mnemonic == "call" || mnemonic == "goto") && near(target))
      return put(label, mnemonic == "call" ? "rcall" : "bra", target);
    if (!isJumpPseudo(mnemonic) || !near(target)) return put(label, mnemonic, operands);
    // jz L: btfsc status,2 / bra L
    static const struct {
      const char* pseudo;
      const char* skip;
      const char* bit;
    } kJumps[] = {{"jz", "btfsc", "status,2"},  {"jnz", "btfss", "status,2"}, {"jc", "btfsc", "status,0"},
                  {"jnc", "btfss", "status,0"}, {"jb", "btfsc", nullptr},     {"jnb", "btfss", nullptr}};
    for (const auto& j : kJumps) {
      if (mnemonic != j.pseudo) continue;
      put(label, j.skip, j.bit ? std::string(j.bit) : operands.substr(0, comma));
      return put("", "bra", target);
    }
    put(label, mnemonic, operands);
  }
};

// "0Ch", "0Dh": the register addresses as the symbol file writes them.
std::string hex(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "0%Xh", value);
  return text;
}

// The loader pin read from its port, driven through its latch and turned by its direction
// register: one address (TRIS in bank 1) on 14-bit parts; LATx 9 and TRISx 12h above PORTx on
// 18-series parts.
std::string pin(const SelfProgState& st) { return std::to_string(st.port) + "," + std::to_string(st.bit); }

std::string pinIn(const Writer& w, const SelfProgState& st) {
  return w.eighteen ? hex(st.port) + "," + std::to_string(st.bit) : pin(st);
}

std::string pinLatch(const Writer& w, const SelfProgState& st) {
  return w.eighteen ? hex(st.port + 9) + "," + std::to_string(st.bit) : pin(st);
}

// The loader pin as input (released, the host's line pulls it high) or driven from its latch.
void pinDirection(Writer& w, const SelfProgState& st, bool input) {
  if (w.eighteen) return w.ins(input ? "bsf" : "bcf", hex(st.port + 0x12) + "," + std::to_string(st.bit));
  w.ins("bsf", "status,5");
  w.ins(input ? "bsf" : "bcf", pin(st));  // TRIS: the port's address in bank 1
  w.ins("bcf", "status,5");
}

// The 18FXX2 parts, against the newer 18F2520/4520: they differ in A/D set-up and write block.
bool isFxx2Part(const CompilerState& s) {
  const std::string& name = s.Device.DeviceName;
  return name == "18F242" || name == "18F252" || name == "18F442" || name == "18F452";
}

// ADCON1 with every A/D pin digital: the 18FXX2 parts count their analogue pins up from 06h
// (PCFG 011x: none), the newer ones down from 0Fh.
int digitalAdcon1(const CompilerState& s) { return isFxx2Part(s) ? 6 : 15; }

void writeInitEighteen(Writer& w, const SelfProgState& st) {
  CompilerState& s = w.s;
  w("$$SPINIT", "bcf", "INTCON,7");  // nothing may run between the two unlock writes
  if (s.OscconWanted) {
    w.ins("movlw", std::to_string(s.OscconValue));
    w.ins("movwf", "OSCCON");
  }
  if (!s.Config.AdConfigured) {
    w.ins("movlw", std::to_string(digitalAdcon1(s)));
    w.ins("movwf", "ADCON1");
  }
  if (s.Device.ComparatorCount > 0) {
    w.ins("movlw", "7");
    w.ins("movwf", "CMCON");
  }
  pinDirection(w, st, true);
  w.ins("retlw", "0");
}

// Start-up: digital inputs, the oscillator of $OSCCON, the pin an input. Modes 3 and 4 sit in
// page 0 and clear PCLATH; behind the program the pager keeps the page the loader is on.
void writeInit(Writer& w, const SelfProgState& st) {
  if (w.eighteen) return writeInitEighteen(w, st);
  CompilerState& s = w.s;
  w("$$SPINIT", "bcf", "INTCON,7");  // nothing may run between the two unlock writes
  if (st.mode >= 3) w.ins("clrf", "PCLATH");
  w.ins("bsf", "status,5");
  if (s.OscconWanted) {
    w.ins("movlw", std::to_string(s.OscconValue));
    w.ins("movwf", "osccon");
  }
  // a program that sets up its A/D inputs keeps them (the loader pin must then be digital there)
  bool digital = !s.Config.AdConfigured;
  if (digital && s.Device.AnselReg >= 0) {
    w.ins("clrf", "ANSEL");
  } else if (digital && !s.Device.AnalogText.empty()) {
    w.ins("movlw", "6");
    w.ins("movwf", "ADCON1");
  }
  w.ins("bcf", "status,5");
  if (s.Device.AnalogText.empty() && s.Device.ComparatorCount > 0) {
    w.ins("movlw", "7");
    w.ins("movwf", "CMCON");
  }
  pinDirection(w, st, true);
  w.ins("retlw", "0");
}

// One bit: outer passes of 4 * inner + 5 cycles, as the serial family counts them; half a bit
// (before the first sample) with half the inner count.
void writeDelays(Writer& w, const SelfProgState& st) {
  w("$$SPDLYH", "movlw", std::to_string(std::max(1, st.counts.inner / 2)));
  w.ins("goto", "$$SPDLYX");
  w("$$SPDLY", "movlw", std::to_string(st.counts.inner));
  w("$$SPDLYX", "movwf", "ARG2");
  w.ins("movlw", std::to_string(st.counts.outer));
  w.ins("movwf", "ARG1+1");
  w("$$SPDLYO", "movf", "ARG2,w");
  w.ins("movwf", "ARG1");
  w("$$SPDLYI", "decf", "ARG1");
  w.ins("jnz", "$$SPDLYI");
  w.ins("decf", "ARG1+1");
  w.ins("jnz", "$$SPDLYO");
  w.ins("retlw", "0");
}

// $$SPBRD: one byte into ERG; ERR_ bit 3 set when no start bit came (it stays set, so a command
// is checked once, after its last byte). It returns at the end of the stop bit, so an answer
// never runs into the host's last frame. Sample to sample: 18 cycles + the delay's passes.
// $$SPBRC also adds the byte to the checksum in ARG3 and returns it in W.
void writeReceive(Writer& w, const SelfProgState& st) {
  w("$$SPBRC", "call", "$$SPBRD");
  w.ins("movf", "ERG,w");
  w.ins("addwf", "ARG3");
  w.ins("return");
  w("$$SPBRD", "clrf", "ARG2");
  w.ins("clrf", "ARG2+1");
  w("$$SPBRD1", WaitLoopInstruction(w.s));
  w.ins("btfss", pinIn(w, st));
  w.ins("goto", "$$SPBRD2");
  w.ins("decf", "ARG2");
  w.ins("jnz", "$$SPBRD1");
  w.ins("decf", "ARG2+1");
  w.ins("jnz", "$$SPBRD1");
  w.ins("bsf", "ERR_,3");
  w.ins("retlw", "0");
  w("$$SPBRD2", "call", "$$SPDLYH");
  w.ins("movlw", "8");
  w.ins("movwf", "ERG+1");
  w("$$SPBRD3", "call", "$$SPDLY");
  w.ins("nop");
  w.ins("nop");
  w.ins("nop");
  w.ins("bcf", "status,0");
  w.ins("btfsc", pinIn(w, st));
  w.ins("bsf", "status,0");
  w.ins("rrf", "ERG");
  w.ins("decf", "ERG+1");
  w.ins("jnz", "$$SPBRD3");
  w.ins("call", "$$SPDLY");
  w.ins("call", "$$SPDLYH");
  w.ins("retlw", "0");
}

// $$SPBWR: W out as start bit, eight data bits and stop bit. ERG and the carry turn as one
// nine-bit ring whose ninth bit (the carry set first) is the stop bit. Write to write: 18 cycles
// + the delay's passes on either path.
void writeSend(Writer& w, const SelfProgState& st) {
  w("$$SPBWR", "movwf", "ERG");
  w.ins("bcf", pinLatch(w, st));
  pinDirection(w, st, false);
  w.ins(WaitLoopInstruction(w.s));  // a long read answers for half a second and more
  w.ins("nop");
  w.ins("movlw", "9");
  w.ins("movwf", "ERG+1");
  w.ins("bsf", "status,0");
  w("$$SPBWR0", "call", "$$SPDLY");
  w.ins("rrf", "ERG");
  w.ins("btfsc", "status,0");
  w.ins("goto", "$$SPBWR1");
  w.ins("nop");
  w.ins("bcf", pinLatch(w, st));
  w.ins("goto", "$$SPBWR2");
  w("$$SPBWR1", "bsf", pinLatch(w, st));
  w.ins("nop");
  w.ins("nop");
  w("$$SPBWR2", "decf", "ERG+1");
  w.ins("jnz", "$$SPBWR0");
  w.ins("call", "$$SPDLY");
  pinDirection(w, st, true);
  w.ins("retlw", "0");
}

// The flash registers, bank 2 (address, data) and bank 3 (control), as their 7-bit addresses.
struct FlashRegs {
  std::string adr, adrh, dat, dath, con1, con2;
};

FlashRegs flashRegs(const CompilerState& s) {
  int adr = s.Device.EeadrReg & 0x7F, dat = s.Device.EedataReg & 0x7F;
  return {hex(adr),
          hex(adr + 2),
          hex(dat),
          hex(dat + 2),
          hex(s.Device.Eecon1Reg & 0x7F),
          hex(s.Device.Eecon2Reg & 0x7F)};
}

// The parts with a row erase (EECON1 bit 4, FREE) before their 4-word writes.
bool erasesRows(const CompilerState& s) {
  const std::string& name = s.Device.DeviceName;
  return name.starts_with("16F81") || name.starts_with("16F88") || name == "16F87";
}

void loadFlashAddress(Writer& w, const FlashRegs& r) {
  w.ins("bsf", "status,6");
  w.ins("movf", "ARG4+1,w");
  w.ins("movwf", r.adrh);
  w.ins("movf", "ARG4,w");
  w.ins("movwf", r.adr);
}

// $$SPPRD: the word at ARG4+1:ARG4 into ARG5 (high) and ARG3+1 (low); $$SPPRG writes it there.
void writeFlashAccess(Writer& w) {
  FlashRegs r = flashRegs(w.s);
  w("$$SPPRD", "bcf", "status,5");
  loadFlashAddress(w, r);
  w.ins("bsf", "status,5");
  w.ins("bsf", r.con1 + ",7");
  w.ins("bsf", r.con1 + ",0");
  w.ins("nop");
  w.ins("nop");
  w.ins("bcf", "status,5");
  w.ins("movf", r.dath + ",w");
  w.ins("movwf", "ARG5");
  w.ins("movf", r.dat + ",w");
  w.ins("movwf", "ARG3+1");
  w.ins("bcf", "status,6");
  w.ins("retlw", "0");
  w("$$SPPRG", "bcf", "status,5");
  loadFlashAddress(w, r);
  w.ins("movf", "ARG5,w");
  w.ins("movwf", r.dath);
  w.ins("movf", "ARG3+1,w");
  w.ins("movwf", r.dat);
  w.ins("bsf", "status,5");
  w.ins("bsf", r.con1 + ",7");
  w.ins("bsf", r.con1 + ",2");
  auto unlockAndWrite = [&] {
    w.ins("movlw", "55h");
    w.ins("movwf", r.con2);
    w.ins("movlw", "0AAh");
    w.ins("movwf", r.con2);
    w.ins("bsf", r.con1 + ",1");
    w.ins("nop");
    w.ins("nop");
  };
  if (erasesRows(w.s)) {
    // these parts only clear bits when they write: the first word of a row erases the row first
    w.ins("movf", "ARG4,w");
    w.ins("andlw", std::to_string(w.s.Device.EraseBlock > 0 ? w.s.Device.EraseBlock - 1 : 31));
    w.ins("jnz", "$$SPPRGW");
    w.ins("bsf", r.con1 + ",4");
    unlockAndWrite();
    w.ins("bcf", r.con1 + ",4");
    w("$$SPPRGW", "nop");
  }
  unlockAndWrite();
  w.ins("bcf", r.con1 + ",2");
  w.ins("bcf", "status,5");
  w.ins("bcf", "status,6");
  w.ins("retlw", "0");
}

// Bytes of the write block: the 18FXX2 parts hold 8, the newer ones 32.
int writeBlockBytes(const CompilerState& s) { return isFxx2Part(s) ? 8 : 32; }

// Leaves the address's low byte in W.
void loadTablePointer(Writer& w, const std::string& label) {
  w(label, "clrf", "TBLPTRU");
  w.ins("movf", "ARG4+1,w");
  w.ins("movwf", "TBLPTRH");
  w.ins("movf", "ARG4,w");
  w.ins("movwf", "TBLPTRL");
}

void unlockEighteen(Writer& w) {
  w.ins("movlw", "55h");
  w.ins("movwf", "EECON2");
  w.ins("movlw", "0AAh");
  w.ins("movwf", "EECON2");
  w.ins("bsf", "EECON1,1");  // the processor stands still until the block is done
}

// 18-series: $$SPPRD reads the word at the byte address ARG4+1:ARG4 by table reads, $$SPPRG puts
// it into the holding registers, erasing the 64-byte block at its first word and writing the
// write block at its last.
void writeFlashAccessEighteen(Writer& w) {
  int erase = w.s.Device.EraseBlock > 0 ? w.s.Device.EraseBlock : 64;
  int block = writeBlockBytes(w.s);
  loadTablePointer(w, "$$SPPRD");
  w.ins("tblrd*+");
  w.ins("movf", "TABLAT,w");
  w.ins("movwf", "ARG3+1");
  w.ins("tblrd*");
  w.ins("movf", "TABLAT,w");
  w.ins("movwf", "ARG5");
  w.ins("retlw", "0");
  w("$$SPPRG", "bsf", "EECON1,7");  // program memory, not configuration or EEPROM
  w.ins("bcf", "EECON1,6");
  w.ins("bsf", "EECON1,2");
  loadTablePointer(w, "");
  w.ins("andlw", std::to_string(erase - 1));
  w.ins("jnz", "$$SPPRGW");
  w.ins("bsf", "EECON1,4");
  unlockEighteen(w);
  w.ins("bcf", "EECON1,4");
  w("$$SPPRGW", "movf", "ARG3+1,w");
  w.ins("movwf", "TABLAT");
  w.ins("tblwt*+");
  w.ins("movf", "ARG5,w");
  w.ins("movwf", "TABLAT");
  w.ins("tblwt*");  // the pointer stays inside the block the write takes
  w.ins("movf", "ARG4,w");
  w.ins("andlw", std::to_string(block - 1));
  w.ins("xorlw", std::to_string(block - 2));
  w.ins("jnz", "$$SPPRGX");
  unlockEighteen(w);
  w("$$SPPRGX", "bcf", "EECON1,2");
  w.ins("retlw", "0");
}

// ARG4+1:ARG4 on by `step` (1 or 2), and round again to `loop` while SPBCNT counts down.
void countOn(Writer& w, int step, const std::string& loop) {
  if (step == 2) {
    w.ins("movlw", "2");
    w.ins("addwf", "ARG4");
    w.ins("btfsc", "status,0");
  } else {
    w.ins("incf", "ARG4");
    w.ins("btfsc", "status,2");
  }
  w.ins("incf", "ARG4+1");
  w.ins("decf", "SPBCNT");
  w.ins("jnz", loop);
}

// Carry set when ARG4+1:ARG4 >= the label's address.
void compareAddress(Writer& w, const std::string& label) {
  w.ins("movlw", label + " & 255");
  w.ins("subwf", "ARG4,w");
  w.ins("movlw", label + " >> 8");
  w.ins("btfss", "status,0");
  w.ins("movlw", "(" + label + " >> 8) + 1");
  w.ins("subwf", "ARG4+1,w");
}

// Odd addresses and those below 200h (the vectors, in modes 3 and 4 the loader) are refused;
// leaves the carry set when the address lies at or past the end of program memory.
void writeAddressChecksEighteen(Writer& w) {
  w.ins("btfsc", "ARG4,0");
  w.ins("goto", "$$SPIO4");
  w.ins("movlw", "2");
  w.ins("subwf", "ARG4+1,w");
  w.ins("jnc", "$$SPIO4");
  long bytes = 2L * w.s.Device.RomSize;
  if (bytes >= 0x10000) return w.ins("bcf", "status,0");  // two address bytes reach no further
  w.ins("movlw", std::to_string(bytes >> 8));
  w.ins("subwf", "ARG4+1,w");
}

void writeCommands(Writer& w, const SelfProgState& st) {
  CompilerState& s = w.s;
  bool flash = LoaderReachesFlash(s);
  // the loader runs without interrupts; a program it returns to gets its GIE back (ERR_ bit 4
  // keeps it: on these cores the runtime leaves bits 4 to 6 alone)
  w("$$SPBIOS", "bcf", "ERR_,4");
  w.ins("btfsc", "INTCON,7");
  w.ins("bsf", "ERR_,4");
  w.ins("call", "$$SPINIT");
  w("$$SPBIO0", "bcf", "ERR_,3");
  w.ins("call", "$$SPBRD");
  // at a reset (mode 3) a silent host lets the program start
  w.ins("jb", std::string("ERR_,3,") + (st.mode == 3 ? "$_COLDY" : "$$SPBIO0"));
  w.ins("clrf", "ARG3");
  int previous = 0;  // each test undoes the one before it
  auto dispatch = [&](char command, const std::string& label) {
    w.ins("xorlw", std::to_string(command ^ previous));
    w.ins("jz", label);
    previous = command;
  };
  w.ins("movf", "ERG,w");
  dispatch('Q', "$$SPQUIT");
  if (flash) {
    dispatch('R', "$$SPREAD");
    dispatch('W', "$$SPWRIT");
  }
  w.ins("movlw", std::to_string('?'));
  w("$$SPANS", "call", "$$SPBWR");
  w.ins("goto", "$$SPBIO0");
  w("$$SPQUIT", "movlw", std::to_string('K'));
  w.ins("call", "$$SPBWR");
  // single step alone in mode 2 has no SELFPROG to return behind: it restarts like mode 0
  if (st.mode == 4 || (st.mode == 2 && st.selfprogSeen)) {
    w.ins("btfsc", "ERR_,4");
    w.ins("bsf", "INTCON,7");
    w.ins("bcf", "ERR_,4");
    w.ins("goto", "$$SPRET_");
  } else {
    if (!w.eighteen) w.ins("clrf", "PCLATH");
    w.ins("goto", "0");
  }
  if (!flash) return;
  w("$$SPREAD", "call", "$$SPBRC");
  w.ins("movwf", "ARG4+1");
  w.ins("call", "$$SPBRC");
  w.ins("movwf", "ARG4");
  w.ins("call", "$$SPBRC");
  w.ins("movwf", "SPBCNT");
  w.ins("jb", "ERR_,3,$$SPBIO0");
  w.ins("clrf", "ARG3");
  w("$$SPBIO1", "call", "$$SPPRD");
  for (const char* reg : {"ARG5", "ARG3+1"}) {
    w.ins("movf", std::string(reg) + ",w");
    w.ins("addwf", "ARG3");
    w.ins("call", "$$SPBWR");
  }
  countOn(w, w.eighteen ? 2 : 1, "$$SPBIO1");  // 18-series: byte addresses, two to a word
  w.ins("movf", "ARG3,w");
  w.ins("sublw", "0");
  w.ins("goto", "$$SPANS");
  // a write is checked whole before anything is written: a damaged address must not land
  w("$$SPWRIT", "call", "$$SPBRC");
  w.ins("movwf", "ARG4+1");
  for (const char* reg : {"ARG4", "ARG5", "ARG3+1"}) {
    w.ins("call", "$$SPBRC");
    w.ins("movwf", reg);
  }
  w.ins("call", "$$SPBRC");
  w.ins("jb", "ERR_,3,$$SPBIO0");
  w.ins("movf", "ARG3");
  w.ins("movlw", std::to_string('C'));
  w.ins("jnz", "$$SPANS");
  if (w.eighteen) {
    writeAddressChecksEighteen(w);
  } else {
    w.ins("movf", "ARG4+1");
    w.ins("jz", "$$SPIO4");
    w.ins("movlw", std::to_string((s.Device.RomSize >> 8) & 255));
    w.ins("subwf", "ARG4+1,w");
  }
  if (st.mode >= 3) {
    w.ins("jnc", "$$SPPRGL");  // below 0100h the first test has refused the loader's words
  } else {
    w.ins("jc", "$$SPIO4");
    compareAddress(w, "$$SPBIOS");
    w.ins("jnc", "$$SPPRGL");
    compareAddress(w, "$$SPBEND");
    w.ins("jc", "$$SPPRGL");
  }
  w("$$SPIO4", "movlw", std::to_string('A'));
  w.ins("goto", "$$SPANS");
  w("$$SPPRGL", "call", "$$SPPRG");
  w.ins("movlw", std::to_string('K'));
  w.ins("goto", "$$SPANS");
}

// Three bytes of a stop's command into ARG4+1, ARG4 and `third`, added up in ARG3; inline, as a
// call more would cost the program a stack level at every stop.
void receiveHeader(Writer& w, const std::string& label, const std::string& third) {
  w(label, "clrf", "ARG3");
  for (const std::string& reg : {std::string("ARG4+1"), std::string("ARG4"), third}) {
    w.ins("call", "$$SPBRD");
    w.ins("movf", "ERG,w");
    w.ins("addwf", "ARG3");
    w.ins("movwf", reg);
  }
}

// The RAM byte at ARG4+1:ARG4 as the pointer register's target: FSR and IRP on 14-bit cores
// (IRP is clear between statements; the program's FSR waits in ARG5), FSR2 on 18-series parts,
// which the program leaves alone.
void pointAtRam(Writer& w, const std::string& label) {
  w(label, "movf", "ARG4,w");
  if (w.eighteen) {
    w.ins("movwf", "FSR2L");
    w.ins("movf", "ARG4+1,w");
    w.ins("movwf", "FSR2H");
    return;
  }
  w.ins("movwf", "FSR");
  w.ins("bcf", "status,7");
  w.ins("btfsc", "ARG4+1,0");
  w.ins("bsf", "status,7");
}

std::string ramPointee(const Writer& w) { return w.eighteen ? "INDF2" : "INDF"; }

void keepFsr(Writer& w, bool restore) {
  if (w.eighteen) return;
  if (restore) w.ins("bcf", "status,7");
  w.ins("movf", restore ? "ARG5,w" : "FSR,w");
  w.ins("movwf", restore ? "FSR" : "ARG5");
}

// The register's bank bits set (14-bit cores); the caller clears them again.
void selectBank(Writer& w, int reg) {
  w.ins((reg & 0x80) ? "bsf" : "bcf", "status,5");
  w.ins((reg & 0x100) ? "bsf" : "bcf", "status,6");
}

// $$wee: the data EEPROM byte at ARG4 into W.
void writeEepromRead(Writer& w) {
  const auto& d = w.s.Device;
  w("$$wee", "movf", "ARG4,w");
  if (w.eighteen) {
    w.ins("movwf", "EEADR");
    w.ins("bcf", "EECON1,7");
    w.ins("bcf", "EECON1,6");
    w.ins("bsf", "EECON1,0");
    w.ins("movf", "EEDATA,w");
    w.ins("return");
    return;
  }
  selectBank(w, d.EeadrReg);
  w.ins("movwf", hex(d.EeadrReg & 0x7F));
  selectBank(w, d.Eecon1Reg);
  w.ins("bcf", hex(d.Eecon1Reg & 0x7F) + ",7");  // data, not program memory (unused where there is none)
  w.ins("bsf", hex(d.Eecon1Reg & 0x7F) + ",0");
  selectBank(w, d.EedataReg);
  w.ins("movf", hex(d.EedataReg & 0x7F) + ",w");
  w.ins("bcf", "status,5");
  w.ins("bcf", "status,6");
  w.ins("return");
}

// At a stop: 'r' ah al n -> n RAM bytes (n = 0: 256) and their checksum; 'e' ah al n the same
// from the data EEPROM; 'w' ah al d cs -> 'K' written, 'C' checksum wrong (nothing written).
// A lost byte goes back to waiting: the host hears no answer.
void writeStopAccess(Writer& w, bool eeprom) {
  w("$$wread", "movf", "ERG,w");
  w.ins("movwf", "ARG3+1");  // 'r', or 'e' with bit 0 set
  receiveHeader(w, "", "SPBCNT");
  w.ins("jb", "ERR_,3,$$wnext");
  w.ins("clrf", "ARG3");
  keepFsr(w, false);
  if (eeprom) {
    w("$$wread1", "btfss", "ARG3+1,0");
    w.ins("call", "$$wram");
    w.ins("btfsc", "ARG3+1,0");
    w.ins("call", "$$wee");
  } else {
    w("$$wread1", "call", "$$wram");
  }
  w.ins("addwf", "ARG3");
  w.ins("call", "$$SPBWR");
  countOn(w, 1, "$$wread1");
  keepFsr(w, true);
  w.ins("movf", "ARG3,w");
  w.ins("sublw", "0");
  w.ins("goto", "$$wnext3");
  receiveHeader(w, "$$wwrit", "ARG3+1");
  w.ins("call", "$$SPBRD");
  w.ins("movf", "ERG,w");
  w.ins("addwf", "ARG3");
  w.ins("jb", "ERR_,3,$$wnext");
  w.ins("movf", "ARG3");
  w.ins("movlw", std::to_string('C'));
  w.ins("jnz", "$$wnext3");
  keepFsr(w, false);
  pointAtRam(w, "");
  w.ins("movf", "ARG3+1,w");
  w.ins("movwf", ramPointee(w));
  keepFsr(w, true);
  w.ins("movlw", std::to_string('K'));
  w.ins("goto", "$$wnext3");
  pointAtRam(w, "$$wram");
  w.ins("movf", ramPointee(w) + ",w");
  w.ins("return");
  if (eeprom) writeEepromRead(w);
}

void writeSingleStep(Writer& w) {
  // the host holds the pin low (it sends 00h): stop here; FFFFh in breakpoint 0: stop at every
  // statement
  w("$$_SSTEPy", "btfss", pinIn(w, FamilyState<SelfProgState>(w.s)));
  w.ins("goto", "$$sstop");
  w.ins("incf", "brpnt0h,w");
  w.ins("jnz", "$$next0");
  w.ins("incf", "brpnt0l,w");
  w.ins("jz", "$$snext");
  const char* const pairs[][2] = {
      {"brpnt0h", "brpnt0l"}, {"brpnt1h", "brpnt1l"}, {"brpnt2h", "brpnt2l"}, {"brpnt3h", "brpnt3l"}};
  for (int k = 0; k < 4; ++k) {
    std::string next = k < 3 ? "$$next" + std::to_string(k + 1) : "$$wnext4";
    w(k == 0 ? "$$next0" : "$$next" + std::to_string(k), "movf", "APCNT_L,w");
    w.ins("xorwf", std::string(pairs[k][1]) + ",w");
    w.ins("jnz", next);
    w.ins("movf", "APCNT_H,w");
    w.ins("xorwf", std::string(pairs[k][0]) + ",w");
    w.ins("jz", "$$snext");
  }
  w.ins("goto", "$$wnext4");  // the last high byte differs: no stop
  // the host's stop byte goes by before the answer (bounded: a pin held low costs a byte time)
  w("$$sstop", "call", "$$SPBRD");
  // no interrupt in the middle of a bit: GIE is off while the host is talked to (kept in ERR_ bit 4)
  w("$$snext", "bcf", "ERR_,4");
  w.ins("btfsc", "INTCON,7");
  w.ins("bsf", "ERR_,4");
  w.ins("bcf", "INTCON,7");
  w.ins("movlw", std::to_string('B'));
  w.ins("call", "$$SPBWR");
  w.ins("movf", "APCNT_H,w");
  w.ins("call", "$$SPBWR");
  w.ins("movf", "APCNT_L,w");
  w.ins("call", "$$SPBWR");
  w("$$wnext", "bcf", "ERR_,3");
  w.ins("call", "$$SPBRD");
  w.ins("jb", "ERR_,3,$$wnext");
  w.ins("movf", "ERG,w");
  const bool eeprom = HasDataEeprom(w.s);
  int previous = 0;  // each test undoes the one before it
  for (auto [command, label] : {std::pair{'g', "$$wnext2"},
                                {'m', "$$wnext1"},
                                {'r', "$$wread"},
                                {'w', "$$wwrit"},
                                {'e', "$$wread"}}) {
    if (command == 'e' && !eeprom) break;
    w.ins("xorlw", std::to_string(command ^ previous));
    w.ins("jz", label);
    previous = command;
  }
  w.ins("movlw", std::to_string('?'));
  w.ins("goto", "$$wnext3");
  writeStopAccess(w, eeprom);
  w("$$wnext1", "nop");
  for (const auto& pair : pairs)
    for (const char* reg : pair) {
      w.ins("call", "$$SPBRD");
      w.ins("movf", "ERG,w");
      w.ins("movwf", reg);
    }
  w.ins("movlw", std::to_string('K'));
  w("$$wnext3", "call", "$$SPBWR");
  w.ins("goto", "$$wnext");
  w("$$wnext2", "btfsc", "ERR_,4");
  w.ins("bsf", "INTCON,7");
  w.ins("bcf", "ERR_,4");
  w("$$wnext4", "retlw", "0");
  if (IsTeachingBoard(w.s.Device.DeviceName)) return;  // the board starts through $$wnext2
  // the start: no breakpoints, the pin set up, then the host's first word
  w("$$_S_S_Iz", "call", "$$SPINIT");
  w.ins("clrf", "APCNT_H");
  w.ins("clrf", "APCNT_L");
  for (const auto& pair : pairs)
    for (const char* reg : pair) w.ins("clrf", reg);
  w.ins("goto", "$$snext");
}

}  // namespace

bool HasDataEeprom(const CompilerState& s) { return s.Device.EepromSize > 0 && s.Device.EeadrReg >= 0; }

bool LoaderReachesFlash(const CompilerState& s) {
  if (IsEighteenSeries(s)) return true;
  return s.Device.Eecon1Reg == 0x18C && s.Device.EeadrReg == 0x10D && s.Device.EedataReg == 0x10C;
}

void WriteLoader(CompilerState& s, bool withSingleStep) {
  const SelfProgState& st = FamilyState<SelfProgState>(s);
  Writer w{s};
  WriteSrcLine(s, ";******* serial loader *******");
  writeCommands(w, st);
  writeInit(w, st);
  writeReceive(w, st);
  writeSend(w, st);
  writeDelays(w, st);
  if (w.eighteen) writeFlashAccessEighteen(w);
  else if (LoaderReachesFlash(s)) writeFlashAccess(w);
  if (withSingleStep) writeSingleStep(w);
  WriteSrcLine(s, "$$SPBEND");
  AddProgramWords(s, w.words);
}

void WriteSingleStep(CompilerState& s) {
  Writer w{s, false};
  writeSingleStep(w);
  AddProgramWords(s, w.words);
}

void WriteSingleStepStart(CompilerState& s) {
  bool farCall = s.Device.RomSize > s.Device.PageSize;
  std::string target = "$$_S_S_Iz";
  if (IsTeachingBoard(s.Device.DeviceName)) {
    // the board's start: on only while the host holds the loader pin high (its idle line), then
    // out through the dialogue's exit as after 'g'
    WriteSrcLine(s, InstructionLine("btfss", pin(FamilyState<SelfProgState>(s))));
    WriteSrcLine(s, InstructionLine("goto", "$_START"));
    AddProgramWords(s, 2);
    target = "$$wnext2";
  }
  WriteSrcLine(s, InstructionLine(farCall ? "lcall" : "call", target));
  const Target& core = TargetOf(s);
  AddProgramWords(s, !core.pagesProgramMemory() ? core.callWords()
                     : farCall                  ? 3
                                                : 1);  // lcall: both page bits, then the call
}

// ljmp: both page bits, then the goto (the hook's lcall has left page 0 selected).
int StepEntryWords(const CompilerState& s) { return s.Device.RomSize > s.Device.PageSize ? 3 : 1; }

void WriteStepEntry(CompilerState& s) {
  bool farJump = StepEntryWords(s) > 1;
  WriteSrcLine(s, "          org     " + std::to_string(kStepEntryAddress));
  WriteSrcLine(s, LabelledInstructionLine("$$_S_S_I", farJump ? "ljmp" : "goto", "$$_SSTEPy"));
}

}  // namespace ky::compiler
