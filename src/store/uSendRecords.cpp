#include "store/uSendRecords.h"

#include "store/uTALVEXDB.h"

using namespace Qt::Literals::StringLiterals;

namespace {
QDateTime ToSecond(const QDateTime& moment) {
  const QTime time = moment.time();
  return QDateTime(moment.date(), QTime(time.hour(), time.minute(), time.second()));
}
}  // namespace

bool HasSendRecordTable(TTALVEXDB& store) {
  TIBStatement& table = store.Select(u"SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME='TB_SENT_FORMS'"_s);
  const bool found = table.Fetch();
  table.CloseCursor();
  return found;
}

void CreateSendRecordTable(TTALVEXDB& store) {
  store.ExecDirect(
      u"CREATE TABLE TB_SENT_FORMS (PROCESS VARCHAR(64) NOT NULL, CLASSOBJ INTEGER NOT NULL, "
      "FORMNAME VARCHAR(64) NOT NULL, PERIOD INTEGER NOT NULL, SENT DATE NOT NULL, "
      "PRIMARY KEY (PROCESS, PERIOD, CLASSOBJ, FORMNAME))"_s);
}

void RecordSend(TTALVEXDB& store, const QString& process, int classId, int period, const QStringList& forms,
                const QDateTime& moment) {
  const QDateTime sent = ToSecond(moment);
  store.InTransaction([&] {
    for (const QString& form : forms)
      store.Exec(
          u"UPDATE OR INSERT INTO TB_SENT_FORMS (PROCESS, CLASSOBJ, FORMNAME, PERIOD, SENT) "
          "VALUES (?, ?, ?, ?, ?) MATCHING (PROCESS, PERIOD, CLASSOBJ, FORMNAME)"_s,
          {process, classId, form, period, sent});
  });
}

TSendMoments SendMoments(TTALVEXDB& store, const QString& process, int period) {
  TSendMoments moments;
  TIBStatement& rows = store.Select(
      u"SELECT CLASSOBJ, FORMNAME, SENT FROM TB_SENT_FORMS WHERE PROCESS=? AND PERIOD=?"_s, {process, period});
  while (rows.Fetch()) moments[{rows.Value(0).toInt(), rows.Value(1).toString()}] = rows.Value(2).toDateTime();
  rows.CloseCursor();
  return moments;
}

TClassValues ClassValues(TTALVEXDB& store, const std::vector<int>& objects, int period) {
  TClassValues values;
  // Moments compared as the engine's ticks: a class has thousands of rows.
  const qint64 current = TIBStatement::TicksOf(QDateTime(QDate(1900, 1, 1), QTime(0, 0)));
  std::map<int, qint64> latest;
  constexpr size_t Chunk = 200;
  for (size_t start = 0; start < objects.size(); start += Chunk) {
    QStringList ids;
    for (size_t i = start; i < std::min(objects.size(), start + Chunk); ++i) ids << QString::number(objects[i]);
    TIBStatement& rows =
        store.Select(u"SELECT IND, OBJ, DATAKIND, UPDATED, INDVALUE, INSDATE FROM TB_INDICATORS WHERE OBJ IN ("_s +
                         ids.join(u',') + u") AND PERIOD=?"_s,
                     {period});
    while (rows.Fetch()) {
      const int indicator = rows.Value(0).toInt();
      const qint64 updated = rows.MomentTicks(3);
      const bool isCurrent = updated / TIBStatement::TicksPerDay == current / TIBStatement::TicksPerDay;
      if (isCurrent) {
        const QVariant value = rows.Value(4);
        if (!value.isNull())
          values.Current[{indicator, rows.Value(1).toInt(), period, rows.Value(2).toInt()}] = value.toDouble();
      }
      const qint64 moment = isCurrent ? rows.MomentTicks(5) : updated;
      auto [known, added] = latest.try_emplace(indicator, moment);
      if (!added && moment > known->second) known->second = moment;
    }
    rows.CloseCursor();
  }
  for (const auto& [indicator, ticks] : latest)
    values.LatestChanges[indicator] = ticks < 0 ? QDateTime() : TIBStatement::MomentOfTicks(ticks);
  return values;
}
