#include <cstdio>

#include "assembler/pager.h"
#include "common/paths.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: Ve_DIVI0 NAME\n");
    return 1;
  }
  return za::runPager(argv[1], ky::programFolder());
}
