// Ky_DOD16 NAME [/R|/E]: compiles NAME.bas into NAME.SRC; the status lines go to standard output.
#include <iostream>

#include "common/paths.h"
#include "compiler/core/driver.h"

int main(int argc, char** argv) {
  ky::compiler::Invocation call;
  call.args.assign(argv + 1, argv + argc);
  call.programDir = ky::programFolder();
  call.input = &std::cin;
  call.console = &std::cout;
  return ky::compiler::Hauptprogramm(call);
}
