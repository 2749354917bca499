#include "compiler/core/target.h"

#include "compiler/core/convert.h"
#include "compiler/core/state.h"

namespace ky::compiler {

namespace {

std::string portNumber(char port) { return std::to_string(PortAddress(port)); }

// 12-bit cores: TRIS is write-only, pages of 512 words, banks of 32 bytes selected through FSR.
class TwelveBitTarget final : public Target {
 public:
  DeviceClass core() const override { return DeviceClass::Baseline12; }
  DirectionAccess directionAccess() const override { return DirectionAccess::Shadow; }
  std::string directionRegister(char port) const override { return directionShadow(port); }
  std::string outputRegister(char port) const override { return portNumber(port); }
  std::string inputRegister(char port) const override { return portNumber(port); }
  int portPointer(char port, bool) const override { return PortAddress(port); }
  // the shadow lies 10h above its port
  const char* directionPointerBit() const override { return "fsr,4"; }
  int bankSize() const override { return 32; }
  int unbankedSize() const override { return 32; }
  const char* bankRegister() const override { return "fsr"; }
  bool banksContiguous() const override { return false; }
  std::vector<RegisterBit> indirectBankBits(int bank) const override {
    std::vector<RegisterBit> bits;
    if (bank & 1) bits.push_back({"fsr", "5"});
    if (bank & 2) bits.push_back({"fsr", "6"});
    return bits;
  }
  bool fsrSelectsBank() const override { return true; }
  int bankOfAddress(long address) const override { return static_cast<int>((address >> 5) & 3); }
  bool hasLiteralArithmetic() const override { return false; }
  const char* pageRegister() const override { return "status"; }
  const char* returnMnemonic() const override { return "retlw"; }
  const char* returnOperand() const override { return "0"; }
  const char* interruptReturnMnemonic() const override { return "retlw"; }
  bool needsStubs() const override { return true; }
  int stackDepth() const override { return 2; }
  bool has(Feature) const override { return false; }
  bool optionByInstruction() const override { return true; }
  bool wakesThroughReset() const override { return true; }
  bool resetsToLastWord() const override { return true; }
};

// 14-bit cores: TRISx is PORTx in bank 1, banks of 128 bytes selected through STATUS.
class FourteenBitTarget final : public Target {
 public:
  DeviceClass core() const override { return DeviceClass::Midrange14; }
  DirectionAccess directionAccess() const override { return DirectionAccess::BankOne; }
  std::string directionRegister(char port) const override { return std::to_string(directionBankAddress(port)); }
  int directionBankAddress(char port) const override { return PortAddress(port) + kBankOneOffset; }
  std::string outputRegister(char port) const override { return portNumber(port); }
  std::string inputRegister(char port) const override { return portNumber(port); }
  int portPointer(char port, bool) const override { return PortAddress(port); }
  const char* directionPointerBit() const override { return "fsr,7"; }
  int bankSize() const override { return 128; }
  const char* bankRegister() const override { return "status"; }
  bool indirectNeedsIrp() const override { return true; }
  // IRP for banks 2 and 3, FSR bit 7 for the odd banks
  std::vector<RegisterBit> indirectBankBits(int bank) const override {
    std::vector<RegisterBit> bits;
    if (bank & 2) bits.push_back({"status", "7"});
    if (bank & 1) bits.push_back({"fsr", "7"});
    return bits;
  }
  int stackDepth() const override { return 8; }
  bool hasMidrangeShortForms() const override { return true; }
  bool has(Feature) const override { return true; }

 private:
  static constexpr int kBankOneOffset = 0x80;
};

// 18-series: PORTx at F80h + n, LATx 9 and TRISx 12h above it, all in the access bank. Writes go
// to the latch: a read-modify-write of PORTx would copy the levels of input pins into it.
class EighteenSeriesTarget final : public Target {
 public:
  DeviceClass core() const override { return DeviceClass::Series18; }
  DirectionAccess directionAccess() const override { return DirectionAccess::Named; }
  std::string directionRegister(char port) const override { return std::string("TRIS") + port; }
  std::string outputRegister(char port) const override { return std::string("LAT") + port; }
  std::string inputRegister(char port) const override { return std::string("PORT") + port; }
  int portPointer(char port, bool latch) const override { return EighteenPortOffset(port, latch); }
  bool portsByRegisterName() const override { return true; }
  int portBank() const override { return kEighteenPortBank; }
  const char* directionPointerBit() const override { return ""; }
  const char* directionPointerOffset() const override { return "12h"; }
  int bankSize() const override { return 256; }
  int bankStride() const override { return 256; }
  const char* bankRegister() const override { return ""; }
  bool fullIndirectPointer() const override { return true; }
  const char* accessSuffix() const override { return ",A"; }
  bool pagesProgramMemory() const override { return false; }
  int callWords() const override { return 2; }
  const char* loopJumpMnemonic() const override { return "bra"; }
  int stackDepth() const override { return 31; }
  // the exit gives PCLATU and BSR back, so the entry must keep them
  std::vector<SavedRegister> extraInterruptContext() const override { return {{"PCLATU", "PUPOPU"}, {"BSR", "PUPOPB"}}; }
  bool savesContextInArea() const override { return false; }
  bool readsTablesWithTblrd() const override { return true; }
  bool countingChangesCarry() const override { return true; }
  bool resumesThroughWakeUp() const override { return false; }
  bool hasOptionRegister() const override { return false; }
  bool placesWorkAreasItself() const override { return true; }
  bool has(Feature) const override { return true; }
  const char* timer0Register() const override { return "TMR0L"; }
};

}  // namespace

const Target& TargetFor(DeviceClass core) {
  static const TwelveBitTarget twelve;
  static const FourteenBitTarget fourteen;
  static const EighteenSeriesTarget eighteen;
  switch (core) {
    case DeviceClass::Baseline12: return twelve;
    case DeviceClass::Series18: return eighteen;
    case DeviceClass::Midrange14: break;
    case DeviceClass::Enhanced14: break;  // refused by the device statement until it has a target
  }
  return fourteen;
}

const Target& TargetOf(const CompilerState& s) { return TargetFor(ClassOfDevice(s.Device.DeviceName)); }

}  // namespace ky::compiler
