// Du_RAZ16's window: the virtual board beside the BASIC source. The board's parts are views with
// one job each; the simulation (chip, board, script-free run control) is the session under them.
#pragma once
#include <QElapsedTimer>
#include <QMainWindow>
#include <QSet>
#include <QTimer>
#include <map>
#include <memory>

#include "simulator/board/boardrun.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QTableWidget;
class QVBoxLayout;

namespace du {

// The character LCD: dark characters on a green glass.
class LcdView : public QWidget {
  Q_OBJECT
 public:
  LcdView(int lines, int columns, QWidget* parent = nullptr);
  void show(const std::vector<std::string>& lines);
  QString text() const;  // the lines joined by '\n', for tests and the accessible name
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  int m_columns;
  std::vector<std::string> m_lines;
};

// A round lamp, lit or dark.
class LedView : public QWidget {
  Q_OBJECT
 public:
  explicit LedView(QString label, QWidget* parent = nullptr);
  void setLit(bool lit);
  bool lit() const { return m_lit; }
  QSize sizeHint() const override { return {46, 54}; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString m_label;
  bool m_lit = false;
};

// The part with the pins the board uses, each with its level.
class ChipView : public QWidget {
  Q_OBJECT
 public:
  ChipView(QString device, std::vector<std::pair<std::string, std::string>> pins, QWidget* parent = nullptr);
  void setLevels(std::vector<bool> levels);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString m_device;
  std::vector<std::pair<std::string, std::string>> m_pins;
  std::vector<bool> m_levels;
};

class BoardWindow : public QMainWindow {
  Q_OBJECT
 public:
  BoardWindow(std::unique_ptr<ky::board::Session> session, QString base, QWidget* parent = nullptr);
  ~BoardWindow() override;

  bool running() const { return m_running; }
  int currentLine() const { return m_currentLine; }
  const QSet<int>& breakpoints() const { return m_breakpoints; }
  ky::board::Session& session() { return *m_session; }

 public slots:
  void run();
  void pause();
  void step();
  void reset();
  void toggleBreakpoint(int line);
  // Runs `cycles` at once (tests and the fast speed), stopping at a breakpoint.
  void runCycles(uint64_t cycles);
  void keepBoard();
  void openGpsim();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildBoardPanel(QVBoxLayout* layout);
  void buildSourcePanel(QWidget* panel);
  void tick();
  void refresh();
  void showLine();
  void log(const QString& text);
  std::vector<uint32_t> breakAddresses() const;

  std::unique_ptr<ky::board::Session> m_session;
  QString m_base;
  QTimer m_timer;
  QElapsedTimer m_clock;
  uint64_t m_cyclesAtStart = 0;
  uint64_t m_fastChunk = 20000;
  bool m_running = false;
  int m_currentLine = 0;
  QSet<int> m_breakpoints;

  ChipView* m_chip = nullptr;
  LcdView* m_lcd = nullptr;
  std::map<std::string, LedView*> m_leds;
  std::map<std::string, QPlainTextEdit*> m_terminals;
  std::map<std::string, QLabel*> m_speakers;
  QPlainTextEdit* m_eeprom = nullptr;
  QPlainTextEdit* m_source = nullptr;
  QTableWidget* m_variables = nullptr;
  QPlainTextEdit* m_log = nullptr;
  QComboBox* m_speed = nullptr;
  QLabel* m_time = nullptr;
  QPushButton* m_runButton = nullptr;
  QPushButton* m_pauseButton = nullptr;
};

}  // namespace du
