// The rules of each core class against the data sheets: register addresses of the port, latch and
// direction registers (PIC16F877: TRISB 86h; PIC18F452: PORTB F81h, LATB F8Ah, TRISB F93h), the
// return instruction each instruction set has.
#include <gtest/gtest.h>

#include "compiler/core/state.h"
#include "compiler/core/target.h"

namespace ky::compiler {
namespace {

struct PinCase {
  const char* device;
  char port;
  DirectionAccess access;
  const char* direction;
  int directionBank;  // address whose bank is selected, -1 none
  const char* output;
  const char* input;
  int pointer, latchPointer;  // FSR low byte at the port and at its output register
};

const PinCase kPinCases[] = {
    // 12F508/16F54: TRIS write-only, GPIO/PORTB at 6
    {"16F54", 'B', DirectionAccess::Shadow, "RBTRIS_", -1, "6", "6", 0x06, 0x06},
    // 16F877: PORTA 05h, TRISA 85h; PORTE 09h, TRISE 89h
    {"16F877", 'A', DirectionAccess::BankOne, "133", 0x85, "5", "5", 0x05, 0x05},
    {"16F877", 'E', DirectionAccess::BankOne, "137", 0x89, "9", "9", 0x09, 0x09},
    // 18F452: PORTB F81h, LATB F8Ah, TRISB F93h; PORTD F83h, LATD F8Ch
    {"18F452", 'B', DirectionAccess::Named, "TRISB", -1, "LATB", "PORTB", 0x81, 0x8A},
    {"18F452", 'D', DirectionAccess::Named, "TRISD", -1, "LATD", "PORTD", 0x83, 0x8C},
};

TEST(TargetPins, RegistersOfEachCoreMatchTheDataSheets) {
  for (const PinCase& c : kPinCases) {
    SCOPED_TRACE(std::string(c.device) + " R" + c.port);
    CompilerState s;
    s.Device.DeviceName = c.device;
    const Target& t = TargetOf(s);
    EXPECT_EQ(t.directionAccess(), c.access);
    EXPECT_EQ(t.directionRegister(c.port), c.direction);
    EXPECT_EQ(t.directionBankAddress(c.port), c.directionBank);
    EXPECT_EQ(t.outputRegister(c.port), c.output);
    EXPECT_EQ(t.inputRegister(c.port), c.input);
    EXPECT_EQ(t.portPointer(c.port, false), c.pointer);
    EXPECT_EQ(t.portPointer(c.port, true), c.latchPointer);
  }
}

// With FSR at PORTx the direction register is one FSR bit away on the cores without a separate
// address: the 12-bit shadow lies 10h above (bit 4), 14-bit TRISx 80h above (bit 7); 18-series
// TRISx is 12h above PORTx (F93h - F81h).
TEST(TargetPins, DirectionRegisterThroughFsr) {
  EXPECT_STREQ(TargetFor(DeviceClass::Baseline12).directionPointerBit(), "fsr,4");
  EXPECT_STREQ(TargetFor(DeviceClass::Midrange14).directionPointerBit(), "fsr,7");
  const Target& pic18 = TargetFor(DeviceClass::Series18);
  EXPECT_STREQ(pic18.directionPointerBit(), "");
  EXPECT_STREQ(pic18.directionPointerOffset(), "12h");
}

// Memory and call facts of each core as the data sheets give them: PIC16C5x/12C50x banks of 32
// bytes selected through FSR bits 5-6, a two-level stack, no interrupts; PIC16F87x banks of 128
// bytes through STATUS RP0/RP1, IRP for indirect banks 2-3, eight levels; PIC18FXX2 banks of 256
// bytes through BSR, 31 levels, CALL/GOTO two words and no pages.
struct CoreCase {
  DeviceClass core;
  int bankSize;
  const char* bankRegister;
  bool irp, fullPointer, paged, interrupts;
  int stackDepth, callWords;
};

const CoreCase kCoreCases[] = {
    {DeviceClass::Baseline12, 32, "fsr", false, false, true, false, 2, 1},
    {DeviceClass::Midrange14, 128, "status", true, false, true, true, 8, 1},
    {DeviceClass::Series18, 256, "", false, true, false, true, 31, 2},
};

TEST(TargetCore, MemoryAndCallsMatchTheDataSheets) {
  for (const CoreCase& c : kCoreCases) {
    const Target& t = TargetFor(c.core);
    SCOPED_TRACE(static_cast<int>(c.core));
    EXPECT_EQ(t.core(), c.core);
    EXPECT_EQ(t.bankSize(), c.bankSize);
    EXPECT_STREQ(t.bankRegister(), c.bankRegister);
    EXPECT_EQ(t.indirectNeedsIrp(), c.irp);
    EXPECT_EQ(t.fullIndirectPointer(), c.fullPointer);
    EXPECT_EQ(t.pagesProgramMemory(), c.paged);
    EXPECT_EQ(t.hasInterrupts(), c.interrupts);
    EXPECT_EQ(t.stackDepth(), c.stackDepth);
    EXPECT_EQ(t.callWords(), c.callWords);
  }
}

// Indirect bank bits: 12-bit FSR<6:5> is the bank; 14-bit IRP (STATUS<7>) with FSR<7> forms the
// 9-bit address, so bank 3 needs both.
TEST(TargetCore, IndirectBankBits) {
  auto texts = [](DeviceClass core, int bank) {
    std::string out;
    for (const RegisterBit& b : TargetFor(core).indirectBankBits(bank)) out += b.text() + " ";
    return out;
  };
  EXPECT_EQ(texts(DeviceClass::Baseline12, 3), "fsr,5 fsr,6 ");
  EXPECT_EQ(texts(DeviceClass::Midrange14, 3), "status,7 fsr,7 ");
  EXPECT_EQ(texts(DeviceClass::Midrange14, 1), "fsr,7 ");
  EXPECT_EQ(texts(DeviceClass::Series18, 3), "");
  // a 16F877 with more than one page calls far; the 18-series CALL reaches all of memory
  EXPECT_TRUE(TargetFor(DeviceClass::Midrange14).needsFarCalls(8192, 2048));
  EXPECT_FALSE(TargetFor(DeviceClass::Midrange14).needsFarCalls(2048, 2048));
  EXPECT_FALSE(TargetFor(DeviceClass::Series18).needsFarCalls(16384, 2048));
}

// The 12-bit instruction set has no RETURN (only RETLW k).
TEST(TargetCalls, ReturnInstructionExistsOnTheCore) {
  EXPECT_EQ(std::string(TargetFor(DeviceClass::Baseline12).returnMnemonic()) + " " +
                TargetFor(DeviceClass::Baseline12).returnOperand(),
            "retlw 0");
  EXPECT_STREQ(TargetFor(DeviceClass::Midrange14).returnMnemonic(), "return");
  EXPECT_STREQ(TargetFor(DeviceClass::Series18).returnMnemonic(), "return");
}

}  // namespace
}  // namespace ky::compiler
