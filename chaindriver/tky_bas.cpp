/*
 * The Qt window of Ky_BAS, which runs the BuildChain inside the GUI thread. showEvent queues
 * FormActivate once, and compiler calls run, which blocks until the chain ends. Meanwhile the pump
 * calls processEvents and the retry tick waits on Timer2 in a nested event loop, so the window
 * repaints and can be closed, and closeEvent then calls stop. Afterwards the form stores the exit
 * code and either closes itself or shows the start failure and the error file, with an "ok" button
 * that closes it.
 */
#include "chaindriver/tky_bas.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFontDatabase>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "common/textfile.h"

namespace {

const char* const kTitle = "++++  Ky_DOD16   PIC BASIC compiler ++++";
const char* const kOwnLine = "Ky suite for Linux";
const QSize kErrorViewSize{600, 320};

QString fromCp1252(const std::string& bytes) { return QString::fromStdString(ky::cp1252ToUtf8(bytes)); }

}  // namespace

TKy_BAS::TKy_BAS(std::string programFolder, ky::DriverOptions options, QWidget* parent)
    : QWidget(parent),
      m_chain(std::make_unique<ky::BuildChain>(std::move(programFolder))),
      m_options(std::move(options)) {
  buildWidgets();
  // Each pump call processes events for at most 20 ms.
  m_chain->setPump([] { QCoreApplication::processEvents(QEventLoop::AllEvents, 20); });
  // The error-file retry is spaced by Timer2's interval, not by the chain's own tick interval.
  m_chain->setTick([this] { waitForTimer2(); });
  connect(m_ok, &QPushButton::clicked, this, &TKy_BAS::Button1Click);
}

TKy_BAS::~TKy_BAS() = default;

void TKy_BAS::buildWidgets() {
  setObjectName("TKy_BAS");
  setWindowTitle("Ky_BAS");

  m_title = new QLabel(kTitle, this);
  m_title->setObjectName("Label1");
  QPalette red = m_title->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  m_title->setPalette(red);
  QFont big = m_title->font();
  big.setBold(true);
  big.setPointSize(big.pointSize() + 4);
  m_title->setFont(big);

  m_ownLine = new QLabel(kOwnLine, this);
  m_ownLine->setObjectName("Label2");

  m_errorFeld = new QPlainTextEdit(this);
  m_errorFeld->setObjectName("ErrorFeld");
  m_errorFeld->setReadOnly(true);
  m_errorFeld->setLineWrapMode(QPlainTextEdit::NoWrap);
  m_errorFeld->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  m_errorFeld->hide();

  m_ok = new QPushButton("ok", this);
  m_ok->setObjectName("Button1");
  m_ok->hide();

  m_timer2 = new QTimer(this);
  m_timer2->setObjectName("Timer2");
  m_timer2->setInterval(ky::BuildChain::kDefaultTick);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_title, 0, Qt::AlignHCenter);
  layout->addWidget(m_ownLine, 0, Qt::AlignHCenter);
  layout->addWidget(m_errorFeld, 1);
  layout->addWidget(m_ok, 0, Qt::AlignRight);
}

void TKy_BAS::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The chain runs once, after the window has appeared, so the title is visible meanwhile.
  if (!m_activated) {
    m_activated = true;
    // A zero-delay single shot runs after the show event returns, so the window is painted before
    // the chain blocks.
    QTimer::singleShot(0, this, &TKy_BAS::FormActivate);
  }
}

void TKy_BAS::closeEvent(QCloseEvent* event) {
  // Closing while a tool runs ends that tool rather than leaving it behind.
  if (m_chainRunning) m_chain->stop();
  event->accept();
}

void TKy_BAS::FormActivate() {
  // Becomes false when the window was closed between showing and this queued call.
  if (!isVisible()) {  // closed before the chain began: build nothing
    m_chainDone = true;
    return;
  }
  compiler();
}

void TKy_BAS::compiler() {
  // The flag is set only while run executes, so closeEvent calls stop only then.
  m_chainRunning = true;
  m_result = m_chain->run(m_options.name);
  m_chainRunning = false;
  m_chainDone = true;
  // Set even if the window was closed meanwhile; a stopped build has failed and exits with
  // kExitFailed.
  m_exitCode = m_result.failed ? ky::kExitFailed : ky::kExitBuilt;
  if (!isVisible()) return;  // closed by the user while the chain ran
  // A failed start shows its message box first; the build has then failed too, so the error file
  // is shown after it.
  if (m_result.startFailed()) showStartFailure(m_result.startCode);
  if (!m_result.failed) {
    close();
    return;
  }
  showErrorFile();
}

void TKy_BAS::showStartFailure(int startCode) {
  QApplication::beep();
  QMessageBox box(QMessageBox::Critical, "Error", QString::fromStdString(ky::startFailureMessage(startCode)),
                  QMessageBox::Ok, this);
  box.setObjectName("StartFailure");
  std::vector<std::string> problems = ky::chainProblems(m_result);
  // Only the first problem fits the box.
  if (!problems.empty()) box.setInformativeText(QString::fromStdString(problems.front()));
  box.exec();
}

void TKy_BAS::showErrorFile() {
  QStringList lines;
  // After a failed start the message box has already said what went wrong.
  if (!m_result.startFailed())
    for (const std::string& p : ky::chainProblems(m_result)) lines << QString::fromStdString("Ky_BAS: " + p);
  for (const std::string& line : m_result.errorFileLines()) lines << fromCp1252(line);
  m_errorFeld->setPlainText(lines.join('\n'));
  m_errorFeld->show();
  // The window only grows, to at least 600 by 320, never shrinks.
  resize(std::max(width(), kErrorViewSize.width()), std::max(height(), kErrorViewSize.height()));
  QApplication::beep();
  m_ok->show();
  m_ok->setFocus();
}

void TKy_BAS::waitForTimer2() {
  QEventLoop loop;
  // The nested loop ends at Timer2's next timeout and keeps handling events until then; stopping
  // the timer afterwards keeps it from firing between ticks.
  connect(m_timer2, &QTimer::timeout, &loop, &QEventLoop::quit);
  m_timer2->start();
  loop.exec();
  m_timer2->stop();
}

void TKy_BAS::Button1Click() { close(); }
