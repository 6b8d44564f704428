/*
 * Reads and writes the school overview's kept counts in TB_PROGRESS_CELLS, and adds up a class's
 * value rows. KeptCells loads the rows of one process and period into a map keyed by class and
 * form. KeepCells writes a batch of cells inside one transaction while TShortBudget holds the
 * store's work budget at zero. TValuesSum adds up counts, newest moments, the indicator sum and
 * the value range row by row, and ClassValuesSum has the engine compute the same figures for the
 * pupils and for the class itself in one statement.
 */
#include "store/uKeptProgress.h"

#include "platform/uLog.h"
#include "store/uTALVEXDB.h"

using namespace Qt::Literals::StringLiterals;

namespace {
// A unit that gives up at once when another seat holds the rows, restoring
// the store's own budget afterwards.
class TShortBudget {
 public:
  // Saves the store's WorkBudgetMs and sets it to zero; the destructor writes the saved value
  // back, so the budget is restored on every return and on every exception that leaves the scope.
  explicit TShortBudget(TTALVEXDB& store) : Store(store), Kept(store.WorkBudgetMs) { Store.WorkBudgetMs = 0; }
  ~TShortBudget() { Store.WorkBudgetMs = Kept; }
  // Copying is deleted so that only one object restores the saved budget; a copy would write it
  // back a second time when it was destroyed.
  TShortBudget(const TShortBudget&) = delete;
  TShortBudget& operator=(const TShortBudget&) = delete;

 private:
  TTALVEXDB& Store;
  const int Kept;
};
}  // namespace

void CreateKeptProgressTable(TTALVEXDB& store) {
  store.ExecDirect(
      u"CREATE TABLE TB_PROGRESS_CELLS (PROCESS VARCHAR(64) NOT NULL, PERIOD INTEGER NOT NULL, "
      "CLASSOBJ INTEGER NOT NULL, FORMNAME VARCHAR(64) NOT NULL, STAMP VARCHAR(64) NOT NULL, "
      "COMPLETE INTEGER NOT NULL, PARTIAL INTEGER NOT NULL, EMPTY INTEGER NOT NULL, OUTOFRANGE INTEGER NOT NULL, "
      "CLASSFORM INTEGER NOT NULL, FIRSTOBJ INTEGER NOT NULL, FIRSTIND VARCHAR(64), LASTCHANGE DATE, "
      "PRIMARY KEY (PROCESS, PERIOD, CLASSOBJ, FORMNAME))"_s);
}

// Rows sharing a (class, form) key would overwrite each other in the map, but the primary key on
// process, period, class and form rules that out within one process and period.
TKeptCells KeptCells(TTALVEXDB& store, const QString& process, int period) {
  TKeptCells cells;
  TIBStatement& rows = store.Select(
      u"SELECT CLASSOBJ, FORMNAME, STAMP, COMPLETE, PARTIAL, EMPTY, OUTOFRANGE, CLASSFORM, FIRSTOBJ, FIRSTIND, "
      "LASTCHANGE FROM TB_PROGRESS_CELLS WHERE PROCESS=? AND PERIOD=?"_s,
      {process, period});
  while (rows.Fetch()) {
    // operator[] default-constructs the cell the first time a key appears, and each column then
    // fills one field; CLASSFORM is stored as an integer and read back as true for any nonzero
    // value.
    TKeptCell& cell = cells[{rows.Value(0).toInt(), rows.Value(1).toString()}];
    cell.Stamp = rows.Value(2).toString();
    cell.Complete = rows.Value(3).toInt();
    cell.Partial = rows.Value(4).toInt();
    cell.Empty = rows.Value(5).toInt();
    cell.OutOfRange = rows.Value(6).toInt();
    cell.ClassForm = rows.Value(7).toInt() != 0;
    cell.FirstProblemObject = rows.Value(8).toInt();
    cell.FirstProblemIndicator = rows.Value(9).toString();
    cell.LastChange = rows.Value(10).toDateTime();
  }
  rows.CloseCursor();
  return cells;
}

bool KeepCells(TTALVEXDB& store, const QString& process, int period, const std::vector<TKeptCellWrite>& cells) {
  // An empty batch counts as stored: the function returns true without checking the work state or
  // touching the database.
  if (cells.empty()) return true;
  if (store.InWork()) return false;  // a failure here must not undo the caller's unit
  // From here to the end of the function the work budget is zero, and it is restored on both
  // return paths.
  TShortBudget budget(store);
  try {
    store.InTransaction([&] {
      for (const TKeptCellWrite& write : cells) {
        const TKeptCell& c = write.Cell;
        // UPDATE OR INSERT … MATCHING replaces the row with the same key or adds a new one, so
        // writing a cell twice leaves a single row. An empty indicator and an invalid LastChange
        // are bound as NULL, which fits the two nullable columns.
        store.Exec(
            u"UPDATE OR INSERT INTO TB_PROGRESS_CELLS (PROCESS, PERIOD, CLASSOBJ, FORMNAME, STAMP, COMPLETE, PARTIAL, "
            "EMPTY, OUTOFRANGE, CLASSFORM, FIRSTOBJ, FIRSTIND, LASTCHANGE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
            "?) "
            "MATCHING (PROCESS, PERIOD, CLASSOBJ, FORMNAME)"_s,
            {process, period, write.ClassId, write.Form, c.Stamp, c.Complete, c.Partial, c.Empty, c.OutOfRange,
             c.ClassForm ? 1 : 0, c.FirstProblemObject,
             c.FirstProblemIndicator.isEmpty() ? QVariant() : QVariant(c.FirstProblemIndicator),
             c.LastChange.isValid() ? QVariant(c.LastChange) : QVariant()});
      }
    });
  } catch (const EDBError&) {
    // Only EDBError is caught here; it is logged and reported as false, the same answer given
    // inside another unit. Exceptions of any other type propagate.
    LogSwallowed(lcStore(), "keeping the overview's counts");
    return false;
  }
  return true;
}

