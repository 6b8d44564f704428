/*
 * Keeps the per-form send records in TB_SENT_FORMS and reads a class's value rows. RecordSend cuts
 * the moment to whole seconds and writes one row per form in a single transaction; SendMoments
 * maps (class, form) to the stored moment. ClassValues and MemberValues pass their rows to
 * TClassValuesReader, which sums pupils' rows and the class's own rows separately, keeps the
 * numbers of current rows and tracks the newest change for each indicator. Result then converts
 * those ticks to date-times.
 */
#include "store/uSendRecords.h"

#include "store/uTALVEXDB.h"

using namespace Qt::Literals::StringLiterals;

namespace {
// Milliseconds are dropped; for example, 10:15:30.750 becomes 10:15:30.
QDateTime ToSecond(const QDateTime& moment) {
  const QTime time = moment.time();
  return QDateTime(moment.date(), QTime(time.hour(), time.minute(), time.second()));
}
}  // namespace

bool HasSendRecordTable(TTALVEXDB& store) { return store.HasTable(u"TB_SENT_FORMS"_s); }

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

namespace {
// Collects the rows of IND, OBJ, DATAKIND, UPDATED, INDVALUE, INSDATE; the
// moments are compared as the engine's ticks (a class has thousands of rows).
class TClassValuesReader {
 public:
  // ownObject: the class whose own rows are summed apart (0: none).
  explicit TClassValuesReader(int period, int ownObject = 0) : Period(period), OwnObject(ownObject) {}
  void Read(TIBStatement& rows) {
    while (rows.Fetch()) {
      const int indicator = rows.Value(0).toInt();
      const int object = rows.Value(1).toInt();
      const qint64 updated = rows.MomentTicks(3);
      const QVariant value = rows.Value(4);
      const qint64 entered = rows.MomentTicks(5);
      (object == OwnObject ? Values.Sums.Own : Values.Sums.Pupils).Add(indicator, updated, value, entered);
      // A row whose UPDATED falls on the day of 01.01.1900, the store's null date, has not been
      // replaced and so is current. A row with no UPDATED moment (negative ticks) is not current.
      const bool current = updated >= 0 && updated / TIBStatement::TicksPerDay == CurrentDay;
      if (current && !value.isNull())
        Values.Current[{indicator, object, Period, rows.Value(2).toInt()}] = value.toDouble();
      // Current rows are dated by their entry and history rows by their replacement. For example,
      // a current row entered at ticks 900 and a history row replaced at 700 give the indicator
      // 900.
      const qint64 moment = current ? entered : updated;
      // try_emplace stores the first moment seen for an indicator; later moments can only raise
      // it.
      const auto [known, added] = Latest.try_emplace(indicator, moment);
      if (!added && moment > known->second) known->second = moment;
    }
    rows.CloseCursor();
  }
  TClassValues Result() {
    for (const auto& [indicator, ticks] : Latest)
      Values.LatestChanges[indicator] = ticks < 0 ? QDateTime() : TIBStatement::MomentOfTicks(ticks);
    // Values is moved out, so Result is called once, after the last Read.
    return std::move(Values);
  }

 private:
  const int Period;
  const int OwnObject;
  const qint64 CurrentDay =
      TIBStatement::TicksOf(QDateTime(QDate(1900, 1, 1), QTime(0, 0))) / TIBStatement::TicksPerDay;
  TClassValues Values;
  std::map<int, qint64> Latest;
};
}  // namespace

TClassValues ClassValues(TTALVEXDB& store, const std::vector<int>& objects, int period) {
  // Without an own object, every row is summed into Pupils unless its object id is 0.
  TClassValuesReader reader(period);
  // The ids are inlined as numbers, SqlIdChunk per IN list, while the period is bound as a
  // parameter. With an empty list no statement runs and the result is empty.
  for (size_t start = 0; start < objects.size(); start += SqlIdChunk)
    reader.Read(
        store.Select(u"SELECT IND, OBJ, DATAKIND, UPDATED, INDVALUE, INSDATE FROM TB_INDICATORS WHERE OBJ IN ("_s +
                         SqlIdList(objects, start, SqlIdChunk) + u") AND PERIOD=?"_s,
                     {period}));
  return reader.Result();
}

TClassValues MemberValues(TTALVEXDB& store, const QString& relation, int classId, const QDate& membersOn, int period) {
  // The class's own rows, which come from the second branch of the UNION ALL, go into Own because
  // their OBJ equals classId.
  TClassValuesReader reader(period, classId);
  // One text for every class: the statement is prepared once.
  reader.Read(store.Select(
      u"SELECT I.IND, I.OBJ, I.DATAKIND, I.UPDATED, I.INDVALUE, I.INSDATE FROM TB_RELATIONS R "
      "JOIN TB_OBJECTS O ON O.ID=R.AOBJ AND O.DISABLED='01.01.1900' "
      "JOIN TB_INDICATORS I ON I.OBJ=R.AOBJ AND I.PERIOD=? "
      "WHERE R.RELATION=? AND R.BOBJ=? AND R.STRDATE<=? AND (R.ENDDATE>? OR R.ENDDATE='01.01.1900') "
      "UNION ALL SELECT IND, OBJ, DATAKIND, UPDATED, INDVALUE, INSDATE FROM TB_INDICATORS WHERE OBJ=? AND PERIOD=?"_s,
      {period, relation, classId, membersOn, membersOn, classId, period}));
  return reader.Result();
}
