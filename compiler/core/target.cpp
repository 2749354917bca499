#include "compiler/core/target.h"

#include <cctype>
#include <utility>

#include "compiler/core/convert.h"
#include "compiler/core/state.h"

namespace ky::compiler {

int Target::portAddress(char port) const { return PortAddress(port); }

namespace {

// 12-bit cores: TRIS is write-only, pages of 512 words, banks of 32 bytes selected through FSR.
class TwelveBitTarget final : public Target {
 public:
  DeviceClass core() const override { return DeviceClass::Baseline12; }
  DirectionAccess directionAccess() const override { return DirectionAccess::Shadow; }
  std::string directionRegister(char port) const override { return directionShadow(port); }
  std::string outputRegister(char port) const override { return std::to_string(portAddress(port)); }
  std::string inputRegister(char port) const override { return std::to_string(portAddress(port)); }
  int portPointer(char port, bool) const override { return portAddress(port); }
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
class FourteenBitTarget : public Target {
 public:
  DeviceClass core() const override { return DeviceClass::Midrange14; }
  DirectionAccess directionAccess() const override { return DirectionAccess::BankOne; }
  std::string directionRegister(char port) const override {
    return std::to_string(directionBankAddress(port));
  }
  int directionBankAddress(char port) const override { return portAddress(port) + kBankOneOffset; }
  std::string outputRegister(char port) const override { return std::to_string(portAddress(port)); }
  std::string inputRegister(char port) const override { return std::to_string(portAddress(port)); }
  int portPointer(char port, bool) const override { return portAddress(port); }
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

// Enhanced 14-bit core: the 14-bit layout with the ports at 0Ch, TRISx 80h above them, W,
// STATUS, BSR, FSRs and PCLATH kept by the core on interrupt and a 16-level stack. BSR selects
// the bank: the text of the 14-bit family sets STATUS bits 5 and 6 (RP0, RP1) and 7 (IRP), which
// become BSR bits 0 and 1 and FSR0H bit 0. FSR0H is otherwise 0, so FSR0H:FSR0L is IRP:FSR and
// INDF0 reaches the same byte as INDF did.
class EnhancedTarget final : public FourteenBitTarget {
 public:
  DeviceClass core() const override { return DeviceClass::Enhanced14; }
  int portAddress(char port) const override { return kPortA + (port - 'A'); }
  std::vector<RegisterBit> indirectBankBits(int bank) const override {
    std::vector<RegisterBit> bits;
    if (bank & 2) bits.push_back({"fsr0h", "0"});
    if (bank & 1) bits.push_back({"fsr", "7"});
    return bits;
  }
  int stackDepth() const override { return 16; }
  int optionRegisterAddress() const override { return 0x95; }
  bool savesContextInHardware() const override { return true; }
  const char* timer0Register() const override { return "21"; }
  void finishText(std::vector<std::string>& lines) const override;

 private:
  static constexpr int kPortA = 0x0C;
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
  std::vector<SavedRegister> extraInterruptContext() const override {
    return {{"PCLATU", "PUPOPU"}, {"BSR", "PUPOPB"}};
  }
  bool savesContextInArea() const override { return false; }
  bool readsTablesWithTblrd() const override { return true; }
  bool countingChangesCarry() const override { return true; }
  bool resumesThroughWakeUp() const override { return false; }
  bool hasOptionRegister() const override { return false; }
  bool placesWorkAreasItself() const override { return true; }
  bool has(Feature) const override { return true; }
  const char* timer0Register() const override { return "TMR0L"; }
};

// "bsf status,5" -> "bsf BSR,0": the bit instructions on the classic bank bits, with or without a
// label; every other line stays as it is.
void EnhancedTarget::finishText(std::vector<std::string>& lines) const {
  static const std::pair<const char*, const char*> kBits[] = {
      {"status,5", "BSR,0"}, {"status,6", "BSR,1"}, {"status,7", "FSR0H,0"}};
  auto lower = [](std::string t) {
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t;
  };
  for (std::string& line : lines) {
    if (line.empty() || line[0] == ';') continue;
    size_t pos = line[0] == ' ' || line[0] == '\t' ? 0 : line.find_first_of(" \t");
    if (pos == std::string::npos) continue;
    size_t mStart = line.find_first_not_of(" \t", pos);
    if (mStart == std::string::npos) continue;
    size_t mEnd = line.find_first_of(" \t", mStart);
    if (mEnd == std::string::npos) continue;
    std::string mnemonic = lower(line.substr(mStart, mEnd - mStart));
    if (mnemonic != "bsf" && mnemonic != "bcf" && mnemonic != "btfsc" && mnemonic != "btfss") continue;
    size_t oStart = line.find_first_not_of(" \t", mEnd);
    if (oStart == std::string::npos) continue;
    size_t oEnd = line.find_first_of(" \t;", oStart);
    if (oEnd == std::string::npos) oEnd = line.size();
    std::string operand = lower(line.substr(oStart, oEnd - oStart));
    for (const auto& [classic, enhanced] : kBits)
      if (operand == classic) line.replace(oStart, oEnd - oStart, enhanced);
  }
}

}  // namespace

const Target& TargetFor(DeviceClass core) {
  static const TwelveBitTarget twelve;
  static const FourteenBitTarget fourteen;
  static const EighteenSeriesTarget eighteen;
  static const EnhancedTarget enhanced;
  switch (core) {
    case DeviceClass::Baseline12: return twelve;
    case DeviceClass::Series18: return eighteen;
    case DeviceClass::Midrange14: break;
    case DeviceClass::Enhanced14: return enhanced;
  }
  return fourteen;
}

const Target& TargetOf(const CompilerState& s) { return TargetFor(ClassOfDevice(s.Device.DeviceName)); }

}  // namespace ky::compiler
