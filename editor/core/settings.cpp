#include "editor/core/settings.h"

#include "common/inifile.h"

namespace ky::tav {

namespace {
const std::string kAutoSection = "AUTOCOMPLETE";
const std::string kAutoKey = "AUTOCOMPL";
const std::string kPrommerSection = "PROMMER";
const std::string kKyRur16Key = "KY_RUR16";
const std::string kPicKit2Key = "PICKIT2";
}  // namespace

TavSettings TavIni_Lesen(const std::string& programFolder) {
  IniFile ini(programFolder + kTavIni);
  TavSettings s;
  s.autoComplete = ini.readBool(kAutoSection, kAutoKey, s.autoComplete);
  s.kyRur16 = ini.readBool(kPrommerSection, kKyRur16Key, s.kyRur16);
  s.picKit2 = ini.readBool(kPrommerSection, kPicKit2Key, s.picKit2);
  return s;
}

bool TavIni_Schreiben(const std::string& programFolder, const TavSettings& settings) {
  IniFile ini(programFolder + kTavIni);
  ini.writeBool(kAutoSection, kAutoKey, settings.autoComplete);
  ini.writeBool(kPrommerSection, kKyRur16Key, settings.kyRur16);
  ini.writeBool(kPrommerSection, kPicKit2Key, settings.picKit2);
  return ini.save();
}

}  // namespace ky::tav
