// The line of a chip model: a pseudo-terminal in raw mode whose path the host opens. The slave
// end stays open here so that the host closing its end does not hang up the line.
#pragma once
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <string>

namespace kytest {

inline std::string openFakeLine(int& master, int& slave) {
  master = posix_openpt(O_RDWR | O_NOCTTY);
  grantpt(master);
  unlockpt(master);
  std::string path = ptsname(master);
  slave = ::open(path.c_str(), O_RDWR | O_NOCTTY);
  termios t{};
  tcgetattr(slave, &t);
  cfmakeraw(&t);
  tcsetattr(slave, TCSANOW, &t);
  return path;
}

}  // namespace kytest
