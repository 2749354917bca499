// The files a fuzz target's runs share: the shipped data files are read from disk once, under
// "data/", and each run then only replaces the input file; nothing else touches the disk.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "common/filesystem.h"

namespace ky::fuzz {

class FuzzFiles {
 public:
  // `dataFiles`: names in the data folder (KY_DATA_DIR); `extra`: small files every run starts with.
  FuzzFiles(const std::vector<std::string>& dataFiles,
            const std::vector<std::pair<std::string, Lines>>& extra = {}) {
    for (const std::string& name : dataFiles) {
      if (!m_files.load("data/" + name, std::string(KY_DATA_DIR) + "/" + name)) std::abort();
      m_keep.push_back("data/" + name);
    }
    for (const auto& [name, lines] : extra) {
      m_files.writeLines(name, lines);
      m_keep.push_back(name);
    }
    // what the programs print for each input would only slow the runs down
    std::cout.setstate(std::ios::failbit);
    std::cerr.setstate(std::ios::failbit);
  }

  // The files with the input as `name`.
  MemoryFiles& withInput(const std::string& name, const uint8_t* data, size_t size) {
    m_files.writeBytes(name, std::string(reinterpret_cast<const char*>(data), size));
    return m_files;
  }
  // Drops what the run wrote. Done before the run ends, so that libFuzzer, which counts
  // allocations against frees, does not take every run for a leak and check it again.
  void endRun() { m_files.keepOnly(m_keep); }

 private:
  MemoryFiles m_files;
  std::vector<std::string> m_keep;
};

}  // namespace ky::fuzz
