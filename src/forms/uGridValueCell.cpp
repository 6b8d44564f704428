/*
 * Holds one indicator value in a grid cell and turns it into display text, hint, background and
 * editor. The constructor reads the indicator's value type once, which fixes whether the cell is a
 * number, a code of a book or a set of codes. Every change goes through the bound entry: SetText
 * and SetSetText write the value and set the modified flag directly, and AssignValue hands over to
 * AssignFormValue. The background colour follows that flag.
 */
#include "forms/uGridValueCell.h"

#include <QLocale>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "catalogue/uObjsManager.h"
#include "catalogue/uRefBookManager.h"
#include "forms/uGVCEditLinks.h"
#include "platform/uAppGlobals.h"

namespace {
// The whole text as a number with a point or a decimal comma (a Russian
// spreadsheet's, the clipboard's), or none.
bool ReadWholeNumber(const QString& Text, double& Number) {
  QString text = Text;
  // The comma becomes a point only when it is the sole separator: "1,5" reads as 1.5, while
  // "1,234.5" and "1,2,3" are left as they are and fail to read.
  if (text.count(u',') == 1 && !text.contains(u'.')) text.replace(u',', u'.');
  bool ok = false;
  Number = text.toDouble(&ok);  // C form, no grouping
  return ok && std::isfinite(Number);
}
}  // namespace

TGridValueCell::TGridValueCell(TBaseCellObject* ASlot, TDObject* AIndicator, TDObject* AObject, TPeriodRecord* APeriod,
                               TRBItem* ADataKind)
    : TCellValue(ASlot), Object(AObject), Indicator(AIndicator), Period(APeriod), DataKind(ADataKind) {
  const TValueType type = TValueType::Of(AIndicator);
  TypeText = type.TypeText;
  RefBook = type.RefBook;
  Faceted = type.Faceted;
  Ordered = type.Ordered;
  if (RefBook) Hint = BookHint(RefBook);
}

QString TGridValueCell::BookHint(const TRBook* Book) {
  QString hint = QStringLiteral("Значения справочника:");
  for (const TRBItem* item : Book->SortedItems()) hint += QStringLiteral("\n\r") + item->Caption;
  return hint;
}

QString TGridValueCell::AllowedValues(const TRBook* Book) {
  QString text = QStringLiteral("Значения справочника:");
  if (!Book) return text;
  for (const TRBItem* item : Book->SortedItems()) {
    const QString code = QString::number(item->Code);
    // A caption is shown alone when it begins with its code and no digit follows: code 1 with "1-й
    // Вариант" stays as is, while code 1 with "12 месяцев" becomes "1 - 12 месяцев".
    const bool shown = item->Caption.startsWith(code) &&
                       (item->Caption.size() == code.size() || !item->Caption[code.size()].isDigit());
    text += u'\n' + (shown ? item->Caption : code + QStringLiteral(" - ") + item->Caption);
  }
  return text;
}

void TGridValueCell::AssignValue(const TFormValue& NewValue) { AssignFormValue(*FEntry, NewValue); }

void TGridValueCell::SetText(const QString& Text) {
  TFormValue& value = FEntry->Value;
  // Emptying an already empty value changes nothing and leaves the flag unset.
  if (Text.isEmpty()) {
    if (!value.IsEmpty()) {
      FEntry->Modified = true;
      value = TFormValue::Cleared();
    }
    return;
  }
  // Texts of two or more characters in a faceted book cell go to the set rules; a single digit
  // continues below as a code number.
  if (Faceted && RefBook && Text.trimmed().size() > 1) {
    SetSetText(Text.trimmed());
    return;
  }
  double number = 0;
  if (!ReadWholeNumber(Text, number)) return;
  // An equal number is no change and does not mark the cell.
  if (!value.IsEmpty() && value.AsNumber() == number) return;
  if (!RefBook) {
    FEntry->Modified = true;
    value = TFormValue::Number(number);
    return;
  }
  const double code = std::trunc(number);
  // The code is the truncated number, checked against int range before the cast and then against
  // the book. For example, 2.7 stores 2 if the book has code 2, and a code the book lacks changes
  // nothing.
  if (std::abs(code) > 2147483647.0 || !RefBook->ItemByCode(static_cast<int>(code))) return;
  FEntry->Modified = true;
  value = TFormValue::Number(code);
}

void TGridValueCell::SetSetText(const QString& Digits) {
  const bool valid = Ordered ? IsValidOrderedSet(Digits, RefBook) : IsValidFacetedSet(Digits, RefBook);
  if (!valid || (!FEntry->Value.IsEmpty() && SameFormValue(FEntry->Value, TFormValue::Text(Digits)))) return;
  FEntry->Modified = true;
  FEntry->Value = TFormValue::Text(Digits);
}

QString TGridValueCell::GetClipboardText() const {
  if (!CellValue().IsNumber()) return GetText();
  // Only numbers swap their point for a comma; set digits and other text go out unchanged.
  return GetText().replace(u'.', u',');
}

QString TGridValueCell::GetText() const { return TValueType::PlainText(CellValue()); }

QString TGridValueCell::GetDisplayText() const {
  return TValueType{TypeText, RefBook, Faceted, Ordered}.DisplayText(CellValue(), ShowCodes);
}

QString TGridValueCell::GetHint() const {
  if (RefBook) {
    // With codes shown, the display holds a number, so the hint names the caption of that code; a
    // code missing from the book falls back to the book hint.
    if (!Faceted && ShowCodes && !CellValue().IsEmpty()) {
      const TRBItem* item = RefBook->ItemByCode(static_cast<int>(CellValue().AsNumber()));
      return item ? item->Caption : Hint;
    }
    return Hint;
  }
  if (!Hint.isEmpty()) return Hint;
  // The operator reads numbers with a decimal comma.
  if (CellValue().IsNumber()) return FormatGeneralNumber(CellValue().AsNumber());
  return GetText();
}

TColor TGridValueCell::BackgroundColor() const {
  if (IsModified()) return ValueCellModifiedColor;
  return Editable ? ValueCellEditableColor : ValueCellReadOnlyColor;
}

void TGridValueCell::PaintBackground(QPainter& Canvas, const QRect& Rect) {
  Interior->BGColor = BackgroundColor();
  TCellValue::PaintBackground(Canvas, Rect);
  if (HasHistory) PaintHistoryMark(Canvas, Rect);
}

void TGridValueCell::PaintHistoryMark(QPainter& Canvas, const QRect& Rect) {
  // A small triangle in the top right corner, like a spreadsheet's note mark
  // but blue, so it does not read as an error.
  const int size = std::min({6, Rect.width() / 3, Rect.height() / 3});
  if (size < 2) return;
  const QPoint corner = Rect.topRight();
  const QPoint triangle[3] = {corner, corner - QPoint(size, 0), corner + QPoint(0, size)};
  // save and restore keep the canvas's pen and brush for the rest of the painting.
  Canvas.save();
  Canvas.setPen(Qt::NoPen);
  Canvas.setBrush(QColor(0x30, 0x60, 0xC0));
  Canvas.drawPolygon(triangle, 3);
  Canvas.restore();
}

PVGCellEditLink TGridValueCell::CreateEditor() {
  // Ordered is tested before Faceted, so a cell with both flags gets the ordered-set editor.
  if (!RefBook) return std::make_shared<TFloatGVCEditLink>(this);
  if (Ordered) return std::make_shared<TRBOrdSetGVCEditLink>(this);
  if (Faceted) return std::make_shared<TRBFaSetGVCEditLink>(this);
  return std::make_shared<TRBGVCEditLink>(this);
}
