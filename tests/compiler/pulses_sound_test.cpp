// The measuring and sound statements: every error they report, and the compile-time counts a
// simulated run cannot show directly.
#include <gtest/gtest.h>

#include <algorithm>

#include "compiler/statements/sound/sound.h"
#include "test_util.h"

namespace ky::compiler {
namespace {

using test::compileStatements;

struct ErrorCase {
  const char* statement;
  int error;
};

class PulseSoundErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(PulseSoundErrors, ReportTheirNumber) {
  const ErrorCase& c = GetParam();
  auto run =
      compileStatements("16F84", {"DEFINE BV = AUTO", "DEFINE WV = AUTO AS WORD", c.statement, "DONE: END"});
  EXPECT_EQ(run.error, c.error) << c.statement;
}

const ErrorCase kErrors[] = {
    {"PULSOUT RB,0", 14},
    {"PULSOUT RB,8,100", 11},
    {"PULSOUT RB,WV,100", 16},   // a word as bit number
    {"PULSOUT RB,0,100,X", 20},  // neither L nor H: a name, and not defined
    {"PULSOUT RB,0,70000", 16},
    {"PULSIN RB,0,2,BV", 19},
    {"PULSIN RB,0,BV,WV", 19},  // a variable state
    {"PULSIN RB,0,1,5", 12},
    {"PULSIN RB,0,1,RB", 12},
    {"PULSIN RB,0,1,WV TIMEOUT 100", 3},
    {"PULSIN RB,0,1,WV TIMEOUT = BV", 35},
    {"PULS_IN RB,0,1,WV TIMEOUT = 70000", 16},
    {"FREQIN RB,0,BV,WV", 17},
    {"FREQIN RB,0,20000,WV", 64},  // b above 1000
    {"FREQIN RB,0,3000,WV", 64},   // c x b above 65535 at 4 MHz (263 x 300)
    {"FREQIN RB,0,4,WV", 64},      // rounds to no pass at all
    {"RCTIME RB,0,2,BV", 19},
    {"RCTIME RB,0,1,WV", 36},
    {"RCTIME RB,0,1,7", 12},
    {"BUTTON RB,0,0,10,0,BV", 14},
    {"BUTTON RB,0,3,10,0,BV,DONE", 19},
    {"BUTTON RB,0,0,10,300,BV,DONE", 16},
    {"BUTTON RB,0,0,10,0,5,DONE", 12},
    {"BUTTON RB,0,0,10,0,BV,NOWHERE", 20},
    {"SOUND RB,0,1000", 14},
    {"SOUND RB,0,BV,100", 35},
    {"SOUND RB,0,1000,WV", 35},
    {"SOUND RB,0,1,100", 18},       // 4 MHz: even 255 x 255 passes are too short a period
    {"SOUND RB,0,300000,100", 18},  // shorter than the routine's own overhead
    {"DTMFOUT RB,0,1,40,10", 14},
    {"DTMFOUT RB,0,8,40,10,1", 11},
    {"DTMFOUT RB,0,1,BV,10,1", 35},
    {"DTMFOUT RB,0,1,40,BV,1", 35},
    {"DTMFOUT RB,0,1,0,10,1", 18},      // no tone at all
    {"DTMFOUT RB,0,1,40,0,1", 18},      // no pause
    {"DTMFOUT RB,0,1,40,10,1,16", 16},  // digit values are 0..15
    {"DTMFOUT RB,0,1,40,10,WV", 16},
    {"LOFREQ RB,0,100", 14},
    {"LOFREQ RB,0,BV,100", 35},
    {"LOFREQ RB,0,100,WV", 35},
    {"LOFREQ RB,0,1,100", 18},       // 4 MHz: a half period above 65500 counts
    {"LOFREQ RB,0,100000,100", 18},  // shorter than the routine's own overhead
    {"PWM RB,0,100", 14},
    {"PWM RB,0,0,10", 18},
    {"PWM RB,0,256,10", 18},
    {"PWM RB,0,100,255", 18},
    {"PWM RB,0,WV,10", 16},
    {"PWM RB,0,100,WV", 16},
};

INSTANTIATE_TEST_SUITE_P(Statements, PulseSoundErrors, ::testing::ValuesIn(kErrors));

// ADINP needs a converter and its configuration, so the device line matters.
struct AdCase {
  const char* device;
  const char* statement;
  int error;
};

class AdInputErrors : public ::testing::TestWithParam<AdCase> {};

TEST_P(AdInputErrors, ReportTheirNumber) {
  const AdCase& c = GetParam();
  auto run = compileStatements(c.device, {"DEFINE BV = AUTO", "DEFINE WV = AUTO AS WORD", c.statement});
  EXPECT_EQ(run.error, c.error) << c.device << ": " << c.statement;
}

const AdCase kAdErrors[] = {
    {"16F84", "ADINP 0,BV", 22},
    {"16F877A", "ADINP 0,BV", 23},  // no ADCFG on the device line
    {"16F877A, ADCFG2", "ADINP WV,BV", 16},
    {"16F877A, ADCFG2", "ADINP 16,BV", 16},
    {"16F877A, ADCFG2", "ADINP 0,5", 12},
    {"16F877A, ADCFG2", "ADINP 0", 14},
    {"16F877A, ADCFG2", "ADDELAY 256", 34},
    {"16F877A, ADCFG2", "ADDELAY BV", 17},
};

INSTANTIATE_TEST_SUITE_P(Statements, AdInputErrors, ::testing::ValuesIn(kAdErrors));

bool contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The constants the statement loads follow the crystal: the worked examples of the sources.
TEST(PulseSoundCounts, FollowTheCrystal) {
  using test::I;
  auto pulse4 = compileStatements("16F84", {"XTAL 4", "PULSOUT RB,0,100"});
  ASSERT_EQ(pulse4.error, 0);
  EXPECT_TRUE(contains(pulse4.code, I("movlw", "55")));  // 55 passes of 18 cycles
  auto pulse20 = compileStatements("16F84", {"XTAL 20", "PULSOUT RB,0,100"});
  ASSERT_EQ(pulse20.error, 0);
  EXPECT_TRUE(contains(pulse20.code, I("movlw", "12")));  // inner count: 84-cycle passes
  auto freq = compileStatements("16F84", {"DEFINE WV = AUTO AS WORD", "XTAL 4", "FREQIN RB,0,1000,WV"});
  ASSERT_EQ(freq.error, 0);
  EXPECT_TRUE(contains(freq.code, I("movlw", "188")));
  EXPECT_TRUE(contains(freq.code, I("movlw", "103")));
  auto sound = compileStatements("16F84", {"XTAL 4", "SOUND RB,0,1000,100"});
  ASSERT_EQ(sound.error, 0);
  EXPECT_TRUE(contains(sound.code, I("movlw", "100")));  // 100 periods of 1000 cycles
}

// The time-out of the program's last PULSIN goes into $$MESS; without one it is 65535.
TEST(PulseSoundCounts, MeasureTakesTheLastTimeout) {
  using test::I;
  auto given = compileStatements("16F84", {"DEFINE WV = AUTO AS WORD", "PULSIN RB,0,1,WV TIMEOUT = 5000",
                                           "PULSIN RB,1,1,WV TIMEOUT = 300"});
  ASSERT_EQ(given.error, 0);
  EXPECT_TRUE(contains(given.library, I("movlw", "45")));  // 301 & 255
  EXPECT_TRUE(contains(given.library, I("movlw", "2")));   // 300 / 256 + 1
  auto none = compileStatements("16F84", {"DEFINE WV = AUTO AS WORD", "PULSIN RB,0,1,WV"});
  ASSERT_EQ(none.error, 0);
  EXPECT_TRUE(contains(none.library, I("movlw", "0")));
  EXPECT_FALSE(contains(none.library, I("movlw", "45")));
}

// A DTMF receiver accepts about 1.5 %: the counts chosen for each usual crystal keep every tone
// within that, and DTMFOUT stops below 1 MHz.
TEST(PulseSoundCounts, DtmfTonesWithinReceiverTolerance) {
  for (double xtal : {3.579545, 4.0, 8.0, 10.0, 11.0592, 12.0, 16.0, 20.0}) {
    DtmfTiming t = ComputeDtmfTiming(xtal);
    ASSERT_TRUE(t.valid) << xtal;
    EXPECT_LT(t.worstErrorPercent, 1.5) << xtal << " MHz";
  }
  EXPECT_EQ(compileStatements("16F84", {"XTAL 0.5", "DTMFOUT RB,0,1,40,10,1"}).error, 18);
}

}  // namespace
}  // namespace ky::compiler
