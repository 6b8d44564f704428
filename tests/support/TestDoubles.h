#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

#include "platform/uClock.h"
#include "platform/uDialogs.h"

// The test doubles the program allows: message boxes and file dialogs that
// record and answer from a script, and a clock fixed at a moment.

// Test double: records every call and answers from scripted queues.
// Without a scripted answer a message returns its first button (Ok or Yes)
// and a file dialog returns the empty text (cancelled).
class TRecordingDialogs : public IDialogs {
 public:
  struct TRecord {
    QString Text;
    QString Caption;
    TMsgButtons Buttons;
    TMsgKind Kind;
    QStringList Choices;  // the buttons of a Choose question
  };
  std::vector<TRecord> Messages;
  std::vector<QString> FileDialogCaptions;
  std::deque<TMsgResult> Answers;
  std::deque<QString> FileAnswers;
  // Answers to Choose questions (button indexes); without one the first button.
  std::deque<int> ChoiceAnswers;

  TMsgResult Message(const QString& text, const QString& caption, TMsgButtons buttons, TMsgKind kind) override;
  int Choose(const QString& text, const QString& caption, const QStringList& buttons, TMsgKind kind) override;
  QString OpenFileName(const QString& caption, const QString& dir, const QString& filter) override;
  QString SaveFileName(const QString& caption, const QString& dir, const QString& filter) override;

 private:
  QString NextFileAnswer(const QString& caption);
};

// Installs a recorder for the lifetime of the guard.
class TDialogsRecorderScope {
 public:
  TDialogsRecorderScope() : Previous(SetDialogs(&Recorder)) {}
  ~TDialogsRecorderScope() { SetDialogs(Previous); }
  TRecordingDialogs Recorder;

 private:
  IDialogs* Previous;
};

class TFixedClock : public IClock {
 public:
  explicit TFixedClock(QDateTime now) : Moment(std::move(now)) {}
  explicit TFixedClock(QDate today) : Moment(today.startOfDay()) {}
  QDateTime Now() const override { return Moment; }
  QDateTime Moment;
};

// Fixes the clock for the lifetime of the guard.
class TFixedClockScope {
 public:
  explicit TFixedClockScope(QDateTime now) : Fixed(std::move(now)) { SetClock(&Fixed); }
  explicit TFixedClockScope(QDate today) : Fixed(today) { SetClock(&Fixed); }
  ~TFixedClockScope() { SetClock(nullptr); }
  TFixedClock Fixed;
};
