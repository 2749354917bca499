// Loads a COD file into libgpsim as gpsim does, and a module library as gpsim's "module library"
// command does (before or after the program), then prints what gpsim's source window reads for
// the program counter: the view's mode, the file and the line; once at the start and once after
// one step of that view (in the high-level mode gpsim steps a whole source line).
//   gpsim_hll_probe COD [--module PATH] [--module-first]
// Prints "start MODE FILE LINE" and "step MODE FILE LINE" (MODE asm or hll).
#include <unistd.h>

#include <cstdio>
#include <string>

#include <gpsim/interface.h>
#include <gpsim/modules.h>
#include <gpsim/processor.h>
#include <gpsim/registers.h>
#include <gpsim/sim_context.h>

namespace {

bool loadModule(const std::string& path) {
  std::string name = path;
  return ModuleLibrary::LoadFile(name) != 0;
}

void report(FILE* out, const char* when, Processor* cpu) {
  ProgramMemoryAccess* pma = cpu->pma;
  unsigned int pc = pma->get_PC();
  FileContext* fc = cpu->files[pma->get_file_id(pc)];
  std::string file = fc ? fc->name() : std::string("none");
  if (size_t slash = file.find_last_of('/'); slash != std::string::npos) file = file.substr(slash + 1);
  std::fprintf(out, "%s %s %s %d\n", when, pma->isHLLmode() ? "hll" : "asm", file.c_str(),
               pma->get_src_line(pc));
}

}  // namespace

int main(int argc, char** argv) {
  // gpsim talks on standard output; the results get the real one to themselves
  int results = ::dup(STDOUT_FILENO);
  ::dup2(STDERR_FILENO, STDOUT_FILENO);
  FILE* out = ::fdopen(results, "w");
  std::string cod, module;
  bool moduleFirst = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--module" && i + 1 < argc) module = argv[++i];
    else if (a == "--module-first") moduleFirst = true;
    else cod = a;
  }
  if (cod.empty()) {
    std::fprintf(stderr, "usage: gpsim_hll_probe COD [--module PATH] [--module-first]\n");
    return 2;
  }
  initialize_gpsim_core();
  initialization_is_complete();
  if (!module.empty() && moduleFirst && !loadModule(module)) return 1;
  Processor* cpu = nullptr;
  if (!CSimulationContext::GetContext()->LoadProgram(cod.c_str(), nullptr, &cpu) || !cpu) {
    std::fprintf(stderr, "gpsim cannot load %s\n", cod.c_str());
    return 1;
  }
  if (!module.empty() && !moduleFirst && !loadModule(module)) return 1;
  report(out, "start", cpu);
  cpu->pma->step(1, false);
  report(out, "step", cpu);
  std::fclose(out);
  return 0;
}
