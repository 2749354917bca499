// The frame of every device the data files describe must pass the suite's assembler: a wrong
// equate, label or directive in the frame would break every program for that device.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "common/errorfile.h"
#include "common/process.h"
#include "common/textfile.h"
#include "compiler/core/device.h"
#include "compiler/core/emit.h"
#include "compiler/core/frame.h"
#include "compiler/core/symbols.h"
#include "test_util.h"

namespace ky::compiler {
namespace {

std::vector<std::string> shippedDevices() {
  std::vector<std::string> names;
  auto lines = readLines(std::string(KY_DATA_DIR) + "/Ky_DOD16.PIC");
  if (!lines) return names;
  for (const auto& l : *lines)
    if (l.size() > 1 && l[0] == ':' && l[1] != ' ') names.push_back(l.substr(1, l.find_last_not_of(' ')));
  return names;
}

std::vector<std::string> frameFor(const std::string& device, int& error) {
  CompilerState s;
  s.ProgramDir = std::string(KY_DATA_DIR) + "/";
  ResetCompilerState(s);
  s.Device.DeviceName = device;
  s.DeviceLine = "DEVICE    " + device;
  ReadDeviceFile(s.ProgramDir, device, s.Device);
  LoadDeviceSymbols(s);
  s.Pass = 2;
  s.Out.open("unused");
  EnsureFrame(s);
  EmitInstruction(s, "clrwdt");
  WriteProgramEnd(s);
  error = s.ErrorCode;
  return s.Out.lines();
}

TEST(ShippedDevices, EveryFrameAssembles) {
  auto devices = shippedDevices();
  ASSERT_GT(devices.size(), 10u);
  test::ScratchFolder dir;
  int assembled = 0;
  for (const std::string& device : devices) {
    if (Is18SeriesDevice(device)) continue;  // the suite's assembler serves 12- and 14-bit cores
    SCOPED_TRACE(device);
    int error = 0;
    auto lines = frameFor(device, error);
    ASSERT_EQ(error, 0);
    ASSERT_TRUE(writeLines((dir.path() / "FRAME.SRC").string(), lines));
    std::filesystem::remove(dir.path() / "FRAME.HEX");
    std::filesystem::remove(dir.path() / "FRAME.ERR");
    auto started = startProcess(std::string(KY_PROGRAM_DIR) + "/Za_ZUZ16", {"FRAME"}, dir.path().string());
    ASSERT_TRUE(started.ok());
    auto status = waitProcess(started.pid, {}, std::chrono::seconds(20));
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "FRAME.HEX"));
    auto err = readLines((dir.path() / "FRAME.ERR").string());
    if (err) {
      ErrorReport report = parseErrorLines(*err);
      EXPECT_FALSE(report.failed) << report.text;
    }
    ++assembled;
  }
  EXPECT_GT(assembled, 10);
}

// A whole program through the compiler with the shipped data files, then through the assembler.
TEST(ShippedDevices, SmallProgramsCompileAndAssemble) {
  for (const char* device : {"16F84", "12F508", "16F877A", "16F628A"}) {
    SCOPED_TRACE(device);
    test::ScratchFolder dir;
    dir.write("PROG.bas",
              std::string("DEFINE DEVICE ") + device +
                  "\r\nDEFINE COUNT = AUTO\r\nDEFINE TOTAL = AUTO AS WORD\r\nCONFIG WDT_ON\r\n"
                  "START: ASM\r\n  movlw 5\r\n  movwf COUNT\r\n  goto START\r\nENDASM\r\nCLRWDT\r\n");
    auto r = dir.run({"PROG", "/R"}, {}, std::string(KY_DATA_DIR) + "/");
    ASSERT_EQ(r.result, 0) << *readLines((dir.path() / "PROG.ERR").string())->rbegin();
    auto started = startProcess(std::string(KY_PROGRAM_DIR) + "/Za_ZUZ16", {"PROG"}, dir.path().string());
    ASSERT_TRUE(started.ok());
    auto status = waitProcess(started.pid, {}, std::chrono::seconds(20));
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "PROG.HEX"));
  }
}

// The configuration bytes from 300000h in NAME.HEX: the data of the record behind the extended
// address 0030h.
std::vector<int> configBytesOfHex(const std::vector<std::string>& hex) {
  std::vector<int> bytes;
  bool inConfig = false;
  for (const std::string& record : hex) {
    if (record.size() < 11 || record[0] != ':') continue;
    int type = std::stoi(record.substr(7, 2), nullptr, 16);
    if (type == 4) inConfig = record.substr(9, 4) == "0030";
    if (type != 0 || !inConfig) continue;
    int count = std::stoi(record.substr(1, 2), nullptr, 16);
    for (int k = 0; k < count; ++k) bytes.push_back(std::stoi(record.substr(9 + 2 * k, 2), nullptr, 16));
  }
  return bytes;
}

// 18-series: the watchdog bit (300003h bit 0) follows WDT_ON/WDT_OFF, low-voltage programming
// and the extended instruction set (300006h bits 2 and 6) stay off, through the compiler and the
// assembler with the shipped data.
TEST(ShippedDevices, EighteenSeriesConfigurationFollowsTheWatchdogOption) {
  for (const char* device : {"18F452", "18F4520"})
    for (bool watchdog : {false, true}) {
      SCOPED_TRACE(std::string(device) + (watchdog ? " WDT_ON" : " WDT_OFF"));
      test::ScratchFolder dir;
      dir.write("PROG.bas", std::string("DEFINE DEVICE ") + device + (watchdog ? ", WDT_ON" : ", WDT_OFF") +
                                "\r\nDEFINE COUNT = AUTO\r\nLET COUNT = 5\r\n");
      auto r = dir.run({"PROG", "/R"}, {}, std::string(KY_DATA_DIR) + "/");
      ASSERT_EQ(r.result, 0);
      auto started = startProcess(std::string(KY_PROGRAM_DIR) + "/Za_ZUZ16", {"PROG"}, dir.path().string());
      ASSERT_TRUE(started.ok());
      ASSERT_TRUE(waitProcess(started.pid, {}, std::chrono::seconds(20)).has_value());
      auto hex = readLines((dir.path() / "PROG.HEX").string());
      ASSERT_TRUE(hex);
      std::vector<int> config = configBytesOfHex(*hex);
      ASSERT_GE(config.size(), 7u);
      EXPECT_EQ(config[3] & 1, watchdog ? 1 : 0);
      EXPECT_EQ(config[6] & 4, 0);
      EXPECT_EQ(config[6] & 0x40, 0);
    }
}

}  // namespace
}  // namespace ky::compiler
