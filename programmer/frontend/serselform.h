// TSerSel: the port-selection dialog "Serielle Schnittstelle" for a TSerial.
#pragma once
#include <QDialog>
#include <QString>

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
  // The title and the cancel button's caption in the chosen language; empty: the German ones.
  explicit TSerSel(ky::TSerial& serial, QString title = {}, QString cancel = {})
      : m_serial(serial), m_title(std::move(title)), m_cancel(std::move(cancel)) {}
  // Shows the dialog; on "&Ok" the port becomes the serial component's port, if it exists.
  bool Execute(QWidget* parent);

 private:
  ky::TSerial& m_serial;
  QString m_title, m_cancel;
};
