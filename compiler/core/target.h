// One object per core class: every rule in which the 12-bit, 14-bit and 18-series cores differ
// (pins, banks, pages, returns, context save, what the core can do). Generators ask the target of
// the selected device and never look at the device class themselves, so that another core is one
// more object here and not another branch in every family.
#pragma once
#include <string>
#include <vector>

#include "common/deviceclass.h"

namespace ky::compiler {

struct CompilerState;

// One bit of a special register, as bsf/bcf take it: {"status", "7"}.
struct RegisterBit {
  const char* reg;
  const char* bit;
  std::string text() const { return std::string(reg) + "," + bit; }
};

// What a statement may need of the core; a core without it refuses the statement.
enum class Feature {
  Interrupts,   // interrupt vector and GIE: INTERRUPT, CLOCK, the timer-1 clock
  PclathJumps,  // computed jumps anywhere in program memory through PCLATH (DATA, PC keyboard)
  AdInput,      // the A/D statements' register set-up
  Numbers32,    // 32-bit numbers printed in decimal (no room in the 12-bit stack and pages)
};

// How a port's direction register is written.
enum class DirectionAccess {
  Shadow,   // write-only TRIS: a RAM shadow (RBTRIS_) keeps it, tris sends it out
  BankOne,  // TRISx is PORTx + 80h, reached with bank 1 selected
  Named,    // TRISx has its own address in the access bank
};

class Target {
 public:
  virtual ~Target() = default;
  virtual DeviceClass core() const = 0;

  // --- pins ---
  // The register address of a port: RA = 5 ... RE = 9, on the enhanced core 0Ch ... 10h.
  virtual int portAddress(char port) const;
  virtual DirectionAccess directionAccess() const = 0;
  // The direction register as an operand: the shadow, "134" (PORTB + 80h) or "TRISB".
  virtual std::string directionRegister(char port) const = 0;
  // The address that selects the direction register's bank; < 0 where none is needed.
  virtual int directionBankAddress(char port) const {
    (void)port;
    return -1;
  }
  // Written levels go to the output register (the latch where the core has one), levels are read
  // from the input register: "6" for both on the cores without latches, "LATB"/"PORTB" else.
  virtual std::string outputRegister(char port) const = 0;
  virtual std::string inputRegister(char port) const = 0;
  bool hasOutputLatch() const { return outputRegister('A') != inputRegister('A'); }
  // The FSR low byte that points at the port (latch = its output register).
  virtual int portPointer(char port, bool latch) const = 0;
  // The ports go by their register names (PORTB, LATB), not by the RA..RE symbols of the device.
  virtual bool portsByRegisterName() const { return false; }
  // The bank the port registers lie in (in the compiler's operand form).
  virtual int portBank() const { return 0; }
  // With FSR at a port, its direction register is reached by setting this FSR bit ("fsr,7"), or,
  // where the text is empty, by adding directionPointerOffset() to FSR.
  virtual const char* directionPointerBit() const = 0;
  virtual const char* directionPointerOffset() const { return ""; }
  // The RAM shadow of a write-only direction register.
  static std::string directionShadow(char port) { return std::string("R") + port + "TRIS_"; }
  bool directionShadowed() const { return directionAccess() == DirectionAccess::Shadow; }

  // --- banks and indirect access ---
  // Bytes in one RAM bank (bank 0 ends here).
  virtual int bankSize() const = 0;
  // What one bank number adds to an address in the compiler's operand form ("B1~32").
  virtual int bankStride() const { return 128; }
  // Bytes reached without any bank selection: bank 0, or the lower access bank.
  virtual int unbankedSize() const { return 128; }
  // The register whose bits 5 and 6 select the bank; "" where movlb does (every access is then
  // checked against the selected bank, never prefixed with bank bits).
  virtual const char* bankRegister() const = 0;
  bool selectsBanksByBits() const { return *bankRegister() != '\0'; }
  // A variable that crosses a bank boundary continues at offset 0 of the next bank.
  virtual bool banksContiguous() const { return true; }
  // Banks 2 and 3 through FSR need IRP (STATUS bit 7).
  virtual bool indirectNeedsIrp() const { return false; }
  // FSR0 holds a whole address (FSR0H the bank) and INDF0 reads through it.
  virtual bool fullIndirectPointer() const { return false; }
  // The bits that put FSR's access into `bank`, in the order they are written.
  virtual std::vector<RegisterBit> indirectBankBits(int bank) const {
    (void)bank;
    return {};
  }
  // FSR's bank bits also select the bank of direct accesses.
  virtual bool fsrSelectsBank() const { return false; }
  // The bank whose bits are cleared after an access through FSR at `bank`: those that would
  // still change later accesses.
  int indirectBankToRelease(int bank) const { return fsrSelectsBank() ? 3 : bank & 2; }
  // The bank of a register address, and the offset inside it in the compiler's operand form
  // (12-bit offsets keep their bank bits).
  virtual int bankOfAddress(long address) const { return static_cast<int>(address / bankStride()); }
  long bankOffset(long address) const { return address & (bankStride() - 1); }
  // File-register instructions name the access bank (",A") where the core has one.
  virtual const char* accessSuffix() const { return ""; }

