// Dated updates: each start brings an older database up to the current version.
#include <QRegularExpression>

#include "catalogue/uObjsManager.h"
#include "platform/uAppGlobals.h"
#include "platform/uClock.h"
#include "platform/uLog.h"
#include "platform/uResources.h"
#include "platform/uScriptProgress.h"
#include "platform/uXml.h"
#include "store/uKeptProgress.h"
#include "store/uSendRecords.h"
#include "store/uTALVEXDB.h"

using namespace Qt::Literals::StringLiterals;

const QString CurrentDBVersion = QStringLiteral("02-OCT-2019 0:00:00.0000");

namespace {
const char* const kAlignSchoolYears[] = {
    "update tb_relations set strdate = '01.09.2014', enddate = '31.08.2015' where strdate between '01.09.2014' and "
    "'31.08.2015'",
    "update tb_relations set strdate = '01.09.2015', enddate = '31.08.2016' where strdate between '01.09.2015' and "
    "'31.08.2016'",
    "update tb_relations set strdate = '01.09.2016', enddate = '31.08.2017' where strdate between '01.09.2016' and "
    "'31.08.2017'",
    "update tb_relations set strdate = '01.09.2017', enddate = '31.08.2018' where strdate between '01.09.2017' and "
    "'31.08.2018'",
};

// 12.12.2026: exactly one current value per key, even when two seats store the
// same value at once.  The index is its own marker: the step runs while it is missing.
const char* const kCurrentValueIndex = "UX_INDICATORS_CURRENT";
const char* const kCreateCurrentValueIndex =
    "CREATE UNIQUE INDEX UX_INDICATORS_CURRENT ON TB_INDICATORS COMPUTED BY "
    "(IIF(UPDATED = '01.01.1900', IND || '/' || OBJ || '/' || PERIOD || '/' || DATAKIND, NULL))";

// 12.12.2026: the values of a form (a few pupils, one period) are found
// through an index that leads with the object, so the look-up costs the same
// in a school's fifth year as in its first.  The indexes it replaces led with
// the indicator (every pupil of every year) or held the object alone.
const char* const kObjectPeriodIndex = "IX_INDICATORS_OBJ_PERIOD";
const char* const kCreateObjectPeriodIndex =
    "CREATE INDEX IX_INDICATORS_OBJ_PERIOD ON TB_INDICATORS (OBJ, PERIOD, DATAKIND, UPDATED, IND)";
const char* const kReplacedIndexes[] = {"IX_INDICATORS_KEY", "IX_INDICATORS_OBJ"};

// The plain fallback when no progress window is up: same rules, no bar.
void RunScript(const QStringList& lines, const IScriptProgress::TStatementRunner& execute) {
  for (const QString& line : lines) {
    if (line.isEmpty()) continue;
    Quietly(lcStore(), "running a line of an update script", [&] { execute(line); });
  }
}
}  // namespace

void TTALVEXDB::SetVersion(const QString& text) {
  InTransaction([&] {
    SetEnv(QStringLiteral("dbversion"), text);
    const QString previous = DBVersion;
    DBVersion = text;
    AfterRollback([this, previous] { DBVersion = previous; });
  });
}

// Each step and the version it reaches are stored as one unit.
void TTALVEXDB::RunUpdates() {
  InTransaction([&] {  // School-specific objects and relations, at every start.
    const auto document = TXmlDocument::Parse(LoadTextResource(QStringLiteral("RC_UP20150924")));
    const QString schoolCode = GetEnv(QStringLiteral("school")).remove(QStringLiteral("scid_"), Qt::CaseInsensitive);
    if (App().ObjsManager) App().ObjsManager->LoadInitObjectsFor(document->Root(), schoolCode);
    ApplySchoolInitRelations(document->Root(), schoolCode);
    if (DBVersion == QLatin1String("23-SEP-2015 0:00:00.0000")) SetVersion(QStringLiteral("24-SEP-2015 0:00:00.0000"));
  });
  const char* const steps[][2] = {
      {"24-SEP-2015 0:00:00.0000", "30-SEP-2015 0:00:00.0000"},
      {"30-SEP-2015 0:00:00.0000", "10-MAY-2016 0:00:00.0000"},
      {"10-MAY-2016 0:00:00.0000", "22-SEP-2016 0:00:00.0000"},
      {"22-SEP-2016 0:00:00.0000", "20-MAR-2017 0:00:00.0000"},
  };
  for (const auto& step : steps)
    if (DBVersion == QLatin1String(step[0])) SetVersion(QString::fromLatin1(step[1]));

  if (DBVersion == QLatin1String("20-MAR-2017 0:00:00.0000"))
    InTransaction([&] {
      const QStringList lines =
          LoadTextResourceString(QStringLiteral("RC_UP20170502")).split(QRegularExpression(QStringLiteral("\r?\n")));
      const auto execute = [this](const QString& statement) { UpdateSQL(statement); };
      if (App().ProgressWindow)
        App().ProgressWindow->RunStatements(lines, execute);
      else
        RunScript(lines, execute);
      SetVersion(QStringLiteral("02-MAY-2017 0:00:00.0000"));
    });
  if (DBVersion == QLatin1String("02-MAY-2017 0:00:00.0000"))
    InTransaction([&] {
      UpdateSQL(QStringLiteral("delete from tb_relations where strdate=enddate;"));
      SetVersion(QStringLiteral("08-MAY-2018 0:00:00.0000"));
    });
  if (DBVersion == QLatin1String("08-MAY-2018 0:00:00.0000"))
    InTransaction([&] {
      for (const char* statement : kAlignSchoolYears) UpdateSQL(QString::fromLatin1(statement));
      SetVersion(QStringLiteral("07-JAN-2019 0:00:00.0000"));
    });
  if (DBVersion == QLatin1String("07-JAN-2019 0:00:00.0000"))
    InTransaction([&] {
      if (Clock().Today().year() == 2019)
        UpdateSQL(QStringLiteral(
            "update tb_relations set strdate = '01.09.2019' where strdate between '01.09.2019' and '31.08.2020'"));
      SetVersion(CurrentDBVersion);
    });
  if (!HasIndex(QString::fromLatin1(kCurrentValueIndex))) GuardCurrentValues();
  if (!HasIndex(QString::fromLatin1(kObjectPeriodIndex))) IndexValuesByObject();
  // 13.12.2026: the record of the forms this workstation sent, kept in the
  // database so that it moves with it.
  AddMissingTable(u"TB_SENT_FORMS"_s, CreateSendRecordTable);
  // 13.12.2026: the overview's counts, kept with the stamp of what they were
  // counted from.
  AddMissingTable(u"TB_PROGRESS_CELLS"_s, CreateKeptProgressTable);
}

