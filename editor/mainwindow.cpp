#include "editor/mainwindow.h"

#include <filesystem>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDate>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QListWidget>
#include <QMenuBar>
#include <QStandardPaths>
#include <QProcess>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTranslator>
#include <QVBoxLayout>

#include <utility>

#include "common/paths.h"
#include "common/textfile.h"
#include "editor/core/collapse.h"
#include "editor/core/savequestions.h"
#include "editor/errordialogs.h"
#include "editor/findreplace.h"
#include "editor/kylexer.h"
#include "editor/menutable.h"
#include "editor/panels.h"
#include "editor/picparameter.h"
#include "editor/taveditor.h"

namespace ky::tav {

namespace {

constexpr int kStatusInterval = 250;  // ms, as the status bar follows the caret
const std::string kDefaultMainFile = "NoName.bas";
const char* kPicTypeMissing = "PIC type not defined";
QString q(const std::string& s) { return QString::fromStdString(s); }

QString saveDialogText(const EditorTexts& texts, const char* german) {
  return q(texts.dialog("TSaveDialog", german));
}
QString projectFilter(const EditorTexts& texts) {
  return saveDialogText(texts, "Projekte") + " (*.PCL *.pcl)";
}
QString fileFilter(const EditorTexts& texts) {
  return "BASIC (*.BAS *.bas);;" + saveDialogText(texts, "Assembler Source") + " (*.SRC *.src);;" +
         saveDialogText(texts, "List") + " (*.LST *.lst);;" + saveDialogText(texts, "Error") +
         " (*.ERR *.err);; " + saveDialogText(texts, "alle Dateien") + " (*)";
}
std::string s(const QString& q) { return q.toStdString(); }

// While a tool runs the window stays responsive, but no command may start a second build or
// change the project under the running one.
class BusyGuard {
 public:
  BusyGuard(bool& busy, std::initializer_list<QWidget*> controls) : m_busy(busy), m_controls(controls) {
    m_busy = true;
    for (QWidget* w : m_controls) w->setEnabled(false);
  }
  ~BusyGuard() {
    for (QWidget* w : m_controls) w->setEnabled(true);
    m_busy = false;
  }
  BusyGuard(const BusyGuard&) = delete;
  BusyGuard& operator=(const BusyGuard&) = delete;

 private:
  bool& m_busy;
  std::vector<QWidget*> m_controls;
};

std::string tabCaption(const std::string& name) {
  if (name.empty()) return kEmptyTab;
  size_t sep = name.find_last_of("/\\");
  return sep == std::string::npos ? name : name.substr(sep + 1);
}

// The programs of the Utility menu, by the action that starts them.
struct UtilityProgram { const char* action; const char* file; };
constexpr UtilityProgram kUtilities[] = {{"DuraDidi1", "DuraDidi"},
                                         {"VEREzovacterDesigner1", "VerEzov"},
                                         {"N7SegmentPatternDesigner1", "Zar7Adoz"}};

}  // namespace

MainWindow::MainWindow(std::string programFolder, std::unique_ptr<Interaction> interaction,
               QWidget* parent)
    : QMainWindow(parent),
      m_programFolder(std::move(programFolder)),
      m_interaction(interaction ? std::move(interaction) : std::make_unique<QtInteraction>()),
      m_chain(m_programFolder),
      m_build(m_chain, m_programFolder),
      m_projectFolder(m_programFolder),
      m_settingsFolder(chooseSettingsFolder(
          m_programFolder,
          QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation).toStdString())) {
  setObjectName("Form1");
  m_chain.setPump([] { QCoreApplication::processEvents(QEventLoop::AllEvents, 20); });
  m_font = QFont(q(kDefaultFontName), kDefaultFontSize);
  createEditors();
  createMenus();
  createSpeedButtons();
  createStatusBar();
  createPanels();
  connectPanels();
  resize(900, 640);
  qApp->installEventFilter(this);
}

MainWindow::~MainWindow() {
  qApp->removeEventFilter(this);
  if (!m_insertFile.empty()) std::filesystem::remove(m_insertFile);
}

void MainWindow::createEditors() {
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(4, 4, 4, 0);
  layout->setSpacing(0);
  m_tabBar = new QTabBar(central);
  m_tabBar->setObjectName("TabControl1");
  m_tabBar->setExpanding(true);
  m_tabBar->setUsesScrollButtons(false);
  m_tabBar->setElideMode(Qt::ElideMiddle);
  m_stack = new QStackedWidget(central);
  for (int t = 0; t < kTabCount; ++t) {
    m_tabBar->addTab(q(kEmptyTab));
    auto* e = new TavEditor(m_stack);
    e->setObjectName(QString("PlusMemo%1").arg(t + 1));
    m_tabs[t].editor = e;
    m_stack->addWidget(e);
  }
  m_initLabel = new QLabel("Initialisation", central);
  m_initLabel->setObjectName("Label1");
  m_initLabel->hide();
  layout->addWidget(m_tabBar);
  layout->addWidget(m_stack, 1);
  layout->addWidget(m_initLabel);
  setCentralWidget(central);
}

