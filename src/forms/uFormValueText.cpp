/*
 * Converts form values to text and decides when assigning a value changes an entry. TValueType::Of
 * reads an indicator's "type" field and resolves the book named after a known prefix. DisplayText
 * then shows a value as a book caption, as its digits or code, as a truncated integer, or as a
 * Russian-locale number. PlainText gives the point-separated shortest text. AssignFormValue relies
 * on SameFormValue, so a value equal to fifteen digits leaves the entry untouched.
 */
#include "forms/uFormValueText.h"

#include <QLocale>
#include <cmath>

#include "catalogue/uObjsManager.h"
#include "catalogue/uRefBookManager.h"
#include "platform/uAppGlobals.h"

namespace {
const QLocale& RussianLocale() {
  // Built once on the first call; without the group separator 1234.5 reads "1234,5".
  static const QLocale locale = [] {
    QLocale l(QLocale::Russian, QLocale::Russia);
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l;
  }();
  return locale;
}

QString IndicatorType(const TDObject* Indicator) {
  // An indicator whose type is missing or null gives an empty text, which DisplayText formats as a
  // general number.
  if (!Indicator) return QStringLiteral("float");
  const TDFLD* field = Indicator->FieldByName(QStringLiteral("type"));
  return field && !field->IsNull() ? field->Value.toString() : QString();
}

// "<prefix><book name>" -> the named book, when the text has that prefix.
bool TakeBook(const QString& Type, QLatin1StringView Prefix, TRBook*& Book) {
  if (!Type.startsWith(Prefix)) return false;
  // Returns true even when no book is found, so Of stops at this prefix and RefBook stays null,
  // giving a number.
  Book = App().RBManager ? App().RBManager->FindBook(Type.mid(Prefix.size())) : nullptr;
  return true;
}

// Truncates toward zero: -2.7 gives "-2".
QString TruncatedText(double Number) { return QString::number(static_cast<qint64>(std::trunc(Number))); }
}  // namespace

QString FormatGeneralNumber(double Number) { return RussianLocale().toString(Number, 'g', 15); }

QString FormatPlainNumber(double Number) { return QString::number(Number, 'g', QLocale::FloatingPointShortest); }

bool SameFormValue(const TFormValue& A, const TFormValue& B) {
  if (A.IsText() && B.IsText()) return A.AsText() == B.AsText();
  // With either side empty, this falls back to the state comparison, so absent and cleared differ.
  if (A.IsEmpty() || B.IsEmpty()) return A == B;
  // 0.1 + 0.2 and 0.3 both print "0.3" at fifteen digits, so they count as the same.
  return QString::number(A.AsNumber(), 'g', 15) == QString::number(B.AsNumber(), 'g', 15);
}

void AssignFormValue(TFormEntry& Entry, const TFormValue& Value) {
  if (Value.IsEmpty()) {
    // Empty onto empty only normalises the entry to Cleared; Modified keeps whatever it was.
    if (Entry.Value.IsEmpty()) {
      Entry.Value = TFormValue::Cleared();
      return;
    }
    Entry.Modified = true;
    Entry.Value = Value;
    return;
  }
  if (Entry.Value.IsAbsent() || !SameFormValue(Entry.Value, Value)) {
    Entry.Modified = true;
    Entry.Value = Value;
  }
}

TValueType TValueType::Of(const TDObject* Indicator) {
  TValueType type;
  type.TypeText = IndicatorType(Indicator);
  // The prefixes cannot overlap: "codefaset:" has 'f' where "code:" has ':'.
  if (TakeBook(type.TypeText, QLatin1StringView("code:"), type.RefBook)) {
  } else if (TakeBook(type.TypeText, QLatin1StringView("codefaset:"), type.RefBook)) {
    type.Faceted = true;
  } else if (TakeBook(type.TypeText, QLatin1StringView("codeordset:"), type.RefBook)) {
    type.Faceted = true;
    type.Ordered = true;
  }
  return type;
}

QString TValueType::DisplayText(const TFormValue& Value, bool ShowCodes) const {
  if (Value.IsEmpty()) return QString();
  if (!RefBook) {
    // "integer" applies only without a book.
    if (TypeText == QLatin1StringView("integer")) return TruncatedText(Value.AsNumber());
    return Value.IsText() ? Value.AsText() : FormatGeneralNumber(Value.AsNumber());
  }
  if (Faceted || ShowCodes) return Value.IsText() ? Value.AsText() : FormatGeneralNumber(Value.AsNumber());
  // A code the book lacks shows as empty text.
  const TRBItem* item = RefBook->ItemByCode(static_cast<int>(Value.AsNumber()));
  return item ? item->Caption : QString();
}

QString TValueType::PlainText(const TFormValue& Value) {
  if (Value.IsEmpty()) return QString();
  if (Value.IsText()) return Value.AsText();
  return FormatPlainNumber(Value.AsNumber());
}
