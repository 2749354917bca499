// Program folder, base names and case-insensitive file lookup shared by every program of the suite.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace ky {

namespace fs = std::filesystem;

// The folder of the running executable, with a trailing separator; the tools and data live there.
std::string programFolder();

// Folder of an executable path given as on a command line (argv[0]); "" when it names no folder.
std::string folderOf(const std::string& path);

// "C:\A.B\TEST.bas" -> "C:\A.B\TEST": only the file-name part is cut at its first ".".
// Both "\" and "/" separate folders.
std::string baseName(const std::string& name);

// The file-name part of a path (after the last "\" or "/").
std::string fileNamePart(const std::string& path);

// Turns "\" into "/" so that names written on Windows open here.
std::string toNativeSeparators(const std::string& path);

// An existing file whose name matches `path` ignoring case (in the folder given, taken as is);
// otherwise `path` as spelled, for creating it.
std::string resolveFile(const std::string& path);

bool fileExists(const std::string& path);

// Deletes the file that resolveFile finds; true when nothing of that name remains.
bool removeFile(const std::string& path);

// The first `dir/name` along PATH that `accept` takes (an existing regular file by default);
// empty entries are skipped, so the current folder is never searched by accident. "" when none.
std::string findOnPath(const std::string& name, bool (*accept)(const std::string& path) = nullptr);

bool iequals(std::string_view a, std::string_view b);
std::string upper(std::string s);

}  // namespace ky
