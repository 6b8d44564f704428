#pragma once
#include <QString>

#include "forms/uFormValue.h"
#include "forms/uFormValueText.h"
#include "grid/uVGCells.h"

class TDObject;
class TPeriodRecord;
class TRBItem;
class TRBook;

// Backgrounds of value cells ($00BBGGRR).
constexpr TColor ValueCellModifiedColor = 0x00F1FFF2;  // red F2, green FF, blue F1
constexpr TColor ValueCellEditableColor = 0x00C5FFD1;  // red D1, green FF, blue C5
constexpr TColor ValueCellReadOnlyColor = 0x00DDFFFF;  // red FF, green FF, blue DD

// One indicator value: the value of an indicator for an object, a period and
// a data kind.  The indicator's "type" decides the display, the hint, the
// editor and how typed text becomes a value:
//   "code:<book>"        a code of the book, shown as its caption
//   "codefaset:<book>"   a set of single-digit codes ("241"), shown as digits
//   "codeordset:<book>"  the same with strictly rising digits ("124")
//   "integer"            a number shown truncated
//   anything else        a number in general format
// A book name that names no book leaves a number cell.  The cell shows and
// edits one value entry: its own, or a form document's once bound to it;
// the forms save what is modified.
class TGridValueCell : public TCellValue {
 public:
  TGridValueCell(TBaseCellObject* ASlot, TDObject* AIndicator, TDObject* AObject, TPeriodRecord* APeriod,
                 TRBItem* ADataKind);

  QString TypeText;  // "float" without an indicator
  bool Faceted = false;
  bool Ordered = false;
  bool ShowCodes = false;   // coded values shown as their code number
  bool HasHistory = false;  // earlier values are stored: a small mark in the corner
  TDObject* Object = nullptr;
  TDObject* Indicator = nullptr;
  TPeriodRecord* Period = nullptr;
  TRBItem* DataKind = nullptr;
  TRBook* RefBook = nullptr;

  TGridValueCell(const TGridValueCell&) = delete;
  TGridValueCell& operator=(const TGridValueCell&) = delete;

  // The value held (absent until set).
  const TFormValue& CellValue() const { return FEntry->Value; }
  // Puts a value back as it was, without touching the modified flag
  // (an editor's cancel).
  void RestoreValue(const TFormValue& Saved) { FEntry->Value = Saved; }
  // Shows and edits the entry given (a form document's), or the cell's own
  // entry again for none.
  void Bind(TFormEntry* Entry) { FEntry = Entry ? Entry : &FOwn; }
  bool IsBound() const { return FEntry != &FOwn; }

  // The one setter for values from editors, the store and calculations;
  // keeps the modified flag.  Assigning absent or cleared to an empty cell
  // leaves it cleared and unmarked; an equal value changes nothing.
  void AssignValue(const TFormValue& Value);

  // Text entered through the grid (paste, undo, redo): empty clears, a
  // number with "." or "," is taken, for a coded cell only a code of its
  // book, for a set cell only a set of its book's codes; anything else
  // changes nothing.
  void SetText(const QString& Text);
  // The value as text that SetText reads back: empty for no value, numbers
  // with ".", a set being edited as its digits.  The edit history keeps it.
  QString GetText() const;
  // GetText with the decimal comma the operator reads: the clipboard's and
  // the spreadsheet's text.
  QString GetClipboardText() const override;
  bool CanEdit() const { return Editable; }
  bool IsModified() const { return FEntry->Modified; }
  void SetModified(bool Flag) { FEntry->Modified = Flag; }
  // The text a book cell hints when nothing more specific applies.
  static QString BookHint(const TRBook* Book);
  // The values a book allows, one a line in display order, each caption
  // with its code in front unless the caption begins with it ("1-й Вариант").
  static QString AllowedValues(const TRBook* Book);

  // The grid's cell slots.
  void SetValue(const QString& Text) override { SetText(Text); }
  QString GetValue() const override { return GetText(); }
  bool IsEditable() const override { return CanEdit(); }
  void PaintBackground(QPainter& Canvas, const QRect& Rect) override;
  PVGCellEditLink CreateEditor() override;
  QString GetHint() const override;
  QString GetDisplayText() const override;
  // Colour by the rule: modified, else editable, else read-only.
  TColor BackgroundColor() const;

 private:
  TFormEntry FOwn;
  TFormEntry* FEntry = &FOwn;
  static void PaintHistoryMark(QPainter& Canvas, const QRect& Rect);
  // A set of two or more codes, taken when it is a set of the book.
  void SetSetText(const QString& Digits);
};
