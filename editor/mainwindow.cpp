/*
 * Builds and runs the editor's main window. The constructor creates eight editor tabs, the menus
 * and speed buttons from their tables, the status bar and the floating panels, and connects them.
 * The real start waits for the first show: startUp then opens the last project or the command-line
 * file, reads settings and texts, restores bookmarks and starts a 250 ms timer whose refreshStatus
 * keeps the title, undo state and status panels in step with the current tab. An application-wide
 * event filter sends key presses in this window's editors through handleKey first. Closing asks to
 * save, then writes bookmarks, fold state, project lines and the last project.
 */
#include "editor/mainwindow.h"

#include <filesystem>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDate>
#include <QKeyEvent>
#include <QLabel>
#include <QLibraryInfo>
#include <QListWidget>
#include <QLocale>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProcess>
#include <QStackedWidget>
#include <QStandardPaths>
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

#include "editor/mainwindowparts.h"

namespace ky::tav {

using namespace windowparts;

namespace {

constexpr int kStatusInterval = 250;  // ms, as the status bar follows the caret

// The programs of the Utility menu, by the action that starts them.
struct UtilityProgram {
  // `action` is the object name of the menu entry to enable; `file` is the program's name in the
  // program folder, checked in setToolAvailability.
  const char* action;
  const char* file;
};
constexpr UtilityProgram kUtilities[] = {{"DuraDidi1", "DuraDidi"},
                                         {"VEREzovacterDesigner1", "VerEzov"},
                                         {"N7SegmentPatternDesigner1", "Zar7Adoz"}};

}  // namespace

// Without an interaction object the window shows real Qt boxes. These initialisers use
// m_programFolder and m_chain, which works only while those members are declared before the ones
// that use them.
MainWindow::MainWindow(std::string programFolder, std::unique_ptr<Interaction> interaction, QWidget* parent)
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
  // While the tool chain waits for a program it calls this pump, so the window keeps handling
  // events, for at most 20 ms per call.
  m_chain.setPump([] { QCoreApplication::processEvents(QEventLoop::AllEvents, 20); });
  m_font = QFont(q(kDefaultFontName), kDefaultFontSize);
  createEditors();
  createMenus();
  createSpeedButtons();
  createStatusBar();
  createPanels();
  connectPanels();
  resize(900, 640);
  // Filters every event of the application, so keys reach handleKey before any editor; the
  // destructor removes the filter again.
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
  // Each tab has its own editor in the stack, named PlusMemo1 to PlusMemo8; the tab bar only
  // switches which one is shown, through showTab.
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
  // Entries are handled in table order. A submenu must come before its own entries, since they
  // find their menu by object name.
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
  // KyPRG161 starts checked; startUp later sets it from the settings.
  findChild<QAction*>("KyPRG161")->setChecked(true);
  menuNamed("Utility1")->setToolTipsVisible(true);  // a missing program says so on its entry
  connect(m_popup, &QMenu::aboutToShow, this, &MainWindow::preparePopup);
  installPicParameterEntry(
      *findChild<QAction*>("PICParameter1"), *m_popup, [this] { return editor(m_current); }, m_programFolder,
      *m_interaction, m_texts, this);
  for (auto& tab : m_tabs) {
    tab.editor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tab.editor, &QWidget::customContextMenuRequested, this, [this, e = tab.editor](const QPoint& p) {
      // The caret goes where the mouse is, so that the menu acts on that line; a
      // selection clicked into stays for cut and copy.
      const long at = e->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMPOINT,
                                       static_cast<unsigned long>(p.x()), static_cast<long>(p.y()));
      // Right-clicking at 30 inside a selection of 20..40 keeps the selection; clicking at 50, or
      // with no selection, moves the caret to 50.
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
  // Text-only buttons, whose captions are translated together with the menus in applyLocalisation.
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
  // Null if the table has no button of that name.
  m_stepButton = bar->findChild<QToolButton*>("SpeedButton7");
}

void MainWindow::createPanels() {
  m_findDialog = new TFindDialog(this, false, m_texts);
  m_replaceDialog = new TFindDialog(this, true, m_texts);
  m_autoComplete = new QListWidget(centralWidget());
  m_autoComplete->setObjectName("AutoComplete");
  m_autoComplete->setSortingEnabled(true);
  m_autoComplete->resize(140, 120);
  // NoFocus keeps the caret and the keys in the editor while the list is open; handleKey passes
  // the list's keys to it.
  m_autoComplete->setFocusPolicy(Qt::NoFocus);
  m_autoComplete->hide();
  m_charTable = new CharTablePanel(centralWidget());
  m_lcdPanel = new LcdFontPanel(centralWidget());
  m_docList = new DocListPanel(centralWidget());
}

QString MainWindow::statusPanel(int n) const { return m_panels[n - 1]->text(); }

void MainWindow::createStatusBar() {
  // The last panel has no minimum width and gets stretch 1, so it fills the rest of the bar.
  const int widths[] = {70, 80, 100, 90, 70, 0};
  for (int i = 0; i < 6; ++i) {
    m_panels[i] = new QLabel(q(kEmptyTab), this);
    m_panels[i]->setObjectName(QString("Panel%1").arg(i + 1));
    if (widths[i]) m_panels[i]->setMinimumWidth(widths[i]);
    statusBar()->addWidget(m_panels[i], widths[i] ? 0 : 1);
  }
  m_timer1 = new QTimer(this);
  m_timer1->setObjectName("Timer1");
  // The timer is started only at the end of startUp.
  m_timer1->setInterval(kStatusInterval);
}

void MainWindow::connectPanels() {
  connect(m_tabBar, &QTabBar::currentChanged, this, &MainWindow::showTab);
  for (TFindDialog* d : {m_findDialog, m_replaceDialog})
    connect(d, &TFindDialog::findNext, this, &MainWindow::findNext);
  connect(m_replaceDialog, &TFindDialog::replace, this, &MainWindow::replaceFound);
  // Auto-completion looks at the word once the letter has entered it; tab 1 only.
  connect(m_tabs[0].editor, &QsciScintillaBase::SCN_CHARADDED, this, [this](int ch) {
    // Only ASCII letters open or update the list; other characters leave it as it is.
    if (m_settings.autoComplete && std::isalpha(ch) && ch < 128) showAutoComplete(m_tabs[0].editor);
  });
  connect(m_autoComplete, &QListWidget::itemActivated, this, [this] { takeCompletion(m_tabs[0].editor); });
  connect(m_docList, &DocListPanel::documentChosen, this,
          [this](const QString& controller, const QString& document) {
            // Documents are looked up in the DOC folder under the program folder. An empty name, a
            // missing file and a failed open all give the same error, with the controller and the
            // path.
            const std::string path = resolveFile(m_programFolder + "DOC/" + document.toStdString());
            if (document.isEmpty() || !fileExists(path) || !openDocument(path))
              m_interaction->error(this, q(m_texts.message(kMsgNoPdf) + " : " + s(controller) + " " + path));
          });
  connect(m_timer1, &QTimer::timeout, this, &MainWindow::refreshStatus);
}

// ---------------------------------------------------------------- start-up and closing

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // startUp is queued rather than called, so it runs after the window has appeared; m_activated
  // keeps later shows from running it again.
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
  // The fresh editors count as unmodified before anything is loaded.
  for (auto& tab : m_tabs) tab.editor->setModified(false);
  if (m_startFile.empty()) readLastProject();
  else openStartFile();
  // Status panel 6 shows the project name until the first refreshStatus replaces it with the file
  // name.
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
  // The defaults are the nameless project in the program folder; each early return below keeps
  // whatever has been set up to that point.
  m_projectName = kNoname;
  m_projectFolder = m_programFolder;
  auto last = ky::tav::readLastProject(m_settingsFolder);
  if (!last) return;
  if (!last->folder.empty()) m_projectFolder = last->folder;
  // A name shorter than two characters opens no project.
  if (last->name.size() < 2) return;
  std::string pcl = m_projectFolder + last->name + ".pcl";
  // A single source leaves no project file (see writeProjectLines): it opens as it was opened.
  if (const std::string source = m_projectFolder + last->name + ".bas";
      !fileExists(pcl) && fileExists(source)) {
    m_startFile = resolveFile(source);
    m_projectName = last->name;
    return;
  }
  // A missing project file is reported, and the project stays nameless.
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
  // Only a missing .pcl is refused, and the last project opens instead; a missing source stays and
  // is created by the first save. A path shorter than four characters is compared as a whole.
  if (iequals(upper(m_startFile).substr(m_startFile.size() >= 4 ? m_startFile.size() - 4 : 0), ".PCL") &&
      !fileExists(m_startFile)) {
    m_interaction->error(this, q(m_texts.missingFile(m_startFile)));
    m_startFile.clear();
    readLastProject();
  }
}

