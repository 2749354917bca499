// Each file in cases/ is a small source with its expectations written beside the lines:
//   "; = 0x3007 0x2800"   the words this line assembles to (for an EQU line: its value)
//   "; error: text"       an error on this line whose message contains the text
//   "warning: text"       after the words: a warning on this line whose message contains the text
//   "; config = 0x3F3A"   the configuration word of the whole file
// Any error or warning that no line expects fails the case.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "assembler/assembler.h"
#include "common/textfile.h"

namespace {

struct Expectation {
  int line;
  std::vector<uint32_t> words;
  std::string errorText;
  std::string warningText;
  bool hasWords = false;
};

std::vector<uint32_t> parseWords(const std::string& text) {
  std::istringstream in(text);
  std::vector<uint32_t> out;
  std::string w;
  while (in >> w) out.push_back(static_cast<uint32_t>(std::stoul(w, nullptr, 16)));
  return out;
}

struct CaseFile {
  std::vector<std::string> lines;
  std::vector<Expectation> expectations;
  std::optional<uint32_t> config;
};

CaseFile readCase(const std::string& path) {
  CaseFile c;
  auto lines = ky::readLines(path);
  if (!lines) return c;
  c.lines = *lines;
  for (size_t i = 0; i < c.lines.size(); ++i) {
    const std::string& l = c.lines[i];
    size_t semi = l.find(';');
    if (semi == std::string::npos) continue;
    std::string comment = l.substr(semi + 1);
    while (!comment.empty() && comment[0] == ' ') comment.erase(0, 1);
    Expectation e{static_cast<int>(i + 1), {}, {}, {}, false};
    if (size_t w = comment.find("warning: "); w != std::string::npos) {
      e.warningText = comment.substr(w + 9);
      comment.erase(w);
    }
    if (comment.rfind("= ", 0) == 0) {
      e.words = parseWords(comment.substr(2));
      e.hasWords = true;
      c.expectations.push_back(e);
    } else if (comment.rfind("error: ", 0) == 0) {
      e.errorText = comment.substr(7);
      c.expectations.push_back(e);
    } else if (comment.rfind("config = ", 0) == 0) {
      c.config = static_cast<uint32_t>(std::stoul(comment.substr(9), nullptr, 16));
    }
  }
  return c;
}

std::vector<uint32_t> wordsOfLine(const za::Assembly& a, int line) {
  const za::ListingEntry& e = a.listing[line - 1];
  if (e.value) return {static_cast<uint32_t>(*e.value)};
  std::vector<uint32_t> out;
  // 18-series addresses count bytes; DE/DB lines show their bytes in pairs, low byte first.
  bool bytes = a.device.core() == za::Core::Series18;
  for (int k = 0; k < e.wordCount; ++k) {
    if (bytes && e.address >= za::kEeprom18Address) {
      int i = e.address - za::kEeprom18Address + 2 * k;
      int32_t hi = i + 1 < static_cast<int>(a.eeprom18.size()) ? a.eeprom18[i + 1] : -1;
      out.push_back(static_cast<uint32_t>(a.eeprom18[i] | (hi < 0 ? 0 : hi << 8)));
      continue;
    }
    out.push_back(static_cast<uint32_t>(a.image[(bytes ? e.address / 2 : e.address) + k]));
  }
  return out;
}

std::vector<std::string> caseFiles() {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(KY_ASSEMBLER_CASES))
    if (e.path().extension() == ".src") out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

class SourceCase : public ::testing::TestWithParam<std::string> {};

TEST_P(SourceCase, AssemblesAsAnnotated) {
  CaseFile c = readCase(std::string(KY_ASSEMBLER_CASES) + "/" + GetParam());
  ASSERT_FALSE(c.lines.empty());
  ASSERT_FALSE(c.expectations.empty()) << "a case file must expect something";
  // with the shipped device file, as Za_ZUZ16 runs: what a part has (memory, ports) comes from there
  za::Assembly a = za::assemble(c.lines, {std::string(KY_DATA_DIR) + "/Ky_DOD16.PIC"});
  std::vector<bool> errorExpected(a.errors.size(), false);
  std::vector<bool> warningExpected(a.warnings.size(), false);
  for (const Expectation& e : c.expectations) {
    SCOPED_TRACE("line " + std::to_string(e.line) + ": " + c.lines[e.line - 1]);
    if (!e.warningText.empty()) {
      bool found = false;
      for (size_t k = 0; k < a.warnings.size(); ++k)
        if (a.warnings[k].line == e.line && a.warnings[k].text.find(e.warningText) != std::string::npos)
          found = warningExpected[k] = true;
      EXPECT_TRUE(found) << "expected warning containing \"" << e.warningText << "\"";
    }
    if (e.hasWords) {
      EXPECT_EQ(wordsOfLine(a, e.line), e.words);
      continue;
    }
    bool found = false;
    for (size_t k = 0; k < a.errors.size(); ++k) {
      if (a.errors[k].line == e.line && a.errors[k].text.find(e.errorText) != std::string::npos) {
        found = errorExpected[k] = true;
      }
    }
    EXPECT_TRUE(found) << "expected error containing \"" << e.errorText << "\"";
  }
  for (size_t k = 0; k < a.errors.size(); ++k)
    EXPECT_TRUE(errorExpected[k]) << "unexpected error in line " << a.errors[k].line << ": "
                                  << a.errors[k].text;
  for (size_t k = 0; k < a.warnings.size(); ++k)
    EXPECT_TRUE(warningExpected[k]) << "unexpected warning in line " << a.warnings[k].line << ": "
                                    << a.warnings[k].text;
  if (c.config) {
    EXPECT_EQ(a.configWord, *c.config);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SourceCase, ::testing::ValuesIn(caseFiles()), [](const auto& info) {
  std::string n = info.param.substr(0, info.param.find('.'));
  for (char& ch : n) {
    if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return n;
});

}  // namespace
