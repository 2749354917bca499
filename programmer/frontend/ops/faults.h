// The reasons a file or a port could not be used, as the message lines of ky_rur16.txt tell them.
#pragma once
#include <string>

#include "common/messages.h"
#include "common/objfile.h"

namespace ky {

// Message lines of the front-end's own faults (the others are numbered where they are used).
constexpr int kMsgNoAnswer = 1;
constexpr int kMsgFileNotLoaded = 8;  // + file name, line break, reason
constexpr int kMsgFileEmpty = 9;
constexpr int kMsgFileNoData = 10;
constexpr int kMsgBadRecord = 11;    // + line number
constexpr int kMsgBadChecksum = 12;  // + line number
constexpr int kMsgFileNoEnd = 13;
constexpr int kMsgPortNotOpened = 14;  // + port, line break, reason
constexpr int kMsgNotASerialPort = 16;
constexpr int kMsgGarbledAnswers = 17;
constexpr int kMsgNoFileLoaded = 18;
constexpr int kMsgNotSaved = 19;   // + file name, line break, reason
constexpr int kMsgOtherPart = 21;  // + file's part, kMsgOtherPartChosen, chosen part
constexpr int kMsgOtherPartChosen = 22;
constexpr int kMsgOutsideMemory = 23;  // + address
constexpr int kMsgOverlap = 24;        // + address
constexpr int kMsgTooBigForPart = 25;  // + part, kMsgTooBigAt, address
constexpr int kMsgTooBigAt = 26;
constexpr int kMsgUnknownFirmware = 27;  // + id, ")"
constexpr int kMsgFirmwareTooOld = 28;
constexpr int kMsgVerifyFailedAt = 29;  // + address, kMsgWrote, word, kMsgRead, word
constexpr int kMsgWrote = 30;
constexpr int kMsgRead = 31;
constexpr int kMsgCalibrationKept = 32;  // after "OSCCAL = 3456"
constexpr int kMsgEraseLost = 33;        // + calibration word
constexpr int kMsgOverdue = 34;          // + seconds

// "Die Datei kann nicht geladen werden: NAME" + line break + why.
std::string loadFaultText(const MessageTable& messages, const std::string& fileName,
                          const LoadResult& result);
// Why a loaded image must not go into `device`: built for another part (both named), or words
// where the part has no memory; empty when it fits.
std::string partFaultText(const MessageTable& messages, const MemoryImage& image, int device);

// An address as the messages show it: "0123h".
std::string addressText(unsigned address);

// "Die Schnittstelle kann nicht geöffnet werden: PORT" + line break + why.
std::string portFaultText(const MessageTable& messages, const std::string& port, const std::string& reason,
                          bool notATerminal);

}  // namespace ky
