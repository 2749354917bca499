// Colouring of this BASIC and of PIC assembler: keywords and directives in the colours of the
// keyword files, comments, strings, numbers and labels. In a BASIC source the lines of an
// ASM ... ENDASM block are coloured as assembler.
#pragma once
#include <Qsci/qscilexercustom.h>

#include <memory>
#include <string>
#include <unordered_set>

#include "editor/core/wordlists.h"

namespace ky::tav {

// What the eight editors share: the words of the two keyword files and their colours, and the
// assembler's mnemonics.
struct KeywordSets {
  std::unordered_set<std::string> statements;  // upper case
  std::unordered_set<std::string> directives;
  Rgb statementColour{0, 0, 255};
  Rgb directiveColour{0, 128, 128};
  std::unordered_set<std::string> mnemonics;      // lower case
  std::unordered_set<std::string> asmDirectives;  // upper case
  KeywordSets();  // the mnemonics and assembler directives; no BASIC words yet
};

class KyLexer : public QsciLexerCustom {
  Q_OBJECT
 public:
  enum Style { Default, Keyword, Directive, Comment, String, Number, Label, Mnemonic, StyleCount };
  enum class Language { Basic, Assembler };

  explicit KyLexer(std::shared_ptr<const KeywordSets> words, QObject* parent = nullptr);

  const char* language() const override;
  QString description(int style) const override;
  void styleText(int start, int end) override;

  void setLanguage(Language language) { m_language = language; }
  Language languageOf() const { return m_language; }
  void setWords(std::shared_ptr<const KeywordSets> words);
  // One font for every style, keywords bold.
  void setEditorFont(const QFont& font);
  // ".SRC", ".ASM", ".LST", ".INC" hold assembler; everything else BASIC.
  static Language languageForFile(const std::string& fileName);

 private:
  void applyColours();
  std::shared_ptr<const KeywordSets> m_words;
  Language m_language = Language::Basic;
};

}  // namespace ky::tav
