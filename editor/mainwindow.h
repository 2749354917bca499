// The editor's main form: eight source tabs, the project and file commands, the build chain
// with its error navigation, and the starts of programmer, debugger, simulator and download tool.
#pragma once
#include <QFont>
#include <QMainWindow>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "chaindriver/buildchain.h"
#include "editor/charset.h"
#include "editor/core/buildcontroller.h"
#include "editor/core/keycommands.h"
#include "editor/core/project.h"
#include "editor/core/settings.h"
#include "editor/core/sidefiles.h"
#include "editor/core/sourcefile.h"
#include "editor/core/texts.h"
#include "editor/core/tools.h"
#include "editor/interaction.h"

class QAction;
class QKeyEvent;
class QLabel;
class QListWidget;
class QPrinter;
class QMenu;
class QStackedWidget;
class QTabBar;
class QTimer;
class QToolBar;
class QToolButton;
class QTranslator;

namespace ky::tav {

class CharTablePanel;
class DocListPanel;
class LcdFontPanel;
class TFindDialog;
class TavEditor;
struct KeywordSets;

// The key commands' view of an editor.
class EditorBuffer : public TextBuffer {
 public:
  explicit EditorBuffer(TavEditor& editor);
  std::string_view bytes() const override;
  std::string bytesOf(long start, long end) const override;
  long caret() const override;
  void caretLineColumn(int* line, int* column) const override;
  void setCaretLineColumn(int line, int column) override;
  void gotoPosition(long at) override;
  void insertBytes(long at, const std::string& text) override;
  void selectRange(long anchor, long caretPos) override;
  void replaceSelection(const std::string& text) override;
  void beginUndoStep() override;
  void endUndoStep() override;
  void deleteLine() override;
  void deleteForward() override;
  int bookmark(int n) const override;
  void setBookmark(int n, int line) override;

 private:
  TavEditor& m_editor;
};

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  // `interaction` answers every question and dialog (Qt's boxes when null).
  explicit MainWindow(std::string programFolder, std::unique_ptr<Interaction> interaction = nullptr,
                      QWidget* parent = nullptr);
  ~MainWindow() override;

  // Start-up, run once on the first activation.
  void startUp();

  // Project menu.
  void newProject();
  void openProject();
  void saveProject();
  void saveProjectAs();
  void closeProject();
  void quit();
  // File menu and pop-up.
  void newFile();
  void openFile();
  void saveFile();
  void saveFileAs();
  void reloadFile();
  void chooseEditorFont();
  void toggleHighlight();
  // The current tab reads its file bytes in the other character set (CP1252 <-> CP437).
  void switchCharSet();
  void showTab(int index);
  // Build and tools.
  void compile();
  // Ctrl+F9: the full build, then the programmer when the build succeeded.
  void compileAndProgram();
  void useGerman();
  void useEnglish();
  // "DE" or "EN": the texts switch at once and the choice is kept in the settings.
  void setLanguage(const std::string& code);
  void rebuildAll();
  void runCompilerStep();
  void runPagerStep();
  void runAssemblerStep();
  void showStepMenu();
  void startProgrammer();
  void useKyRur16();
  void usePicKit2();
  void switchTargetOn();
  void switchTargetOff();
  void startDebugger();
  void startSimulator();
  void startDownload();
  // Edit commands, search, printing and folding.
  void undoEdit();
  void redoEdit();
  void copySelection();
  void cutSelection();
  void pasteClipboard();
  void selectAllText();
  void showFind();
  void showReplace();
  void findWordAtCaret();
  void findNext();
  void replaceFound(bool all);
  void printFile();
  void setUpPrinter();
  // Prints the current tab on a printer the caller has set up (the print dialog's result).
  bool printCurrent(QPrinter& printer);
  void foldRegion();
  void unfoldRegion();
  void preparePopup();
  // Utilities and help.
  void startDuraDidi();
  void startCharacterDesigner();
  void startSegmentDesigner();
  void showLcdFont();
  void showCharTable();
  void showHelp();
  void openManual();
  void showDataSheets();
  void showAbout();
  // Opens the help page at "Marke_" + word.
  void contextHelp(const std::string& word);
  // Reads the two keyword files into the eight editors.
  void loadKeywords();
  // A file or project named on the command line, opened instead of the last project.
  void openOnStart(const std::string& path) { m_startFile = path; }
  // Where "tav.ini" and "LastProj.pcl" live: the program folder, or the user's configuration
  // folder when the program folder cannot be written.
  const std::string& settingsFolder() const { return m_settingsFolder; }

  // What the dialogs and the tests see of the tabs.
  std::string tabFileName(int tab) const { return m_tabs[tab].fileName; }
  void setTabFileName(int tab, const std::string& name) { m_tabs[tab].fileName = name; }
  std::string tabPath(int tab) const;
  void updateTabCaptions();
  bool loadTab(int tab);
  TavEditor* editor(int tab) const { return m_tabs[tab].editor; }
  int currentTab() const { return m_current; }
  const std::string& projectName() const { return m_projectName; }
  const std::string& projectFolder() const { return m_projectFolder; }
  const QFont& editorFont() const { return m_font; }
  int highlightSwitch(int tab) const { return m_tabs[tab].highlight; }
  int errorLine() const { return m_errorLine; }
  const std::string& picType() const { return m_picType; }
  const EditorTexts& texts() const { return m_texts; }
  const TavSettings& settings() const { return m_settings; }
  ToolProcesses& tools() { return m_tools; }
  BuildChain& chain() { return m_chain; }
  bool busy() const { return m_busy; }
  TFindDialog* findDialog() const { return m_findDialog; }
  TFindDialog* replaceDialog() const { return m_replaceDialog; }
  QListWidget* autoCompleteList() const { return m_autoComplete; }
  QString statusPanel(int n) const;  // 1..6
  int blockStart() const { return m_keys.blockStart(); }
  int blockLength() const { return m_keys.blockLength(); }
  // The caret line recorded when the pop-up opened on DEVICE; -1 otherwise.
  int deviceLine() const { return m_deviceLine; }
  // The Shift state of the last key event; the PICkit2 start looks at it.
  void setShiftState(bool held) { m_shift = held; }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Tab {
    std::string fileName = kEmptyTab;
    TavEditor* editor = nullptr;
    int highlight = 0;
    std::vector<std::string> collapse;  // the collapse file's lines
    Bookmarks bookmarks = emptyBookmarks();
  };

