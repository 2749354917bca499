/*
 * Implements the Qt side of the editor's questions and dialogs. QtInteraction passes each
 * question, message, file choice and font choice straight to the matching static Qt dialog, and
 * uses the application name as the title wherever the call takes none. The base Interaction
 * supplies the URL opener, print dialog and page setup, which every subclass inherits unless it
 * overrides them. No state is kept between calls: each method opens its dialog modally and turns
 * the answer into a bool, a string, an optional font or a dialog result.
 */
#include "editor/interaction.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QUrl>

namespace ky::tav {

bool QtInteraction::askYesNo(QWidget* parent, const QString& text) {
  return QMessageBox::question(parent, QApplication::applicationName(), text,
                               QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

// Cancel, closing the box or any other button gives false, so callers go on only after an explicit
// OK.
bool QtInteraction::error(QWidget* parent, const QString& text) {
  return QMessageBox::critical(parent, QApplication::applicationName(), text,
                               QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

void QtInteraction::information(QWidget* parent, const QString& title, const QString& text) {
  QMessageBox::information(parent, title, text);
}

QString QtInteraction::openFileName(QWidget* parent, const QString& title, const QString& folder,
                                    const QString& name, const QString& filter) {
  // QDir::filePath joins folder and suggested name, so the dialog opens in `folder` with `name`
  // preselected; an absolute `name` is used as it stands.
  return QFileDialog::getOpenFileName(parent, title, QDir(folder).filePath(name), filter);
}

QString QtInteraction::saveFileName(QWidget* parent, const QString& title, const QString& folder,
                                    const QString& name, const QString& filter) {
  return QFileDialog::getSaveFileName(parent, title, QDir(folder).filePath(name), filter);
}

std::optional<QFont> QtInteraction::chooseFont(QWidget* parent, const QFont& current) {
  bool ok = false;
  // On cancel the dialog returns `current` unchanged, so only `ok` tells a cancel from choosing
  // the same font again.
  QFont f = QFontDialog::getFont(&ok, current, parent);
  if (!ok) return std::nullopt;
  return f;
}

int QtInteraction::exec(QDialog& dialog) { return dialog.exec(); }

void QtInteraction::beep() { QApplication::beep(); }

bool Interaction::openUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

bool Interaction::choosePrinter(QWidget* parent, QPrinter& printer) {
  QPrintDialog dialog(&printer, parent);
  // PrintToFile lets the user print to a PDF file; the page-range and selection options enable
  // those choices, which the dialog writes into `printer`.
  dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange |
                    QAbstractPrintDialog::PrintSelection);
  return dialog.exec() == QDialog::Accepted;
}

void Interaction::pageSetup(QWidget* parent, QPrinter& printer) {
  QPageSetupDialog dialog(&printer, parent);
  // The result is not needed: the dialog itself writes accepted settings into `printer`.
  dialog.exec();
}

}  // namespace ky::tav
