// A temporary program folder whose tools are small shell scripts, and a source folder beside it.
// Each script appends "tool|cwd|arg1|arg2|..." to calls.log, so tests see which tools ran, from
// which folder and with which arguments, and then does what the test asked of it.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace kytest {

// What a stand-in tool does after logging its call. "$1" is the base name it got.
namespace does {
inline const std::string kNothing;
inline const std::string kWriteUsing = "printf 'Using 16F84\\r\\n' > \"$1.ERR\"\n";
// The error line as compiler, pager and assembler write it: "NAME (line): ERROR: text".
inline std::string writeError(int line) {
  return "printf 'Using 16F84\\r\\n%s (" + std::to_string(line) +
         "): ERROR: unknown statement\\r\\n' \"$1\" > \"$1.ERR\"\n";
}
inline const std::string kHang = "exec sleep 30\n";
inline const std::string kCrash = "kill -SEGV $$\n";
// Leaves a folder where the error file belongs, so that it cannot be opened as a file.
inline const std::string kBlockErrorFile = "mkdir \"$1.ERR\"\n";
}  // namespace does

struct Call {
  std::string tool;
  std::string folder;
  std::vector<std::string> args;
};

class ToolFolder {
 public:
  // `sourceFolderName` may contain blanks; the program folder is "<root>/prog".
  explicit ToolFolder(const std::string& sourceFolderName = "work");
  ~ToolFolder();
  ToolFolder(const ToolFolder&) = delete;
  ToolFolder& operator=(const ToolFolder&) = delete;

  const std::string& root() const { return m_root; }
  const std::string& programFolder() const { return m_prog; }
  const std::string& sourceFolder() const { return m_src; }

  // Writes an executable script `fileName` into the program folder.
  void addTool(const std::string& fileName, const std::string& body) const;
  // All three tools with the same behaviour.
  void addAllTools(const std::string& body = does::kNothing) const;
  void addNonExecutable(const std::string& fileName) const;
  void removeTool(const std::string& fileName) const;

  // Creates an (empty) source file in the source folder; returns its full path.
  std::string addSource(const std::string& fileName) const;
  void writeFile(const std::string& path, const std::string& bytes) const;

  std::vector<Call> calls() const;
  std::vector<std::string> toolsRun() const;

 private:
  std::string m_root;
  std::string m_prog;
  std::string m_src;
};

// What a program run left: its exit code (-1 when it did not end by itself), its stderr and
// its stdout.
struct Outcome {
  int exitCode = -1;
  std::string err;
  std::string out;
};

// Runs `program` in `folder` with the display variables set as given ("" removes them); stops it
// after a time limit, so that a window that nobody closes fails the test instead of hanging it.
Outcome runProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::string& folder, const std::map<std::string, std::string>& env);

// No display of any kind: the program has to choose the console.
inline const std::map<std::string, std::string> kNoDisplay = {
    {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}};

// Makes `folder` the current folder for the lifetime of the object.
class CurrentFolder {
 public:
  explicit CurrentFolder(const std::string& folder);
  ~CurrentFolder();

 private:
  std::string m_previous;
};

}  // namespace kytest
