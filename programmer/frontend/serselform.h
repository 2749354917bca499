// TSerSel: the port-selection dialog "Serielle Schnittstelle" for a TSerial.
#pragma once
#include <QDialog>
#include <QString>

namespace ky {
class TSerial;
}
class QComboBox;

// The dialog's texts in the chosen language; an empty one keeps the German caption.
struct SerSelCaptions {
  QString title, ok, cancel, noPort;
};

class TFormSerSel : public QDialog {
  Q_OBJECT
 public:
  TFormSerSel(ky::TSerial& serial, const SerSelCaptions& captions = {}, QWidget* parent = nullptr);
  // The port chosen in the list (0 when "keine").
  int chosenPort() const;

 private:
  ky::TSerial& m_serial;
  QComboBox* m_ports = nullptr;
};

class TSerSel {
 public:
  explicit TSerSel(ky::TSerial& serial, SerSelCaptions captions = {})
      : m_serial(serial), m_captions(std::move(captions)) {}
  // Shows the dialog; on "&Ok" the port becomes the serial component's port, if it exists.
  bool Execute(QWidget* parent);

 private:
  ky::TSerial& m_serial;
  SerSelCaptions m_captions;
};
