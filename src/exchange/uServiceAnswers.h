#pragma once
#include <QByteArray>
#include <QString>

class TRDataManager;

// Answers of the central service that cannot be used (an empty body, a text
// that is not XML, a document cut off on the way, a proxy's error page sent
// with status 200) are told to the operator in words that name what came
// back, and never reach the store.

// Why the body cannot be a service answer, as a sentence for the operator
// (with the beginning of the body); empty when its document element is "root".
QString AnswerProblem(const QByteArray& body);

// What "checkservice" found.
struct TServiceProbe {
  enum TReach { Reached, Unreachable, Unusable };
  TReach Reach = Unreachable;
  QString Problem;  // Unusable: AnswerProblem of the answer; Unreachable: a refused secure connection
};

// Asks "checkservice"; an answer that is not XML is Unusable, never an error.
TServiceProbe ProbeService(TRDataManager& service);

// The text followed by the problem on a line of its own, when there is one.
QString WithProblem(const QString& text, const QString& problem);
