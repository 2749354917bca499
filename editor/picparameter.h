// TPicParameter: the DEFINE DEVICE line edited with the mouse. The form shows and edits a
// PicParameterModel; the device facts come from the program folder's device files.
#pragma once
#include <QDialog>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "editor/core/picparameter.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QAction;
class QMenu;
class QRadioButton;
class QTableWidget;

namespace ky::tav {

class EditorTexts;
class Interaction;
class TavEditor;

class TPicParameter : public QDialog {
  Q_OBJECT
 public:
  // `line` is the statement line as it stands in the source.
  // `texts` (German when null) must outlive the dialog.
  TPicParameter(std::string programFolder, const QString& line, Interaction& interaction,
                QWidget* parent = nullptr, const EditorTexts* texts = nullptr);

  void startUp();
  void PicNamenChange();
  void Select_OscChange();
  void PortDblClick(int row, int column);
  void PortSetChange(int entry);
  void PortSelectCell();
  void SetTris();
  void KomparatorClick(int kind, int mode);
  void GroupBox1Click();
  void GroupBox2Click();
  void ButtonOkClick();

  // The line "Einstellungen übernehmen" writes back.
  QString acceptedLine() const { return m_accepted; }
  const PicParameterModel& model() const { return m_model; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct ChoiceControl {
    QComboBox* box;
    Choice PicParameterModel::*choice;
  };

  void createControls();
  void connectControls();
  // The dialog's text for its German form, and for a list entry of the model (whole, or the
  // part in parentheses, as in "RA5 = I/O (Reset intern)").
  QString t(const char* german) const;
  QString entry(const std::string& german) const;
  QString comparatorModeText(int kind, int mode) const;
  QComboBox* addChoice(QGridLayout* grid, int row, const char* name, const QString& caption,
                       Choice PicParameterModel::*choice);
  std::vector<std::string> readProgramFile(const std::string& name);
  void showDevice();
  void showChoices();
  void showPins();
  void showComparator();
  void showLine();
  void closePinList();

  std::string m_programFolder;
  QString m_line;
  Interaction& m_interaction;
  const EditorTexts& m_texts;
  PicParameterModel m_model;
  QString m_accepted;
  bool m_updating = false;

  QLabel* m_original = nullptr;  // Label5
  QLabel* m_composed = nullptr;  // Label10
  QLabel* m_loading = nullptr;
  QComboBox* m_devices = nullptr;  // PicNamen
  QGroupBox* m_propertiesBox = nullptr;
  QGroupBox* m_pinoutBox = nullptr;
  QTableWidget* m_properties = nullptr;
  QLabel* m_pinout = nullptr;
  std::vector<ChoiceControl> m_choices;
  QCheckBox* m_noDefault = nullptr;  // ConfigNoDefault
  QLabel* m_adResult = nullptr;      // "AD-Ergebnis"
  QTableWidget* m_port = nullptr;
  QComboBox* m_pinList = nullptr;  // the list shown over a pin cell
  int m_pinRow = -1, m_pinColumn = -1;
  std::array<QLabel*, kPortCount> m_tris{};
  QLabel* m_adCheck = nullptr;
  QLabel* m_vrefHint = nullptr;
  QGroupBox* m_comparatorBox = nullptr;
  std::array<QCheckBox*, 8> m_comparator1{};
  std::array<QRadioButton*, 8> m_comparator2{}, m_comparator3{};
  QLabel* m_comparatorPicture = nullptr;
};

// Makes `action` of the editors' pop-up menu the "PIC-Parameter" entry: enabled when the word at
// the caret of the current editor is DEVICE; the dialog's line then replaces that caret line as
// one undo step.
void installPicParameterEntry(QAction& action, QMenu& popup, std::function<TavEditor*()> currentEditor,
                              std::string programFolder, Interaction& interaction, const EditorTexts& texts,
                              QWidget* parent);

// Replaces paragraph `line` (without its line end) so that one undo restores it.
bool replaceLine(TavEditor& editor, int line, const QString& text);

}  // namespace ky::tav
