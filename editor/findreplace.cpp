#include "editor/findreplace.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ky::tav {

TFindDialog::TFindDialog(QWidget* parent, bool replaceMode) : QDialog(parent), m_replace(replaceMode) {
  setObjectName(replaceMode ? "ReplaceDialog1" : "FindDialog1");
  setWindowTitle(replaceMode ? "Ersetzen" : "Suchen");
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  m_find = new QLineEdit(this);
  m_find->setObjectName("FindText");
  form->addRow("Suchen nach:", m_find);
  if (replaceMode) {
    m_replaceWith = new QLineEdit(this);
    m_replaceWith->setObjectName("ReplaceText");
    form->addRow("Ersetzen durch:", m_replaceWith);
  }
  m_case = new QCheckBox("Groß-/Kleinschreibung beachten", this);
  m_case->setObjectName("MatchCase");
  layout->addLayout(form);
  layout->addWidget(m_case);
  auto* buttons = new QDialogButtonBox(this);
  auto* next = buttons->addButton("Weitersuchen", QDialogButtonBox::ActionRole);
  next->setObjectName("FindNext");
  next->setDefault(true);
  connect(next, &QPushButton::clicked, this, &TFindDialog::findNext);
  if (replaceMode) {
    auto* one = buttons->addButton("Ersetzen", QDialogButtonBox::ActionRole);
    one->setObjectName("Replace");
    auto* all = buttons->addButton("Alle ersetzen", QDialogButtonBox::ActionRole);
    all->setObjectName("ReplaceAll");
    connect(one, &QPushButton::clicked, this, [this] { emit replace(false); });
    connect(all, &QPushButton::clicked, this, [this] { emit replace(true); });
  }
  auto* cancel = buttons->addButton("Abbrechen", QDialogButtonBox::RejectRole);
  cancel->setObjectName("Cancel");
  connect(cancel, &QPushButton::clicked, this, &QDialog::hide);
  layout->addWidget(buttons);
}

QString TFindDialog::findText() const { return m_find->text(); }
void TFindDialog::setFindText(const QString& text) { m_find->setText(text); }
QString TFindDialog::replaceText() const { return m_replaceWith ? m_replaceWith->text() : QString(); }
bool TFindDialog::matchCase() const { return m_case->isChecked(); }

}  // namespace ky::tav
