#pragma once
#include <QString>

#include "forms/uFormValue.h"

class TDObject;
class TRBook;

// A number as the operator reads it: up to 15 significant digits, shortest
// form, decimal comma (the program's fixed Russian locale), no grouping.
QString FormatGeneralNumber(double Number);
// A number as the cells, the clipboard and the edit history exchange it:
// a point, and as many digits as it takes to read back the same number.
QString FormatPlainNumber(double Number);

// Two values are the same to fifteen significant digits, the digits in which
// values travel as text (exchange packages): a derived value read back that
// way is no change.
bool SameFormValue(const TFormValue& A, const TFormValue& B);

// Takes a value from an editor, the store or a calculation, keeping the
// modified flag: absent or cleared on an empty entry leaves it cleared and
// unmarked; the same value changes nothing.
void AssignFormValue(TFormEntry& Entry, const TFormValue& Value);

// How an indicator's values read, from its "type":
//   "code:<book>"        a code of the book, shown as its caption
//   "codefaset:<book>"   a set of single-digit codes ("241"), shown as digits
//   "codeordset:<book>"  the same with strictly rising digits ("124")
//   "integer"            a number shown truncated
//   anything else        a number in general format
// A book name that names no book leaves a number.
struct TValueType {
  QString TypeText;  // "float" without an indicator
  TRBook* RefBook = nullptr;
  bool Faceted = false;
  bool Ordered = false;

  static TValueType Of(const TDObject* Indicator);
  // The text shown for the value (ShowCodes: coded values as their code).
  QString DisplayText(const TFormValue& Value, bool ShowCodes) const;
  // The text read back as the same value: empty for none, numbers with ".".
  static QString PlainText(const TFormValue& Value);
};
