/*
 * Builds the rows of a card's question table and converts between stored indicator values and the
 * positions of answer controls. The factories in the card namespace each fill one TCardQuestion of
 * one kind, and AppendChecks and AppendMatrix add a heading followed by numbered rows whose
 * indicator keys and control names come from the item index. PositionOfValue and ValueOfPosition
 * form a pair chosen by TCoding: a position inside the item range, turned into a value and back,
 * gives the same position. TableIndicators lists the keys the rows carry.
 */
#include "forms/uCardQuestions.h"

#include <climits>
#include <cmath>

namespace card {

TCardQuestion Heading(const QString& text) {
  TCardQuestion q;
  q.Kind = TQuestionKind::Heading;
  q.Caption = text;
  return q;
}

TCardQuestion MatrixHeading(const QString& title, const QStringList& columns) {
  TCardQuestion q;
  q.Kind = TQuestionKind::MatrixHeading;
  q.Caption = title;
  q.Items = columns;
  return q;
}

TCardQuestion Number(const QString& indicator, const QString& name, const QString& label, int min, int max) {
  TCardQuestion q;
  q.Kind = TQuestionKind::Number;
  q.Indicator = indicator;
  q.ControlName = name;
  q.Caption = label;
  q.Coding = TCoding::Number;
  q.Min = min;
  q.Max = max;
  return q;
}

TCardQuestion Radio(const QString& indicator, const QString& name, const QString& title, const QStringList& items,
                    TCoding coding, int columns) {
  TCardQuestion q;
  q.Kind = TQuestionKind::Radio;
  q.Indicator = indicator;
  q.ControlName = name;
  q.Caption = title;
  q.Items = items;
  q.Coding = coding;
  q.Columns = columns;
  return q;
}

// The row gets one column per scale item, so all its items sit on one line under the matrix
// heading's column titles.
TCardQuestion MatrixRow(const QString& indicator, const QString& name, const QString& text, const QStringList& items,
                        TCoding coding) {
  TCardQuestion q = Radio(indicator, name, text, items, coding, items.size());
  q.Kind = TQuestionKind::MatrixRow;
  return q;
}

TCardQuestion Check(const QString& indicator, const QString& name, const QString& text) {
  TCardQuestion q;
  q.Kind = TQuestionKind::Check;
  q.Indicator = indicator;
  q.ControlName = name;
  q.Caption = text;
  q.Coding = TCoding::Check;
  return q;
}

// A scale keeps its top text in Caption and its bottom text as the single entry of Items; no
// ControlName is set.
static TCardQuestion Scale(TQuestionKind kind, TCoding coding, const QString& indicator, const QString& top,
                           const QString& bottom) {
  TCardQuestion q;
  q.Kind = kind;
  q.Indicator = indicator;
  q.Caption = top;
  q.Items = QStringList{bottom};
  q.Coding = coding;
  return q;
}

TCardQuestion ScaleV(const QString& indicator, const QString& top, const QString& bottom) {
  return Scale(TQuestionKind::ScaleV, TCoding::ScaleV, indicator, top, bottom);
}

TCardQuestion ScaleH(const QString& indicator, const QString& top, const QString& bottom) {
  return Scale(TQuestionKind::ScaleH, TCoding::ScaleH, indicator, top, bottom);
}

// BoxNames("cb", 3) gives "cb_1", "cb_2", "cb_3"; a count of 0 or less gives an empty list.
QStringList BoxNames(const QString& base, int count) {
  QStringList names;
  for (int i = 1; i <= count; ++i) names << base + u'_' + QString::number(i);
  return names;
}

// With prefix "5." and boxPrefix "cb", three items give indicators "5.1.", "5.2.", "5.3." and
// boxes "cb_1", "cb_2", "cb_3", in item order after one heading row.
void AppendChecks(TCardTable& table, const QString& title, const QString& prefix, const QString& boxPrefix,
                  const QStringList& items) {
  table.push_back(Heading(title));
  for (int i = 0; i < items.size(); ++i) {
    const QString n = QString::number(i + 1);
    table.push_back(Check(prefix + n + u'.', boxPrefix + u'_' + n, items[i]));
  }
}

// Each row repeats the whole scale as its items and shares the coding, so every row maps values
// the same way as its neighbours.
void AppendMatrix(TCardTable& table, const QString& title, const QString& prefix, const QString& namePrefix,
                  const QStringList& items, const QStringList& scale, TCoding coding) {
  table.push_back(MatrixHeading(title, scale));
  for (int i = 0; i < items.size(); ++i) {
    const QString n = QString::number(i + 1);
    table.push_back(MatrixRow(prefix + n + u'.', namePrefix + u'_' + n, items[i], scale, coding));
  }
}

}  // namespace card

