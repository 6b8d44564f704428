/*
 * Builds a fixed calendar of the years kFirstYear..kLastYear, each split into two half-years, four
 * quarters and twelve months. The constructor works depth first through AddHalfYears, AddQuarters
 * and AddMonths, and every record is made by Add, so all of a year's records are added before the
 * next year's. Add links each record three ways: to its parent's first and last child, into a
 * Prev/Next chain for its kind, and into the ById hash. The static helpers only follow these links
 * and never touch the manager's own state.
 */
#include "catalogue/uPeriodsManager.h"

namespace {
const char* const kMonthNames[12] = {"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                                     "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
}

// Gives the name for months 1..12 and an empty string for any other number, such as 0 or 13.
QString MonthName(int month) {
  return (month >= 1 && month <= 12) ? QString::fromUtf8(kMonthNames[month - 1]) : QString();
}

TPeriodsManager::TPeriodsManager() {
  for (int y = kFirstYear; y <= kLastYear; ++y) {
    // Year keys are (y - 2000) * 1000, so 2017 gives 17000; the lower digits hold the keys of the
    // year's parts.
    TPeriodRecord* year = Add(TPeriodRecord::Year, (y - 2000) * 1000, QStringLiteral("year_%1").arg(y),
                              QString::number(y), QDate(y, 1, 1), 12, nullptr);
    AddHalfYears(year, y);
  }
}

TPeriodRecord* TPeriodsManager::Add(TPeriodRecord::TKind kind, int orderKey, QString id, QString caption, QDate start,
                                    int months, TPeriodRecord* parent) {
  auto record = std::make_unique<TPeriodRecord>();
  TPeriodRecord* p = record.get();
  p->Kind = kind;
  p->OrderKey = orderKey;
  p->Id = std::move(id);
  p->Caption = std::move(caption);
  p->StartDate = start;
  // The end date is inclusive: a year that starts on 2017-01-01 with 12 months gives 2018-01-01
  // minus one day, which is 2017-12-31.
  p->EndDate = start.addMonths(months).addDays(-1);
  p->Parent = parent;
  // Each kind forms one chain across year boundaries.
  p->Prev = LastOfKind[kind];
  // For example, quarter_2018_1 gets quarter_2017_4 as its Prev, and the first record of each kind
  // has none.
  if (p->Prev) p->Prev->Next = p;
  LastOfKind[kind] = p;
  // This array is indexed by kind, so its order must follow the enum values 0..3.
  TPeriodRecord** first[4] = {&FirstYear, &FirstHalfYear, &FirstQuarter, &FirstMonth};
  if (!*first[kind]) *first[kind] = p;
  if (parent) {
    if (!parent->FirstChild) parent->FirstChild = p;
    parent->LastChild = p;
  }
  ById.insert(p->Id, p);
  // Records owns the objects; the raw pointers stay valid when the vector grows because only the
  // unique_ptrs move.
  Records.push_back(std::move(record));
  return p;
}

void TPeriodsManager::AddHalfYears(TPeriodRecord* year, int y) {
  for (int h = 1; h <= 2; ++h) {
    // Half-year keys for 2017 are 17250 and 17450, so each sorts after the keys of its own
    // quarters and months (17100..17206 for the first half) and before the next quarter's 17300.
    TPeriodRecord* half =
        Add(TPeriodRecord::HalfYear, year->OrderKey + 200 * h + 50, QStringLiteral("halfyear_%1_%2").arg(y).arg(h),
            QStringLiteral("%1 Полугодие %2").arg(h).arg(y), year->StartDate.addMonths(6 * (h - 1)), 6, year);
    AddQuarters(half, y, h);
  }
}

void TPeriodsManager::AddQuarters(TPeriodRecord* halfYear, int y, int h) {
  for (int i = 1; i <= 2; ++i) {
    // Turns the half-year's i-th quarter into the year's quarter number: half 2 with i = 1 gives
    // quarter 3, whose key is 17300 in 2017.
    const int q = h == 1 ? i : i + 2;
    TPeriodRecord* quarter =
        Add(TPeriodRecord::Quarter, (y - 2000) * 1000 + 100 * q, QStringLiteral("quarter_%1_%2").arg(y).arg(q),
            QStringLiteral("%1 Квартал %2").arg(q).arg(y), halfYear->StartDate.addMonths(3 * (i - 1)), 3, halfYear);
    AddMonths(quarter, y, q);
  }
}

void TPeriodsManager::AddMonths(TPeriodRecord* quarter, int y, int q) {
  for (int i = 1; i <= 3; ++i) {
    // Quarter 3 holds months 7, 8 and 9, and the key adds the month to the quarter's key, so
    // September 2017 is 17309.
    const int m = i + 3 * (q - 1);
    Add(TPeriodRecord::Month, (y - 2000) * 1000 + 100 * q + m, QStringLiteral("month_%1_%2").arg(y).arg(m),
        MonthName(m) + u' ' + QString::number(y), quarter->StartDate.addMonths(i - 1), 1, quarter);
  }
}

TPeriodRecord* TPeriodsManager::FindById(const QString& id) const { return ById.value(id, nullptr); }

// Climbs the Parent links until it reaches a year; a year returns itself and null returns null.
TPeriodRecord* TPeriodsManager::YearOf(TPeriodRecord* period) {
  while (period && period->Kind != TPeriodRecord::Year) period = period->Parent;
  return period;
}

TPeriodRecord* TPeriodsManager::PrevOf(TPeriodRecord* period) { return period ? period->Prev : nullptr; }

// Gives the year before the period's year through the year chain, and null for any period of the
// first year.
TPeriodRecord* TPeriodsManager::PrevYearOf(TPeriodRecord* period) { return PrevOf(YearOf(period)); }

// Descends through LastChild links, so a year ends at its December, a half-year at its last month,
// and a month returns itself.
TPeriodRecord* TPeriodsManager::LastMonthOf(TPeriodRecord* period) {
  while (period && period->Kind != TPeriodRecord::Month) period = period->LastChild;
  return period;
}
