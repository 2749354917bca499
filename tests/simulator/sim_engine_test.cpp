// The engine on gpsim with programs gputils' gpasm assembles here, judged by the data sheet's
// instruction timing (one cycle, two for goto) and its EEPROM read sequence. Skipped without gpasm.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "simulator/engine/chip.h"

namespace {

namespace fs = std::filesystem;

class Engine : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("gpasm --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "gpasm is not installed";
    m_dir = fs::temp_directory_path() / ("ky_engine_" + std::to_string(::getpid()));
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }

  // Assembles `body` for the 16F877A; the HEX file's path.
  std::string assemble(const std::string& body) {
    fs::path asmPath = m_dir / "t.asm";
    std::ofstream(asmPath) << " processor 16f877a\n include <p16f877a.inc>\n __config 0x3F3A\n org 0\n"
                           << body << "\n end\n";
    std::string command = "cd " + m_dir.string() + " && gpasm -q t.asm -o t.hex > gpasm.log 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return (m_dir / "t.hex").string();
  }

  fs::path m_dir;
};

// gpsim runs one chip in a process, so one program shows it all: RB0 high for bsf + nop (2
// cycles), low for bcf, twelve one-cycle instructions and goto (15); PORTB copied into 20h,
// EEPROM byte 5 into 21h by the data sheet's read sequence.
TEST_F(Engine, PinsWithTheirCyclesDrivenInputsAndEeprom) {
  std::string error;
  auto chip = ky::sim::Chip::load("16F877A", assemble(R"(
 bsf STATUS,RP0
 bcf TRISB,0
 bcf STATUS,RP0
loop:
 bsf PORTB,0
 nop
 bcf PORTB,0
 movf PORTB,w
 movwf 0x20
 bsf STATUS,RP1
 movlw 5
 movwf EEADR
 bsf STATUS,RP0
 bcf EECON1,EEPGD
 bsf EECON1,RD
 bcf STATUS,RP0
 movf EEDATA,w
 bcf STATUS,RP1
 movwf 0x21
 goto loop)"),
                                  error);
  ASSERT_TRUE(chip) << error;
  ky::sim::Pin* rb0 = chip->pin("RB0");
  ASSERT_TRUE(rb0);
  EXPECT_FALSE(chip->pin("RF0"));
  ASSERT_GE(chip->eepromSize(), 256);
  chip->setEeprom(5, 0xA7);
  EXPECT_EQ(chip->eeprom(5), 0xA7);

  chip->run(100);
  const auto& c = rb0->changes();
  ASSERT_GE(c.size(), 8u);
  for (size_t i = 1; i < c.size(); ++i) {
    EXPECT_NE(c[i].level, c[i - 1].level);
    EXPECT_EQ(c[i].cycle - c[i - 1].cycle, c[i - 1].level ? 2u : 15u) << "change " << i;
  }
  EXPECT_EQ(chip->seconds(), static_cast<double>(chip->cycles()) * 4 / 4e6);

  for (bool level : {false, true}) {
    chip->pin("RB4")->drive(level, 1000);
    ASSERT_TRUE(chip->runTo(0x03, 100));  // loop: the copies of the pass before are done
    chip->run(1);
    ASSERT_TRUE(chip->runTo(0x03, 100));
    EXPECT_EQ((chip->ram(0x20) >> 4) & 1, level ? 1 : 0);
    EXPECT_EQ(chip->ram(0x21), 0xA7);
  }
  chip->setRam(0x22, 0x5C);
  EXPECT_EQ(chip->ram(0x22), 0x5C);
  EXPECT_FALSE(chip->runTo(0x7FF, 50));
  chip->reset();
  EXPECT_EQ(chip->pc(), 0u);
  std::string second;
  EXPECT_FALSE(ky::sim::Chip::load("16F877A", m_dir.string() + "/t.hex", second));
  EXPECT_NE(second.find("one chip"), std::string::npos);
}

TEST(EngineLoad, RefusesWhatItCannotLoad) {
  std::string error;
  EXPECT_FALSE(ky::sim::Chip::load("16F877A", "/nonexistent/x.hex", error));
  EXPECT_NE(error.find("/nonexistent/x.hex"), std::string::npos);
  EXPECT_EQ(ky::sim::Chip::processorName("16F877A"), "p16f877a");
  EXPECT_EQ(ky::sim::Chip::processorName("PIC18F452"), "p18f452");
}

}  // namespace
