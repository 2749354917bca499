// INI-style settings files ("[Section]", "Key=Value"); sections and keys match without regard to
// case, missing keys give the caller's default, and writing keeps the order the file had.
#pragma once
#include <string>
#include <vector>

namespace ky {

class IniFile {
 public:
  // Reads the file if it exists; a missing file is an empty one.
  explicit IniFile(std::string path = {});
  bool load(const std::string& path);
  // Whole or not at all; `reason` (when given) holds the system's reason on failure.
  bool save(std::string* reason = nullptr) const;
  bool saveAs(const std::string& path);

  std::string readString(const std::string& section, const std::string& key,
                         const std::string& def = {}) const;
  int readInt(const std::string& section, const std::string& key, int def) const;
  bool readBool(const std::string& section, const std::string& key, bool def) const;
  void writeString(const std::string& section, const std::string& key, const std::string& value);
  void writeInt(const std::string& section, const std::string& key, int value);
  void writeBool(const std::string& section, const std::string& key, bool value);
  bool hasKey(const std::string& section, const std::string& key) const;
  void eraseSection(const std::string& section);
  std::vector<std::string> sections() const;
  std::vector<std::string> keys(const std::string& section) const;
  const std::string& path() const { return m_path; }

 private:
  struct Entry {
    std::string key, value;
  };
  struct Section {
    std::string name;
    std::vector<Entry> entries;
  };
  const Section* findSection(const std::string& name) const;
  Section& sectionFor(const std::string& name);

  std::string m_path;
  std::vector<Section> m_sections;
};

}  // namespace ky
