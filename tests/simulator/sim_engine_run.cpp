// Runs a built program through the engine for test_engine.py: to a stop address, then reads
// what the test names. Prints "stop CYCLES" (or "limit") and one value per read, "none" when
// there is none.
//   sim_engine_run --device D --hex F [--xtal MHZ] --stop ADDR [--limit N] [--drive PIN=V]...
//                  ram:ADDR | pin:RB3 | eeprom:ADDR | cycles:FROM:TO ...
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "simulator/engine/chip.h"

namespace {

unsigned long number(const std::string& text) { return std::strtoul(text.c_str(), nullptr, 0); }

}  // namespace

int main(int argc, char** argv) {
  // gpsim talks on standard output while it runs; the results get the real one to themselves
  int results = ::dup(STDOUT_FILENO);
  ::dup2(STDERR_FILENO, STDOUT_FILENO);
  FILE* out = ::fdopen(results, "w");
  std::string device, hex;
  double mhz = 4;
  unsigned long stop = 0, limit = 2000000;
  std::vector<std::string> drives, reads;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&] { return i + 1 < argc ? std::string(argv[++i]) : std::string(); };
    if (a == "--device") device = next();
    else if (a == "--hex") hex = next();
    else if (a == "--xtal") mhz = std::strtod(next().c_str(), nullptr);
    else if (a == "--stop") stop = number(next());
    else if (a == "--limit") limit = number(next());
    else if (a == "--drive") drives.push_back(next());
    else reads.push_back(a);
  }
  std::string error;
  auto chip = ky::sim::Chip::load(device, hex, error);
  if (!chip) {
    std::cerr << error << "\n";
    return 1;
  }
  chip->setCrystal(mhz * 1e6);
  // an outside source through 10 kOhm, as the harness's pull-up modules
  for (const std::string& d : drives) {
    size_t eq = d.find('=');
    ky::sim::Pin* pin = eq == std::string::npos ? nullptr : chip->pin(d.substr(0, eq));
    if (!pin) {
      std::cerr << "bad drive " << d << "\n";
      return 1;
    }
    std::string value = d.substr(eq + 1);
    if (value.ends_with("V")) pin->driveVoltage(std::strtod(value.c_str(), nullptr), 10e3);
    else pin->drive(number(value) != 0, 10e3);
  }
  if (chip->runTo(static_cast<uint32_t>(stop), limit))
    std::fprintf(out, "stop %llu\n", static_cast<unsigned long long>(chip->cycles()));
  else std::fprintf(out, "limit\n");
  for (const std::string& r : reads) {
    size_t colon = r.find(':');
    std::string kind = r.substr(0, colon), what = r.substr(colon + 1);
    if (kind == "ram") {
      std::fprintf(out, "%d\n", chip->ram(static_cast<uint32_t>(number(what))));
    } else if (kind == "eeprom") {
      std::fprintf(out, "%d\n", chip->eeprom(static_cast<uint32_t>(number(what))));
    } else if (kind == "pin") {
      ky::sim::Pin* pin = chip->pin(what);
      std::fprintf(out, "%s\n", pin ? (pin->level() ? "1" : "0") : "none");
    } else if (kind == "cycles") {
      size_t colon2 = what.find(':');
      chip->reset();
      bool ok = chip->runTo(static_cast<uint32_t>(number(what.substr(0, colon2))), limit);
      uint64_t from = chip->cycles();
      // past the first instruction, so that FROM == TO measures a whole pass
      chip->run(1);
      ok = ok && chip->runTo(static_cast<uint32_t>(number(what.substr(colon2 + 1))), 2 * limit);
      std::fprintf(out, "%s\n", ok ? std::to_string(chip->cycles() - from).c_str() : "none");
    } else {
      std::fprintf(out, "none\n");
    }
  }
  std::fclose(out);
  return 0;
}
