// The start of each utility: options, language, the window.
#pragma once
#include <QApplication>
#include <iostream>

#include "common/paths.h"
#include "utilities/core/language.h"
#include "utilities/forms/options.h"

namespace ky::utilities {

// makeForm(language, options) gives the window; the exit code is 0 unless the options end it.
template <class MakeForm>
int runUtility(int argc, char** argv, const ProgramHelp& help, bool takesOutput, MakeForm makeForm) {
  std::vector<std::string> args(argv + 1, argv + argc);
  ParsedOptions parsed = parseUtilityOptions(args, help, takesOutput, std::cout, std::cerr);
  if (parsed.exitCode) return *parsed.exitCode;
  preparePrivateRuntimeDir();
  QApplication app(argc, argv);
  const std::string folder = programFolder();
  Language language = parsed.options.language.empty() ? chooseLanguage({}, folder)
                                                      : languageFromCode(parsed.options.language);
  auto form = makeForm(language, parsed.options);
  form->show();
  return app.exec();
}

}  // namespace ky::utilities
