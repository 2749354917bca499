#include "common/deviceclass.h"

namespace ky {

// The compiler asks for every operand, so the prefixes are measured once, not on each call.
constexpr std::string_view kBaselinePrefixes[] = {"12C5", "12E5", "12F5", "16F5", "16C50", "10F20"};

DeviceClass ClassOfDevice(std::string_view n) {
  if (n.starts_with("18")) return DeviceClass::Series18;
  for (std::string_view p : kBaselinePrefixes)
    if (n.starts_with(p)) return DeviceClass::Baseline12;
  if (n.starts_with("16C5") && n.size() == 5) return DeviceClass::Baseline12;
  return DeviceClass::Midrange14;
}

}  // namespace ky
