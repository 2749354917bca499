// ProgrammerWindow, the programmer's main window: the memory grid, the configuration word, the
// socket picture, the menus of every operation, the poll of the board and the remote command mode.
// The work itself is done by ky::Operations and ky::ProgrammerLink; this window shows and asks.
// Its object name stays "FormXKy", the documented name of the form.
#pragma once
#include <QMainWindow>
#include <QPersistentModelIndex>
#include <QStringList>
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "common/memimage.h"
#include "common/messages.h"
#include "programmer/frontend/ops/operations.h"
#include "programmer/frontend/ops/remote.h"
#include "programmer/frontend/ops/settings.h"
#include "programmer/frontend/serselform.h"
#include "programmer/link.h"
#include "programmer/serial/serial.h"

class QAction;
class QActionGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableView;
class QTableWidget;
class MemoryImageModel;
class QTimer;
class QWidget;
class SocketPicture;

struct FrontendStart {
  QString programFolder;       // where Ky_RUR16.ini and ky_rur16.txt live
  QString fileArgument;        // the file named on the command line
  QString port;                // a port path given on the command line (replaces COM)
  int device = ky::kNoDevice;  // a device given on the command line (replaces PIC)
  QStringList remoteCommands;  // non-empty: remote mode
};

class ProgrammerWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit ProgrammerWindow(FrontendStart start, QWidget* parent = nullptr);
  ~ProgrammerWindow() override;

  // The start-up: settings, messages, port, programmer search, file, poll.
  void start();

  // Tests and the remote mode answer questions and see reports here instead of in dialogs.
  std::function<bool(const QString& text)> askHook;
  std::function<void(ky::Severity, const QString& text)> reportHook;
  std::function<void(const QString& line)> remoteOutput;
  std::function<std::optional<uint16_t>(uint16_t shown)> calibrationHook;
  // Stands in for the port dialog: the machine's ports in, the chosen path out (nullopt: cancel).
  std::function<std::optional<QString>(const QStringList& ports)> portChoiceHook;

  ky::Operations& operations() { return m_ops; }
  ky::ProgrammerLink& link() { return m_link; }
  ky::MemoryImage& image() { return m_image; }
  const ky::MessageTable& messages() const { return m_messages; }
  int exitCode() const { return m_exitCode; }
  bool remoteMode() const { return m_remote != nullptr; }
  const QString& currentFile() const { return m_fileName; }

  // Menu handlers (public so that the window can be driven like a user would).
  // Loads a file; false (after the message) when it cannot be read whole.
  bool loadFile(const QString& fileName);
  void saveAsking();
  // Writes the current file without asking; false after the message.
  bool saveFile();
  void showDeviceChoice();
  void acceptDeviceChoice();
  void cancelDeviceChoice();
  void chooseDeviceCell(int row, int column);
  void showAndSendConfig();
  void showConfig();
  void pollBoard();
  void reloadIfChanged();
  void exitProgram();
  void showDevice(int device);

 signals:
  void finished(int exitCode);

 protected:
  void closeEvent(class QCloseEvent* event) override;
  void keyPressEvent(class QKeyEvent* event) override;
  void keyReleaseEvent(class QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class FormUi;
  friend class FormUi;

  // Building the window
  void buildMenus();
  void buildCentre();
  void buildConfigGroups(QWidget* parent);
  void buildPanels(QWidget* parent);
  void connectAll();
  void setCaptionsFromMessages();
  ky::LinkEvents linkEvents();

  // Messages and questions
  QString text(int line) const;
  // The port-selection dialog with its captions in the chosen language.
  TSerSel portDialog();
  bool ask(const QString& text);
  void report(ky::Severity severity, const QString& text);

  // Start-up pieces
  void loadSettings();
  void applyPortChoice();
  bool loadStartFile();
  bool checkStartFile();
  QString startFileName() const;
  void goOnline();
  void choosePortAndConnect();
  bool connectQuietly();
  bool choosePort();

  // Grid and views
  void initGrid();
  void refreshGrid();
  void setGridRows();
  void setDataView(bool data);
  void switchCodeData();
  void gridDoubleClicked(const QModelIndex& index);
  void editTyped(const QString& typed);

  // Configuration word
  void configBoxClicked(int box);
  void oscillatorClicked(int value);
  void showConfigCaption();

  // Operations through the frame
  void runOperation(const std::function<bool()>& operation);
  void frame(bool on);
  void rememberFileAge();
  bool partFits();
  std::string firmwareFault() const;
  void showDeviceSizes();

  // Remote mode
  void runNextRemoteCommand();
  void finish(int code);

  FrontendStart m_start;
  ky::FrontendSettings m_settings;
  ky::MessageTable m_messages;
  ky::TSerial m_serial;
  ky::ProgrammerLink m_link;
  ky::MemoryImage m_image;
  std::unique_ptr<FormUi> m_ui;
  ky::Operations m_ops;
  std::unique_ptr<ky::RemoteRunner> m_remote;

  QString m_fileName;
  qint64 m_fileAge = 0;
  bool m_focusRemembered = false;
  bool m_displaying = false;
  bool m_shiftHeld = false;
  bool m_closing = false;
  bool m_quietSearch = false;
  bool m_reportedInStep = false;
  bool m_busy = false;
  bool m_fileLoaded = false;
  bool m_heartbeat = false;
  int m_exitCode = 0;
  QPersistentModelIndex m_editCell;
  std::array<bool, 2> m_protectionTicks{};

  // Controls by their documented names
  QTableView* StringGrid1 = nullptr;
  MemoryImageModel* m_grid = nullptr;
  QTableWidget* StringGrid2 = nullptr;
  QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr;
  QLabel *Label6 = nullptr, *Label7 = nullptr, *Label9 = nullptr, *Label10 = nullptr;
  QLabel *Label12 = nullptr, *Label13 = nullptr, *Label14 = nullptr, *Label21 = nullptr;
  QLabel *NewValueLabel = nullptr, *ValueExampleLabel = nullptr;
  QGroupBox *GroupBox1 = nullptr, *GroupBox2 = nullptr, *GroupBox3 = nullptr;
  std::array<QCheckBox*, ky::kConfigBoxCount> m_boxes{};
  std::array<QRadioButton*, ky::kOscillatorCount> m_oscillators{};
  QWidget *Panel1 = nullptr, *Panel2 = nullptr, *Panel3 = nullptr, *Panel4 = nullptr, *Panel5 = nullptr;
  QPushButton *Button1 = nullptr, *Button2 = nullptr, *Button3 = nullptr, *Button4 = nullptr;
  QPushButton *BitBtn1 = nullptr, *BitBtn2 = nullptr, *Button6 = nullptr;
  QRadioButton *RadioHex8 = nullptr, *RadioHex16 = nullptr;
  QProgressBar* Gauge1 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QLineEdit* Edit2 = nullptr;
  QLabel* StatusPanel0 = nullptr;
  SocketPicture* m_picture = nullptr;
  QTimer *Timer1 = nullptr, *RemoteTimer = nullptr;

  QMenu *Datei1 = nullptr, *Einstellungen1 = nullptr, *Lesen1 = nullptr, *Programmieren1 = nullptr;
  QMenu *Info1 = nullptr, *ProgModus1 = nullptr, *VoltageMenu = nullptr;
  QAction *Laden1 = nullptr, *Speichern1 = nullptr, *Speichernunter1 = nullptr, *FormatdesHexfiles1 = nullptr;
  QAction *Ende1 = nullptr, *Schnittstelle1 = nullptr, *Betriebsspannung1 = nullptr;
  QAction *Default1 = nullptr, *slow1 = nullptr, *Fast1 = nullptr;
  QAction *Baustein1 = nullptr, *LeerTest = nullptr, *Programm1 = nullptr, *EEDaten1 = nullptr;
  QAction *Vergleichen1 = nullptr, *EraseAndCode = nullptr, *EraseAndCodeAndData = nullptr;
  QAction *Code1 = nullptr, *Daten1 = nullptr, *CodeDaten1 = nullptr, *Konfigurationswort1 = nullptr;
  QAction *Loeschen1 = nullptr, *DatumFirmware1 = nullptr, *DatumSoftware1 = nullptr, *Ueber1 = nullptr;
  QAction* Hilfe1 = nullptr;
  QActionGroup* m_voltageGroup = nullptr;
};
