/*
 * Lets the user pick the serial port from the serial component's list of ports. TFormSerSel fills
 * a combo box whose item data are port numbers counted from 1; when the list is empty it shows a
 * single "keine" item with 0. TSerSel::Execute builds the form with its captions, runs it modally,
 * and on Ok sets the chosen port only if portExists accepts it.
 */
#include "serselform.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "programmer/serial/serial.h"

TFormSerSel::TFormSerSel(ky::TSerial& serial, const SerSelCaptions& captions, QWidget* parent)
    : QDialog(parent), m_serial(serial) {
  // An empty chosen caption falls back to the German text.
  auto caption = [](const QString& chosen, const char* german) {
    return chosen.isEmpty() ? QString(german) : chosen;
  };
  setObjectName("FormSerSel");
  setWindowTitle(caption(captions.title, "Serielle Schnittstelle"));
  m_ports = new QComboBox(this);
  m_ports->setObjectName("ComboBox1");
  const auto& ports = serial.Ports();
  // The port at list index i gets number i + 1, so the second entry is port 2. findData preselects
  // the current port; when that port is absent, the first item stays selected.
  for (size_t i = 0; i < ports.size(); ++i) m_ports->addItem(QString::fromStdString(ports[i]), int(i + 1));
  if (ports.empty()) m_ports->addItem(caption(captions.noPort, "keine"), 0);
  int current = m_ports->findData(serial.COMPort());
  if (current >= 0) m_ports->setCurrentIndex(current);

  auto* ok = new QPushButton(caption(captions.ok, "&Ok"), this);
  ok->setObjectName("BitBtnOk");
  auto* cancel = new QPushButton(caption(captions.cancel, "&Abbruch"), this);
  cancel->setObjectName("BitBtnAbbruch");
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_ports);
  layout->addLayout(buttons);
}

int TFormSerSel::chosenPort() const { return m_ports->currentData().toInt(); }

bool TSerSel::Execute(QWidget* parent) {
  TFormSerSel form(m_serial, m_captions, parent);
  if (form.exec() != QDialog::Accepted) return false;
  int port = form.chosenPort();
  // Ok returns true even when the port, e.g. 0 for "keine", does not exist and nothing changes;
  // Cancel returns false.
  if (m_serial.portExists(port)) m_serial.setCOMPort(port);
  return true;
}
