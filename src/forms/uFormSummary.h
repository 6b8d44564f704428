#pragma once
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class TTALVEX_QBASE;

// How a class did in one form, computed from the form's cells as they stand
// (entered values count before they are saved).
//  - every numeric column (task scores, whether typed or chosen from a book
//    of points, and derived scores): how many pupils
//    have a result, the share of the class that is, and the mean of the
//    results;
//  - every derived coded column (levels such as the groups of "mathgroup"):
//    how many pupils fall in each level of its book, in book order.
// Other coded input columns (a variant) and sets of answers are not
// summarised.
struct TNumericSummary {
  QString Name;     // the column's name in the form definition
  QString Caption;  // the column's header as the operator reads it ("Задания 1")
  QString Short;    // its lowest header line, for a chart's axis ("1")
  int WithResult = 0;
  int Pupils = 0;
  double Sum = 0;
  double Share() const { return Pupils > 0 ? double(WithResult) / Pupils : 0.0; }
  std::optional<double> Mean() const { return WithResult > 0 ? std::optional<double>(Sum / WithResult) : std::nullopt; }
};

struct TLevelSummary {
  QString Name;
  QString Caption;
  QString Short;
  QStringList Levels;       // the book's captions, in book order
  std::vector<int> Counts;  // pupils per level, same order
  int WithoutLevel = 0;     // pupils without a value
};

// The labels under a chart's bars, one per column header line: a short line
// as it is, a longer one by the initials of its words ("Общий балл": "ОБ")
// or, for one word, its first letters ("Здоровье": "Здор."); a label already
// taken becomes the column's number ("№7").  Never longer than five
// characters, so none is cut short under a narrow bar.
QStringList ChartLabels(const QStringList& Headers);

class TFormSummary {
 public:
  int Pupils = 0;
  std::vector<TNumericSummary> Numeric;
  std::vector<TLevelSummary> Levels;

  bool HasNumbers() const { return !Numeric.empty() || !Levels.empty(); }

  // The summary of a form view's pupil rows.
  static TFormSummary Of(const TTALVEX_QBASE& View);
};
