#pragma once
#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <exception>

#include "platform/uOperatorMessage.h"

class QWidget;

// Message boxes and file dialogs go through this interface so that tests can
// record every text and caption and answer in place of the operator.

enum class TMsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class TMsgResult { Ok, Cancel, Yes, No };

class IDialogs {
 public:
  virtual ~IDialogs() = default;
  virtual TMsgResult Message(const QString& text, const QString& caption, TMsgButtons buttons, TMsgKind kind) = 0;
  // A question with buttons of its own, left to right; the answer is the
  // index of the button pressed, the last one (the way out) when the box is closed.
  virtual int Choose(const QString& text, const QString& caption, const QStringList& buttons, TMsgKind kind) = 0;
  // Empty result: the operator cancelled.
  virtual QString OpenFileName(const QString& caption, const QString& dir, const QString& filter) = 0;
  virtual QString SaveFileName(const QString& caption, const QString& dir, const QString& filter) = 0;
};

// The dialogs in use (the real ones unless a test installed others).
IDialogs& Dialogs();
// Installs a replacement (not owned); nullptr restores the real dialogs.
// Returns the one installed before.
IDialogs* SetDialogs(IDialogs* dialogs);

// Shorthands for the two captions the program uses.
void ShowError(const QString& text, const QString& caption = QStringLiteral("Внимание!"));
void ShowInfo(const QString& text, const QString& caption = QStringLiteral("Внимание!"));
bool AskYesNo(const QString& text, const QString& caption = QStringLiteral("Внимание!"));
// An operation's message, in a box with one OK button.
void ShowMessage(const TOperatorMessage& message);
// A failure told to the operator: its Russian text (OperatorText) in an error
// box, its whole text in the log under the caller's category.
void ShowFailure(const std::exception& error, const QLoggingCategory& category);

// The real dialogs, parented to the active window.
class TQtDialogs : public IDialogs {
 public:
  TMsgResult Message(const QString& text, const QString& caption, TMsgButtons buttons, TMsgKind kind) override;
  int Choose(const QString& text, const QString& caption, const QStringList& buttons, TMsgKind kind) override;
  QString OpenFileName(const QString& caption, const QString& dir, const QString& filter) override;
  QString SaveFileName(const QString& caption, const QString& dir, const QString& filter) override;
};
