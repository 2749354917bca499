// TSerSel: the port-selection dialog "Serielle Schnittstelle" for a TSerial.
#pragma once
#include <QDialog>

namespace ky { class TSerial; }
class QComboBox;

class TFormSerSel : public QDialog {
  Q_OBJECT
 public:
  TFormSerSel(ky::TSerial& serial, QWidget* parent = nullptr);
  // The port chosen in the list (0 when "keine").
  int chosenPort() const;

 private:
  ky::TSerial& m_serial;
  QComboBox* m_ports = nullptr;
};

class TSerSel {
 public:
  explicit TSerSel(ky::TSerial& serial) : m_serial(serial) {}
  // Shows the dialog; on "&Ok" the port becomes the serial component's port, if it exists.
  bool Execute(QWidget* parent);

 private:
  ky::TSerial& m_serial;
};
