/*
 * A window that runs one download job at a time on a worker thread and shows its notes, progress
 * and exit code. The worker never touches widgets: each hook and the job's end post a call onto
 * the window's thread with a queued invokeMethod, so showNote, showProgress and downloadEnded run
 * there in the order posted. The atomic m_cancel is shared with the job; start clears it, and
 * closing and the destructor set it and then join the worker. m_running holds off a second start
 * until downloadEnded clears it.
 */
#include "dadoform.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

DaduForm::DaduForm(ky::host::JobRequest request, ky::MessageTable messages, bool german)
    : m_request(std::move(request)), m_messages(std::move(messages)) {
  setObjectName("Zu_Dadu");
  setWindowTitle("Zu_Dadu");
  auto* grid = new QGridLayout(this);
  m_portEdit = new QLineEdit(QString::fromStdString(m_request.port), this);
  m_portEdit->setObjectName("portEdit");
  m_fileLabel = new QLabel(QString::fromStdString(m_request.base), this);
  m_fileLabel->setObjectName("fileLabel");
  m_progress = new QProgressBar(this);
  m_progress->setObjectName("progressBar");
  // A range of 0..1 at 0 shows an empty bar until the first progress report sets the real total.
  m_progress->setRange(0, 1);
  m_progress->setValue(0);
  m_log = new QPlainTextEdit(this);
  m_log->setObjectName("messages");
  m_log->setReadOnly(true);
  m_startButton = new QPushButton("Start", this);
  m_startButton->setObjectName("startButton");
  m_cancelButton = new QPushButton(german ? "Abbrechen" : "Cancel", this);
  m_cancelButton->setObjectName("cancelButton");
  // Cancel is enabled only while a job runs: start turns it on and downloadEnded turns it off.
  m_cancelButton->setEnabled(false);
  grid->addWidget(new QLabel("Port:", this), 0, 0);
  grid->addWidget(m_portEdit, 0, 1, 1, 2);
  grid->addWidget(new QLabel(german ? "Datei:" : "File:", this), 1, 0);
  grid->addWidget(m_fileLabel, 1, 1, 1, 2);
  grid->addWidget(m_progress, 2, 0, 1, 3);
  grid->addWidget(m_log, 3, 0, 1, 3);
  grid->addWidget(m_startButton, 4, 1);
  grid->addWidget(m_cancelButton, 4, 2);
  resize(520, 320);

  connect(m_startButton, &QPushButton::clicked, this, &DaduForm::start);
  connect(m_cancelButton, &QPushButton::clicked, this, &DaduForm::cancelDownload);
}

DaduForm::~DaduForm() {
  // The flag is set before the join, so a running job stops at its next block and the thread,
  // which captured this, ends before the object goes away.
  m_cancel = true;
  if (m_worker.joinable()) m_worker.join();
}

QString DaduForm::port() const { return m_portEdit->text().trimmed(); }

void DaduForm::start() {
  if (m_running) return;
  // The previous worker has posted its end but may still be finishing. Joining before the
  // assignment is needed, because assigning to a joinable std::thread terminates the program.
  if (m_worker.joinable()) m_worker.join();
  m_running = true;
  m_cancel = false;
  m_startButton->setEnabled(false);
  m_cancelButton->setEnabled(true);
  m_portEdit->setEnabled(false);
  m_progress->setRange(0, 1);
  m_progress->setValue(0);
  // The port is taken from the edit at each start, so a port typed between runs is the one used.
  m_request.port = port().toStdString();
  ky::host::JobHooks hooks;
  // note is captured by value because the queued call runs later, after this hook has returned.
  hooks.note = [this](const ky::host::Note& note) {
    QMetaObject::invokeMethod(
        this, [this, note] { showNote(note); }, Qt::QueuedConnection);
  };
  hooks.progress = [this](int done, int total) {
    QMetaObject::invokeMethod(
        this, [this, done, total] { showProgress(done, total); }, Qt::QueuedConnection);
  };
  hooks.cancel = &m_cancel;
  // The worker gets its own copy of the request, so later changes to m_request cannot reach a
  // running job; hooks.figures stays null, so no figures are collected.
  m_worker = std::thread([this, hooks, request = m_request] {
    int code = ky::host::runDownloadJob(request, hooks);
    QMetaObject::invokeMethod(
        this, [this, code] { downloadEnded(code); }, Qt::QueuedConnection);
  });
}

void DaduForm::showNote(const ky::host::Note& note) {
  m_log->appendPlainText(QString::fromStdString(ky::host::noteText(m_messages, note)));
}

void DaduForm::showProgress(int done, int total) {
  // A total of 0 shows a full bar: range 0..1 at 1.
  m_progress->setRange(0, total > 0 ? total : 1);
  m_progress->setValue(total > 0 ? done : 1);
}

void DaduForm::downloadEnded(int code) {
  m_running = false;
  m_exitCode = code;
  m_startButton->setEnabled(true);
  m_cancelButton->setEnabled(false);
  m_portEdit->setEnabled(true);
  // finished carries runDownloadJob's exit code, for example 5 when no loader answered.
  emit finished(code);
}

// Closing while a download runs cancels it between two blocks and waits for that (a block
// takes well under a second), so the chip is left in its loader, never half way through a block.
void DaduForm::closeEvent(QCloseEvent* event) {
  m_cancel = true;
  if (m_worker.joinable()) m_worker.join();
  event->accept();
}
