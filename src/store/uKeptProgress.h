#pragma once
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <map>
#include <optional>
#include <utility>
#include <vector>

class TTALVEXDB;

// The school overview's counts kept in the database (TB_PROGRESS_CELLS), per
// process, period, class and form, each with the stamp of what it was counted
// from.  A class whose values, pupils or form definition changed gets another
// stamp, so a kept count is only ever reused for the data it was made from;
// the table is a shortcut that may be emptied at any time.

struct TKeptCell {
  QString Stamp;
  int Complete = 0, Partial = 0, Empty = 0, OutOfRange = 0;
  bool ClassForm = false;
  int FirstProblemObject = 0;
  QString FirstProblemIndicator;
  QDateTime LastChange;
  bool operator==(const TKeptCell&) const = default;
};

// The table's creation, run by the dated updates while it is missing.
void CreateKeptProgressTable(TTALVEXDB& store);

// (class identifier, form name) -> the kept cell, for the process and period.
using TKeptCells = std::map<std::pair<int, QString>, TKeptCell>;
TKeptCells KeptCells(TTALVEXDB& store, const QString& process, int period);

// Stores the cells in one short unit of work.  A shortcut must not cost the
// operator anything: inside another unit, or when another seat holds the
// rows, nothing is stored and false is returned.
struct TKeptCellWrite {
  int ClassId = 0;
  QString Form;
  TKeptCell Cell;
};
bool KeepCells(TTALVEXDB& store, const QString& process, int period, const std::vector<TKeptCellWrite>& cells);

// What a set of value rows adds up to: the rows (current and history), their
// newest entry and replacement moments (engine ticks, -1 for none), the sum
// of their indicators and their least and greatest numbers.  Every entry,
// change or clearing of a value adds a row; a removal takes one away.
struct TValuesSum {
  qint64 Rows = 0;
  qint64 NewestEntry = -1;
  qint64 NewestReplacement = -1;
  double Indicators = 0;
  std::optional<double> Least, Greatest;
  void Add(int indicator, qint64 replaced, const QVariant& value, qint64 entered);
  QString Text() const;
};
// The sums of a class's pupils' values and of the class's own.
struct TClassSums {
  TValuesSum Pupils, Own;
  QString Text() const { return Pupils.Text() + u'/' + Own.Text(); }
};
// The sums of the rows MemberValues reads, added up by the engine without
// fetching the rows.
TClassSums ClassValuesSum(TTALVEXDB& store, const QString& relation, int classId, const QDate& membersOn, int period);
