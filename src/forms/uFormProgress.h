#pragma once
#include <QString>
#include <QStringList>
#include <vector>

class TFormDocument;
class TTALVEX_QBASE;

// How far one form of one class is filled in: its pupils with every value,
// with some, with none (only the values the operator enters count; derived
// scores follow from them), the values outside their ranges, and whether it
// holds entries not yet stored.
struct TFormProgress {
  int Complete = 0;
  int Partial = 0;
  int Empty = 0;
  int OutOfRange = 0;
  bool Unsaved = false;
  // The form's values belong to the class (a questionnaire of the teacher):
  // the counts are of that one questionnaire, not of pupils.
  bool ClassForm = false;
  // Where the first problem is: the pupil's object identifier (0: none) and
  // the indicator of its first empty or out-of-range value (empty: the row).
  int FirstProblemObject = 0;
  QString FirstProblemIndicator;

  int Pupils() const { return Complete + Partial + Empty; }
  bool HasProblems() const { return Partial + Empty + OutOfRange > 0 || Unsaved; }
  bool operator==(const TFormProgress&) const = default;
};

// "3 ученика без результатов, 1 значение вне диапазона": the problems of a
// form in words, empty when it has none.
QString ProblemsText(const TFormProgress& progress);

// "Математика: 3 ученика без результатов": the form's caption and its
// problems; "Математика: заполнена полностью" when it has none.
QString ProblemLine(const QString& caption, const TFormProgress& progress);

// "N учеников" and the like: the noun after a count, in the Russian form the
// count asks for (one / two to four / five and more, 11 to 14 as five).
QString CountText(int count, const QString& one, const QString& few, const QString& many);

// What the counts of a form rest on besides its rows and their values: its
// columns, which of them the operator fills, and their ranges (or its
// questions).  Counts kept from another definition are not to be reused.
QString ProgressBasis(const TFormDocument& document);

// The progress of a loaded form document: the counts of its rows, the first
// problem in row order.
TFormProgress ProgressOf(const TFormDocument& document);
// The same for a form view as its cells stand now (entries not yet saved
// included), with whether it holds unsaved entries.
TFormProgress ProgressOf(TTALVEX_QBASE& view);
