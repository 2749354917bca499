// The Di_Rezor window: the BASIC source (the main file and its include files) with the line the
// chip stands at, breakpoints set by clicking the margin, Run, Step, Stop, "run to this line",
// and the DEFINEd variables, read at each stop and changed by editing a value.
#pragma once
#include <QWidget>
#include <memory>

#include "hosttools/debugger/session.h"
#include "hosttools/debugger/start.h"
#include "programmer/serial/serial.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QTimer;
class QsciScintilla;

class RezorForm : public QWidget {
  Q_OBJECT
 public:
  RezorForm(ky::host::DebugStart start, const ky::host::DebugProgram& program, ky::host::ProgramFault fault);
  ~RezorForm() override;

  // Opens the port and waits for the chip once the window shows.
  void connectLater();
  bool connectNow();
  int exitCode() const { return m_exitCode; }

  // The actions behind the buttons and the margin, for the tests as for the user.
  void toggleBreakpoint(int file, int line);
  void runProgram(std::optional<unsigned> alsoAt = {});
  void runToLine(int file, int line);
  void stepProgram();
  void stopProgram();
  // Writes the value typed into row `row` of the variables panel.
  bool setVariable(int row, const QString& text);
  // Milliseconds the last reading of the variables panel took.
  long lastReadMs() const { return m_lastReadMs; }
  // The line the margin shows as current (-1: none) in the file shown.
  int currentLine() const;
  void showFile(int file);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void stoppedAt();
  void refreshVariables();
  void refreshMarkers();
  void linkFault(ky::host::LinkStatus status, const QString& what);
  void say(const QString& text, bool error = false);
  void setRunning(bool running);
  void poll();

  ky::host::DebugStart m_start;
  const ky::host::DebugProgram& m_program;
  ky::TSerial m_port;
  std::unique_ptr<ky::host::DebugSession> m_session;
  QComboBox* m_files = nullptr;
  QsciScintilla* m_source = nullptr;
  QTableWidget* m_variables = nullptr;
  QLabel* m_status = nullptr;
  QPushButton *m_run = nullptr, *m_step = nullptr, *m_stop = nullptr, *m_runTo = nullptr;
  QTimer* m_poll = nullptr;
  int m_shownFile = 0;
  bool m_filling = false;
  bool m_dead = true;  // no session: the buttons do nothing
  int m_exitCode = 0;
  long m_lastReadMs = 0;
};
