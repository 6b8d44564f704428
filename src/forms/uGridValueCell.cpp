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
const QLocale& RussianLocale() {
  static const QLocale locale = [] {
    QLocale l(QLocale::Russian, QLocale::Russia);
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l;
  }();
  return locale;
}

QString IndicatorType(const TDObject* Indicator) {
  if (!Indicator) return QStringLiteral("float");
  const TDFLD* field = Indicator->FieldByName(QStringLiteral("type"));
  return field && !field->IsNull() ? field->Value.toString() : QString();
}

// "<prefix><book name>" -> the named book, when the text has that prefix.
bool TakeBook(const QString& Type, const char* Prefix, TRBook*& Book) {
  const QLatin1String prefix(Prefix);
  if (!Type.startsWith(prefix)) return false;
  Book = App().RBManager ? App().RBManager->FindBook(Type.mid(prefix.size())) : nullptr;
  return true;
}

// The whole text as a number with a point or a decimal comma (a Russian
// spreadsheet's, the clipboard's), or none.
bool ReadWholeNumber(const QString& Text, double& Number) {
  QString text = Text;
  if (text.count(u',') == 1 && !text.contains(u'.')) text.replace(u',', u'.');
  bool ok = false;
  Number = text.toDouble(&ok);  // C form, no grouping
  return ok && std::isfinite(Number);
}

QString TruncatedText(double Number) { return QString::number(static_cast<qint64>(std::trunc(Number))); }

// Two set values compare as their digit texts; anything else numerically, to
// the fifteen significant digits in which values travel as text (the values
// query's answer, exchange packages).  A derived value read back that way
// differs from its exact recomputation only beyond them and is the same
// value: comparing all the bits would flag it as changed after every load.
bool SameValue(const TFormValue& A, const TFormValue& B) {
  if (A.IsText() && B.IsText()) return A.AsText() == B.AsText();
  if (A.IsEmpty() || B.IsEmpty()) return A == B;
  return QString::number(A.AsNumber(), 'g', 15) == QString::number(B.AsNumber(), 'g', 15);
}
}  // namespace

QString FormatGeneralNumber(double Number) { return RussianLocale().toString(Number, 'g', 15); }

QString FormatPlainNumber(double Number) { return QString::number(Number, 'g', QLocale::FloatingPointShortest); }

TGridValueCell::TGridValueCell(TBaseCellObject* ASlot, TDObject* AIndicator, TDObject* AObject, TPeriodRecord* APeriod,
                               TRBItem* ADataKind)
    : TCellValue(ASlot), Object(AObject), Indicator(AIndicator), Period(APeriod), DataKind(ADataKind) {
  TypeText = IndicatorType(AIndicator);
  if (TakeBook(TypeText, "code:", RefBook)) {
  } else if (TakeBook(TypeText, "codefaset:", RefBook)) {
    Faceted = true;
  } else if (TakeBook(TypeText, "codeordset:", RefBook)) {
    Faceted = true;
    Ordered = true;
  }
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
    const bool shown = item->Caption.startsWith(code) &&
                       (item->Caption.size() == code.size() || !item->Caption[code.size()].isDigit());
    text += u'\n' + (shown ? item->Caption : code + QStringLiteral(" - ") + item->Caption);
  }
  return text;
}

void TGridValueCell::AssignValue(const TFormValue& NewValue) {
  if (NewValue.IsEmpty()) {
    if (FValue.IsEmpty()) {
      FValue = TFormValue::Cleared();
      return;
    }
    Modified = true;
    FValue = NewValue;
    return;
  }
  if (FValue.IsAbsent() || !SameValue(FValue, NewValue)) {
    Modified = true;
    FValue = NewValue;
  }
}

void TGridValueCell::SetText(const QString& Text) {
  if (Text.isEmpty()) {
    if (!FValue.IsEmpty()) {
      Modified = true;
      FValue = TFormValue::Cleared();
    }
    return;
  }
  if (Faceted && RefBook && Text.trimmed().size() > 1) {
    SetSetText(Text.trimmed());
    return;
  }
  double number = 0;
  if (!ReadWholeNumber(Text, number)) return;
  if (!FValue.IsEmpty() && FValue.AsNumber() == number) return;
  if (!RefBook) {
    Modified = true;
    FValue = TFormValue::Number(number);
    return;
  }
  const double code = std::trunc(number);
  if (std::abs(code) > 2147483647.0 || !RefBook->ItemByCode(static_cast<int>(code))) return;
  Modified = true;
  FValue = TFormValue::Number(code);
}

void TGridValueCell::SetSetText(const QString& Digits) {
  const bool valid = Ordered ? IsValidOrderedSet(Digits, RefBook) : IsValidFacetedSet(Digits, RefBook);
  if (!valid || (!FValue.IsEmpty() && SameValue(FValue, TFormValue::Text(Digits)))) return;
  Modified = true;
  FValue = TFormValue::Text(Digits);
}

QString TGridValueCell::GetClipboardText() const {
  if (!FValue.IsNumber()) return GetText();
  return GetText().replace(u'.', u',');
}

QString TGridValueCell::GetText() const {
  if (FValue.IsEmpty()) return QString();
  if (FValue.IsText()) return FValue.AsText();
  return FormatPlainNumber(FValue.AsNumber());
}

QString TGridValueCell::CaptionOf(int Code) const {
  const TRBItem* item = RefBook ? RefBook->ItemByCode(Code) : nullptr;
  return item ? item->Caption : QString();
}

QString TGridValueCell::GetDisplayText() const {
  if (FValue.IsEmpty()) return QString();
  if (!RefBook) {
    if (TypeText == QLatin1String("integer")) return TruncatedText(FValue.AsNumber());
    return FValue.IsText() ? FValue.AsText() : FormatGeneralNumber(FValue.AsNumber());
  }
  if (Faceted || ShowCodes) return FValue.IsText() ? FValue.AsText() : FormatGeneralNumber(FValue.AsNumber());
  return CaptionOf(static_cast<int>(FValue.AsNumber()));
}

QString TGridValueCell::GetHint() const {
  if (RefBook) {
    if (!Faceted && ShowCodes && !FValue.IsEmpty()) {
      const TRBItem* item = RefBook->ItemByCode(static_cast<int>(FValue.AsNumber()));
      return item ? item->Caption : Hint;
    }
    return Hint;
  }
  if (!Hint.isEmpty()) return Hint;
  // The operator reads numbers with a decimal comma.
  if (FValue.IsNumber()) return FormatGeneralNumber(FValue.AsNumber());
  return GetText();
}

TColor TGridValueCell::BackgroundColor() const {
  if (Modified) return ValueCellModifiedColor;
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
  Canvas.save();
  Canvas.setPen(Qt::NoPen);
  Canvas.setBrush(QColor(0x30, 0x60, 0xC0));
  Canvas.drawPolygon(triangle, 3);
  Canvas.restore();
}

PVGCellEditLink TGridValueCell::CreateEditor() {
  if (!RefBook) return std::make_shared<TFloatGVCEditLink>(this);
  if (Ordered) return std::make_shared<TRBOrdSetGVCEditLink>(this);
  if (Faceted) return std::make_shared<TRBFaSetGVCEditLink>(this);
  return std::make_shared<TRBGVCEditLink>(this);
}