void MainWindow::createMenus() {
  QMenuBar* bar = menuBar();
  bar->setObjectName("MainMenu1");
  m_popup = new QMenu(this);
  m_popup->setObjectName("PopupMenu1");
  m_stepMenu = new QMenu(this);
  m_stepMenu->setObjectName("PopupMenu2");
  auto menuNamed = [&](const QString& name) { return findChild<QMenu*>(name); };
  for (const MenuEntry& e : menuTable()) {
    const bool onBar = std::string_view(e.menu) == "MainMenu1";
    QMenu* menu = onBar ? nullptr : menuNamed(e.menu);
    if (e.kind == EntryKind::Separator) {
      menu->addSeparator();
      continue;
    }
    if (e.kind == EntryKind::Submenu) {
      QMenu* sub = onBar ? bar->addMenu(e.caption) : menu->addMenu(e.caption);
      sub->setObjectName(e.name);
      continue;
    }
    QAction* a = menu->addAction(e.caption);
    a->setObjectName(e.name);
    a->setCheckable(e.kind == EntryKind::Checkable);
    if (!e.shortcut.isEmpty()) {
      a->setShortcut(e.shortcut);
      // The editor handles these keys itself while it has the focus (see handleKey).
      a->setShortcutContext(Qt::WidgetShortcut);
    }
    if (e.handler) connect(a, &QAction::triggered, this, e.handler);
  }
  findChild<QAction*>("KyPRG161")->setChecked(true);
  menuNamed("Utility1")->setToolTipsVisible(true);  // a missing program says so on its entry
  connect(m_popup, &QMenu::aboutToShow, this, &MainWindow::preparePopup);
  installPicParameterEntry(*findChild<QAction*>("PICParameter1"), *m_popup,
                           [this] { return editor(m_current); }, m_programFolder, *m_interaction, m_texts, this);
  for (auto& tab : m_tabs) {
    tab.editor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tab.editor, &QWidget::customContextMenuRequested, this,
            [this, e = tab.editor](const QPoint& p) {
              // The caret goes where the mouse is, so that the menu acts on that line; a
              // selection clicked into stays for cut and copy.
              const long at = e->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMPOINT,
                                               static_cast<unsigned long>(p.x()), static_cast<long>(p.y()));
              if (at < e->selectionStart() || at > e->selectionEnd() || e->selectionStart() == e->selectionEnd())
                e->gotoPosition(at);
              m_popup->popup(e->mapToGlobal(p));
            });
  }
}

void MainWindow::createSpeedButtons() {
  auto* bar = m_toolBar = addToolBar("Werkzeuge");
  bar->setObjectName("Panel1");
  bar->setMovable(false);
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  for (const SpeedButton& b : speedButtonTable()) {
    auto* button = new QToolButton(bar);
    button->setObjectName(b.name);
    button->setText(b.text);
    button->setToolTip(b.hint);
    button->setAutoRaise(true);
    bar->addWidget(button);
    connect(button, &QToolButton::clicked, this, b.handler);
  }
  m_stepButton = bar->findChild<QToolButton*>("SpeedButton7");
}

void MainWindow::createPanels() {
  m_findDialog = new TFindDialog(this, false, m_texts);
  m_replaceDialog = new TFindDialog(this, true, m_texts);
  m_autoComplete = new QListWidget(centralWidget());
  m_autoComplete->setObjectName("AutoComplete");
  m_autoComplete->setSortingEnabled(true);
  m_autoComplete->resize(140, 120);
  m_autoComplete->setFocusPolicy(Qt::NoFocus);
  m_autoComplete->hide();
  m_charTable = new CharTablePanel(centralWidget());
  m_lcdPanel = new LcdFontPanel(centralWidget());
  m_docList = new DocListPanel(centralWidget());
}

QString MainWindow::statusPanel(int n) const { return m_panels[n - 1]->text(); }

void MainWindow::createStatusBar() {
  const int widths[] = {70, 80, 100, 90, 70, 0};
  for (int i = 0; i < 6; ++i) {
    m_panels[i] = new QLabel(q(kEmptyTab), this);
    m_panels[i]->setObjectName(QString("Panel%1").arg(i + 1));
    if (widths[i]) m_panels[i]->setMinimumWidth(widths[i]);
    statusBar()->addWidget(m_panels[i], widths[i] ? 0 : 1);
  }
  m_timer1 = new QTimer(this);
  m_timer1->setObjectName("Timer1");
  m_timer1->setInterval(kStatusInterval);
}

void MainWindow::connectPanels() {
  connect(m_tabBar, &QTabBar::currentChanged, this, &MainWindow::showTab);
  for (TFindDialog* d : {m_findDialog, m_replaceDialog})
    connect(d, &TFindDialog::findNext, this, &MainWindow::findNext);
  connect(m_replaceDialog, &TFindDialog::replace, this, &MainWindow::replaceFound);
  // Auto-completion looks at the word once the letter has entered it; tab 1 only.
  connect(m_tabs[0].editor, &QsciScintillaBase::SCN_CHARADDED, this, [this](int ch) {
    if (m_settings.autoComplete && std::isalpha(ch) && ch < 128) showAutoComplete(m_tabs[0].editor);
  });
  connect(m_autoComplete, &QListWidget::itemActivated, this,
          [this] { takeCompletion(m_tabs[0].editor); });
  connect(m_docList, &DocListPanel::documentChosen, this,
          [this](const QString& controller, const QString& document) {
            const std::string path = resolveFile(m_programFolder + "DOC/" + document.toStdString());
            if (document.isEmpty() || !fileExists(path) || !openDocument(path))
              m_interaction->error(this, q(m_texts.message(kMsgNoPdf) + " : " + s(controller) +
                                           " " + path));
          });
  connect(m_timer1, &QTimer::timeout, this, &MainWindow::refreshStatus);
}

// ---------------------------------------------------------------- start-up and closing

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!m_activated) QTimer::singleShot(0, this, &MainWindow::startUp);
}

void MainWindow::startUp() {
  if (m_activated) return;
  m_activated = true;
  const bool fileNamed = !m_startFile.empty();
  m_initLabel->show();
  m_tools.closeAll();
  loadKeywords();
  showTab(0);
  for (auto& tab : m_tabs) tab.editor->setModified(false);
  if (m_startFile.empty()) readLastProject();
  else openStartFile();
  m_panels[5]->setText(q(m_projectName));
  loadProject();
  if (!m_startFile.empty()) loadStartFile();
  updateWindowTitle();
  m_initLabel->hide();
  readSettings();
  applyLocalisation();
  // A file named on the command line is what the user came for: no box before it.
  if (!fileNamed) showAbout();
  readBookmarkFiles();
  restoreBookmarks();
  readSettings();
  findChild<QAction*>("KyPRG161")->setChecked(m_settings.kyRur16);
  findChild<QAction*>("PICkit21")->setChecked(m_settings.picKit2);
  setToolAvailability();
  m_timer1->start();
  refreshStatus();
}