// A table that is its own marker: created when it is missing.
void TTALVEXDB::AddMissingTable(const QString& name, void (*create)(TTALVEXDB&)) {
  if (HasTable(name)) return;
  try {
    create(*this);
  } catch (const EDBError&) {
    if (!HasTable(name)) throw;  // another seat was quicker otherwise
  }
}

// The old indexes go first and the new one, the step's marker, last: a start
// stopped half-way runs the step again.  The indexes only make look-ups
// faster, so a step that fails (another seat using the table) waits for the
// next start instead of stopping this one.
void TTALVEXDB::IndexValuesByObject() {
  try {
    for (const char* name : kReplacedIndexes)
      if (HasIndex(QString::fromLatin1(name))) ExecDirect(u"DROP INDEX "_s + QString::fromLatin1(name));
    ExecDirect(QString::fromLatin1(kCreateObjectPeriodIndex));
  } catch (const EDBError& e) {
    LogError(u"Индекс значений показателей не перестроен: "_s + e.Text);
  }
}

bool TTALVEXDB::HasTable(const QString& name) {
  TIBStatement& table = Select(QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME=?"), {name});
  const bool found = table.Fetch();
  table.CloseCursor();
  return found;
}

bool TTALVEXDB::HasIndex(const QString& name) {
  TIBStatement& index = Select(QStringLiteral("SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME=?"), {name});
  const bool found = index.Fetch();
  index.CloseCursor();
  return found;
}

// Older databases may hold a key with several current rows.  The latest entry
// stays current; the earlier ones become its history, dated with its entry
// moment; rows equal in everything but their place are kept once.
void TTALVEXDB::GuardCurrentValues() {
  InTransaction([&] {
    struct TKey {
      std::vector<QVariant> Key;
      QVariant Latest;
    };
    std::vector<TKey> keys;
    TIBStatement& duplicates =
        Select(QStringLiteral("SELECT IND, OBJ, PERIOD, DATAKIND, MAX(INSDATE) FROM TB_INDICATORS "
                              "WHERE UPDATED='01.01.1900' GROUP BY IND, OBJ, PERIOD, DATAKIND HAVING COUNT(*) > 1"));
    while (duplicates.Fetch())
      keys.push_back(
          {{duplicates.Value(0), duplicates.Value(1), duplicates.Value(2), duplicates.Value(3)}, duplicates.Value(4)});
    duplicates.CloseCursor();
    const QString key = QStringLiteral(" IND=? AND OBJ=? AND PERIOD=? AND DATAKIND=? AND UPDATED='01.01.1900'");
    for (const TKey& k : keys) {
      if (!k.Latest.isNull()) {
        std::vector<QVariant> params = {k.Latest};
        params.insert(params.end(), k.Key.begin(), k.Key.end());
        params.push_back(k.Latest);
        Exec(u"UPDATE TB_INDICATORS SET UPDATED=? WHERE"_s + key + u" AND (INSDATE IS NULL OR INSDATE < ?)"_s, params);
      }
      std::vector<QVariant> twice = k.Key;
      twice.insert(twice.end(), k.Key.begin(), k.Key.end());
      Exec(u"DELETE FROM TB_INDICATORS t WHERE"_s + QString(key).replace(u" IND="_s, u" t.IND="_s) +
               u" AND t.RDB$DB_KEY <> (SELECT FIRST 1 u.RDB$DB_KEY FROM TB_INDICATORS u WHERE"_s +
               QString(key).replace(u" IND="_s, u" u.IND="_s) + u" ORDER BY u.RDB$DB_KEY)"_s,
           twice);
    }
  });
  try {
    ExecDirect(QString::fromLatin1(kCreateCurrentValueIndex));
  } catch (const EDBError&) {
    if (!HasIndex(QString::fromLatin1(kCurrentValueIndex))) throw;  // another seat was quicker otherwise
    LogSwallowed(lcStore(), "creating the current value index");
  }
}
