/*
 * Builds one non-modal dialog that serves as both the find form and the replace form. The replace
 * field, its label and both replace buttons exist only in replace mode and stay null otherwise,
 * which is why setTexts and replaceText test them. The buttons only emit findNext or replace(all)
 * and leave the searching to whoever listens. Captions are set by setTexts, which can run again to
 * follow a new localisation.
 */
#include "editor/findreplace.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "editor/core/texts.h"

namespace ky::tav {

TFindDialog::TFindDialog(QWidget* parent, bool replaceMode, const EditorTexts& texts)
    : QDialog(parent), m_replace(replaceMode) {
  setObjectName(replaceMode ? "ReplaceDialog1" : "FindDialog1");
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  m_find = new QLineEdit(this);
  m_find->setObjectName("FindText");
  m_findLabel = new QLabel(this);
  form->addRow(m_findLabel, m_find);
  if (replaceMode) {
    m_replaceWith = new QLineEdit(this);
    m_replaceWith->setObjectName("ReplaceText");
    m_replaceLabel = new QLabel(this);
    form->addRow(m_replaceLabel, m_replaceWith);
  }
  m_case = new QCheckBox(this);
  m_case->setObjectName("MatchCase");
  layout->addLayout(form);
  layout->addWidget(m_case);
  auto* buttons = new QDialogButtonBox(this);
  // The captions start empty; setTexts at the end of the constructor fills them.
  m_next = buttons->addButton(QString(), QDialogButtonBox::ActionRole);
  m_next->setObjectName("FindNext");
  m_next->setDefault(true);
  connect(m_next, &QPushButton::clicked, this, &TFindDialog::findNext);
  if (replaceMode) {
    m_one = buttons->addButton(QString(), QDialogButtonBox::ActionRole);
    m_one->setObjectName("Replace");
    m_all = buttons->addButton(QString(), QDialogButtonBox::ActionRole);
    m_all->setObjectName("ReplaceAll");
    connect(m_one, &QPushButton::clicked, this, [this] { emit replace(false); });
    connect(m_all, &QPushButton::clicked, this, [this] { emit replace(true); });
  }
  m_cancel = buttons->addButton(QString(), QDialogButtonBox::RejectRole);
  m_cancel->setObjectName("Cancel");
  // Cancel only hides the dialog, so the object and the text typed into it survive for the next
  // search.
  connect(m_cancel, &QPushButton::clicked, this, &QDialog::hide);
  layout->addWidget(buttons);
  setTexts(texts);
}

void TFindDialog::setTexts(const EditorTexts& texts) {
  auto t = [&texts](const char* german) {
    // Both modes look their texts up under FindDialog1, whatever object name the dialog was given.
    return QString::fromStdString(texts.dialog("FindDialog1", german));
  };
  setWindowTitle(m_replace ? t("Ersetzen") : t("Suchen"));
  m_findLabel->setText(t("Suchen nach:"));
  if (m_replaceLabel) m_replaceLabel->setText(t("Ersetzen durch:"));
  m_case->setText(t("Groß-/Kleinschreibung beachten"));
  m_next->setText(t("Weitersuchen"));
  if (m_one) m_one->setText(t("Ersetzen"));
  if (m_all) m_all->setText(t("Alle ersetzen"));
  m_cancel->setText(t("Abbrechen"));
}

QString TFindDialog::findText() const { return m_find->text(); }
void TFindDialog::setFindText(const QString& text) { m_find->setText(text); }
// Empty in find mode, where no replace field exists.
QString TFindDialog::replaceText() const { return m_replaceWith ? m_replaceWith->text() : QString(); }
bool TFindDialog::matchCase() const { return m_case->isChecked(); }

}  // namespace ky::tav