void MainWindow::readLastProject() {
  m_projectName = kNoname;
  m_projectFolder = m_programFolder;
  auto last = ky::tav::readLastProject(m_settingsFolder);
  if (!last) return;
  if (!last->folder.empty()) m_projectFolder = last->folder;
  if (last->name.size() < 2) return;
  std::string pcl = m_projectFolder + last->name + ".pcl";
  // A single source leaves no project file (see writeProjectLines): it opens as it was opened.
  if (const std::string source = m_projectFolder + last->name + ".bas"; !fileExists(pcl) && fileExists(source)) {
    m_startFile = resolveFile(source);
    m_projectName = last->name;
    return;
  }
  if (!fileExists(pcl)) {
    m_interaction->error(this, q(m_texts.missingFile(pcl)));
    return;
  }
  m_projectName = last->name;
}

// A project named on the command line is opened as the last project would be; a source file
// becomes the main file of a project of its own name beside it (that project when it exists).
void MainWindow::openStartFile() {
  m_projectFolder = folderOf(m_startFile);
  m_projectName = projectNameOf(m_startFile);
  if (iequals(upper(m_startFile).substr(m_startFile.size() >= 4 ? m_startFile.size() - 4 : 0), ".PCL") &&
      !fileExists(m_startFile)) {
    m_interaction->error(this, q(m_texts.missingFile(m_startFile)));
    m_startFile.clear();
    readLastProject();
  }
}

void MainWindow::loadStartFile() {
  const std::string path = resolveFile(m_startFile);
  if (iequals(upper(path).substr(path.size() >= 4 ? path.size() - 4 : 0), ".PCL")) return;
  for (int t = 0; t < kTabCount; ++t)
    if (!isEmptyTabName(m_tabs[t].fileName) && iequals(tabPath(t), path)) {
      showTab(t);
      return;
    }
  int tab = 0;
  while (tab < kTabCount && !isEmptyTabName(m_tabs[tab].fileName)) ++tab;
  if (tab == kTabCount) tab = 0;
  m_tabs[tab].fileName = path;
  // A name that does not exist yet is a new file, created by the first save.
  if (fileExists(path)) loadTab(tab);
  readCollapseBuffer(tab);
  applyFolds(tab);
  m_tabs[tab].editor->setModified(false);
  updateTabCaptions();
  showTab(tab);
}

void MainWindow::quit() { close(); }

void MainWindow::closeEvent(QCloseEvent* event) {
  if (m_busy) {
    // A tool is running; its results would go nowhere.
    m_interaction->beep();
    event->ignore();
    return;
  }
  m_closing = true;
  const bool asked = std::exchange(m_askedBeforeClose, false);
  if (!asked && !askToSaveChanges()) {
    m_closing = false;
    event->ignore();
    return;
  }
  m_tools.closeAll();
  takeBookmarks();
  writeBookmarkFiles();
  // Folding changes no text, so the fold state is kept here rather than only with a save.
  for (int t = 0; t < kTabCount; ++t) writeCollapseFile(t);
  writeProjectLines(false);
  if (std::string reason; !writeLastProject(m_settingsFolder, m_projectFolder, m_projectName, &reason))
    m_interaction->error(this, saveProblem(m_settingsFolder + kLastProjectFile, reason));
  m_timer1->stop();
  event->accept();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // Eight tabs of equal width, whatever the window's width.
  int width = std::max(60, m_tabBar->width() / kTabCount - 1);
  m_tabBar->setStyleSheet(QString("QTabBar::tab { width: %1px; }").arg(width));
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  TavEditor* editor = qobject_cast<TavEditor*>(watched);
  if (!editor && watched && watched->parent()) editor = qobject_cast<TavEditor*>(watched->parent());
  if (editor && editor->window() != this) editor = nullptr;
  if (editor && event->type() == QEvent::KeyPress && watched == editor &&
      handleKey(editor, static_cast<QKeyEvent*>(event)))
    return true;
  if (event->type() == QEvent::MouseButtonPress) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (editor == m_tabs[0].editor) m_autoComplete->hide();
    if (mouse->button() == Qt::MiddleButton && widget && widget->window() == this) {
      contextHelp(wordAtCaret(m_tabs[m_current].editor));
      return true;
    }
  }
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
    auto* key = static_cast<QKeyEvent*>(event);
    bool shiftKey = key->key() == Qt::Key_Shift;
    bool held = key->modifiers().testFlag(Qt::ShiftModifier);
    // The Shift key itself reports its own state only after the event.
    if (shiftKey) held = event->type() == QEvent::KeyPress;
    m_shift = held;
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::setToolAvailability() {
  m_build.refreshAvailability();
  const ToolAvailability& a = m_build.availability();
  auto enable = [this](const char* name, bool on) {
    if (auto* act = findChild<QAction*>(name)) act->setEnabled(on);
    if (auto* button = findChild<QToolButton*>(name)) button->setEnabled(on);
  };
  const bool compiler = available(a, Tool::Compiler);
  for (const char* n : {"Compiler1", "neucompilieren1", "KyBAS162", "KyBAS161", "KyBAS163",
                        "SpeedButton1", "SpeedButton7"})
    enable(n, compiler);
  for (const char* n : {"KyPAGE2", "KyPAGE1", "KyPAGE3"}) enable(n, available(a, Tool::Pager));
  for (const char* n : {"KyASS162", "KyASS161", "KyASS163"})
    enable(n, available(a, Tool::Assembler));
  for (const char* n : {"Prommer1", "KyPRG161", "SpeedButton2"})
    enable(n, available(a, Tool::Programmer) || !m_settings.kyRur16);
  for (const char* n : {"Debug1", "SpeedButton3"}) enable(n, available(a, Tool::Debugger));
  for (const char* n : {"Simulator1", "SpeedButton4"}) enable(n, available(a, Tool::Simulator));
  for (const char* n : {"Download1", "SpeedButton5"}) enable(n, available(a, Tool::Download));
  for (const UtilityProgram& u : kUtilities) {
    const std::string path = resolveFile(m_programFolder + u.file);
    const bool present = fileExists(path);
    enable(u.action, present);
    if (auto* act = findChild<QAction*>(u.action))
      act->setToolTip(present ? QString() : q(m_texts.missingFile(path)));
  }
}

