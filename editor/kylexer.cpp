/*
 * Colours BASIC and PIC assembler text for a QScintilla editor. styleText walks the requested
 * lines and lets a LineStyler write one style byte per character of each line into a buffer, then
 * hands the whole buffer to Scintilla in one call. Whether a line leaves an ASM ... ENDASM block
 * open is stored in Scintilla's per-line state, so styling that starts at any line reads the
 * previous line's state and continues the block. Keyword, directive and mnemonic sets and two
 * colours come from a shared KeywordSets; setWords swaps it and reapplies the colours.
 */
#include "editor/kylexer.h"

#include <Qsci/qsciscintilla.h>

#include <cctype>
#include <string_view>

#include "assembler/instruction_set.h"
#include "common/paths.h"

namespace ky::tav {

namespace {

// Line state kept by Scintilla per line: whether the line leaves an ASM block open.
constexpr int kInAsmBlock = 1;

// The ctype calls get an unsigned char, since a negative char (a byte above 127) is undefined for
// them.
bool isWordStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// Lookups fold case: BASIC words and assembler directives are looked up upper case, mnemonics
// lower case, so "Movlw" is tried as "movlw".
std::string upperWord(std::string_view w) {
  std::string s(w);
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string lowerWord(std::string_view w) {
  std::string s(w);
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

QColor qcolour(const Rgb& c) { return QColor(c.red, c.green, c.blue); }

// Colours one line into `styles` (same length as `line`).
class LineStyler {
 public:
  // `styles` must have room for at least line.size() bytes; fill never writes past the line's
  // length.
  LineStyler(const KeywordSets& w, std::string_view line, char* styles)
      : m_w(w), m_line(line), m_styles(styles) {}

  // BASIC line; returns whether an ASM block is open after it.
  bool basic(bool inAsm) {
    // Labels are recognised only at the start, after leading blanks. For "a: b: PRINT", "a:" and
    // "b:" become labels and the statement starts at PRINT.
    size_t i = skipBlanks(0);
    // Labels end with their colon and may stand one after another before the statement.
    for (;;) {
      size_t e = wordEnd(i);
      if (e > i && e < m_line.size() && m_line[e] == ':') {
        fill(i, e + 1, KyLexer::Label);
        i = skipBlanks(e + 1);
        continue;
      }
      break;
    }
    // `first` marks the statement's first word or number; only there do ASM and ENDASM open or
    // close a block.
    bool first = true;
    while (i < m_line.size()) {
      char c = m_line[i];
      // The comma operator styles the rest of the line as a comment and still returns the block
      // state unchanged.
      if (c == '\'') return fillRest(i, KyLexer::Comment), inAsm;
      if (c == '"') {
        // Strings are skipped whole, so quotes, apostrophes and REM inside them start nothing; an
        // unclosed string runs to the end of the line.
        i = stringEnd(i, '"');
        continue;
      }
      if (isDigit(c)) {
        i = number(i);
        first = false;
        continue;
      }
      if (c == '$' || isWordStart(c)) {
        // A leading '$' belongs to the word, so directives are looked up with it. "$1F" is a
        // number because everything after '$' is a hex digit, while a lone "$" is not (e > i + 1).
        size_t e = wordEnd(c == '$' ? i + 1 : i);
        std::string w = upperWord(m_line.substr(i, e - i));
        if (w == "REM") return fillRest(i, KyLexer::Comment), inAsm;
        if (c == '$' && !m_w.directives.count(w) && e > i + 1 && allHex(i + 1, e)) {
          fill(i, e, KyLexer::Number);
        } else if (m_w.directives.count(w)) {
          fill(i, e, KyLexer::Directive);
        } else if (m_w.statements.count(w)) {
          fill(i, e, KyLexer::Keyword);
          if (first && w == "ASM") inAsm = true;
          if (first && w == "ENDASM") inAsm = false;
        }
        // Words in no set, such as variable names, keep the default style but still end the
        // statement's first position.
        first = false;
        i = std::max(e, i + 1);
        continue;
      }
      ++i;
    }
    return inAsm;
  }

  // Assembler line: label in column 1, mnemonic, operands, ";" comment.
  void assembler() {
    size_t i = 0;
    // Only a word in column 1 can be a label, and only if it is neither a mnemonic nor a
    // directive: "LOOP movlw 5" makes LOOP a label, while "movlw 5" in column 1 gets the mnemonic
    // colour in the loop below.
    if (!m_line.empty() && isWordStart(m_line[0])) {
      size_t e = wordEnd(0);
      std::string w = upperWord(m_line.substr(0, e));
      if (!m_w.mnemonics.count(lowerWord(w)) && !m_w.asmDirectives.count(w)) {
        fill(0, e < m_line.size() && m_line[e] == ':' ? e + 1 : e, KyLexer::Label);
        // The scan resumes at the word's end, so a label's colon is passed over as an ordinary
        // character.
        i = e;
      }
    }
    while (i < m_line.size()) {
      char c = m_line[i];
      if (c == ';') return fillRest(i, KyLexer::Comment);
      // Both kinds of quote open strings in assembler, so a ';' inside one starts no comment.
      if (c == '"' || c == '\'') {
        i = stringEnd(i, c);
        continue;
      }
      if (isDigit(c)) {
        i = number(i);
        continue;
      }
      if (c == '$' || isWordStart(c)) {
        // Starting wordEnd at i + 1 keeps the first character (a '$' or letter) in the word.
        size_t e = wordEnd(i + 1);
        std::string_view w = m_line.substr(i, e - i);
        if (m_w.mnemonics.count(lowerWord(w))) fill(i, e, KyLexer::Mnemonic);
        else if (m_w.asmDirectives.count(upperWord(w))) fill(i, e, KyLexer::Directive);
        i = e;
        continue;
      }
      ++i;
    }
  }

 private:
  size_t skipBlanks(size_t i) const {
    while (i < m_line.size() && (m_line[i] == ' ' || m_line[i] == '\t')) ++i;
    return i;
  }
  size_t wordEnd(size_t i) const {
    while (i < m_line.size() && isWordChar(m_line[i])) ++i;
    return i;
  }
  bool allHex(size_t b, size_t e) const {
    for (size_t k = b; k < e; ++k)
      if (!isHex(m_line[k])) return false;
    return true;
  }
  // Decimal, 0..h / ..H hexadecimal, ..B binary: a digit starts it, letters and digits follow.
  size_t number(size_t i) {
    size_t e = wordEnd(i);
    fill(i, e, KyLexer::Number);
    return e;
  }
  size_t stringEnd(size_t i, char quote) {
    size_t e = m_line.find(quote, i + 1);
    e = e == std::string_view::npos ? m_line.size() : e + 1;
    fill(i, e, KyLexer::String);
    return e;
  }
  void fill(size_t b, size_t e, int style) {
    // Writes stop at the line's length, so callers may pass an end beyond it.
    for (size_t k = b; k < e && k < m_line.size(); ++k) m_styles[k] = static_cast<char>(style);
  }
  void fillRest(size_t b, int style) { fill(b, m_line.size(), style); }

  const KeywordSets& m_w;
  std::string_view m_line;
  char* m_styles;
};

}  // namespace

// Mnemonics are the union of machine and pseudo instructions of all four cores, so the colouring
// does not depend on the chosen device.
KeywordSets::KeywordSets() {
  for (auto core : {za::Core::Baseline12, za::Core::Midrange14, za::Core::Series18, za::Core::Enhanced14}) {
    for (const auto& op : za::machineOps(core)) mnemonics.insert(std::string(op.mnemonic));
    for (const auto& op : za::pseudoOps(core)) mnemonics.insert(std::string(op.mnemonic));
  }
  for (const char* d : {"DEVICE", "CONFIG", "EQU", "ORG", "END", "LIST", "LRANGE", "CONF0", "CONF1", "CONF2",
                        "CONF3", "CONF4", "CONF5", "CONF6", "CONF7"})
    asmDirectives.insert(d);
}

KyLexer::KyLexer(std::shared_ptr<const KeywordSets> words, QObject* parent)
    : QsciLexerCustom(parent), m_words(std::move(words)) {
  // White paper for the default and, with -1, for every style, so all styles share the background.
  setDefaultPaper(Qt::white);
  setPaper(Qt::white, -1);
  applyColours();
}

const char* KyLexer::language() const { return "Ky BASIC"; }

QString KyLexer::description(int style) const {
  static const char* names[StyleCount] = {"Default", "Keyword", "Directive", "Comment",
                                          "String",  "Number",  "Label",     "Mnemonic"};
  // Any other style number gives an empty string, so only the eight styles have a description.
  return style >= 0 && style < StyleCount ? names[style] : QString();
}

void KyLexer::setWords(std::shared_ptr<const KeywordSets> words) {
  m_words = std::move(words);
  applyColours();
}

void KyLexer::applyColours() {
  setColor(Qt::black, Default);
  // Keywords and mnemonics share the statement colour from the keyword sets; the other styles have
  // fixed colours.
  setColor(qcolour(m_words->statementColour), Keyword);
  setColor(qcolour(m_words->directiveColour), Directive);
  setColor(QColor(0, 128, 0), Comment);
  setColor(QColor(128, 0, 0), String);
  setColor(QColor(160, 82, 0), Number);
  setColor(QColor(128, 0, 128), Label);
  setColor(qcolour(m_words->statementColour), Mnemonic);
}

void KyLexer::setEditorFont(const QFont& font) {
  for (int s = 0; s < StyleCount; ++s) {
    QFont f = font;
    // Each style gets its own copy of the font with its own weight and slant; the default font is
    // set after all styles.
    f.setBold(s == Keyword || s == Mnemonic || s == Label);
    f.setItalic(s == Comment);
    setFont(f, s);
  }
  setDefaultFont(font);
}

KyLexer::Language KyLexer::languageForFile(const std::string& fileName) {
  // The extension is compared in upper case, so "main.asm" and "LIB.INC" are assembler. A bare
  // ".ASM" is not, because the name must be longer than the extension.
  std::string name = upper(fileNamePart(fileName));
  for (const char* ext : {".SRC", ".ASM", ".LST", ".INC"}) {
    const std::string e = ext;
    if (name.size() > e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0)
      return Language::Assembler;
  }
  return Language::Basic;
}

void KyLexer::styleText(int start, int end) {
  QsciScintilla* ed = editor();
  // Without an attached editor there is nothing to style.
  if (!ed) return;
  const long length = ed->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
  // Scintilla's text is read in place, as one contiguous block, rather than copied.
  const auto* text =
      static_cast<const char*>(ed->SendScintillaPtrResult(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
  // Styling starts at the beginning of the line that holds `start`, because a LineStyler works on
  // whole lines.
  int line = static_cast<int>(ed->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, start));
  const int lastLine = static_cast<int>(ed->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, end));
  const int lineCount = static_cast<int>(ed->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT));
  long from = ed->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
  bool inAsm = line > 0 && ed->SendScintilla(QsciScintillaBase::SCI_GETLINESTATE, line - 1) == kInAsmBlock;
  std::string styles;
  long to = from;
  for (; line < lineCount; ++line) {
    long b = ed->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
    long e = ed->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, line);
    long next =
        line + 1 < lineCount ? ed->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line + 1) : length;
    std::string_view lineText(text + b, static_cast<size_t>(e - b));
    const size_t at = styles.size();
    // Each line's slice covers its text and line ending, up to the next line's start, and begins
    // as Default. The styler fills only the text, so the line-end bytes stay Default: for
    // "PRINT\r\n" at 0, 7 bytes are appended and 5 are styled.
    styles.append(static_cast<size_t>(next - b), static_cast<char>(Default));
    LineStyler styler(*m_words, lineText, styles.data() + at);
    bool after = inAsm;
    // Inside an ASM block of a BASIC file, lines are assembler except the closing ENDASM line,
    // which is styled as BASIC so that it gets the keyword colour and closes the block.
    if (m_language == Language::Assembler || inAsm) {
      // The ENDASM line itself is BASIC.
      std::string_view head = lineText.substr(lineText.find_first_not_of(" \t") == std::string_view::npos
                                                  ? lineText.size()
                                                  : lineText.find_first_not_of(" \t"));
      // ENDASM must be a whole word after the leading blanks, in any case: "  endasm" matches,
      // "ENDASMX" does not.
      if (inAsm && upperWord(head.substr(0, 6)) == "ENDASM" && (head.size() == 6 || !isWordChar(head[6]))) {
        after = styler.basic(true);
      } else {
        styler.assembler();
      }
    } else {
      after = styler.basic(false);
    }
    // Only BASIC files record an open block, so every line of an assembler file keeps state 0.
    const int state = after && m_language == Language::Basic ? kInAsmBlock : 0;
    // Compared before the state is set, to learn whether the lines below may need restyling.
    const bool changed = ed->SendScintilla(QsciScintillaBase::SCI_GETLINESTATE, line) != state;
    ed->SendScintilla(QsciScintillaBase::SCI_SETLINESTATE, line, state);
    inAsm = state == kInAsmBlock;
    to = next;
    // Past the requested end only while the block state keeps changing what follows.
    if (line >= lastLine && !changed) break;
  }
  // All styled lines go to Scintilla in one call, from the first line's start to the end of the
  // last line handled. That end can lie beyond `end` when a change in block state had to be
  // carried down.
  startStyling(from);
  ed->SendScintilla(QsciScintillaBase::SCI_SETSTYLINGEX, static_cast<unsigned long>(to - from),
                    styles.data());
}

}  // namespace ky::tav
