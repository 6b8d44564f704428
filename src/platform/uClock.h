#pragma once
#include <QDate>
#include <QDateTime>

// The program asks this clock for today and now, so tests can fix the date.
class IClock {
 public:
  virtual ~IClock() = default;
  virtual QDateTime Now() const = 0;
  QDate Today() const { return Now().date(); }
};

const IClock& Clock();
// Installs a replacement (not owned); nullptr restores the system clock.
void SetClock(const IClock* clock);
