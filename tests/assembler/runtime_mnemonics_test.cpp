// The assembler must know the mnemonics of routine texts that no compiled program reaches yet;
// what the compiler writes today is checked on its real output (emitted_mnemonics_test.cpp).
#include <gtest/gtest.h>

#include <sstream>

#include "assembler/instruction_set.h"
#include "common/textfile.h"

TEST(RuntimeMnemonics, EveryMnemonicOfTheRuntimeTextsIsKnown) {
  auto lines = ky::readLines(KY_RUNTIME_MNEMONICS);
  ASSERT_TRUE(lines);
  int checked = 0;
  for (const std::string& l : *lines) {
    if (l.empty() || l[0] == '#') continue;
    std::istringstream in(l);
    std::string mnemonic, core;
    in >> mnemonic;
    while (in >> core) {
      za::Core c = core == "12" ? za::Core::Baseline12 : za::Core::Midrange14;
      bool known = za::findMachineOp(c, mnemonic) || za::findPseudoOp(c, mnemonic);
      EXPECT_TRUE(known) << mnemonic << " on the " << core << "-bit core";
      ++checked;
    }
  }
  EXPECT_GT(checked, 0) << "the list was read but names nothing";
}
