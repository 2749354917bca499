// The device model: what the compiler knows about the selected PIC, read from "Ky_DOD16.PIC".
// Plain data plus the reader and the device-class tests; nothing here depends on the rest of the
// compiler, so CompilerState can hold a DeviceRecord and the editor's dialog can reuse the reader.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "common/deviceclass.h"  // IsBaselineDevice, Is18SeriesDevice, IsTeachingBoard
#include "common/filesystem.h"

namespace ky {

// The device definition file in the program folder.
inline constexpr const char* kDeviceFileName = "Ky_DOD16.PIC";
// Error number when the device definition file cannot be opened.
inline constexpr int kErrorDeviceFileMissing = 57;

// One oscillator choice of the configuration word, such as ("XT_OSC", 1).
struct OscOption {
  std::string name;
  int value = 0;
};

// A configuration option of the device: its bits, the configuration word holding them
// (2007h = first word, anything else = second) and, for active-low options, the same bits again.
struct ConfigOption {
  int mask = 0;
  int wordAddress = 0;
  int activeLowMask = 0;
};

// Index of each option in DeviceRecord::ConfigOptions, in the order the keys are listed.
enum ConfigOptionIndex {
  kCfgWdten,
  kCfgPwrten,
  kCfgMclre,
  kCfgCp,
  kCfgCpd,
  kCfgBoden,
  kCfgBoren,
  kCfgBor4v,
  kCfgIeso,
  kCfgFcmen,
  kCfgLvp,
  kCfgDebug,
  kCfgWrt,
  kConfigOptionCount
};

// Ports RA to RE by index.
enum PortIndex { kPortRA, kPortRB, kPortRC, kPortRD, kPortRE, kPortCount };

inline constexpr int kMaxOscOptions = 16;

// Fields marked "file" keep the value of the last section read; the others are set back by
// ResetDeviceRecord (the compiler's state reset) and then overwritten by a section's keys.
struct DeviceRecord {
  std::string DeviceName = "16C84";       // the selected device, up to 8 characters
  int RomSize = 0;                        // file: program words (ROM)
  int PageSize = 0;                       // file: words per page (PAGE)
  int EraseBlock = -1;                    // flash erase block (ERASE)
  std::array<int, 4> RamBank{};           // bank 0 reset to 0, banks 1..3 file (RAMn)
  std::string Var8Letters, Var16Letters;  // file: $OLDVAR letters, e.g. "ABCDEFGHIJKLMNOP"
  std::array<int, 4> VarBlockStart{};     // AUTO blocks (VARBn)
  std::array<int, 4> VarBlockEnd{};       // (VAREn)
  // Initial allocation position of each AUTO block: -1 = block absent, 0 once VARBn was read.
  std::array<int, 4> VarBlockAllocStart{-1, -1, -1, -1};
  std::array<std::string, kPortCount> Ports;   // file: "RA5", "RB8" ...; empty = no such port
  std::string TxdPin, RxdPin, SclPin, SdaPin;  // "RC6" ...
  int Tmr1L = 0, Tmr1H = 0;
  int EepromSize = 0;  // EERAM bytes
  int EedataReg = -1, EeadrReg = -1, Eecon1Reg = -1, Eecon2Reg = -1;
  bool HasOscCal = false;
  int AnselReg = -1, AnselhReg = -1;
  // Parts with one analog-select register per port (K22): those of ports C, D and E (ANSELC..)
  std::array<int, 3> PortAnselRegs{-1, -1, -1};
  std::vector<OscOption> OscOptions;  // at most kMaxOscOptions
  int OscMask = 0;
  std::array<ConfigOption, kConfigOptionCount> ConfigOptions{};  // file
  int ComparatorCount = 0;                                       // file: COMP
  int VrconReg = 0;                                              // file: VRCON, 0 = no voltage reference
  std::string AnalogText;  // file: ANALOG, empty = no A/D converter (<= 8 chars)
  int AdBits = 0;          // file: ADBIT
  int AdChannelMask = 0;   // file: ADCHSM
  int AdGoBit = 0;         // file: ADGO
  std::string AdClockReg;  // file: ADCSXREG
  int AdClockMask = 0;     // file: ADCSXM
  std::string StackArea;   // file: STACK, decimal text
  // Read but not used by the compiler (FILE, GOTO, CALL, DBOFFS lines), kept as written.
  std::string FileRanges, GotoText, CallText, DbOffsText;
};

// Sets the fields that the compiler's state reset sets; file-derived fields are left alone.
void ResetDeviceRecord(DeviceRecord& record);

inline constexpr int kConfigByteCount = 14;
inline constexpr int kMaxConfigLines = 51;

// What DEFINE DEVICE, CONFIG and CONFn set for the program frame and the start-up code.
struct DeviceConfig {
  std::array<int, kConfigByteCount> ConfigBytes{};  // CONF0..CONF13, FFh after the reset
  std::vector<std::string> ConfigLines;             // "CONFIG    " + option, pass 1 only
  bool LowVoltageProg = false;
  bool WakeOnChange = false, PullUpsGp = false, PullUpsRb = false;
  bool Timer0Internal = false;
  bool PrescalerToWdt = true;
  int PrescalerValue = 7;
  bool Timer0FallingEdge = false;
  int OptionValue = 0xFF;
  bool InternalRcOsc = false;
  bool CalibrationWord = true;
  bool AdConfigured = false;
  int AdValue = -1, AnselValue = -1, AnselhValue = -1;
  bool AdRightJustified = true;
  bool AdNotStarted = false;
  bool CmconUsed = false;
  int CmconValue = 0;
  bool VrconUsed = false;
  int VrconValue = 0;
};

void ResetDeviceConfig(DeviceConfig& config);

// Fills `record` from the section ":deviceName" of Ky_DOD16.PIC in `programDir` (a folder name
// with or without trailing separator; "" = current folder). Returns 0, or 57 when the file
// cannot be opened. A missing section leaves the record unchanged and is not an error here.
// record.DeviceName is not changed: the caller owns the selection.
int ReadDeviceFile(const std::string& programDir, const std::string& deviceName, DeviceRecord& record,
                   const FileSystem& files = diskFiles());

// The same on lines already read (the reader's core, used by tests and the dialog).
void ReadDeviceLines(const std::vector<std::string>& lines, const std::string& deviceName,
                     DeviceRecord& record);

}  // namespace ky
