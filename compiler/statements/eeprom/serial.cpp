// The serial EEPROM inside the 16E62x, 12E51x and 12E67x parts, driven in software over its two
// internal lines: a control byte A0h/A1h, the address, the data, each bit framed by fixed delays.
#include "compiler/core/emit.h"
#include "compiler/statements/eeprom/eeprom.h"

namespace ky::compiler {

namespace {

constexpr SerialEepromPins kFamilies[] = {
    {"16E62", "90H", 1, 2, true, false},
    {"12E51", "06H", 6, 7, false, true},
    {"12E67", "05H", 6, 7, false, false},
};
constexpr int kWriteControl = 160, kReadControl = 161;  // A0h, A1h
constexpr const char* kNoAck = "ERR_,3";

class SerialText {
 public:
  SerialText(CompilerState& s, const SerialEepromPins& p) : m_s(s), m_p(p) {}

  void line(const std::string& label, const std::string& mnemonic, const std::string& operands = {}) {
    WriteLabelledLine(m_s, label, mnemonic, operands);
  }
  // The data or clock line (on 16E62x parts the port is reached through FSR = 90h).
  std::string pin(int bit) const {
    return std::string(m_p.portInBankOne ? "indirect" : m_p.port) + "," + std::to_string(bit);
  }
  std::string data() const { return pin(m_p.data); }
  std::string clock() const { return pin(m_p.clock); }

  // A pause of `count` loop passes: inline on 12E51x parts, else a call of a shared entry.
  void delay(int count, const std::string& inlineLabel, const std::string& label = {}) {
    if (!m_p.inlineDelays) {
      line(label, "call", "$$IIC" + std::to_string(4 * count));
      return;
    }
    line(label, "movlw", std::to_string(count));
    line("", "movwf", "ARG3");
    line(inlineLabel, "decfsz", "ARG3");
    line("", "goto", inlineLabel);
  }
  // Sends W (after the start condition, or alone) and tests the acknowledge.
  void sendAndTest(const char* entry) {
    line("", "call", entry);
    line("", "jb", std::string(kNoAck) + ",$$IICSP");
  }
  void pointAtPort() {
    if (!m_p.portInBankOne) return;
    line("", "movlw", m_p.port);
    line("", "movwf", "fsr");
  }

