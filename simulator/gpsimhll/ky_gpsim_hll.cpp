// A gpsim module library that opens gpsim's source window on the BASIC program. Loaded from the
// startup script ("module library ..."), it puts the processor's program-memory views into
// gpsim's high-level mode: the source window then follows the program counter into the file of
// the ";#CSRC" lines, and the assembler tab stays one click away (a click switches the mode).
#include <gpsim/gpsim_interface.h>
#include <gpsim/modules.h>
#include <gpsim/processor.h>
#include <gpsim/registers.h>

namespace {

bool hasHighLevelSource(Processor& cpu) {
  for (int i = 0; i < cpu.files.nsrc_files(); ++i)
    if (FileContext* fc = cpu.files[i]; fc && fc->IsHLL()) return true;
  return false;
}

// An assembler program keeps gpsim's assembler view: in high-level mode it would show nothing.
void showHighLevelSource(Processor* cpu) {
  if (!cpu || !cpu->pma || !hasHighLevelSource(*cpu)) return;
  cpu->pma->set_hll_mode(ProgramMemoryAccess::HLL_MODE);
  for (ProgramMemoryAccess* pma : cpu->pma_context)
    if (pma) pma->set_hll_mode(ProgramMemoryAccess::HLL_MODE);
  // The window picks its page when the program counter is announced.
  if (cpu->pc) cpu->pc->update();
}

// A program loaded after the script (or loaded again) starts in assembler mode once more.
class FollowNewPrograms : public Interface {
 public:
  void NewProgram(Processor* cpu) override { showHighLevelSource(cpu); }
};

Module_Types kNoModules[] = {{{nullptr, nullptr}, nullptr}};

}  // namespace

extern "C" {

// gpsim refuses a library without this list; this one adds no module types.
Module_Types* get_mod_list() { return kNoModules; }

// Called by gpsim once, when the library is loaded.
void initialize() {
  // Lives as long as gpsim, which keeps the pointer to the end.
  get_interface().add_interface(new FollowNewPrograms);
  showHighLevelSource(get_active_cpu());
}
}
