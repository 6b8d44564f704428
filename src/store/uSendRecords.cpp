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
  TIBStatement& table =
      store.Select(u"SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME='TB_SENT_FORMS'"_s);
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
      store.Exec(u"UPDATE OR INSERT INTO TB_SENT_FORMS (PROCESS, CLASSOBJ, FORMNAME, PERIOD, SENT) "
                 "VALUES (?, ?, ?, ?, ?) MATCHING (PROCESS, PERIOD, CLASSOBJ, FORMNAME)"_s,
                 {process, classId, form, period, sent});
  });
}

TSendMoments SendMoments(TTALVEXDB& store, const QString& process, int period) {
  TSendMoments moments;
  TIBStatement& rows =
      store.Select(u"SELECT CLASSOBJ, FORMNAME, SENT FROM TB_SENT_FORMS WHERE PROCESS=? AND PERIOD=?"_s,
                   {process, period});
  while (rows.Fetch())
    moments[{rows.Value(0).toInt(), rows.Value(1).toString()}] = rows.Value(2).toDateTime();
  rows.CloseCursor();
  return moments;
}

std::map<int, QDateTime> LatestValueChanges(TTALVEXDB& store, const std::vector<int>& objects, int period) {
  std::map<int, QDateTime> latest;
  constexpr size_t Chunk = 200;
  for (size_t start = 0; start < objects.size(); start += Chunk) {
    QStringList ids;
    for (size_t i = start; i < std::min(objects.size(), start + Chunk); ++i) ids << QString::number(objects[i]);
    TIBStatement& rows = store.Select(
        u"SELECT IND, MAX(IIF(UPDATED='01.01.1900', INSDATE, UPDATED)) FROM TB_INDICATORS WHERE OBJ IN ("_s +
            ids.join(u',') + u") AND PERIOD=? GROUP BY IND"_s,
        {period});
    while (rows.Fetch()) {
      const QDateTime moment = rows.Value(1).toDateTime();
      QDateTime& known = latest[rows.Value(0).toInt()];
      if (!known.isValid() || moment > known) known = moment;
    }
    rows.CloseCursor();
  }
  return latest;
}
