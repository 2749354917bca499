#include "common/deviceclass.h"

namespace ky {

// The compiler asks for every operand, so the prefixes are measured once, not on each call.
constexpr std::string_view kBaselinePrefixes[] = {"12C5", "12E5", "12F5", "16F5", "16C50", "10F20"};

DeviceClass ClassOfDevice(std::string_view n) {
  if (n.starts_with("18")) return DeviceClass::Series18;
  for (std::string_view p : kBaselinePrefixes)
    if (n.starts_with(p)) return DeviceClass::Baseline12;
  if (n.starts_with("16C5") && n.size() == 5) return DeviceClass::Baseline12;
  return IsEnhancedMidrangeDevice(n) ? DeviceClass::Enhanced14 : DeviceClass::Midrange14;
}

bool IsEnhancedMidrangeDevice(std::string_view n) {
  if (!n.starts_with("12") && !n.starts_with("16")) return false;
  n.remove_prefix(2);
  if (n.starts_with("L")) n.remove_prefix(1);
  if (n.size() != 5 || n[0] != 'F' || n[1] != '1') return false;
  for (char c : n.substr(2))
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace ky
