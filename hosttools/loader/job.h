// A whole run of Zu_DADU as both its console mode and its window start it: the file, the port,
// the download; the exit code tells how it ended.
#pragma once
#include <atomic>
#include <functional>
#include <string>

#include "common/messages.h"
#include "hosttools/loader/download.h"

namespace ky {
class TSerial;
}

namespace ky::host {

enum ExitCode {
  kExitDone = 0,
  kExitFault = 1,  // the download began and failed or was cancelled: see the messages
  kExitUsage = 2,
  kExitFile = 3,      // the file is missing or unusable: nothing was sent
  kExitPort = 4,      // the port cannot be opened
  kExitNoLoader = 5,  // nothing answered within the wait
};

struct JobRequest {
  std::string base;           // BASE, as the editor passes it
  std::string port;           // a device path
  std::string device;         // "" : from the compiler's output
  std::string programFolder;  // ending in "/": Ky_DOD16.PIC lives there
  DownloadOptions options;
};

struct JobHooks {
  std::function<void(const Note&)> note;
  std::function<void(int done, int total)> progress;
  const std::atomic<bool>* cancel = nullptr;
  DownloadFigures* figures = nullptr;  // filled when the download ran
};

int runDownloadJob(const JobRequest& request, const JobHooks& hooks);

// The loader's line: `path` at 9600 baud, 8N1; false with the system's reason.
bool openLoaderPort(TSerial& port, const std::string& path, std::string& reason);

// The message of a note in the chosen language, its arguments put in, as UTF-8; without the
// message file its number and arguments, so nothing reported is lost.
std::string noteText(const MessageTable& table, const Note& note);

}  // namespace ky::host

namespace ky::host {

// Zu_DADU.ini: the last port and the language, where the programmer keeps its settings.
constexpr const char* kDaduSettingsFile = "Zu_DADU.ini";
constexpr const char* kDaduMessages = "zu_dadu.txt";
constexpr const char* kDaduMessagesEnglish = "zu_dadu_EN.txt";

struct DaduSettings {
  std::string port;
  std::string language;  // "DE", "EN" or "" (the locale decides)
};

DaduSettings readDaduSettings(const std::string& path);
bool writeDaduSettings(const std::string& path, const DaduSettings& settings);

}  // namespace ky::host
