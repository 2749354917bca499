// Every question, message box and file dialog of the editor goes through this interface, so that
// tests can answer them; the default shows Qt's boxes and dialogs.
#pragma once
#include <QFont>
#include <QString>

#include <optional>

class QDialog;
class QPrinter;
class QUrl;
class QWidget;

namespace ky::tav {

class Interaction {
 public:
  virtual ~Interaction() = default;
  // Yes/No question; true for Yes.
  virtual bool askYesNo(QWidget* parent, const QString& text) = 0;
  // Error box with OK/Cancel; true for OK.
  virtual bool error(QWidget* parent, const QString& text) = 0;
  virtual void information(QWidget* parent, const QString& title, const QString& text) = 0;
  // Empty when the user cancels. `filter` in Qt's form ("BASIC (*.BAS *.bas);;...").
  virtual QString openFileName(QWidget* parent, const QString& title, const QString& folder,
                               const QString& name, const QString& filter) = 0;
  virtual QString saveFileName(QWidget* parent, const QString& title, const QString& folder,
                               const QString& name, const QString& filter) = 0;
  virtual std::optional<QFont> chooseFont(QWidget* parent, const QFont& current) = 0;
  // The editor's own modal dialogs (error dialogs, new project); returns QDialog's result.
  virtual int exec(QDialog& dialog) = 0;
  virtual void beep() = 0;
  // The desktop's opener for a document or page (help, manual, data sheets); false on failure.
  virtual bool openUrl(const QUrl& url);
  // The print dialog; true when the user prints (to a printer or a PDF file).
  virtual bool choosePrinter(QWidget* parent, QPrinter& printer);
  virtual void pageSetup(QWidget* parent, QPrinter& printer);
};

class QtInteraction : public Interaction {
 public:
  bool askYesNo(QWidget* parent, const QString& text) override;
  bool error(QWidget* parent, const QString& text) override;
  void information(QWidget* parent, const QString& title, const QString& text) override;
  QString openFileName(QWidget* parent, const QString& title, const QString& folder, const QString& name,
                       const QString& filter) override;
  QString saveFileName(QWidget* parent, const QString& title, const QString& folder, const QString& name,
                       const QString& filter) override;
  std::optional<QFont> chooseFont(QWidget* parent, const QFont& current) override;
  int exec(QDialog& dialog) override;
  void beep() override;
};

}  // namespace ky::tav