void MainWindow::loadStartFile() {
  const std::string path = resolveFile(m_startFile);
  // A project file has already been opened as the project; only sources go into a tab.
  if (iequals(upper(path).substr(path.size() >= 4 ? path.size() - 4 : 0), ".PCL")) return;
  // A file that is already in a tab is just shown; full paths are compared without regard to case.
  for (int t = 0; t < kTabCount; ++t)
    if (!isEmptyTabName(m_tabs[t].fileName) && iequals(tabPath(t), path)) {
      showTab(t);
      return;
    }
  // Otherwise the file goes into the first empty tab, or into the first tab when all eight are in
  // use, taking that tab's place.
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
  // Set while the close goes on; it is reset if the user cancels at the save question.
  m_closing = true;
  // std::exchange reads and clears the flag, so an answer given earlier skips the save question
  // for this one close only.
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
  // A failure to record the last project is reported, but it does not stop the close.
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
  // Events of an editor's child widgets count as the editor's own, and editors of other windows
  // are ignored.
  if (!editor && watched && watched->parent()) editor = qobject_cast<TavEditor*>(watched->parent());
  if (editor && editor->window() != this) editor = nullptr;
  // Only key presses addressed to the editor widget itself go to handleKey, not those of its
  // children.
  if (editor && event->type() == QEvent::KeyPress && watched == editor &&
      handleKey(editor, static_cast<QKeyEvent*>(event)))
    return true;
  if (event->type() == QEvent::MouseButtonPress) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    auto* widget = qobject_cast<QWidget*>(watched);
    // Any click in the first editor closes the completion list, which only that editor opens.
    if (editor == m_tabs[0].editor) m_autoComplete->hide();
    // A middle click anywhere in this window asks for help on the word at the current tab's caret,
    // not at the click, and is swallowed.
    if (mouse->button() == Qt::MiddleButton && widget && widget->window() == this) {
      contextHelp(wordAtCaret(m_tabs[m_current].editor));
      return true;
    }
  }
  // m_shift follows Shift on every key event of the application, whatever widget receives it.
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
    auto* key = static_cast<QKeyEvent*>(event);
    bool shiftKey = key->key() == Qt::Key_Shift;
    bool held = key->modifiers().testFlag(Qt::ShiftModifier);
    // The Shift key itself reports its own state only after the event.
    if (shiftKey) held = event->type() == QEvent::KeyPress;
    m_shift = held;
  }
  // Events not swallowed above go on to their target.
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
  for (const char* n :
       {"Compiler1", "neucompilieren1", "KyBAS162", "KyBAS161", "KyBAS163", "SpeedButton1", "SpeedButton7"})
    enable(n, compiler);
  for (const char* n : {"KyPAGE2", "KyPAGE1", "KyPAGE3"}) enable(n, available(a, Tool::Pager));
  for (const char* n : {"KyASS162", "KyASS161", "KyASS163"}) enable(n, available(a, Tool::Assembler));
  // The programmer entries stay enabled while m_settings.kyRur16 is off, even without the
  // programmer tool.
  for (const char* n : {"Prommer1", "KyPRG161", "SpeedButton2"})
    enable(n, available(a, Tool::Programmer) || !m_settings.kyRur16);
  for (const char* n : {"Debug1", "SpeedButton3"}) enable(n, available(a, Tool::Debugger));
  for (const char* n : {"Simulator1", "SpeedButton4"}) enable(n, available(a, Tool::Simulator));
  for (const char* n : {"Download1", "SpeedButton5"}) enable(n, available(a, Tool::Download));
  // A utility entry is enabled when its program file exists. A missing one gets the missing path
  // as its tooltip, which shows because Utility1 has tooltips on.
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
  // The first call stores the current caption under the property and later calls return the stored
  // one, so captions always restart from the first text seen.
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
  // The texts restart from EditorTexts' defaults before the file's entries are applied.
  m_texts = EditorTexts();
  auto entries = readLocalisationFile(resolveFile(m_programFolder + localisationFileFor(m_language)));
  m_texts.apply(entries);
  for (const char* code : {"DE", "EN"})
    if (auto* a = findChild<QAction*>(q(std::string("Language") + code))) a->setChecked(m_language == code);
  installQtTranslation();
  for (TFindDialog* d : {m_findDialog, m_replaceDialog}) d->setTexts(m_texts);
  // The speed buttons' captions stand in for pictures: they follow the language as well.
  m_toolBar->setWindowTitle(q(m_texts.dialog("Panel1", s(m_toolBar->windowTitle()))));
  // Each button caption is looked up in the Panel1 texts by its German caption.
  for (auto* button : m_toolBar->findChildren<QToolButton*>())
    button->setText(q(m_texts.dialog("Panel1", s(button->text()))));
  m_charTable->setTexts(m_texts);
  m_lcdPanel->setTexts(m_texts);
  m_docList->setTexts(m_texts);
  // An entry naming a menu item sets that item's caption; a TSpeedButton entry sets only the
  // button's tooltip.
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
  // "EN" loads qtbase_en from Qt's translations folder. If the file cannot be loaded, the
  // translator stays removed and Qt's built-in texts show.
  const QString code = q(m_language).toLower();
  if (!m_qtTranslator) m_qtTranslator = new QTranslator(this);
  QCoreApplication::removeTranslator(m_qtTranslator);
  if (m_qtTranslator->load("qtbase_" + code, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(m_qtTranslator);
}

void MainWindow::readSettings() {
  m_settings = readSettingsFile(m_settingsFolder);
  // Without a choice in the settings the desktop's locale decides, each time anew.
  m_language =
      m_settings.language.empty() ? languageForLocale(s(QLocale().name())) : upper(m_settings.language);
}

void MainWindow::updateWindowTitle() {
  // The file in front first, as desktop windows are named after what they show.
  const std::string shown = isEmptyTabName(m_tabs[m_current].fileName)
                                ? std::string()
                                : fileNamePart(m_tabs[m_current].fileName) + " - ";
  // Folder and name are joined directly, as elsewhere in this file, so m_projectFolder ends with a
  // separator.
  setWindowTitle(q(shown + "Ky_Tav         " + m_texts.dialog("Form1", "Project") + ": " + m_projectFolder +
                   m_projectName));
}

void MainWindow::useGerman() { setLanguage("DE"); }
void MainWindow::useEnglish() { setLanguage("EN"); }

void MainWindow::setLanguage(const std::string& code) {
  // The choice is saved at once. A failed write is reported, but the language still changes for
  // this session.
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
  // On each tick, finished tools are reaped and insertUtilityOutput runs, so both happen at most
  // every 250 ms.
  m_tools.reapFinished();
  insertUtilityOutput();
  TavEditor* e = m_tabs[m_current].editor;
  // Undo stays enabled only while the editor reports changes; an unmodified text disables both
  // Undo and Redo.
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

}  // namespace ky::tav
