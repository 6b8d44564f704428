#pragma once
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "forms/uFormProgress.h"

// The check before "Отправить": the checked forms that have pupils without
// results, values outside their ranges or entries not yet stored are listed
// in one question, so nothing incomplete goes out unnoticed.

// One checked form as the check sees it.
struct TFormCheck {
  QString FormName;
  QString Caption;
  TFormProgress Progress;
};

// The buttons of the question, left to right.
enum class TSendChoice { SendAnyway = 0, GoToFirstProblem = 1, Cancel = 2 };
extern const QStringList kSendQuestionButtons;

struct TSendQuestion {
  QString Text;
  QString Caption;
  // The first form with a problem and where in it (for "Перейти к первой ошибке").
  QString FirstForm;
  TFormProgress FirstProgress;
  bool operator==(const TSendQuestion&) const = default;
};

// None when every checked form is complete; otherwise the question with one
// line per form that has problems, in the order given.
std::optional<TSendQuestion> SendQuestion(const std::vector<TFormCheck>& forms);
