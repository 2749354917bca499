// The two files the editor keeps beside each source: the settings file (bookmarks and the device
// type, "blinkbas.ini" for "blink.bas") and the collapse file ("blinkbas.clp").
#pragma once
#include <array>
#include <string>

namespace ky::tav {

constexpr int kBookmarkCount = 10;
constexpr int kNoBookmark = -1;
using Bookmarks = std::array<int, kBookmarkCount>;  // paragraph numbers, kNoBookmark = unset

inline const std::string kDefaultPicType = "16F628";

// "/w/blink.bas" -> "/w/blinkbas.INI". Only the file-name part loses its dots: the settings file
// must lie beside the source, and a folder "rel1.2" does not exist as "rel12".
std::string settingsFileName(const std::string& source);
std::string collapseFileName(const std::string& source);

Bookmarks emptyBookmarks();
Bookmarks readBookmarks(const std::string& source);
// Rewrites section BOOKMARKS and keeps whatever else the file holds (the device type above all).
// Nothing is written when no bookmark is set and the file does not exist yet.
bool writeBookmarks(const std::string& source, const Bookmarks& bookmarks, std::string* reason = nullptr);

std::string readPicType(const std::string& source, const std::string& fallback);
bool writePicType(const std::string& source, const std::string& picType, std::string* reason = nullptr);

}  // namespace ky::tav
