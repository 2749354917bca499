// The enhanced-core parts' symbol sections (ENHANCED.EQU) against gputils: a program that names
// registers and configuration options must give the words gpasm gives with the maker's header,
// and the bit symbols must name the register and bit the header gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>

#include "assembler/assembler.h"
#include "assembler/output_files.h"
#include "common/textfile.h"
#include "gpasm_tool.h"

namespace {

const char* const kParts[] = {"12F1822", "12F1840", "16F1503", "16F1705", "16F1709", "16F1823",
                              "16F1825", "16F1827", "16F1847", "16F1938", "16F1939", "16F1788"};

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The lines between ":NAME" and ":" of ENHANCED.EQU.
std::vector<std::string> symbolSection(const std::string& part) {
  auto lines = ky::readLines(std::string(KY_DATA_DIR) + "/ENHANCED.EQU");
  std::vector<std::string> out;
  bool in = false;
  for (std::string l : lines.value_or(std::vector<std::string>{})) {
    while (!l.empty() && (l.back() == '\r' || l.back() == ' ')) l.pop_back();
    if (l == ":" + part) in = true;
    else if (in && l == ":") break;
    else if (in) out.push_back(l);
  }
  return out;
}

// Every register, bit, tris port and config option the program touches exists on each part.
const char* const kProgram[] = {
    "movlw 0x3F",    "movwf TRISA",    "movwf PORTA",   "movwf LATA", "movwf OSCCON", "movwf OPTION_REG",
    "movwf WDTCON",  "movwf INTCON",   "movwf PCLATH",  "movwf BSR",  "clrf STATUS",  "moviw ++FSR0",
    "movwi 3[FSR1]", "addfsr FSR1, 5", "movf INDF1, w", "movwf PIE1", "movwf PIR1",
};

class EnhancedParts : public kytest::GpasmTest<::testing::TestWithParam<const char*>> {};

TEST_P(EnhancedParts, RegistersAndConfigurationNamesGiveGpasmsWords) {
  const std::string part = GetParam();
  std::vector<std::string> section = symbolSection(part);
  ASSERT_GT(section.size(), 100u) << part;
  std::vector<std::string> ours = {"          device " + part};
  ours.insert(ours.end(), section.begin(), section.end());
  std::vector<std::string> theirs = {"#include <p" + lower(part) + ".inc>"};
  for (const char* l : kProgram) {
    ours.push_back(std::string("          ") + l);
    theirs.push_back(l);
  }
  for (const char* c : {"__config _CONFIG1, _FOSC_INTOSC & _WDTE_OFF & _MCLRE_OFF & _CP_ON",
                        "__config _CONFIG2, _LVP_OFF & _WRT_OFF"}) {
    ours.push_back(std::string("          ") + c);
    theirs.push_back(c);
  }
  za::Assembly a = za::assemble(ours);
  for (const auto& e : a.errors)
    ADD_FAILURE() << part << " line " << e.line << ": " << e.text << " in " << ours[e.line - 1];
  std::string failure;
  auto ref = kytest::gpasmHexBytes(m_gpasm, m_dir, lower(part), theirs, failure);
  ASSERT_TRUE(ref) << part << ": " << failure;
  std::map<int, int> mine = kytest::hexBytesOfLines(za::hexRecords(a));
  for (auto [address, byte] : *ref)
    EXPECT_EQ(mine.count(address) ? mine[address] : -1, byte) << part << " byte " << std::hex << address;
  EXPECT_EQ(mine.size(), ref->size()) << part;
}

// "GIE EQU 0BH,7" where the header has INTCON at 0Bh and GIE as its bit 7, for every bit name the
// header gives to exactly one register.
TEST_P(EnhancedParts, BitSymbolsNameTheHeadersRegisterAndBit) {
  const std::string part = GetParam();
  std::ifstream header("/usr/share/gputils/header/p" + lower(part) + ".inc");
  if (!header) GTEST_SKIP() << "gputils' header of " << part << " is not installed";
  const std::regex equ(R"(^(\w+)\s+EQU\s+H'([0-9A-Fa-f]+)')"), bitsHeading(R"(^;-+\s*(\w+) Bits)");
  std::map<std::string, int> registers;
  std::map<std::string, std::vector<std::pair<std::string, int>>> bits;  // name -> (register, bit)
  std::string section = "-", line;
  std::smatch m;
  while (std::getline(header, line)) {
    if (std::regex_search(line, m, bitsHeading)) section = m[1];
    else if (line.starts_with(";-----") && line.find("Bank") == std::string::npos)
      section = line.find("Register Files") != std::string::npos ? "" : "-";
    else if (std::regex_search(line, m, equ)) {
      int value = std::stoi(m[2], nullptr, 16);
      if (section.empty()) registers.emplace(m[1], value);
      else if (section != "-") bits[m[1]].push_back({section, value});
    }
  }
  std::map<std::string, std::string> ours;
  for (const std::string& l : symbolSection(part)) {
    std::string t = l.substr(l.find_first_not_of(' '));
    ours[t.substr(0, t.find(' '))] = t.substr(t.rfind(' ') + 1);
  }
  int checked = 0;
  for (const auto& [name, where] : bits) {
    // "Reserved" marks an unused bit, not a name.
    if (where.size() != 1 || registers.count(name) || !registers.count(where[0].first) ||
        name.starts_with("_") || name == "Reserved")
      continue;
    char expect[32];
    std::snprintf(expect, sizeof expect, "%X,%d", registers[where[0].first], where[0].second);
    std::string got = ours.count(name) ? ours[name] : "(missing)";
    // "0BH,7" or "08CH,2": compare without the leading zero and the H.
    std::string plain = got;
    plain.erase(std::remove(plain.begin(), plain.end(), 'H'), plain.end());
    while (plain.size() > 1 && plain[0] == '0' && plain[1] != ',') plain.erase(0, 1);
    EXPECT_EQ(plain, expect) << part << " bit " << name << " of " << where[0].first;
    ++checked;
  }
  EXPECT_GT(checked, 50) << part;
}

INSTANTIATE_TEST_SUITE_P(Parts, EnhancedParts, ::testing::ValuesIn(kParts));

}  // namespace
