// The statement families, one line each, in registration order. A family is a folder under
// statements/ that defines `const Family families::<name>` (core/family.h); adding the folder and
// its line here is all the registration it needs.
#include "compiler/core/family.h"
#include "compiler/core/tokens.h"
#include "compiler/statements/expressions.h"

#define KY_STATEMENT_FAMILIES(F) \
  F(define)                      \
  F(device)                      \
  F(pins)                        \
  F(timing)                      \
  F(arithmetic)                  \
  F(flow)                        \
  F(interrupts)                  \
  F(sound)                       \
  F(pulses)                      \
  F(keypad)                      \
  F(numbers)                     \
  F(lcd)                         \
  F(serial)                      \
  F(bits)                        \
  F(memory)                      \
  F(data)                        \
  F(eeprom)                      \
  F(i2c)                         \
  F(selfprog)

namespace ky::compiler {

namespace families {
#define KY_DECLARE_FAMILY(name) extern const Family name;
KY_STATEMENT_FAMILIES(KY_DECLARE_FAMILY)
#undef KY_DECLARE_FAMILY
}  // namespace families

std::span<const Family* const> StatementFamilies() {
#define KY_FAMILY_ADDRESS(name) &families::name,
  static const Family* const kFamilies[] = {KY_STATEMENT_FAMILIES(KY_FAMILY_ADDRESS)};
#undef KY_FAMILY_ADDRESS
  return kFamilies;
}

void RegisterStatementFamilies() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  RegisterCoreStatements();
  InstallNameResolver(ResolveStatementNames);
  for (const Family* f : StatementFamilies()) RegisterFamily(*f);
}

}  // namespace ky::compiler