 private:
  CompilerState& m_s;
  const SerialEepromPins& m_p;
};

void writeTransfers(SerialText& t) {
  t.line("$$IICW", "bcf", kNoAck);
  t.pointAtPort();
  t.line("", "movlw", std::to_string(kWriteControl));
  t.sendAndTest("$$IICSB");
  t.line("", "movf", "ARG0,w");
  t.sendAndTest("$$IICTB");
  t.line("", "movf", "ARG0+1,w");
  t.line("", "call", "$$IICTB");
  t.line("", "goto", "$$IICSP");

  t.line("$$IICR", "bcf", kNoAck);
  t.pointAtPort();
  t.line("", "movlw", std::to_string(kWriteControl));
  t.sendAndTest("$$IICSB");
  t.line("", "movf", "ARG0,w");
  t.sendAndTest("$$IICTB");
  t.line("", "call", "$$IICSP");
  t.line("", "movlw", std::to_string(kReadControl));
  t.sendAndTest("$$IICSB");
  t.line("", "goto", "$$IICRB");
}

// Start (data falls while the clock is high), then the byte in W, MSB first, and the
// acknowledge clock: a data line the EEPROM leaves high sets ERR_ bit 3.
void writeSend(SerialText& t) {
  t.line("$$IICSB", "bsf", t.data());
  t.line("", "bsf", t.clock());
  t.delay(4, "$$IICOB6");
  t.line("", "bcf", t.data());
  t.delay(4, "$$IICOB7");
  t.line("", "bcf", t.clock());
  t.line("$$IICTB", "movwf", "ARG1");
  t.line("", "movlw", "8");
  t.line("", "movwf", "ARG1+1");
  t.delay(4, "$$IICOB1", "$$IICOB");
  t.line("", "rlf", "ARG1");
  t.line("", "bcf", t.data());
  t.line("", "btfsc", "status,0");
  t.line("", "bsf", t.data());
  t.delay(4, "$$IICOB2");
  t.line("", "bsf", t.clock());
  t.delay(4, "$$IICOB3");
  t.line("", "bcf", t.clock());
  t.line("", "decfsz", "ARG1+1");
  t.line("", "goto", "$$IICOB");
  t.line("", "bsf", t.data());  // released for the acknowledge
  t.delay(1, "$$IICOB4");
  t.line("", "bsf", t.clock());
  t.delay(3, "$$IICOB5");
  t.line("", "btfsc", t.data());
  t.line("", "bsf", kNoAck);
  t.line("", "bcf", t.clock());
  t.line("", "retlw", "0");
}

// Eight clocks, each bit into the carry and on into ARG0+1; no acknowledge; then the stop.
void writeReceive(SerialText& t) {
  t.line("$$IICRB", "movlw", "8");
  t.line("", "movwf", "ARG1+1");
  t.line("", "bsf", t.data());
  t.delay(2, "$$IICRX1", "$$IICRX");
  t.line("", "bsf", t.clock());
  t.delay(2, "$$IICRX2");
  t.line("", "bcf", "status,0");
  t.line("", "btfsc", t.data());
  t.line("", "bsf", "status,0");
  t.line("", "rlf", "ARG0+1");
  t.line("", "bcf", t.clock());
  t.line("", "decfsz", "ARG1+1");
  t.line("", "goto", "$$IICRX");
  t.line("$$IICNA", "bsf", t.data());
  t.line("", "bsf", t.clock());
  t.line("", "bcf", t.clock());
}

// Stop: data rises while the clock is high.
void writeStop(SerialText& t) {
  t.line("$$IICSP", "bcf", t.data());
  t.line("", "bsf", t.clock());
  t.delay(5, "$$IICSP1");
  t.line("", "bsf", t.data());
  t.line("", "retlw", "0");
}

// Shared pauses of 1 to 5 loop passes (the 12E51x parts write theirs in place).
void writeDelayEntries(SerialText& t, const SerialEepromPins& p) {
  if (p.inlineDelays) return;
  for (int count = 1; count <= 5; ++count) {
    t.line("$$IIC" + std::to_string(4 * count), "movlw", std::to_string(count));
    if (count < 5) t.line("", "goto", "$$IICX");
  }
  t.line("$$IICX", "movwf", "ARG3");
  t.line("$$IICL", "decfsz", "ARG3");
  t.line("", "goto", "$$IICL");
  t.line("", "retlw", "0");
}

}  // namespace

std::optional<SerialEepromPins> SerialEepromLines(const CompilerState& s) {
  for (const SerialEepromPins& p : kFamilies)
    if (s.Device.DeviceName.rfind(p.prefix, 0) == 0) return p;
  return std::nullopt;
}

void WriteSerialEepromRoutines(CompilerState& s) {
  // a device without its own lines gets the 12E67x form
  SerialEepromPins p = SerialEepromLines(s).value_or(kFamilies[2]);
  SerialText t(s, p);
  writeTransfers(t);
  writeSend(t);
  writeReceive(t);
  writeStop(t);
  writeDelayEntries(t, p);
}

void WriteSerialEepromStartup(CompilerState& s) {
  std::optional<SerialEepromPins> p = SerialEepromLines(s);
  if (!p || !s.Runtime.has(Routine::SerialEeprom)) return;
  if (p->portInBankOne) {  // both lines and the EEPROM's supply high
    WriteSrcLine(s, InstructionLine("bsf", "status,5"));
    WriteSrcLine(s, InstructionLine("movlw", "7"));
    WriteSrcLine(s, InstructionLine("movwf", p->port));
    WriteSrcLine(s, InstructionLine("bcf", "status,5"));
    return;
  }
  WriteSrcLine(s, InstructionLine("bsf", std::string(p->port) + "," + std::to_string(p->data)));
  WriteSrcLine(s, InstructionLine("bsf", std::string(p->port) + "," + std::to_string(p->clock)));
}

}  // namespace ky::compiler
