#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "store/uKeptProgress.h"

class TTALVEXDB;

// The workstation's own record of what it sent: per process, class, form and
// period, the moment of the last successful upload.  It lives in the database
// (TB_SENT_FORMS), so it moves with the database file and its backups, not
// with exchange archives.

// The table's creation, run by the dated updates while it is missing.
void CreateSendRecordTable(TTALVEXDB& store);
bool HasSendRecordTable(TTALVEXDB& store);

// Records that the forms were sent at the moment (to the second, as values
// are dated), replacing an earlier record of the same form.  One unit of work.
void RecordSend(TTALVEXDB& store, const QString& process, int classId, int period, const QStringList& forms,
                const QDateTime& moment);

// (class identifier, form name) -> the moment of its last send, for every
// class of the process and period.
using TSendMoments = std::map<std::pair<int, QString>, QDateTime>;
TSendMoments SendMoments(TTALVEXDB& store, const QString& process, int period);

// The values of a class (its pupils and the class itself) for a period, read
// in one statement per 200 objects: the current values that hold a number,
// keyed (indicator, object, period key, data-kind code), and per indicator the
// newest moment any of them was entered, changed or cleared (current rows'
// entry moments and the history rows' replacement moments).
// Sums holds what ClassValuesSum gives for the same rows (the class's own
// rows are those of the class given to MemberValues).
struct TClassValues {
  std::map<std::tuple<int, int, int, int>, double> Current;
  std::map<int, QDateTime> LatestChanges;
  TClassSums Sums;
};
TClassValues ClassValues(TTALVEXDB& store, const std::vector<int>& objects, int period);
// The same for a class and the objects related to it by `relation` on the
// date (its pupils; objects deleted from the school left out, as GetRelated
// leaves them out), in one statement that joins the relations.
TClassValues MemberValues(TTALVEXDB& store, const QString& relation, int classId, const QDate& membersOn, int period);