void MainWindow::applyLocalisation() {
  // Back to the German captions first, so that a switch at run time starts from them too.
  static const char* const kGerman = "kyGerman";
  static const char* const kGermanTip = "kyGermanTip";
  auto keep = [](QObject* o, const QString& text, const char* key) {
    if (!o->property(key).isValid()) o->setProperty(key, text);
    return o->property(key).toString();
  };
  for (QAction* a : findChildren<QAction*>()) a->setText(keep(a, a->text(), kGerman));
  for (QToolButton* b : m_toolBar->findChildren<QToolButton*>()) {
    b->setText(keep(b, b->text(), kGerman));
    b->setToolTip(keep(b, b->toolTip(), kGermanTip));
  }
  m_toolBar->setWindowTitle(keep(m_toolBar, m_toolBar->windowTitle(), kGerman));
  m_texts = EditorTexts();
  auto entries =
      readLocalisationFile(resolveFile(m_programFolder + localisationFileFor(m_language)));
  m_texts.apply(entries);
  for (const char* code : {"DE", "EN"})
    if (auto* a = findChild<QAction*>(q(std::string("Language") + code))) a->setChecked(m_language == code);
  installQtTranslation();
  for (TFindDialog* d : {m_findDialog, m_replaceDialog}) d->setTexts(m_texts);
  // The speed buttons' captions stand in for pictures: they follow the language as well.
  m_toolBar->setWindowTitle(q(m_texts.dialog("Panel1", s(m_toolBar->windowTitle()))));
  for (auto* button : m_toolBar->findChildren<QToolButton*>())
    button->setText(q(m_texts.dialog("Panel1", s(button->text()))));
  m_charTable->setTexts(m_texts);
  m_lcdPanel->setTexts(m_texts);
  m_docList->setTexts(m_texts);
  for (const auto& e : entries) {
    const QString text = q(e.text);
    if (const MenuEntry* entry = menuEntryForKey(e)) {
      QAction* a = entry->kind == EntryKind::Submenu ? findChild<QMenu*>(entry->name)->menuAction()
                                                     : findChild<QAction*>(entry->name);
      a->setText(text);
    } else if (e.cls == "TSpeedButton") {
      if (auto* b = findChild<QToolButton*>(q(e.component))) b->setToolTip(text);
    }
  }
}