  void createEditors();
  void createMenus();
  void createSpeedButtons();
  void createStatusBar();
  void connectPanels();

  // Projects and files.
  void loadProject();
  void loadTabFiles();
  QString openProblem(const std::string& path, const SourceRead& read) const;
  QString saveProblem(const std::string& path, const std::string& reason) const;
  void clearEditors();
  bool askToSaveChanges();
  bool askToSaveTab(int tab);
  bool saveTab(int tab);
  bool chooseNameForTab(int tab);
  void applyFont();
  void readBookmarkFiles();
  void writeBookmarkFiles();
  void takeBookmarks();
  void restoreBookmarks();
  void collectFolds();
  void applyFolds(int tab);
  void readCollapseBuffer(int tab);
  bool writeCollapseFile(int tab);
  void writeProjectLines(bool evenWhenPlain);
  void writeProject(bool evenWhenPlain);
  void leaveProject();
  void enterProject();
  void readLastProject();
  void applyLocalisation();
  void installQtTranslation();
  void setToolAvailability();
  void refreshStatus();
  void createPanels();
  void openStartFile();
  void loadStartFile();
  void enableUndo(bool undo, bool redo);
  void showCharSet();
  QString charSetMessage(int message, CharSet set, const QString& characters) const;

  // Keys (handleKey): true when the key was consumed.
  enum class SearchMode { None, Find, Replace };
  bool handleKey(TavEditor* editor, QKeyEvent* key);
  KeyCommandActions keyCommandActions();
  bool searchNext();
  std::string wordAtCaret(TavEditor* e) const;
  void showAutoComplete(TavEditor* e);
  bool autoCompleteKey(TavEditor* e, QKeyEvent* key);
  void takeCompletion(TavEditor* e);
  void startUtility(const char* name);
  // The character designer's lines, once it has ended, at the caret of the current tab.
  void insertUtilityOutput();
  bool openDocument(const std::string& path, const QString& fragment = {});
  std::string helpFilePath() const;

  // Build chain.
  std::string mainBase() const;
  // True when every step succeeded.
  bool runFullBuild();
  void readSettings();
  void updateWindowTitle();
  bool reportStep(const StepResult& step, const std::string& base, const std::string& module, bool quiet);
  void runSingleStep(BuildStep step);
  void showErrorLine(const std::string& base);
  bool determinePicType(const std::string& base, bool preferSource);
  void reportStartFailure(int code);
  bool missingInput(const std::string& name);
  // Tools that keep running.
  void startTool(Tool tool, const std::string& argument);
  void startPk2cmd(const std::vector<std::string>& args, bool toReportFile);
  void choosePrommer(bool kyRur16);

  std::string m_programFolder;
  std::unique_ptr<Interaction> m_interaction;
  EditorTexts m_texts;
  TavSettings m_settings;
  ToolProcesses m_tools;
  BuildChain m_chain;
  BuildController m_build;

  std::string m_projectFolder;
  std::string m_projectName = kNoname;
  std::array<Tab, kTabCount> m_tabs;
  int m_current = 0;
  QFont m_font;
  std::string m_picType;
  int m_errorLine = 0;
  std::string m_errorExtension = ".bas";
  bool m_shift = false;
  bool m_activated = false;
  bool m_closing = false;
  bool m_busy = false;
  bool m_askedBeforeClose = false;
  std::string m_helpFile;
  std::string m_startFile;
  std::string m_settingsFolder;
  std::string m_language = "DE";  // the texts shown: the setting's, else the locale's
  pid_t m_insertingPid = 0;       // the character designer whose "Insert" goes to the caret
  std::string m_insertFile;       // where it writes its lines
  KeyCommands m_keys{keyCommandActions()};
  SearchMode m_searchMode = SearchMode::None;
  bool m_match = false;
  int m_deviceLine = -1;
  std::shared_ptr<KeywordSets> m_keywords;

  QTabBar* m_tabBar = nullptr;
  QStackedWidget* m_stack = nullptr;
  QLabel* m_initLabel = nullptr;
  std::array<QLabel*, 6> m_panels{};
  QTimer* m_timer1 = nullptr;
  QMenu* m_popup = nullptr;
  QMenu* m_stepMenu = nullptr;
  QToolButton* m_stepButton = nullptr;
  QToolBar* m_toolBar = nullptr;
  TFindDialog* m_findDialog = nullptr;
  TFindDialog* m_replaceDialog = nullptr;
  QListWidget* m_autoComplete = nullptr;
  QTranslator* m_qtTranslator = nullptr;
  CharTablePanel* m_charTable = nullptr;
  LcdFontPanel* m_lcdPanel = nullptr;
  DocListPanel* m_docList = nullptr;
};

}  // namespace ky::tav
