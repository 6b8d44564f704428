// The earlier values of indicator values: the history rows that every change
// leaves behind (UPDATED is the moment the value was replaced).
#include "store/uTALVEXDB.h"

#include <QStringList>
#include <algorithm>

// Every row of the key whose UPDATED is set is an earlier value, and the current row is left out.
// So a value entered, then changed twice, gives two rows here: the newest replacement comes first.
std::vector<TIndicatorHistoryRow> TTALVEXDB::IndicatorHistory(int ind, int obj, int period, int dataKind) {
  // Two changes within one second share the replacement moment; the later
  // entry is the newer one.
  TIBStatement& rows = Select(QStringLiteral("SELECT INDVALUE, INSDATE, UPDATED FROM TB_INDICATORS WHERE IND=? AND "
                                             "OBJ=? AND PERIOD=? AND DATAKIND=? AND UPDATED<>'01.01.1900' "
                                             "ORDER BY UPDATED DESC, INSDATE DESC"),
                              {ind, obj, period, dataKind});
  std::vector<TIndicatorHistoryRow> history;
  while (rows.Fetch()) {
    const QVariant value = rows.Value(0);
    // A NULL INDVALUE means the value had been cleared at that point. Value is then 0, so readers
    // must test IsNull before using Value.
    history.push_back(TIndicatorHistoryRow{value.isNull(), value.isNull() ? 0.0 : value.toDouble(),
                                           rows.Value(1).toDateTime(), rows.Value(2).toDateTime()});
  }
  rows.CloseCursor();
  return history;
}

// Only the indicator, object and data kind are read; the period of each key is the argument
// itself. An empty object list runs no statement and gives an empty set.
std::set<TIndicatorKey> TTALVEXDB::IndicatorKeysWithHistory(const std::vector<int>& objects, int period) {
  std::set<TIndicatorKey> keys;
  // A bounded IN list per statement keeps the statement text small.
  constexpr size_t Chunk = 200;
  // For example, 450 objects give three statements covering 200, 200 and 50 identifiers; the set
  // merges any key that turns up twice.
  for (size_t start = 0; start < objects.size(); start += Chunk) {
    QStringList ids;
    for (size_t i = start; i < std::min(objects.size(), start + Chunk); ++i) ids << QString::number(objects[i]);
    TIBStatement& rows = Select(QStringLiteral("SELECT DISTINCT IND, OBJ, DATAKIND FROM TB_INDICATORS WHERE OBJ IN (") +
                                    ids.join(u',') + QStringLiteral(") AND PERIOD=? AND UPDATED<>'01.01.1900'"),
                                {period});
    while (rows.Fetch()) keys.emplace(rows.Value(0).toInt(), rows.Value(1).toInt(), period, rows.Value(2).toInt());
    rows.CloseCursor();
  }
  return keys;
}

// Only current rows (UPDATED is the null date) with a value are read, so a cleared value gives no
// entry rather than 0.
std::map<TIndicatorKey, double> TTALVEXDB::IndicatorValues(const std::vector<int>& indicators,
                                                           const std::vector<int>& objects, int period,
                                                           const std::vector<int>& dataKinds) {
  std::map<TIndicatorKey, double> values;
  // An empty list would make an empty IN clause, which is not valid SQL, so nothing is queried.
  if (indicators.empty() || objects.empty() || dataKinds.empty()) return values;
  constexpr size_t Chunk = SqlIdChunk;
  // The indicator, data-kind and period part of the filter is the same for every chunk, so it is
  // built once and only the object list changes per statement.
  const QString filter = QStringLiteral(") AND IND IN (") + SqlIdList(indicators, 0, indicators.size()) +
                         QStringLiteral(") AND DATAKIND IN (") + SqlIdList(dataKinds, 0, dataKinds.size()) +
                         QStringLiteral(") AND PERIOD=? AND UPDATED='01.01.1900' AND INDVALUE IS NOT NULL");
  for (size_t start = 0; start < objects.size(); start += Chunk) {
    TIBStatement& rows =
        Select(QStringLiteral("SELECT IND, OBJ, DATAKIND, INDVALUE FROM TB_INDICATORS WHERE OBJ IN (") +
                   SqlIdList(objects, start, Chunk) + filter,
               {period});
    while (rows.Fetch())
      values.emplace(TIndicatorKey{rows.Value(0).toInt(), rows.Value(1).toInt(), period, rows.Value(2).toInt()},
                     rows.Value(3).toDouble());
    rows.CloseCursor();
  }
  return values;
}
