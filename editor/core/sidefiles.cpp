/*
 * Names the two side files of a source and keeps bookmarks (section BOOKMARKS, keys BM0 to BM9)
 * and the device type (section DEVICE, key PICTYPE) in the settings file through IniFile.
 */
#include "editor/core/sidefiles.h"

#include <algorithm>

#include "common/inifile.h"
#include "common/paths.h"

namespace ky::tav {

namespace {

const std::string kBookmarkSection = "BOOKMARKS";
const std::string kDeviceSection = "DEVICE";
const std::string kPicTypeKey = "PICTYPE";

// Dots are removed from the file-name part only: "/w/v1.2.bas" gives "/w/v12bas" plus the
// extension.
std::string sideFileName(const std::string& source, const std::string& extension) {
  std::string native = toNativeSeparators(source);
  std::string file = fileNamePart(native);
  std::erase(file, '.');
  return folderOf(native) + file + extension;
}

std::string bookmarkKey(int n) { return "BM" + std::to_string(n); }

}  // namespace

std::string settingsFileName(const std::string& source) { return sideFileName(source, ".INI"); }
std::string collapseFileName(const std::string& source) { return sideFileName(source, ".clp"); }

Bookmarks emptyBookmarks() {
  Bookmarks b;
  b.fill(kNoBookmark);
  return b;
}

Bookmarks readBookmarks(const std::string& source) {
  IniFile ini(settingsFileName(source));
  Bookmarks b;
  // A missing key reads as kNoBookmark.
  for (int n = 0; n < kBookmarkCount; ++n) b[n] = ini.readInt(kBookmarkSection, bookmarkKey(n), kNoBookmark);
  return b;
}

bool writeBookmarks(const std::string& source, const Bookmarks& bookmarks, std::string* reason) {
  const std::string path = settingsFileName(source);
  const bool none = std::ranges::all_of(bookmarks, [](int b) { return b == kNoBookmark; });
  // Once the file exists, all ten keys are written, unset ones as -1.
  if (none && !fileExists(path)) return true;
  IniFile ini(path);
  for (int n = 0; n < kBookmarkCount; ++n) ini.writeInt(kBookmarkSection, bookmarkKey(n), bookmarks[n]);
  return ini.save(reason);
}

std::string readPicType(const std::string& source, const std::string& fallback) {
  // The fallback is returned when the file or the key is missing.
  return IniFile(settingsFileName(source)).readString(kDeviceSection, kPicTypeKey, fallback);
}

bool writePicType(const std::string& source, const std::string& picType, std::string* reason) {
  IniFile ini(settingsFileName(source));
  ini.writeString(kDeviceSection, kPicTypeKey, picType);
  return ini.save(reason);
}

}  // namespace ky::tav
