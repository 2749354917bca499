// The editor's project: eight tab file names, the shared font and the per-tab highlight switches,
// stored as the 18-line ".PCL" file, plus the one-line "LastProj.pcl" in the program folder.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace ky::tav {

constexpr int kTabCount = 8;
// A single blank marks a tab without a file; the project file stores it that way too.
inline const std::string kEmptyTab = " ";
inline const std::string kDefaultFontName = "Courier New";
constexpr int kDefaultFontSize = 8;
constexpr int kProjectLineCount = 18;
inline const std::string kNoname = "Noname";
inline const std::string kLastProjectFile = "LastProj.pcl";

bool isEmptyTabName(const std::string& name);

struct Project {
  std::array<std::string, kTabCount> files;  // kEmptyTab for an empty tab
  std::string fontName = kDefaultFontName;
  int fontSize = kDefaultFontSize;
  std::array<int, kTabCount> highlight{};  // 1 = keywords coloured, anything else = off

  Project() { files.fill(kEmptyTab); }
};

// What a project file's lines say. The font entries are empty when the line does not hold a
// usable value, so that the editor keeps the font it has (a bad line never breaks the font).
struct ProjectLines {
  std::array<std::string, kTabCount> files;
  std::optional<std::string> fontName;
  std::optional<int> fontSize;
  std::array<int, kTabCount> highlight{};
};

// "C:\Work\test.old.PCL" -> "test": drive, folders and everything from the first "." go.
std::string projectNameOf(const std::string& name);

// Fills missing lines with their defaults so that every line keeps its number:
// a four-line file becomes 18 lines, tabs 5-8 " ", "Courier New", "8", switches "0".
std::vector<std::string> completeProjectLines(std::vector<std::string> lines);

ProjectLines parseProjectLines(const std::vector<std::string>& lines);
std::vector<std::string> projectLines(const Project& project);

// folder ends with a separator; the name has no extension.
std::string projectFilePath(const std::string& folder, const std::string& name);

// nullopt when the file cannot be read (the caller starts an empty project of that name).
std::optional<ProjectLines> readProjectFile(const std::string& path);
// A project that has no file yet: colouring on in every tab.
constexpr int kNewProjectHighlight = 1;
ProjectLines newProjectLines();
bool writeProjectFile(const std::string& path, const Project& project, std::string* reason = nullptr);

// Line 0 of LastProj.pcl: project folder + project name, no extension.
struct LastProject {
  std::string folder;  // with a trailing separator; empty when the line names no folder
  std::string name;
};
std::optional<LastProject> readLastProject(const std::string& programFolder);
bool writeLastProject(const std::string& programFolder, const std::string& projectFolder,
                      const std::string& projectName, std::string* reason = nullptr);

// A tab file name as stored may be a bare name ("blink.bas" for a new project); it lies in the
// project folder. Windows separators are accepted.
std::string tabFilePath(const std::string& projectFolder, const std::string& tabName);

}  // namespace ky::tav
