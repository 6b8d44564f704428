/*
 * A scripted dialog double. Each Message, Choose and file dialog call is recorded, then answered
 * from the front of its own queue. An empty queue gives a default: the first button for a message,
 * 0 for a choice, and an empty file name for a file dialog.
 */
#include "TestDoubles.h"

namespace {
// What a message box answers when the script has nothing: its first button.
TMsgResult FirstButton(TMsgButtons buttons) {
  // Ok and OkCancel begin with Ok; any other button set answers Yes.
  return (buttons == TMsgButtons::Ok || buttons == TMsgButtons::OkCancel) ? TMsgResult::Ok : TMsgResult::Yes;
}
}  // namespace

TMsgResult TRecordingDialogs::Message(const QString& text, const QString& caption, TMsgButtons buttons, TMsgKind kind) {
  Messages.push_back({text, caption, buttons, kind, {}});
  if (Answers.empty()) return FirstButton(buttons);
  const TMsgResult answer = Answers.front();
  Answers.pop_front();
  return answer;
}

int TRecordingDialogs::Choose(const QString& text, const QString& caption, const QStringList& buttons, TMsgKind kind) {
  // Choice prompts are logged as Ok messages that carry their button texts.
  Messages.push_back({text, caption, TMsgButtons::Ok, kind, buttons});
  if (ChoiceAnswers.empty()) return 0;
  const int answer = ChoiceAnswers.front();
  ChoiceAnswers.pop_front();
  return answer;
}

QString TRecordingDialogs::NextFileAnswer(const QString& caption) {
  FileDialogCaptions.push_back(caption);
  if (FileAnswers.empty()) return {};
  QString answer = FileAnswers.front();
  FileAnswers.pop_front();
  return answer;
}

QString TRecordingDialogs::OpenFileName(const QString& caption, const QString&, const QString&) {
  return NextFileAnswer(caption);
}

QString TRecordingDialogs::SaveFileName(const QString& caption, const QString&, const QString&) {
  return NextFileAnswer(caption);
}
