// The core class of a PIC device, from its name alone (as the compiler, assembler, pager and
// editor all decide it): 12-bit cores are 12C5.., 12E5.., 12F5.., 16F5.., 16C50.., 10F20.. and
// 16C5x of five characters (16C54 but not 16C554); "18.." is the 18 series; 12F1xxx/16F1xxx the
// enhanced 14-bit core; the rest 14-bit.
#pragma once
#include <string_view>

namespace ky {

enum class DeviceClass { Baseline12, Midrange14, Series18, Enhanced14 };

DeviceClass ClassOfDevice(std::string_view deviceName);

inline bool IsBaselineDevice(std::string_view name) { return ClassOfDevice(name) == DeviceClass::Baseline12; }
inline bool Is18SeriesDevice(std::string_view name) { return ClassOfDevice(name) == DeviceClass::Series18; }
// The enhanced 14-bit core (49 instructions, 32 banks): 12F1xxx and 16F1xxx, also in their LF
// spellings ("16F1825", "16LF1825", "12F1840").
bool IsEnhancedMidrangeDevice(std::string_view deviceName);
// The maker's teaching board (a 14-bit core): "KY_VANTA", and its family by the first six letters.
inline bool IsTeachingBoard(std::string_view name) { return name.starts_with("KY_VAN"); }

}  // namespace ky
