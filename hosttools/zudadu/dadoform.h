// The Zu_Dadu window: port, file, progress bar, messages, Start and Cancel. The download runs on
// a thread of its own; its notes and progress come back through the event loop.
#pragma once
#include <QWidget>
#include <atomic>
#include <thread>

#include "common/messages.h"
#include "hosttools/loader/job.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

class DaduForm : public QWidget {
  Q_OBJECT
 public:
  DaduForm(ky::host::JobRequest request, ky::MessageTable messages, bool german);
  ~DaduForm() override;

  void start();
  void cancelDownload() { m_cancel = true; }
  bool running() const { return m_running; }
  int exitCode() const { return m_exitCode; }
  QString port() const;

 signals:
  void finished(int code);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void showNote(const ky::host::Note& note);
  void showProgress(int done, int total);
  void downloadEnded(int code);

  ky::host::JobRequest m_request;
  ky::MessageTable m_messages;
  QLineEdit* m_portEdit = nullptr;
  QLabel* m_fileLabel = nullptr;
  QProgressBar* m_progress = nullptr;
  QPlainTextEdit* m_log = nullptr;
  QPushButton* m_startButton = nullptr;
  QPushButton* m_cancelButton = nullptr;
  std::atomic<bool> m_cancel{false};
  std::thread m_worker;
  bool m_running = false;
  int m_exitCode = -1;
};
