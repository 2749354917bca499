/*
 * Builds the three dialogs that a build and a new project need. TCError shows the error file
 * converted from CP1252. It rereads that file and the state of the error tab each time it is
 * shown, so one dialog can serve later builds. Loading is offered only while that tab holds no
 * file, and both buttons end in OKClick, which loads the tab when its file name contains ".ERR".
 * The captions of TCError and TNeuP are looked up through the localisation texts by their German
 * form.
 */
#include "editor/errordialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/paths.h"
#include "common/textfile.h"
#include "editor/mainwindow.h"

namespace ky::tav {

namespace {

// The tab index that the dialog's own texts call window 8.
constexpr int kErrorTab = 7;

// Six points above the default size, bold, in the given colour; used for both the error headline
// and the no-error headline.
QLabel* bigLabel(const QString& text, QWidget* parent, const QColor& colour) {
  auto* l = new QLabel(text, parent);
  QFont f = l->font();
  f.setPointSize(f.pointSize() + 6);
  f.setBold(true);
  l->setFont(f);
  QPalette p = l->palette();
  p.setColor(QPalette::WindowText, colour);
  l->setPalette(p);
  return l;
}

QString dialogText(const EditorTexts& texts, const char* dialog, const char* german) {
  return QString::fromStdString(texts.dialog(dialog, german));
}

}  // namespace

TCError::TCError(MainWindow& form, const std::string& errorFile, const std::string& module)
    : QDialog(&form), m_form(form), m_errorFile(errorFile) {
  setObjectName("TCError");
  setWindowTitle(t("Fehler"));
  m_title = bigLabel(t("Fehler gefunden"), this, Qt::red);
  m_title->setObjectName("Label1");
  // The module name is looked up as a TCError text, so a name that the localisation does not list
  // is shown unchanged.
  m_label2 = new QLabel(t("by") + " " + QString::fromStdString(form.texts().dialog("TCError", module)), this);
  m_label2->setObjectName("Label2");
  m_errFeld = new QPlainTextEdit(this);
  m_errFeld->setObjectName("ErrFeld");
  m_errFeld->setReadOnly(true);
  m_errFeld->setLineWrapMode(QPlainTextEdit::NoWrap);
  m_errFeld->setFont(QFont("Monospace"));
  m_errMsg = new QPlainTextEdit(t("Fehlerdatei nach") + " \n" + t("Fenster 8 laden?"), this);
  m_errMsg->setObjectName("ErrMsg");
  m_errMsg->setReadOnly(true);
  m_errMsg->setMaximumHeight(48);
  m_errMsg->setEnabled(false);
  m_laden = new QPushButton(t("Ja, Laden"), this);
  m_laden->setObjectName("Laden");
  m_laden->setEnabled(false);
  m_ok = new QPushButton("OK", this);
  m_ok->setObjectName("OK");
  m_ok->setDefault(true);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(m_errMsg, 1);
  buttons->addWidget(m_laden);
  buttons->addWidget(m_ok);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_title);
  layout->addWidget(m_label2);
  layout->addWidget(m_errFeld, 1);
  layout->addLayout(buttons);
  resize(640, 320);

  connect(m_laden, &QPushButton::clicked, this, &TCError::LadenClick);
  connect(m_ok, &QPushButton::clicked, this, &TCError::OKClick);
  startUp();
}

void TCError::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  startUp();
}

void TCError::startUp() {
  // When readLines gives no result, the view is left empty and the dialog still opens.
  auto lines = readLines(m_errorFile).value_or(std::vector<std::string>{});
  QStringList text;
  for (const auto& l : lines) text << QString::fromStdString(cp1252ToUtf8(l));
  m_errFeld->setPlainText(text.join('\n'));
  // With the tab free, OK turns into the "no, do not load" answer; with the tab taken, nothing can
  // be loaded and OK only closes.
  const bool tab8Free = isEmptyTabName(m_form.tabFileName(kErrorTab));
  m_laden->setEnabled(tab8Free);
  m_errMsg->setEnabled(tab8Free);
  m_ok->setText(tab8Free ? t("Nein, nicht laden") : "OK");
}

QString TCError::t(const char* german) const { return dialogText(m_form.texts(), "TCError", german); }

void TCError::LadenClick() {
  // The name is set and the captions refreshed before OKClick, so its .ERR test sees the new file
  // and loads it.
  m_form.setTabFileName(kErrorTab, m_errorFile);
  m_form.updateTabCaptions();
  OKClick();
}

void TCError::OKClick() {
  // The test compares in upper case, so "blink.err" matches. It also loads a .ERR file that was
  // already in the tab when OK was pressed.
  if (upper(m_form.tabFileName(kErrorTab)).find(".ERR") != std::string::npos) m_form.loadTab(kErrorTab);
  m_errMsg->setEnabled(false);
  m_laden->setEnabled(false);
  accept();
}

TNCError::TNCError(QWidget* parent, const std::string& usingLine) : QDialog(parent) {
  setObjectName("TNCError");
  setWindowTitle("Ky_Tav");
  auto* big = bigLabel("no errors found", this, QColor(0, 128, 0));
  big->setObjectName("Label2");
  // The using line is converted from CP1252 before it is shown.
  auto* label1 = new QLabel(QString::fromStdString(cp1252ToUtf8(usingLine)), this);
  label1->setObjectName("Label1");
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("OK");
  ok->setDefault(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(big);
  layout->addWidget(label1);
  layout->addWidget(ok, 0, Qt::AlignRight);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

TNeuP::TNeuP(QWidget* parent, const EditorTexts& texts, const QString& name)
    : QDialog(parent), m_current(name) {
  setObjectName("TNeuP");
  setWindowTitle(dialogText(texts, "TNeuP", "Neues Projekt"));
  auto* l1 = new QLabel(QString::fromStdString(texts.message(kMsgNewProject1)), this);
  l1->setObjectName("Label1");
  auto* l2 = new QLabel(QString::fromStdString(texts.message(kMsgNewProject2)), this);
  l2->setObjectName("Label2");
  m_edit = new QLineEdit(name, this);
  m_edit->setObjectName("Edit1");
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("OK");
  ok->setDefault(true);  // Enter closes the dialog like OK
  auto* cancel = new QPushButton(dialogText(texts, "TNeuP", "Abbruch"), this);
  cancel->setObjectName("Abbruch");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(l1);
  layout->addWidget(l2);
  layout->addWidget(m_edit);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  // "Abbruch" keeps the current name, so nothing changes.
  connect(cancel, &QPushButton::clicked, this, [this] {
    m_edit->setText(m_current);
    reject();
  });
}

// After Abbruch this returns the name that was passed in, so a caller may read it whatever the
// dialog's result.
QString TNeuP::name() const { return m_edit->text(); }

}  // namespace ky::tav
