/*
 * Gathers the checked forms that have problems into one question before sending. The first such
 * form is remembered as the jump target, and each problem form adds its own line.
 */
#include "exchange/uSendChecks.h"

using namespace Qt::Literals::StringLiterals;

const QStringList kSendQuestionButtons = {u"Отправить всё равно"_s, u"Перейти к первой ошибке"_s, u"Отмена"_s};

std::optional<TSendQuestion> SendQuestion(const std::vector<TFormCheck>& forms) {
  std::optional<TSendQuestion> question;
  QStringList lines;
  for (const TFormCheck& form : forms) {
    if (!form.Progress.HasProblems()) continue;
    if (!question) question = TSendQuestion{{}, u"Внимание!"_s, form.FormName, form.Progress};
    lines << ProblemLine(form.Caption, form.Progress);
  }
  if (question)
    question->Text = u"Не все отмеченные формы готовы к отправке:\n"_s + lines.join(u'\n') + u"\nОтправить данные?"_s;
  return question;
}
