/*
 * Sends every message box and file dialog through the IDialogs object that Dialogs() returns: the
 * one installed with SetDialogs, else a function-local TQtDialogs. The Show and Ask helpers only
 * fix the buttons and the icon before they call Message. TQtDialogs builds modal Qt boxes parented
 * to the active window and maps their standard buttons to and from the program's enums.
 */
#include "platform/uDialogs.h"
#include "platform/uErrors.h"

#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {
// Not owned; whoever installs it keeps it alive until it is replaced or cleared.
IDialogs* gInstalled = nullptr;

QMessageBox::StandardButtons ButtonsOf(TMsgButtons buttons) {
  switch (buttons) {
    case TMsgButtons::Ok: return QMessageBox::Ok;
    case TMsgButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case TMsgButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case TMsgButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
  }
  // Reached only by a value outside the enumerators, which then gets a plain OK box.
  return QMessageBox::Ok;
}

QMessageBox::Icon IconOf(TMsgKind kind) {
  switch (kind) {
    case TMsgKind::Information: return QMessageBox::Information;
    case TMsgKind::Warning: return QMessageBox::Warning;
    case TMsgKind::Error: return QMessageBox::Critical;
    case TMsgKind::Question: return QMessageBox::Question;
  }
  // Reached only by a value outside the enumerators, which then gets no icon.
  return QMessageBox::NoIcon;
}

}  // namespace

IDialogs& Dialogs() {
  static TQtDialogs real;
  return gInstalled ? *gInstalled : real;
}

// Returning the previous one lets a test put it back when it ends, so installations can nest.
IDialogs* SetDialogs(IDialogs* dialogs) {
  IDialogs* previous = gInstalled;
  gInstalled = dialogs;
  return previous;
}

void ShowError(const QString& text, const QString& caption) {
  Dialogs().Message(text, caption, TMsgButtons::Ok, TMsgKind::Error);
}

void ShowInfo(const QString& text, const QString& caption) {
  Dialogs().Message(text, caption, TMsgButtons::Ok, TMsgKind::Information);
}

void ShowMessage(const TOperatorMessage& message) {
  Dialogs().Message(message.Text, message.Caption, TMsgButtons::Ok, message.Kind);
}

void ShowFailure(const std::exception& error, const QLoggingCategory& category) {
  ShowError(OperatorText(error, category));
}

bool AskYesNo(const QString& text, const QString& caption) {
  return Dialogs().Message(text, caption, TMsgButtons::YesNo, TMsgKind::Question) == TMsgResult::Yes;
}

TMsgResult TQtDialogs::Message(const QString& text, const QString& caption, TMsgButtons buttons, TMsgKind kind) {
  QMessageBox box(IconOf(kind), caption, text, ButtonsOf(buttons), QApplication::activeWindow());
  // Qt names its buttons in English unless a translation is installed; the
  // operator reads Russian.
  const std::pair<QMessageBox::StandardButton, const char*> names[] = {
      {QMessageBox::Yes, "Да"}, {QMessageBox::No, "Нет"}, {QMessageBox::Cancel, "Отмена"}, {QMessageBox::Ok, "OK"}};
  // Only the buttons present in this box are renamed, because box.button returns null for the
  // others.
  for (const auto& [which, name] : names)
    if (QAbstractButton* button = box.button(which)) button->setText(QString::fromUtf8(name));
  // Any result other than Ok, Yes or No counts as Cancel.
  switch (box.exec()) {
    case QMessageBox::Ok: return TMsgResult::Ok;
    case QMessageBox::Yes: return TMsgResult::Yes;
    case QMessageBox::No: return TMsgResult::No;
    default: return TMsgResult::Cancel;
  }
}

int TQtDialogs::Choose(const QString& text, const QString& caption, const QStringList& buttons, TMsgKind kind) {
  QMessageBox box(IconOf(kind), caption, text, QMessageBox::NoButton, QApplication::activeWindow());
  std::vector<QAbstractButton*> added;
  for (const QString& name : buttons) added.push_back(box.addButton(name, QMessageBox::ActionRole));
  // The last button becomes the escape button, so Escape gives the way out that the interface
  // promises.
  if (!added.empty()) box.setEscapeButton(added.back());
  box.exec();
  // The answer is the position in the list of the button whose pointer matches clickedButton.
  for (size_t i = 0; i < added.size(); ++i)
    if (box.clickedButton() == added[i]) return static_cast<int>(i);
  // Reached when no added button matched. An empty list gives -1, since its size is zero.
  return static_cast<int>(buttons.size()) - 1;
}

// As QFileDialog returns it: an empty string when the operator cancels.
QString TQtDialogs::OpenFileName(const QString& caption, const QString& dir, const QString& filter) {
  return QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, dir, filter);
}

QString TQtDialogs::SaveFileName(const QString& caption, const QString& dir, const QString& filter) {
  return QFileDialog::getSaveFileName(QApplication::activeWindow(), caption, dir, filter);
}
