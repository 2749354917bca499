// The reasons a file or a port could not be used, as the message lines of ky_rur16.txt tell them.
#pragma once
#include <string>

#include "common/messages.h"
#include "programmer/objfile.h"

namespace ky {

// Message lines of the front-end's own faults (the others are numbered where they are used).
constexpr int kMsgNoAnswer = 1;
constexpr int kMsgFileNotLoaded = 8;      // + file name, line break, reason
constexpr int kMsgFileEmpty = 9;
constexpr int kMsgFileNoData = 10;
constexpr int kMsgBadRecord = 11;         // + line number
constexpr int kMsgBadChecksum = 12;       // + line number
constexpr int kMsgFileNoEnd = 13;
constexpr int kMsgPortNotOpened = 14;     // + port, line break, reason
constexpr int kMsgNotASerialPort = 16;
constexpr int kMsgGarbledAnswers = 17;
constexpr int kMsgNoFileLoaded = 18;

// "Die Datei kann nicht geladen werden: NAME" + line break + why.
std::string loadFaultText(const MessageTable& messages, const std::string& fileName, const LoadResult& result);
// "Die Schnittstelle kann nicht geöffnet werden: PORT" + line break + why.
std::string portFaultText(const MessageTable& messages, const std::string& port, const std::string& reason,
                          bool notATerminal);

}  // namespace ky
