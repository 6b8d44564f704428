#pragma once
#include <QString>
#include <QStringList>
#include <vector>

#include "forms/uFormValue.h"

// The questions of an input card as data: each card keeps one table of them,
// and the card frame builds its layout and its control map from that table.

// How a question's control turns into an indicator value and back.
enum class TCoding {
  Plain,     // radio group: value = selected position
  Shifted,   // radio group over a book that starts at code 1: value = position + 1
  Reversed,  // radio group shown last code first: value = items - 1 - position
  Check,     // check box: 1 ticked, 0 not
  Number,    // number field: the integer typed, an empty field (position -1) no answer
  ScaleV,    // vertical scale: "1".."11" give 1..11, the last item no answer
  ScaleH,    // horizontal scale: "1", "2" give 0, 1, the last item no answer
};

enum class TQuestionKind {
  Heading,        // a bold line of text, no indicator
  MatrixHeading,  // a question title with column headings for the matrix rows below it
  Number,         // a number field with up-down buttons and a caption in front
  Radio,          // a titled radio group
  MatrixRow,      // a radio group shown as one row under a matrix heading
  Check,          // a check box
  ScaleV,         // a vertical scale frame
  ScaleH,         // a horizontal scale frame
};

struct TCardQuestion {
  TQuestionKind Kind = TQuestionKind::Heading;
  QString Indicator;    // empty for headings
  QString ControlName;  // object name of the answer control
  QString Caption;      // field label, group title, box text, or the scale's top text
  QStringList Items;    // radio items in display order; matrix column headings; scale: bottom text
  TCoding Coding = TCoding::Plain;
  int Columns = 0;  // radio groups: 0 lets the layout choose
  int Min = 0;      // number fields: the range the operator may type
  int Max = 0;
};

using TCardTable = std::vector<TCardQuestion>;

// A rule on a set of check boxes answering one question.
struct TCheckLimit {
  enum class TKind {
    DisableOthers,  // at the limit the unticked boxes are disabled
    Refuse,         // a box ticked beyond the limit is unticked with a message
  };
  TKind Kind = TKind::DisableOthers;
  QStringList Boxes;  // object names of the check boxes
  int Limit = 0;      // boxes that may be ticked
  QString Message;    // Refuse: the message and its caption
  QString Caption;
};

// Table rows.  Only the kinds a card needs; the helpers keep the tables short.
namespace card {
TCardQuestion Heading(const QString& text);
TCardQuestion MatrixHeading(const QString& title, const QStringList& columns);
TCardQuestion Number(const QString& indicator, const QString& name, const QString& label, int min, int max);
TCardQuestion Radio(const QString& indicator, const QString& name, const QString& title, const QStringList& items,
                    TCoding coding = TCoding::Plain, int columns = 0);
TCardQuestion MatrixRow(const QString& indicator, const QString& name, const QString& text, const QStringList& items,
                        TCoding coding = TCoding::Plain);
TCardQuestion Check(const QString& indicator, const QString& name, const QString& text);
TCardQuestion ScaleV(const QString& indicator, const QString& top, const QString& bottom);
TCardQuestion ScaleH(const QString& indicator, const QString& top, const QString& bottom);

// A question whose items are ticked or not: a heading, then one box per item,
// indicators prefix + "1." ... and boxes boxPrefix + "_1" ...
void AppendChecks(TCardTable& table, const QString& title, const QString& prefix, const QString& boxPrefix,
                  const QStringList& items);
// A question with several items answered on one scale: a matrix heading with
// the scale's items, then one row per item (indicators prefix + "1." ...).
void AppendMatrix(TCardTable& table, const QString& title, const QString& prefix, const QString& namePrefix,
                  const QStringList& items, const QStringList& scale, TCoding coding = TCoding::Plain);
// Check-box names base + "_1" ... base + "_" + count.
QStringList BoxNames(const QString& base, int count);
}  // namespace card

// The answer position (0-based item index, -1 for none) that shows a value,
// and the value that a position gives, for a control of itemCount items.
// Number fields and check boxes use their own "position": the integer shown
// (-1 = empty; the fields' ranges never go below 0) and 0/1.
int PositionOfValue(TCoding coding, int itemCount, const TFormValue& value);
TFormValue ValueOfPosition(TCoding coding, int itemCount, int position);

// Indicator types whose reference books begin at code 1: their radio groups
// read position + 1.
bool IsShiftedType(const QString& indicatorType);

// The indicator keys a table registers, in table order.
QStringList TableIndicators(const TCardTable& table);
