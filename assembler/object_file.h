// NAME.OBJ, the object file the programmer front-end loads: "IntelHex 8" records of program
// memory and data EEPROM and the trailer record with device number, configuration word and ID.
#pragma once
#include <memory>
#include <string>

#include "assembler/assembler.h"

namespace za {

// The device's number in the programmer's device table; -1 when the table does not know it.
int programmerDeviceNumber(const std::string& deviceName);

bool writeObjectFile(const std::string& path, const Assembly& a, ky::FileSystem& files = ky::diskFiles());

}  // namespace za
