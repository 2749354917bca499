// Writes the help page of the dialect from its source: ky_helpgen statements.txt Ky_DOD16.html
#include <cstdio>
#include <fstream>

#include "common/textfile.h"
#include "editor/core/helpsource.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: ky_helpgen SOURCE OUT.html\n");
    return 2;
  }
  auto lines = ky::readLines(argv[1]);
  if (!lines) {
    std::fprintf(stderr, "ky_helpgen: cannot read %s\n", argv[1]);
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary);
  out << ky::tav::renderHelpHtml(ky::tav::parseHelpSource(*lines));
  return out ? 0 : 1;
}
