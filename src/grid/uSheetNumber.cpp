/*
 * Both readers share one scanner that takes the decimal mark as a parameter; ExportCellNumber lets
 * the shown text decide whether a number is written and prefers the stored text's value.
 */
#include "grid/uSheetNumber.h"

namespace {
constexpr int MaxSignificantDigits = 15;

std::optional<double> ReadWithMark(const QString& Text, QChar Mark) {
  qsizetype i = 0;
  const qsizetype n = Text.size();
  const bool negative = n > 0 && Text[0] == u'-';
  if (negative) ++i;
  const qsizetype intStart = i;
  while (i < n && Text[i] >= u'0' && Text[i] <= u'9') ++i;
  const qsizetype intDigits = i - intStart;
  if (intDigits == 0) return std::nullopt;
  // A lone "0" passes; "01" and "-05" do not.
  if (intDigits > 1 && Text[intStart] == u'0') return std::nullopt;
  qsizetype fracDigits = 0;
  if (i < n && Text[i] == Mark) {
    ++i;
    const qsizetype fracStart = i;
    while (i < n && Text[i] >= u'0' && Text[i] <= u'9') ++i;
    fracDigits = i - fracStart;
    if (fracDigits == 0) return std::nullopt;
  }
  if (i != n) return std::nullopt;
  // Significant digits: leading zeros of "0,05" do not count.
  QString digits = Text.mid(intStart);
  digits.remove(Mark);
  qsizetype first = 0;
  while (first < digits.size() - 1 && digits[first] == u'0') ++first;
  if (digits.size() - first > MaxSignificantDigits) return std::nullopt;
  QString plain = Text;
  plain.replace(Mark, u'.');
  bool ok = false;
  const double value = plain.toDouble(&ok);
  if (!ok) return std::nullopt;
  return value;
}
}  // namespace

std::optional<double> ReadSheetNumber(const QString& Text) { return ReadWithMark(Text, u','); }

std::optional<double> ReadPlainSheetNumber(const QString& Text) { return ReadWithMark(Text, u'.'); }

std::optional<double> ExportCellNumber(const QString& Stored, const QString& Shown) {
  if (Stored.isEmpty()) return std::nullopt;
  const std::optional<double> shown = ReadSheetNumber(Shown);
  if (!shown) return std::nullopt;
  // Stored "2.456" with shown "2,46" gives 2.456; when the stored text is not plain, the shown
  // 2.46 is used.
  if (const std::optional<double> stored = ReadPlainSheetNumber(Stored)) return stored;
  return shown;
}