// Every row counts toward Rows and the two newest moments, null values included; both moments
// start at -1, so a first row entered at ticks 500 raises NewestEntry to 500.
void TValuesSum::Add(int indicator, qint64 replaced, const QVariant& value, qint64 entered) {
  ++Rows;
  NewestEntry = std::max(NewestEntry, entered);
  NewestReplacement = std::max(NewestReplacement, replaced);
  Indicators += indicator;
  if (value.isNull()) return;
  const double number = value.toDouble();
  // An empty optional takes the first number it sees. For example, values 3, null, 1 give Least 1,
  // Greatest 3 and Rows 3.
  if (!Least || number < *Least) Least = number;
  if (!Greatest || number > *Greatest) Greatest = number;
}

// Produces six figures separated by semicolons, with "-" for an absent extreme. Seventeen
// significant digits give a distinct text for any two different doubles, and the indicator sum is
// printed with no fraction.
QString TValuesSum::Text() const {
  const auto number = [](const std::optional<double>& n) { return n ? QString::number(*n, 'g', 17) : u"-"_s; };
  return QString::number(Rows) + u';' + QString::number(NewestEntry) + u';' + QString::number(NewestReplacement) +
         u';' + QString::number(Indicators, 'f', 0) + u';' + number(Least) + u';' + number(Greatest);
}

namespace {
// Reads COUNT, MAX(INSDATE), MAX(UPDATED), SUM(IND), MIN and MAX(INDVALUE) from the columns at `first`.
TValuesSum SumAt(const TIBStatement& row, int first) {
  // The column offsets follow the order of each derived table's select list: first 0 reads PUPILS
  // and first 6 reads OWN.
  TValuesSum sum;
  sum.Rows = row.Value(first).toLongLong();
  sum.NewestEntry = row.MomentTicks(first + 1);
  sum.NewestReplacement = row.MomentTicks(first + 2);
  sum.Indicators = row.Value(first + 3).toDouble();
  // MIN and MAX return NULL when no row has a value, which leaves the optional empty, just as Add
  // leaves it for null values.
  if (const QVariant least = row.Value(first + 4); !least.isNull()) sum.Least = least.toDouble();
  if (const QVariant greatest = row.Value(first + 5); !greatest.isNull()) sum.Greatest = greatest.toDouble();
  return sum;
}
}  // namespace

TClassSums ClassValuesSum(TTALVEXDB& store, const QString& relation, int classId, const QDate& membersOn, int period) {
  // The pupils' rows apart from the class's own: a union of the two would
  // pass every row on, which costs more than the sums.
  TIBStatement& sums = store.Select(
      u"SELECT * FROM (SELECT COUNT(*), MAX(I.INSDATE), MAX(I.UPDATED), SUM(CAST(I.IND AS DOUBLE PRECISION)), "
      "MIN(I.INDVALUE), MAX(I.INDVALUE) FROM TB_RELATIONS R "
      "JOIN TB_OBJECTS O ON O.ID=R.AOBJ AND O.DISABLED='01.01.1900' "
      "JOIN TB_INDICATORS I ON I.OBJ=R.AOBJ AND I.PERIOD=? "
      "WHERE R.RELATION=? AND R.BOBJ=? AND R.STRDATE<=? AND (R.ENDDATE>? OR R.ENDDATE='01.01.1900')) "
      "PUPILS (N, INS, UPD, IND, LEAST_VALUE, GREATEST_VALUE), "
      "(SELECT COUNT(*), MAX(INSDATE), MAX(UPDATED), SUM(CAST(IND AS DOUBLE PRECISION)), MIN(INDVALUE), "
      "MAX(INDVALUE) FROM TB_INDICATORS WHERE OBJ=? AND PERIOD=?) OWN (N, INS, UPD, IND, LEAST_VALUE, GREATEST_VALUE)"_s,
      {period, relation, classId, membersOn, membersOn, classId, period});
  TClassSums result;
  // Each derived table is an aggregate with no GROUP BY and so has exactly one row, which makes
  // their cross join one row. If no row is fetched, the result keeps its defaults: Rows 0 and
  // moments -1.
  if (sums.Fetch()) result = {SumAt(sums, 0), SumAt(sums, 6)};
  sums.CloseCursor();
  return result;
}
