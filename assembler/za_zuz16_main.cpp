#include <cstdio>

#include "assembler/za_zuz16.h"
#include "common/paths.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: Za_ZUZ16 NAME\n");
    return 1;
  }
  return za::runAssembler(argv[1], ky::programFolder());
}
