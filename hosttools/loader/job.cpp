/*
 * Runs one download from a build's base name to an exit code. The program file is read and
 * checked, the build's listing supplies the loader's own words and whether it has a read command,
 * the port is opened, and a Download runs with the caller's hooks passed straight through. Each
 * step that fails reports one note and returns its own exit code before any later step, so a bad
 * file never opens the port. noteText turns a note into text for either front end, and the
 * settings pair reads and writes the port and language in the ini file.
 */
#include "hosttools/loader/job.h"

#include "common/inifile.h"
#include "common/paths.h"
#include "common/textfile.h"
#include "programmer/serial/serial.h"

namespace ky::host {
namespace {

// Reports the file's fault as one note and returns kExitFile; a file without a fault gives
// kExitDone and no note.
int fileFault(const ProgramFile& file, const JobHooks& hooks) {
  auto note = [&](Msg m, std::vector<std::string> args) {
    if (hooks.note) hooks.note({m, std::move(args)});
  };
  switch (file.fault) {
    case FileFault::NotFound: note(Msg::FileNotFound, {file.path}); break;
    case FileFault::Unreadable: note(Msg::FileBad, {file.path, file.detail}); break;
    case FileFault::NoDevice: note(Msg::NoDevice, {}); break;
    case FileFault::UnknownDevice: note(Msg::UnknownDevice, {file.detail}); break;
    case FileFault::OutsideMemory: note(Msg::OutsideMemory, {file.path, file.detail}); break;
    case FileFault::None: return kExitDone;
  }
  return kExitFile;
}

// Only Done and NoLoader have codes of their own; Cancelled, Protected, a lost link and every
// other outcome give kExitFault.
int exitCodeOf(Outcome outcome) {
  switch (outcome) {
    case Outcome::Done: return kExitDone;
    case Outcome::NoLoader: return kExitNoLoader;
    default: return kExitFault;
  }
}

}  // namespace

bool openLoaderPort(TSerial& port, const std::string& path, std::string& reason) {
  port.setCOMPort(port.addPort(path));
  port.setBaudrate(br_009600);
  if (port.setActive(true)) return true;
  reason = port.lastErrorNotATerminal() ? "not a serial port" : port.lastError();
  return false;
}

int runDownloadJob(const JobRequest& request, const JobHooks& hooks) {
  ProgramFile file = readProgramFile(request.base, request.device, request.programFolder);
  if (!file.ok()) return fileFault(file, hooks);
  if (hooks.note) hooks.note({Msg::Reading, {file.path, file.target.device}});
  // When no listing is found, the loader's range stays 0..0 and the download is still tried; only
  // a listing that shows no read command stops here, before the port is opened.
  ListedLoader listed = loaderOfListing(request.base, file.target.byteAddresses);
  if (listed.found && !listed.reachesFlash) {
    if (hooks.note) hooks.note({Msg::NoFlash, {file.target.device}});
    return kExitFile;
  }
  TSerial port;
  if (std::string reason; !openLoaderPort(port, request.port, reason)) {
    if (hooks.note) hooks.note({Msg::CannotOpen, {request.port, reason}});
    return kExitPort;
  }
  LoaderLink link(port);
  Download download(file, link, request.port, request.options);
  download.loaderFirst = listed.first;
  download.loaderEnd = listed.end;
  download.onNote = hooks.note;
  download.onProgress = hooks.progress;
  download.cancel = hooks.cancel;
  Outcome outcome = download.run();
  // Figures are copied only after run, so every early return leaves the caller's figures
  // untouched.
  if (hooks.figures) *hooks.figures = download.figures();
  return exitCodeOf(outcome);
}

std::string noteText(const MessageTable& table, const Note& note) {
  const int number = static_cast<int>(note.number);
  std::string pattern = cp1252ToUtf8(table.text(number));
  if (pattern == std::to_string(number)) {
    for (const std::string& arg : note.args) pattern += " | " + arg;
    return pattern;
  }
  std::string out;
  for (size_t k = 0; k < pattern.size(); ++k) {
    // '%1'..'%9' give index 0..8, while a character below '1' wraps to a huge index and a final
    // '%' gets 99, so such a '%' is copied as text. For "Reading %1 for the %2" with args
    // {"P.OBJ", "16F877A"} the result is "Reading P.OBJ for the 16F877A"; a %n past the arguments
    // vanishes.
    size_t index = k + 1 < pattern.size() ? static_cast<size_t>(pattern[k + 1] - '1') : 99;
    if (pattern[k] == '%' && index < 9) {
      if (index < note.args.size()) out += note.args[index];
      ++k;
    } else {
      out += pattern[k];
    }
  }
  return out;
}

}  // namespace ky::host

namespace ky::host {

DaduSettings readDaduSettings(const std::string& path) {
  IniFile ini(path);
  // Missing keys read as empty strings; the language is upper-cased so that "en" compares equal to
  // "EN".
  return {ini.readString("CONNECTION", "PORT", ""), upper(ini.readString("LANGUAGE", "LANG", ""))};
}

bool writeDaduSettings(const std::string& path, const DaduSettings& settings) {
  IniFile ini(path);
  ini.writeString("CONNECTION", "PORT", settings.port);
  // An empty language writes no LANG key, while the port is written even when it is empty.
  if (!settings.language.empty()) ini.writeString("LANGUAGE", "LANG", settings.language);
  return ini.saveAs(path);
}

}  // namespace ky::host
