/*
 * Converts between Qt date-times and TDateTime day counts, and formats and parses the fixed
 * day.month.year forms.
 */
#include "platform/uDateTime.h"

#include <cmath>

namespace {
const QDate kEpoch(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;
}  // namespace

TDateTime ToDateTime(const QDateTime& moment) {
  // Whole days from the epoch plus the time of day as a fraction: 01.09.2017 12:00 gives 42979.5.
  const double days = kEpoch.daysTo(moment.date());
  return days + moment.time().msecsSinceStartOfDay() / kMsPerDay;
}

TDateTime ToDateTime(const QDate& date) { return kEpoch.daysTo(date); }

QDateTime FromDateTime(TDateTime value) {
  // floor rather than truncation keeps the time part positive before the epoch: -1.25 becomes day
  // -2, that is 28.12.1899, at 18:00.
  const double whole = std::floor(value);
  const auto ms = static_cast<int>(std::llround((value - whole) * kMsPerDay));
  return QDateTime(kEpoch.addDays(static_cast<qint64>(whole)), QTime(0, 0).addMSecs(ms));
}

QString FormatDDMMYYYY(const QDate& date) { return date.toString(QStringLiteral("dd.MM.yyyy")); }

QString FormatShortDate(const QDate& date) { return FormatDDMMYYYY(date); }

QString FormatMoment(const QDateTime& moment) {
  if (moment.time() == QTime(0, 0)) return FormatShortDate(moment.date());
  return FormatShortDate(moment.date()) + u' ' + moment.time().toString(QStringLiteral("HH:mm:ss"));
}

QDateTime ParseShortDateTime(const QString& text) {
  const QString t = text.trimmed();
  // Tried from the longest form down, and the first full match wins; single-digit day, month and
  // hour are accepted.
  for (const char* format : {"d.M.yyyy H:mm:ss", "d.M.yyyy H:mm", "d.M.yyyy"}) {
    QDateTime parsed = QDateTime::fromString(t, QString::fromLatin1(format));
    if (parsed.isValid()) return parsed;
  }
  return {};
}

QDate ParseShortDate(const QString& text) { return ParseShortDateTime(text).date(); }