// Qt's own dialogs and buttons (file and font dialogs, Yes/No) speak the language chosen here,
// not the desktop's: German unless another language is set.
void MainWindow::installQtTranslation() {
  const QString code = q(m_language).toLower();
  if (!m_qtTranslator) m_qtTranslator = new QTranslator(this);
  QCoreApplication::removeTranslator(m_qtTranslator);
  if (m_qtTranslator->load("qtbase_" + code, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(m_qtTranslator);
}

void MainWindow::readSettings() {
  m_settings = readSettingsFile(m_settingsFolder);
  // Without a choice in the settings the desktop's locale decides, each time anew.
  m_language = m_settings.language.empty() ? languageForLocale(s(QLocale().name()))
                                           : upper(m_settings.language);
}

void MainWindow::updateWindowTitle() {
  // The file in front first, as desktop windows are named after what they show.
  const std::string shown = isEmptyTabName(m_tabs[m_current].fileName)
                                ? std::string()
                                : fileNamePart(m_tabs[m_current].fileName) + " - ";
  setWindowTitle(q(shown + "Ky_Tav         " + m_texts.dialog("Form1", "Project") + ": " +
                   m_projectFolder + m_projectName));
}

void MainWindow::useGerman() { setLanguage("DE"); }
void MainWindow::useEnglish() { setLanguage("EN"); }

void MainWindow::setLanguage(const std::string& code) {
  m_settings.language = m_language = code;
  if (std::string reason; !writeSettingsFile(m_settingsFolder, m_settings, &reason))
    m_interaction->error(this, saveProblem(m_settingsFolder + kTavIni, reason));
  applyLocalisation();
  setToolAvailability();
  updateWindowTitle();
  refreshStatus();
}

void MainWindow::refreshStatus() {
  updateWindowTitle();
  m_tools.reapFinished();
  insertUtilityOutput();
  TavEditor* e = m_tabs[m_current].editor;
  if (e->isModified()) enableUndo(true, e->isRedoAvailable());
  else enableUndo(false, false);
  int line = 0, column = 0;
  e->getCursorPosition(&line, &column);
  m_panels[0]->setText(QString("%1:%2").arg(line + 1).arg(column + 1));
  m_panels[1]->setText(e->isModified() ? q(m_texts.status(3)) : QString());
  m_panels[2]->setText(q(m_texts.status(e->overwriteMode() ? 2 : 1)));
  m_panels[3]->setText(QDate::currentDate().toString("dd.MM.yyyy"));
  m_panels[5]->setText(q(m_tabs[m_current].fileName));
}

// ---------------------------------------------------------------- tabs and files

std::string MainWindow::tabPath(int tab) const {
  return tabFilePath(m_projectFolder, m_tabs[tab].fileName);
}

void MainWindow::updateTabCaptions() {
  for (int t = 0; t < kTabCount; ++t) {
    m_tabBar->setTabText(t, q(tabCaption(m_tabs[t].fileName)));
    m_tabBar->setTabToolTip(t, isEmptyTabName(m_tabs[t].fileName) ? QString() : q(tabPath(t)));
  }
}

void MainWindow::showTab(int index) {
  if (index < 0 || index >= kTabCount) return;
  m_current = index;
  if (m_tabBar->currentIndex() != index) m_tabBar->setCurrentIndex(index);
  m_stack->setCurrentIndex(index);
  m_tabs[index].editor->setFocus();
  showCharSet();
  updateWindowTitle();
}

bool MainWindow::loadTab(int tab) {
  if (isEmptyTabName(m_tabs[tab].fileName)) return false;
  SourceRead read;
  if (m_tabs[tab].editor->loadFile(tabPath(tab), &read)) return true;
  // A file that is simply gone leaves its tab empty, as before; one that is there but cannot be
  // held is worth a word.
  if (read.refusal != SourceRead::Refusal::Unreadable || fileExists(tabPath(tab)))
    m_interaction->error(this, openProblem(tabPath(tab), read));
  return false;
}

QString MainWindow::openProblem(const std::string& path, const SourceRead& read) const {
  std::string why = read.systemReason;
  if (read.refusal == SourceRead::Refusal::NotRegular) why = m_texts.message(kMsgNotRegular);
  if (read.refusal == SourceRead::Refusal::TooBig)
    why = m_texts.message(kMsgTooBig) + " (" + std::to_string(read.size) + " > " +
          std::to_string(kMaxEditorFileBytes) + ")";
  return q(m_texts.message(kMsgCannotOpen) + " " + path + "\n" + why);
}

QString MainWindow::saveProblem(const std::string& path, const std::string& reason) const {
  return q(m_texts.message(kMsgCannotSave) + " " + path + (reason.empty() ? "" : "\n" + reason));
}

void MainWindow::applyFont() {
  // "Courier New" is rare here: whatever stands in for it must still be fixed-pitch.
  m_font.setStyleHint(QFont::TypeWriter);
  m_font.setFixedPitch(true);
  for (auto& tab : m_tabs) tab.editor->setEditorFont(m_font);
}

void MainWindow::readCollapseBuffer(int tab) {
  m_tabs[tab].collapse =
      readLines(collapseFileName(tabPath(tab))).value_or(std::vector<std::string>{});
}

void MainWindow::applyFolds(int tab) {
  m_tabs[tab].editor->setRegions(decodeCollapse(m_tabs[tab].collapse));
}

void MainWindow::collectFolds() {
  for (auto& tab : m_tabs)
    tab.collapse = encodeCollapse(flagsFromRegions(tab.editor->regions(),
                                                   tab.editor->paragraphCount()));
}

bool MainWindow::writeCollapseFile(int tab) {
  if (isEmptyTabName(m_tabs[tab].fileName)) return false;
  const std::string path = collapseFileName(tabPath(tab));
  // Without a fold there is nothing to keep, and a file left from earlier folds would be stale.
  if (decodeCollapse(m_tabs[tab].collapse).empty()) return removeFile(path);
  std::string reason;
  if (writeLines(path, m_tabs[tab].collapse, &reason)) return true;
  m_interaction->error(this, saveProblem(path, reason));
  return false;
}

void MainWindow::loadProject() {
  m_projectName = projectNameOf(m_projectName);
  // An unreadable project file starts an empty project of that name, coloured.
  ProjectLines p = readProjectFile(projectFilePath(m_projectFolder, m_projectName))
                       .value_or(newProjectLines());
  for (int t = 0; t < kTabCount; ++t) {
    m_tabs[t].fileName = p.files[t];
    m_tabs[t].highlight = p.highlight[t];
    m_tabs[t].editor->setHighlighting(p.highlight[t] == 1);
  }
  if (p.fontName) m_font.setFamily(q(*p.fontName));
  if (p.fontSize) m_font.setPointSize(*p.fontSize);
  applyFont();
  loadTabFiles();
}

void MainWindow::loadTabFiles() {
  for (int t = 0; t < kTabCount; ++t) {
    Tab& tab = m_tabs[t];
    // A text that could not be saved is newer than its file: it stays.
    if (isEmptyTabName(tab.fileName) || tab.editor->isModified()) continue;
    if (!loadTab(t)) {
      tab.fileName = kEmptyTab;
      continue;
    }
    readCollapseBuffer(t);
    applyFolds(t);
    tab.editor->setModified(false);
  }
  updateTabCaptions();
}

void MainWindow::clearEditors() {
  for (auto& tab : m_tabs) {
    tab.editor->clearText();
    tab.collapse.clear();
  }
}

bool MainWindow::saveTab(int tab) {
  if (isEmptyTabName(m_tabs[tab].fileName) && !chooseNameForTab(tab)) return false;
  const std::string path = tabPath(tab);
  const CharSet set = m_tabs[tab].editor->charSet();
  if (QString lost = m_tabs[tab].editor->unstorable(); !lost.isEmpty()) {
    m_interaction->error(this, charSetMessage(kMsgCharSetSave, set, lost) + "\n" + q(path));
    return false;
  }
  std::string reason;
  if (!m_tabs[tab].editor->saveFile(path, &reason)) {
    m_interaction->error(this, saveProblem(path, reason));
    return false;
  }
  m_tabs[tab].collapse = encodeCollapse(flagsFromRegions(m_tabs[tab].editor->regions(),
                                                         m_tabs[tab].editor->paragraphCount()));
  writeCollapseFile(tab);
  m_tabs[tab].editor->setModified(false);
  return true;
}

// A text typed into an empty tab has no file yet: the user names one.
bool MainWindow::chooseNameForTab(int tab) {
  std::string folder = folderOf(tabPath(0));
  QString chosen = m_interaction->saveFileName(this, saveDialogText(m_texts, "Speichern unter"),
                                               q(folder), QString(), fileFilter(m_texts));
  if (chosen.isEmpty()) return false;
  std::string name = s(chosen);
  if (fileNamePart(name).find('.') == std::string::npos) name += ".bas";
  m_tabs[tab].fileName = name;
  updateTabCaptions();
  return true;
}

bool MainWindow::askToSaveChanges() {
  collectFolds();
  std::vector<TabChange> changes;
  for (const auto& tab : m_tabs) changes.push_back({tab.fileName, tab.editor->isModified()});
  return ky::tav::askToSaveChanges(
      changes, m_texts,
      [this](const std::string& question) { return m_interaction->askYesNo(this, q(question)); },
      [this](int tab) { return saveTab(tab); });
}

bool MainWindow::askToSaveTab(int tab) {
  if (!m_tabs[tab].editor->isModified()) return true;
  if (!m_interaction->askYesNo(this, q(m_texts.saveQuestion(m_tabs[tab].fileName)))) return true;
  return saveTab(tab);
}

void MainWindow::writeProjectLines(bool evenWhenPlain) {
  Project p;
  for (int t = 0; t < kTabCount; ++t) {
    p.files[t] = m_tabs[t].fileName;
    p.highlight[t] = m_tabs[t].highlight;
  }
  p.fontName = s(m_font.family());
  p.fontSize = m_font.pointSize() > 0 ? m_font.pointSize() : kDefaultFontSize;
  m_projectName = projectNameOf(m_projectName);
  const std::string path = projectFilePath(m_projectFolder, m_projectName);
  // A single file opened on its own leaves no project file beside it unless asked to.
  const bool plain = std::all_of(p.files.begin() + 1, p.files.end(), isEmptyTabName) &&
                     std::all_of(p.highlight.begin(), p.highlight.end(),
                                 [](int h) { return h == kNewProjectHighlight; }) &&
                     p.fontName == kDefaultFontName && p.fontSize == kDefaultFontSize;
  if (plain && !evenWhenPlain && !fileExists(path)) return;
  std::string reason;
  if (!writeProjectFile(path, p, &reason)) m_interaction->error(this, saveProblem(path, reason));
}

void MainWindow::saveProject() { writeProject(true); }

void MainWindow::writeProject(bool evenWhenPlain) {
  writeProjectLines(evenWhenPlain);
  for (int t = 0; t < kTabCount; ++t)
    if (m_tabs[t].editor->isModified()) saveTab(t);
  collectFolds();
  for (int t = 0; t < kTabCount; ++t) writeCollapseFile(t);
}

void MainWindow::saveProjectAs() {
  QString chosen = m_interaction->saveFileName(
      this, saveDialogText(m_texts, "Projekt speichern unter"), q(m_projectFolder),
      q(m_projectName + ".PCL"), projectFilter(m_texts));
  if (chosen.isEmpty()) return;
  m_projectName = projectNameOf(s(chosen));
  m_projectFolder = folderOf(s(chosen));
  saveProject();
}

// Bookmarks belong to the sources: they are written before a project is left and read when
// another one is entered, so that no project's bookmarks are overwritten by another's.
void MainWindow::leaveProject() {
  takeBookmarks();
  writeBookmarkFiles();
}

void MainWindow::enterProject() {
  m_picType.clear();
  readBookmarkFiles();
  restoreBookmarks();
}

void MainWindow::newProject() {
  TNeuP dialog(this, m_texts, q(m_projectName));
  m_interaction->exec(dialog);
  std::string name = s(dialog.name());
  if (size_t dot = name.find('.'); dot != std::string::npos) name.erase(dot);
  if (name.empty() || name == m_projectName) return;
  if (!askToSaveChanges()) return;
  leaveProject();
  m_projectName = projectNameOf(name);
  clearEditors();
  m_panels[5]->setText(q(m_projectName));
  m_tabs[0].fileName = m_projectName + ".bas";
  for (int t = 1; t < kTabCount; ++t) m_tabs[t].fileName = kEmptyTab;
  for (auto& tab : m_tabs) {
    tab.highlight = kNewProjectHighlight;
    tab.editor->setHighlighting(tab.highlight == 1);
  }
  for (auto& tab : m_tabs) tab.bookmarks = emptyBookmarks();
  updateTabCaptions();
}

void MainWindow::openProject() {
  if (!askToSaveChanges()) return;
  QString chosen = m_interaction->openFileName(
      this, q(m_texts.message(kMsgOpenProjectTitle)),
      q(m_projectFolder.empty() ? m_programFolder : m_projectFolder), "*.PCL", projectFilter(m_texts));
  if (chosen.isEmpty()) return;
  leaveProject();
  m_projectFolder = folderOf(s(chosen));
  m_projectName = projectNameOf(s(chosen));
  clearEditors();
  loadProject();
  enterProject();
  showTab(0);
}

void MainWindow::closeProject() {
  if (!askToSaveChanges() || m_closing) return;
  if (m_interaction->askYesNo(this, q(m_texts.message(kMsgCloseEditor)))) {
    m_askedBeforeClose = true;  // the changes were just offered for saving
    if (!close()) m_askedBeforeClose = false;
    return;
  }
  if (m_interaction->askYesNo(this, q(m_texts.message(kMsgCreateProject)))) newProject();
  else openProject();
}

void MainWindow::newFile() {
  if (!askToSaveTab(m_current)) return;
  Tab& tab = m_tabs[m_current];
  tab.editor->clearText();
  tab.collapse.clear();
  tab.bookmarks = emptyBookmarks();
  tab.fileName = m_current == 0 ? kDefaultMainFile : kEmptyTab;
  updateTabCaptions();
}

void MainWindow::openFile() {
  Tab& tab = m_tabs[m_current];
  QString chosen = m_interaction->openFileName(this, q(m_texts.message(kMsgOpenFileTitle)),
                                               q(folderOf(tabPath(0))),
                                               q(fileNamePart(tab.fileName)), fileFilter(m_texts));
  if (chosen.isEmpty() || !askToSaveTab(m_current)) return;
  SourceRead read;
  if (!tab.editor->loadFile(s(chosen), &read)) {
    m_interaction->error(this, openProblem(s(chosen), read));
    return;
  }
  tab.fileName = s(chosen);
  updateTabCaptions();
  readCollapseBuffer(m_current);
  applyFolds(m_current);
  tab.editor->setModified(true);
}

void MainWindow::saveFile() {
  collectFolds();
  // An empty tab that holds no text has nothing to save.
  if (isEmptyTabName(m_tabs[m_current].fileName) && !m_tabs[m_current].editor->isModified())
    return;
  saveTab(m_current);
}

void MainWindow::saveFileAs() {
  Tab& tab = m_tabs[m_current];
  std::string name = fileNamePart(tab.fileName);
  size_t dot = name.find('.');
  QString filter = dot == std::string::npos ? QString("*.BAS *.SRC")
                                            : q("*." + name.substr(dot + 1));
  QString chosen = m_interaction->saveFileName(this, saveDialogText(m_texts, "Speichern unter"),
                                               q(folderOf(tabPath(m_current))), q(name), filter);
  if (!chosen.isEmpty()) {
    std::string path = s(chosen);
    if (fileNamePart(path).find('.') == std::string::npos) path += ".bas";
    tab.fileName = path;
    saveFile();
  }
  updateTabCaptions();
}

void MainWindow::reloadFile() {
  takeBookmarks();
  if (!loadTab(m_current)) return;
  m_tabs[m_current].editor->setModified(false);
  applyFolds(m_current);
  restoreBookmarks();
}

void MainWindow::chooseEditorFont() {
  if (auto f = m_interaction->chooseFont(this, m_font)) {
    m_font = *f;
    applyFont();
  }
}

void MainWindow::toggleHighlight() {
  Tab& tab = m_tabs[m_current];
  const bool on = !tab.editor->highlighting();
  const bool modified = tab.editor->isModified();
  tab.editor->setHighlighting(on);
  tab.editor->setModified(modified);
  tab.highlight = on ? 1 : 0;
}

void MainWindow::switchCharSet() {
  TavEditor* e = m_tabs[m_current].editor;
  const CharSet from = e->charSet();
  QString missing;
  if (!e->switchCharSet(from == CharSet::Ansi ? CharSet::Oem : CharSet::Ansi, &missing))
    m_interaction->error(this, charSetMessage(kMsgCharSetSwitch, from, missing));
  showCharSet();
}

void MainWindow::showCharSet() {
  const CharSet set = m_tabs[m_current].editor->charSet();
  if (auto* a = findChild<QAction*>("ANSIASCII1")) a->setChecked(set == CharSet::Oem);
  m_charTable->setCharSet(set);
}

QString MainWindow::charSetMessage(int message, CharSet set, const QString& characters) const {
  return q(m_texts.message(message)) + " " + charSetName(set) + ": " + characters;
}

void MainWindow::takeBookmarks() {
  for (auto& tab : m_tabs) tab.bookmarks = tab.editor->bookmarks();
}

void MainWindow::restoreBookmarks() {
  for (auto& tab : m_tabs) {
    tab.editor->clearBookmarks();
    for (int n = 0; n < kBookmarkCount; ++n)
      if (tab.bookmarks[n] != kNoBookmark) tab.editor->setBookmark(n, tab.bookmarks[n]);
  }
}

void MainWindow::readBookmarkFiles() {
  for (int t = 0; t < kTabCount; ++t) {
    Tab& tab = m_tabs[t];
    tab.bookmarks = emptyBookmarks();
    if (isEmptyTabName(tab.fileName)) continue;
    tab.bookmarks = readBookmarks(tabPath(t));
    if (m_picType.empty()) m_picType = readPicType(tabPath(t), kDefaultPicType);
  }
}

void MainWindow::writeBookmarkFiles() {
  for (int t = 0; t < kTabCount; ++t)
    if (std::string reason; !isEmptyTabName(m_tabs[t].fileName) &&
                            !writeBookmarks(tabPath(t), m_tabs[t].bookmarks, &reason))
      m_interaction->error(this, saveProblem(settingsFileName(tabPath(t)), reason));
}

// ---------------------------------------------------------------- build chain

std::string MainWindow::mainBase() const {
  if (isEmptyTabName(m_tabs[0].fileName)) return {};
  return BuildChain::baseFor(tabPath(0));
}

bool MainWindow::missingInput(const std::string& name) {
  m_interaction->error(this, q(m_texts.missingFile(name)));
  return true;
}

void MainWindow::reportStartFailure(int code) {
  m_interaction->beep();
  m_interaction->error(this, q(m_texts.startFailed(code)));
}

// Shows what the error file says after a step; true when the step failed.
bool MainWindow::reportStep(const StepResult& step, const std::string& base,
                        const std::string& module, bool quiet) {
  m_errorLine = 0;
  if (step.check.failed && step.check.readable) {
    TCError dialog(*this, BuildChain::errorFileName(base), module);
    m_interaction->exec(dialog);
    m_errorLine = step.check.errorLine;
    return true;
  }
  if (step.failed()) {
    // The start failure has its own message; a tool that crashed or hung says nothing itself.
    if (step.end != ToolEnd::NotStarted) m_interaction->error(this, q(m_texts.message(kMsgToolBroken) + " " + module));
    return true;
  }
  if (!quiet) {
    TNCError dialog(this, step.check.usingLine);
    m_interaction->exec(dialog);
  }
  return false;
}

// The device the build is for. The compiler has just written it into NAME.SRC, which is
// fresher than what the settings file holds from an earlier build; the settings file keeps it.
bool MainWindow::determinePicType(const std::string& base, bool preferSource) {
  const std::string source = tabPath(0);
  std::string stored = readPicType(source, "");
  std::string fromSrc;
  if (preferSource || stored.empty())
    fromSrc = deviceFromSource(readLines(base + ".SRC").value_or(std::vector<std::string>{}));
  m_picType = fromSrc.empty() ? stored : fromSrc;
  if (std::string reason; !fromSrc.empty() && fromSrc != stored && !writePicType(source, fromSrc, &reason))
    m_interaction->error(this, saveProblem(settingsFileName(source), reason));
  if (m_picType.empty()) {
    m_interaction->error(this, kPicTypeMissing);
    return false;
  }
  return true;
}

void MainWindow::compile() {
  takeBookmarks();
  runFullBuild();
  restoreBookmarks();
}

void MainWindow::compileAndProgram() {
  takeBookmarks();
  const bool built = runFullBuild();
  restoreBookmarks();
  if (built) startProgrammer();
}

void MainWindow::rebuildAll() { compile(); }

bool MainWindow::runFullBuild() {
  if (m_busy) return false;
  BusyGuard guard(m_busy, {menuBar(), m_toolBar});
  const int tab = m_current;
  int line = 0, column = 0;
  m_tabs[tab].editor->getCursorPosition(&line, &column);
  const int top = m_tabs[tab].editor->firstVisibleLine();

  writeProject(false);
  saveFile();
  m_errorLine = 0;
  const BuildOutcome outcome = m_build.runFull(
      isEmptyTabName(m_tabs[0].fileName) ? std::string() : tabPath(0),
      [this](const std::string& base) {
        determinePicType(base, true);
        return m_picType;
      });
  if (outcome.sourceMissing) missingInput(outcome.missingFile);
  else if (outcome.anyStepRan)
    reportStep(outcome.decidingStep, outcome.base, stepInfo(outcome.decidingStep.step).module,
               stepInfo(outcome.decidingStep.step).quiet);
  if (outcome.startCode < 32) reportStartFailure(outcome.startCode);
  m_errorLine = outcome.errorLine;
  m_errorExtension = outcome.errorExtension;
  // An old figure would belong to another build.
  m_panels[4]->setText(q(outcome.sizeLine));
  // The tools have written new files (and tab 8 may now show the error file).
  loadTabFiles();
  if (m_errorLine > 0) {
    showErrorLine(outcome.base);
  } else {
    showTab(tab);
    m_tabs[tab].editor->setFirstVisibleLine(top);
    m_tabs[tab].editor->setCursorPosition(line, column);
  }
  return outcome.built();
}

void MainWindow::showErrorLine(const std::string& base) {
  const std::string wanted = base + m_errorExtension;
  for (int t = 0; t < kTabCount; ++t) {
    if (isEmptyTabName(m_tabs[t].fileName) || !iequals(tabPath(t), wanted)) continue;
    showTab(t);
    TavEditor* e = m_tabs[t].editor;
    const int line = m_errorLine - 1;
    // Selected from its end back to its start, so that the caret stands on the line itself.
    QString text = e->text(line);
    while (text.endsWith('\n') || text.endsWith('\r')) text.chop(1);
    e->setSelection(line, text.size(), line, 0);
    e->ensureLineVisible(line);
    e->setFocus();
    return;
  }
}

void MainWindow::runSingleStep(BuildStep step) {
  if (m_busy) return;
  BusyGuard guard(m_busy, {menuBar(), m_toolBar});
  saveFile();
  const std::string base = mainBase();
  BuildChain::deleteErrorFile(base);
  if (base.empty() || !BuildChain::inputExists(step, base)) {
    missingInput(base + stepInfo(step).inputExtension);
  } else {
    StepResult r = m_chain.runStep(step, base);
    if (r.startCode < 32) reportStartFailure(r.startCode);
    // The single steps name the pager "Page-Modul" and always show their outcome.
    reportStep(r, base, step == BuildStep::Pager ? "Page-Modul" : stepInfo(step).module, false);
  }
}

void MainWindow::runCompilerStep() { runSingleStep(BuildStep::Compiler); }
void MainWindow::runPagerStep() { runSingleStep(BuildStep::Pager); }
void MainWindow::runAssemblerStep() { runSingleStep(BuildStep::Assembler); }

void MainWindow::showStepMenu() { m_stepMenu->popup(QCursor::pos()); }

// ---------------------------------------------------------------- programmer and tools

void MainWindow::startTool(Tool tool, const std::string& argument) {
  std::vector<std::string> args;
  if (!argument.empty()) args.push_back(argument);
  Started started = m_tools.start(tool, toolPath(m_programFolder, tool), args, m_programFolder);
  if (!started.ok()) reportStartFailure(started.code);
}

void MainWindow::startProgrammer() {
  if (m_settings.kyRur16) {
    m_tools.close(Tool::Debugger);
    // The programmer already runs for this editor: it stays as it is, no second one.
    if (m_tools.running(Tool::Programmer)) return;
    const std::string base = mainBase();
    const std::string obj = resolveFile(base + ".OBJ");
    if (base.empty() || !fileExists(obj)) {
      // The programmer still opens, empty, to read or erase a part.
      missingInput(base + ".OBJ");
      startTool(Tool::Programmer, "");
      return;
    }
    // Writing a program older than the text on screen would leave the user debugging the wrong one.
    std::error_code ec;
    const auto objTime = fs::last_write_time(obj, ec);
    const auto sourceTime = fs::last_write_time(resolveFile(tabPath(0)), ec);
    if (m_tabs[0].editor->isModified() || (!ec && objTime < sourceTime)) {
      m_interaction->error(this, q(m_texts.message(kMsgObjOutdated) + " " + obj));
      return;
    }
    startTool(Tool::Programmer, obj);
  }
  if (m_settings.picKit2) {
    m_tools.close(Tool::Debugger);
    const std::string base = mainBase();
    if (!fileExists(base + ".hex")) {
      missingInput(base + ".hex");
      return;
    }
    if (!determinePicType(base, false)) return;
    startPk2cmd(pk2cmdProgramArgs(m_picType, base), m_shift);
  }
}

// pk2cmd gets its arguments as arguments; with Shift its report goes to "pk2rep.txt" in the
// program folder, as a redirection of its output, not through a batch file.
void MainWindow::startPk2cmd(const std::vector<std::string>& args, bool toReportFile) {
  auto pk2cmd = findPk2cmd(m_programFolder);
  if (!pk2cmd) {
    reportStartFailure(kStartNotFound);
    return;
  }
  QProcess process;
  process.setProgram(q(*pk2cmd));
  QStringList list;
  for (const auto& a : args) list << q(a);
  process.setArguments(list);
  process.setWorkingDirectory(q(m_programFolder));
  if (toReportFile) process.setStandardOutputFile(q(m_programFolder + "pk2rep.txt"));
  if (!process.startDetached()) reportStartFailure(kStartNotExecutable);
}

void MainWindow::choosePrommer(bool kyRur16) {
  m_settings.kyRur16 = kyRur16;
  m_settings.picKit2 = !kyRur16;
  findChild<QAction*>("KyPRG161")->setChecked(kyRur16);
  findChild<QAction*>("PICkit21")->setChecked(!kyRur16);
  if (std::string reason; !writeSettingsFile(m_settingsFolder, m_settings, &reason))
    m_interaction->error(this, saveProblem(m_settingsFolder + kTavIni, reason));
  setToolAvailability();
  startProgrammer();
}

void MainWindow::useKyRur16() { choosePrommer(true); }
void MainWindow::usePicKit2() { choosePrommer(false); }

void MainWindow::switchTargetOn() {
  if (determinePicType(mainBase(), false)) startPk2cmd(pk2cmdTargetArgs(m_picType, true), false);
}

void MainWindow::switchTargetOff() {
  if (determinePicType(mainBase(), false)) startPk2cmd(pk2cmdTargetArgs(m_picType, false), false);
}

void MainWindow::startDebugger() {
  if (m_tools.running(Tool::Download)) m_tools.close(Tool::Download);
  else if (m_tools.running(Tool::Programmer)) m_tools.close(Tool::Programmer);
  if (m_tools.running(Tool::Debugger)) return;
  startTool(Tool::Debugger, mainBase());
}

void MainWindow::startSimulator() { startTool(Tool::Simulator, mainBase()); }

void MainWindow::startDownload() {
  if (m_tools.running(Tool::Download)) return;
  m_tools.close(Tool::Debugger);
  const std::string base = mainBase();
  if (fileExists(base + ".OBJ") || fileExists(base + ".HEX")) {
    startTool(Tool::Download, base);
  } else {
    m_interaction->error(this, q(m_texts.missingFile(base + ".OBJ") + " or " + base + ".HEX"));
  }
}

}  // namespace ky::tav