namespace {

// The integer a value holds, or nothing when it is empty or not whole.
bool WholeNumber(const TFormValue& value, long long& number) {
  // Fractions, infinities and NaN count as no number, so 2.5 never selects an item.
  if (value.IsEmpty()) return false;
  const double v = value.AsNumber();
  if (!std::isfinite(v) || std::floor(v) != v) return false;
  number = static_cast<long long>(v);
  return true;
}

// Positions outside 0..itemCount-1 become -1, the no-answer position.
int InRange(long long position, int itemCount) { return position >= 0 && position < itemCount ? int(position) : -1; }

}  // namespace

// Plain keeps the value (2 of 4 items is position 2), Shifted subtracts one (1 is position 0, 0 is
// none), and Reversed counts from the end (with 4 items, 0 is position 3).
int PositionOfValue(TCoding coding, int itemCount, const TFormValue& value) {
  long long v = 0;
  const bool present = WholeNumber(value, v);
  switch (coding) {
    case TCoding::Plain: return present ? InRange(v, itemCount) : -1;
    case TCoding::Shifted: return present ? InRange(v - 1, itemCount) : -1;
    case TCoding::Reversed: return present ? InRange(itemCount - 1 - v, itemCount) : -1;
    // Any non-zero number ticks the box, including a fraction such as 0.5; an empty value leaves
    // it unticked.
    case TCoding::Check: return !value.IsEmpty() && value.AsNumber() != 0 ? 1 : 0;
    // Negative numbers and those beyond int range show as an empty field.
    case TCoding::Number: return present && v >= 0 && v <= INT_MAX ? int(v) : -1;
    case TCoding::ScaleV: {
      // no answer, and anything off the scale, shows the last item
      const int p = present ? InRange(v - 1, itemCount - 1) : -1;
      return p < 0 ? itemCount - 1 : p;
    }
    case TCoding::ScaleH: {
      // With 3 items, 0 and 1 are positions 0 and 1, and anything else lands on position 2, the
      // no-answer item.
      const int p = present ? InRange(v, itemCount - 1) : -1;
      return p < 0 ? itemCount - 1 : p;
    }
  }
  return -1;
}

TFormValue ValueOfPosition(TCoding coding, int itemCount, int position) {
  switch (coding) {
    case TCoding::Plain: return position >= 0 ? TFormValue::Number(position) : TFormValue::Absent();
    case TCoding::Shifted: return position >= 0 ? TFormValue::Number(position + 1) : TFormValue::Absent();
    // A negative position gives Cleared here, where the other radio codings give Absent.
    case TCoding::Reversed: return position >= 0 ? TFormValue::Number(itemCount - 1 - position) : TFormValue::Cleared();
    // Position 0 gives 0; any other position gives 1.
    case TCoding::Check: return TFormValue::Number(position != 0 ? 1 : 0);
    case TCoding::Number: return position >= 0 ? TFormValue::Number(position) : TFormValue::Absent();
    case TCoding::ScaleV:
      // Choosing the last item of a scale stores no answer, matching the way PositionOfValue shows
      // an absent value there.
      return position >= 0 && position < itemCount - 1 ? TFormValue::Number(position + 1) : TFormValue::Absent();
    case TCoding::ScaleH:
      return position >= 0 && position < itemCount - 1 ? TFormValue::Number(position) : TFormValue::Absent();
  }
  return TFormValue::Absent();
}

bool IsShiftedType(const QString& indicatorType) {
  // The list is built once on first call; the type must match one entry exactly.
  static const QStringList shifted{QStringLiteral("code:state_of_mind"), QStringLiteral("code:physkult_group"),
                                   QStringLiteral("code:zdrav_group"), QStringLiteral("code:math_teachgroup")};
  return shifted.contains(indicatorType);
}

// Headings have no indicator and are skipped; order follows the table, and a repeated key appears
// each time it occurs.
QStringList TableIndicators(const TCardTable& table) {
  QStringList names;
  for (const TCardQuestion& q : table)
    if (!q.Indicator.isEmpty()) names << q.Indicator;
  return names;
}