  // --- calls, pages and returns ---
  // The return from a subroutine: "retlw 0" where the core has no plain return.
  virtual const char* returnMnemonic() const { return "return"; }
  virtual const char* returnOperand() const { return ""; }
  // The end of the interrupt entry (a plain return where the core has no interrupts).
  virtual const char* interruptReturnMnemonic() const { return "retfie"; }
  // A call reaches only the first half of a page: routines are entered through jump stubs there,
  // and an entry with a stub is named with a trailing "_".
  virtual bool needsStubs() const { return false; }
  std::string stubEntry(const std::string& entry) const { return needsStubs() ? entry + "_" : entry; }
  // Calls and gotos into another page need its page bits first (lcall/ljmp); the 18-series
  // call and goto reach all memory.
  virtual bool pagesProgramMemory() const { return true; }
  bool needsFarCalls(int romWords, int pageWords) const {
    return pagesProgramMemory() && romWords > pageWords;
  }
  // The register holding the page bits of a computed jump: PCLATH, or STATUS on 12-bit cores.
  virtual const char* pageRegister() const { return "0ah"; }
  bool pageBitsInStatus() const { return std::string(pageRegister()) == "status"; }
  // The jump of a timed loop: one word, so that a skip over it costs what it costs on the 14-bit
  // core (an 18-series goto takes two words and makes the skip a cycle longer).
  virtual const char* loopJumpMnemonic() const { return "goto"; }
  // Words of a call instruction.
  virtual int callWords() const { return 1; }
  // Return-address stack levels: two on the 12-bit core, where library routines avoid nesting.
  virtual int stackDepth() const = 0;
  // A library routine may call another: the statement's own call leaves a level for it.
  bool routinesCallRoutines() const { return stackDepth() > 2; }

  // --- interrupts and features ---
  virtual bool has(Feature feature) const = 0;
  bool hasInterrupts() const { return has(Feature::Interrupts); }
  // A program woken by the watchdog resumes where it slept through the frame's wake-up entry,
  // which jumps to the address END left in ERG; the 18-series sleep simply continues.
  virtual bool resumesThroughWakeUp() const { return true; }
  // Besides W, STATUS, FSR and PCLATH the interrupt entry keeps these registers in these slots.
  struct SavedRegister {
    const char* reg;
    const char* slot;
  };
  virtual std::vector<SavedRegister> extraInterruptContext() const { return {}; }
  // The interrupt entry may keep the runtime registers in a DEFINE STACK save area.
  virtual bool savesContextInArea() const { return true; }
  // The core keeps W, STATUS, BSR, FSR and PCLATH itself on interrupt and retfie restores them:
  // the entry only selects bank 0 and page 0.
  virtual bool savesContextInHardware() const { return false; }
  // The 14-bit forms the generators may shorten (word compares, constant FOR loops, bank-1
  // peepholes): written for the STATUS bank bits and PCLATH of that core alone.
  virtual bool hasMidrangeShortForms() const { return false; }
  // OPTION exists (18-series: the watchdog period is a configuration setting, Timer0 has T0CON),
  // and is written with the option instruction rather than as a register.
  virtual bool hasOptionRegister() const { return true; }
  // Where OPTION lies when it is a register: 81h, on the enhanced core 95h.
  virtual int optionRegisterAddress() const { return 0x81; }
  virtual bool optionByInstruction() const { return false; }
  // A wake from sleep is a reset: the directions start again as inputs.
  virtual bool wakesThroughReset() const { return false; }
  // The core starts at its last word, whose movlw hands the oscillator calibration over in W
  // (elsewhere that word is a retlw to be called).
  virtual bool resetsToLastWord() const { return false; }
  // addlw and sublw exist.
  virtual bool hasLiteralArithmetic() const { return true; }
  // incf and decf change the carry, so counting that must keep it uses decfsz/infsnz.
  virtual bool countingChangesCarry() const { return false; }
  // Timer 0's count register.
  virtual const char* timer0Register() const { return "1"; }
  // The 32-bit work area and the interrupt save area are placed by the compiler, not by DEFINE
  // ARITH32 and DEFINE STACK.
  virtual bool placesWorkAreasItself() const { return false; }
  // Program memory read as tables (TBLRD) rather than through retlw lists behind a computed jump.
  virtual bool readsTablesWithTblrd() const { return false; }

  // --- the finished text ---
  // The core's own forms of what the generators wrote for its family (the enhanced core selects
  // banks through BSR where the 14-bit text sets STATUS bits).
  virtual void finishText(std::vector<std::string>& lines) const { (void)lines; }
};

const Target& TargetFor(DeviceClass core);
// The target of the selected device.
const Target& TargetOf(const CompilerState& s);

}  // namespace ky::compiler
