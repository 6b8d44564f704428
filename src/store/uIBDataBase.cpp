#include "store/uIBDataBase.h"

#include <fcntl.h>
#include <ibase.h>
#include <unistd.h>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>

#include "platform/uCodec.h"
#include "platform/uDataFolder.h"
#include "platform/uLog.h"
#include "platform/uResources.h"
#include "store/uNewDataBase.h"

using namespace Qt::Literals::StringLiterals;

namespace {

EDBError ConversionError(const QVariant& value, const char* kind) {
  return EDBError(u"\""_s + value.toString() + u"\" не является "_s + QString::fromUtf8(kind));
}

// Variant to text as the program shows values: general numbers with a
// decimal comma, dates "dd.MM.yyyy" with the time when it is not midnight.
QString ToText(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::UnknownType: return {};
    case QMetaType::Double: return QString::number(v.toDouble(), u'g', 15).replace(u'.', u',');
    case QMetaType::QDateTime: return FormatMoment(v.toDateTime());
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QByteArray: return Win1251Decode(v.toByteArray());
    default: return v.toString();
  }
}

double ToFloat(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::UnknownType: return 0;
    case QMetaType::QDateTime: return ToDateTime(v.toDateTime());
    case QMetaType::QTime: return v.toTime().msecsSinceStartOfDay() / 86400000.0;
    case QMetaType::QString: {
      bool ok = false;
      const double d = v.toString().trimmed().replace(u',', u'.').toDouble(&ok);
      if (!ok) throw ConversionError(v, "числом");
      return d;
    }
    default: return v.toDouble();
  }
}

int ToInteger(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::UnknownType: return 0;
    case QMetaType::Double: return static_cast<int>(std::llrint(v.toDouble()));
    case QMetaType::QString: {
      bool ok = false;
      const int i = v.toString().trimmed().toInt(&ok);
      if (!ok) throw ConversionError(v, "целым числом");
      return i;
    }
    case QMetaType::QDateTime:
    case QMetaType::QTime:
    case QMetaType::QByteArray: throw ConversionError(v, "целым числом");
    default: return static_cast<int>(v.toLongLong());
  }
}

bool ToBoolean(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::UnknownType: return false;
    case QMetaType::Bool: return v.toBool();
    case QMetaType::QString: {
      const QString s = v.toString().trimmed().toUpper();
      if (s.startsWith(u'T') || s.startsWith(u'Y') || s == u"1"_s) return true;
      if (s.startsWith(u'F') || s.startsWith(u'N') || s == u"0"_s) return false;
      throw ConversionError(v, "логическим значением");
    }
    case QMetaType::QDateTime:
    case QMetaType::QTime:
    case QMetaType::QByteArray: throw ConversionError(v, "логическим значением");
    default: return v.toDouble() != 0;
  }
}

TDateTime ToDateTimeValue(const QVariant& v) {
  if (v.typeId() == QMetaType::QString) {
    const QDateTime moment = ParseShortDateTime(v.toString());
    if (!moment.isValid()) throw ConversionError(v, "датой");
    return ToDateTime(moment);
  }
  return ToFloat(v);
}

QString TrimTrailingBlanks(QString s) {
  qsizetype n = s.size();
  while (n > 0 && s[n - 1] == u' ') --n;
  s.truncate(n);
  return s;
}

// Another seat holds, changed or stored the same rows: running the unit
// again in a fresh snapshot resolves it once that seat has finished.
bool IsOtherSeat(const EDBError& e) {
  return e.HasCode(isc_lock_timeout) || e.HasCode(isc_lock_conflict) || e.HasCode(isc_update_conflict) ||
         e.HasCode(isc_deadlock) || e.HasCode(isc_no_dup) || e.HasCode(isc_unique_key_violation);
}

// The operator is told only what happened, in the program's words; the
// engine's text went to the log.
EDBError BusyError(const EDBError& e) {
  return EDBError(
      QStringLiteral("Данные заняты другим рабочим местом; изменения не сохранены. Повторите сохранение позже."),
      e.Codes);
}

}  // namespace

T_IBDataBase::T_IBDataBase()
    : Database(std::make_unique<TIBConnection>()),
      DirectTransaction(std::make_unique<TIBTransaction>(*Database)),
      QueryTransaction(std::make_unique<TIBTransaction>(*Database)),
      UpdateTransaction(std::make_unique<TIBTransaction>(*Database)),
      LatestTransaction(std::make_unique<TIBTransaction>(*Database)),
      Query(std::make_unique<TIBDataSet>(*QueryTransaction)),
      Update(std::make_unique<TIBSQL>(*UpdateTransaction)),
      Direct(std::make_unique<TIBSQL>(*DirectTransaction)),
      StartLockTransaction(std::make_unique<TIBTransaction>(*Database)),
      StartLock(std::make_unique<TIBSQL>(*StartLockTransaction)) {
  Direct->ParamCheck = false;
  StartLock->ParamCheck = false;
  LatestTransaction->ReadsLatest = true;
}

T_IBDataBase::~T_IBDataBase() {
  Quietly(lcStore(), "closing the query of an ending session", [&] { CloseQuery(); });
  Quietly(lcStore(), "closing the update of an ending session", [&] { CloseUpdate(); });
  Quietly(lcStore(), "disconnecting an ending session", [&] {
    if (Connected()) Disconnect();
  });
  FlushLog();
}

void T_IBDataBase::Connect() {
  Database->Open();
  TUDataBase::Connect();
}

void T_IBDataBase::Disconnect() {
  EndStart();
  Statements.clear();
  Query->Close();
  Update->Close();
  Direct->Close();
  for (TIBTransaction* t :
       {DirectTransaction.get(), QueryTransaction.get(), UpdateTransaction.get(), LatestTransaction.get()}) {
    try {
      t->Commit();
    } catch (const EDBError&) {
      LogSwallowed(lcStore(), "committing before a disconnect");
      Quietly(lcStore(), "rolling back before a disconnect", [&] { t->Rollback(); });  // so the connection can close
    }
  }
  Database->Close();
  TUDataBase::Disconnect();
}

bool T_IBDataBase::Connected() { return Database->Connected(); }

void T_IBDataBase::First() { Query->First(); }

void T_IBDataBase::Next() { Query->Next(); }

bool T_IBDataBase::Eof() const { return Query->Eof(); }

TIBDataSet& T_IBDataBase::DataSetOf(TUDataSet* dataSet) const {
  if (!dataSet) return *Query;
  auto* ds = dynamic_cast<TIBDataSet*>(dataSet);
  if (!ds) throw EDBError(QStringLiteral("Набор данных другого сеанса"));
  return *ds;
}

QVariant T_IBDataBase::FieldAsVariant(const QString& name, TUDataSet* dataSet) const {
  TIBDataSet& ds = DataSetOf(dataSet);
  return ds.FieldValue(ds.FieldIndex(name));
}

double T_IBDataBase::FieldAsFloat(const QString& name, TUDataSet* dataSet) const {
  return ToFloat(FieldAsVariant(name, dataSet));
}

int T_IBDataBase::FieldAsInteger(const QString& name, TUDataSet* dataSet) const {
  return ToInteger(FieldAsVariant(name, dataSet));
}

QString T_IBDataBase::FieldAsString(const QString& name, TUDataSet* dataSet) const {
  return TrimTrailingBlanks(ToText(FieldAsVariant(name, dataSet)));
}

bool T_IBDataBase::FieldAsBoolean(const QString& name, TUDataSet* dataSet) const {
  return ToBoolean(FieldAsVariant(name, dataSet));
}

QString T_IBDataBase::FieldAsText(const QString& name, TUDataSet* dataSet) const {
  return ToText(FieldAsVariant(name, dataSet));
}

std::unique_ptr<QIODevice> T_IBDataBase::FieldAsBlobStream(const QString& name, TUDataSet* dataSet) const {
  TIBDataSet& ds = DataSetOf(dataSet);
  const int index = ds.FieldIndex(name);
  if (!ds.FieldIsBlob(index)) return nullptr;
  auto stream = std::make_unique<QBuffer>();
  stream->setData(ds.FieldBlobBytes(index));
  stream->open(QIODevice::ReadOnly);
  return stream;
}

TDateTime T_IBDataBase::FieldAsDateTime(const QString& name, TUDataSet* dataSet) const {
  return ToDateTimeValue(FieldAsVariant(name, dataSet));
}

std::unique_ptr<TUDataSet> T_IBDataBase::GetData(const QString& sql) {
  TUDataBase::GetData(sql);
  try {
    TIBTransaction& transaction = ReadTransaction();
    transaction.StartTransaction();
    auto ds = std::make_unique<TIBDataSet>(transaction);
    ds->SelectSQL = sql;
    ds->Open();
    LogLine(QString::number(ds->RecordCount()));
    return ds;
  } catch (...) {
    LogSwallowed(lcStore(), "reading data");
    LogError(QStringLiteral("Не удалось получить данные"));
    return nullptr;
  }
}

TIBTransaction& T_IBDataBase::ReadTransaction() { return InWork() ? *UpdateTransaction : *QueryTransaction; }

TIBTransaction& T_IBDataBase::SelectTransaction() { return InWork() ? *UpdateTransaction : *LatestTransaction; }

void T_IBDataBase::ResetQuery(const QString& sql) {
  if (InWork()) {
    Query->Rebind(*UpdateTransaction);
  } else {
    QueryTransaction->Commit();  // closes the shared query and every GetData dataset: a fresh snapshot
    Query->Rebind(*QueryTransaction);
  }
  Query->SelectSQL = sql;
  ReadTransaction().StartTransaction();
}

void T_IBDataBase::DoQuery(const QString& sql) {
  TUDataBase::DoQuery(sql);
  try {
    ResetQuery(sql);
    Query->Open();
  } catch (const EDBError& e) {
    throw OnServer(e);
  }
}

EDBError T_IBDataBase::OnServer(const EDBError& e) const {
  return ServerName.isEmpty() ? e : ServerError(ServerName, e);
}

void T_IBDataBase::PrepareQuery(const QString& sql) {
  TUDataBase::PrepareQuery(sql);
  ResetQuery(sql);
}

void T_IBDataBase::OpenQuery() {
  if (InWork() != Query->UsesTransaction(*UpdateTransaction)) Query->Rebind(ReadTransaction());
  ReadTransaction().StartTransaction();
  Query->Open();
}

void T_IBDataBase::UpdateSQL(const QString& sql) {
  TUDataBase::UpdateSQL(sql);
  InTransaction([&] {
    Update->SetSQL(sql);
    Update->ExecQuery();
    Update->Close();
    Update->SetSQL(QString());
  });
}

void T_IBDataBase::PrepareUpdate(const QString& sql) {
  TUDataBase::PrepareUpdate(sql);
  Update->SetSQL(sql);
}

void T_IBDataBase::SetUpdateParam(int index, const QVariant& value) { Update->SetParam(index, value); }

void T_IBDataBase::ExecPrepared() {
  InTransaction([&] {
    Update->ExecQuery();
    Update->Close();
  });
  Update->SetSQL(QString());
}

void T_IBDataBase::CommitDirect() { DirectTransaction->Commit(); }

void T_IBDataBase::CloseQuery() {
  Query->Close();
  if (!InWork()) QueryTransaction->Commit();
}

void T_IBDataBase::CloseUpdate() {
  Update->Close();
  if (!InWork()) UpdateTransaction->Commit();
}

void T_IBDataBase::InTransaction(const std::function<void()>& work) {
  if (InWork()) {
    work();
    return;
  }
  QElapsedTimer clock;
  clock.start();
  for (int attempt = 0;;) {
    WorkDepth = 1;
    try {
      // No wait runs past the budget (the engine counts whole seconds).
      const qint64 left = WorkBudgetMs - clock.elapsed();
      UpdateTransaction->LockTimeout = static_cast<int>(std::clamp<qint64>((left + 999) / 1000, 1, LockWaitSeconds));
      // On a server, units of all seats take turns on the values table: a unit
      // waits at its start, in the order of arrival, and its snapshot then
      // already holds the other seat's work, so it never has to run again for
      // it.  A local file has one program only.
      if (!ServerName.isEmpty()) UpdateTransaction->WriteReserved = {QStringLiteral("TB_INDICATORS")};
      UpdateTransaction->StartTransaction();
      work();
      EndWork(true);
      return;
    } catch (const EDBError& e) {
      EndWork(false);
      if (!IsOtherSeat(e)) {
        if (!ServerName.isEmpty()) throw ServerError(ServerName, e);
        throw;
      }
      LogLine(u"Повтор после одновременного изменения: "_s + e.Text);
      // The other seat's work has just ended: run again at once, with a jitter
      // so that two seats do not meet again in step, and a little later each
      // time should the same answer come back without a wait.
      const int pause = std::min(5 * attempt++, 100) + static_cast<int>(QRandomGenerator::global()->bounded(3));
      if (clock.elapsed() + pause >= WorkBudgetMs) throw BusyError(e);
      if (OnWorkWait) OnWorkWait(clock.elapsed(), WorkBudgetMs);
      QThread::msleep(static_cast<unsigned long>(pause));
    } catch (...) {
      EndWork(false);
      throw;
    }
  }
}

void T_IBDataBase::EndWork(bool commit) {
  WorkDepth = 0;
  for (auto& [text, statement] : Statements) statement->CloseCursor();
  Update->Close();
  if (Query->UsesTransaction(*UpdateTransaction)) Query->Rebind(*QueryTransaction);
  std::vector<std::function<void()>> actions;
  if (commit) {
    try {
      UpdateTransaction->Commit();
    } catch (...) {
      Quietly(lcStore(), "rolling back a unit whose commit failed", [&] { UpdateTransaction->Rollback(); });
      for (auto& action : RollbackActions) action();
      CommitActions.clear();
      RollbackActions.clear();
      throw;
    }
    actions.swap(CommitActions);
    ++CommittedUnits;
  } else {
    // a lost connection: the server drops the transaction itself
    Quietly(lcStore(), "rolling back a unit", [&] { UpdateTransaction->Rollback(); });
    actions.swap(RollbackActions);
  }
  CommitActions.clear();
  RollbackActions.clear();
  for (auto& action : actions) action();
}

void T_IBDataBase::AfterCommit(std::function<void()> action) {
  if (InWork())
    CommitActions.push_back(std::move(action));
  else
    action();
}

void T_IBDataBase::AfterRollback(std::function<void()> action) {
  if (InWork()) RollbackActions.push_back(std::move(action));
}

TIBStatement& T_IBDataBase::Statement(const QString& sql) {
  auto& slot = Statements[sql];
  if (!slot) {
    try {
      TIBTransaction& transaction = SelectTransaction();
      transaction.StartTransaction();
      slot = std::make_unique<TIBStatement>(transaction, sql);
    } catch (...) {
      Statements.erase(sql);
      throw;
    }
  }
  return *slot;
}

namespace {
QString ParamsText(const std::vector<QVariant>& params) {
  QStringList texts;
  for (const QVariant& p : params)
    texts << (p.isNull()                       ? QStringLiteral("NULL")
              : p.typeId() == QMetaType::QDate ? FormatDDMMYYYY(p.toDate())
                                               : ToText(p));
  return u" ["_s + texts.join(QStringLiteral("; ")) + u']';
}
}  // namespace

TIBStatement& T_IBDataBase::Exec(const QString& sql, const std::vector<QVariant>& params) {
  if (OnLogLine) LogLine(u"Exec ( "_s + sql + u" )"_s + ParamsText(params));
  TIBStatement* executed = nullptr;
  InTransaction([&] {
    executed = &Statement(sql);
    executed->SetParams(params);
    executed->Execute(*UpdateTransaction);
  });
  return *executed;
}

TIBStatement& T_IBDataBase::Select(const QString& sql, const std::vector<QVariant>& params) {
  if (OnLogLine) LogLine(u"Select ( "_s + sql + u" )"_s + ParamsText(params));
  try {
    TIBStatement& statement = Statement(sql);
    statement.SetParams(params);
    TIBTransaction& transaction = SelectTransaction();
    transaction.StartTransaction();
    statement.Open(transaction);
    return statement;
  } catch (const EDBError& e) {
    throw OnServer(e);
  }
}

void T_IBDataBase::ExecDirect(const QString& sql) {
  Direct->Close();
  DirectTransaction->StartTransaction();
  Direct->SetSQL(sql);
  Direct->ExecQuery();
  DirectTransaction->Commit();
}

void T_IBDataBase::ConnectOrCreate(bool local) {
  if (local) RemoveStrayBuildFiles(Database->DatabaseName);
  if (local) MakeFilePrivate(Database->DatabaseName);  // one an older version left readable to others
  if (local && !QFileInfo::exists(Database->DatabaseName)) {
    CreateLocalDataBase();
    if (BuildingNewDataBase()) return;
  }
  try {
    if (!local) {
      try {
        Connect();
      } catch (const EDBError& e) {
        if (!e.HasCode(isc_io_open_err)) throw;
        CreateServerDataBase();
        return;
      }
      LockStart();
      BuildFoundServerDataBase();
      return;
    }
    Connect();
    // A damaged file often attaches and fails only at its first read: read a little of everything now.
    DoQuery(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS"));
    for (const char* table : {"TB_OBJECTS", "TB_RELATIONS", "TB_INDICATORS"})
      DoQuery(QStringLiteral("SELECT FIRST 1 1 FROM ") + QLatin1StringView(table));
    CloseQuery();
  } catch (const EDBError& e) {
    Quietly(lcStore(), "disconnecting after a failed open", [&] {
      if (Connected()) Disconnect();
    });
    if (!local) throw ServerError(ServerName, e);
    throw LocalOpenError(Database->DatabaseName, e);
  }
}

// The whole script is one transaction: one commit instead of one per statement.
void T_IBDataBase::RunSchema() {
  Direct->Close();
  DirectTransaction->StartTransaction();
  RunSqlScript(LoadTextResourceString(SchemaResource), [this](const QString& s) {
    Direct->Close();
    Direct->SetSQL(s);
    Direct->ExecQuery();
  });
  Direct->Close();
  DirectTransaction->Commit();
}

void T_IBDataBase::RollbackSchema() {
  Quietly(lcStore(), "rolling back the schema", [&] {
    Direct->Close();
    DirectTransaction->Rollback();
  });
}

// The start lock is a sequence of a fixed name created in a transaction that
// is never committed: another seat creating it waits until this transaction
// ends, and nothing of it stays in the database.
void T_IBDataBase::LockStart() {
  StartLockTransaction->LockTimeout = StartLockWaitSeconds;
  try {
    StartLockTransaction->StartTransaction();
    StartLock->SetSQL(QStringLiteral("CREATE SEQUENCE TALVEX_START_LOCK"));
    StartLock->ExecQuery();
    StartLock->Close();
  } catch (const EDBError&) {
    // Waited in vain, or this login may not create it: the start goes on without the lock.
    LogSwallowed(lcStore(), "taking the start lock");
    EndStart();
  }
}

void T_IBDataBase::EndStart() {
  Quietly(lcStore(), "releasing the start lock", [&] {
    StartLock->Close();
    StartLockTransaction->Rollback();
  });
}

// The names of every table, sequence, procedure, function and exception the
// database holds besides the engine's own.  Empty: nothing at all; ours: every
// table of the schema is there (later updates and an administrator may add
// more); anything else belongs to someone else or is not whole.
T_IBDataBase::TFoundSchema T_IBDataBase::FoundSchema(QStringList& names) {
  static const QRegularExpression createTable(QStringLiteral("^CREATE\\s+TABLE\\s+(\\w+)"),
                                              QRegularExpression::CaseInsensitiveOption);
  names.clear();
  DoQuery(QStringLiteral(
      "SELECT TRIM(RDB$RELATION_NAME) AS NAME FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
      "UNION ALL SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
      "AND RDB$GENERATOR_NAME <> 'TALVEX_START_LOCK' "
      "UNION ALL SELECT TRIM(RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
      "UNION ALL SELECT TRIM(RDB$FUNCTION_NAME) FROM RDB$FUNCTIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
      "UNION ALL SELECT TRIM(RDB$EXCEPTION_NAME) FROM RDB$EXCEPTIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
  for (First(); !Eof(); Next()) names << FieldAsString(QStringLiteral("NAME"));
  CloseQuery();  // the next look starts from a fresh snapshot
  if (names.isEmpty()) return TFoundSchema::Empty;
  for (const QString& statement : SplitSqlScript(LoadTextResourceString(SchemaResource))) {
    const auto m = createTable.match(statement);
    if (m.hasMatch() && !names.contains(m.captured(1).toUpper())) return TFoundSchema::Other;
  }
  return TFoundSchema::Ours;
}

// A first start killed on the server after the database was created and
// before its schema was committed leaves a database with nothing in it: it
// is built now as a first start would.  Seats starting together take turns
// through the start lock; should a seat go without it (a login that may not
// create the lock), the schema's first statement still makes it wait for the
// other seat's schema: committed, its own fails and it goes on with what was
// built; rolled back, it builds the schema itself.  A database found here is
// never dropped, whatever happens: it was there before this start.
void T_IBDataBase::BuildFoundServerDataBase() {
  QString path = Database->DatabaseName;
  if (path.startsWith(ServerName + u':')) path = path.mid(ServerName.size() + 1);
  const QString where = u"\""_s + path + u"\" на сервере \""_s + ServerName + u"\""_s;
  QStringList names;
  for (int attempt = 1;; ++attempt) {
    switch (FoundSchema(names)) {
      case TFoundSchema::Ours: return;
      case TFoundSchema::Other:
        throw EDBError(u"База данных "_s + where +
                       u" не является базой данных программы или создана не полностью. "
                       "Программа её не изменяла. Администратор сервера должен восстановить эту базу данных "
                       "из резервной копии или удалить её: тогда программа создаст новую.\n\rВ базе данных: "_s +
                       names.mid(0, 10).join(QStringLiteral(", ")) +
                       (names.size() > 10 ? QStringLiteral(", ...") : QString()));
      case TFoundSchema::Empty: break;
    }
    try {
      RunSchema();
      break;
    } catch (const EDBError& e) {
      RollbackSchema();
      if (attempt < 3 && (IsOtherSeat(e) || FoundSchema(names) == TFoundSchema::Ours)) continue;
      throw e.After(u"Не удалось создать таблицы в пустой базе данных "_s + where + u".\n\r"_s);
    }
  }
  if (FinishNewLater) {
    BuildingTarget = Database->DatabaseName;
    DropOnAbandon = false;
  }
}

// The server reports a database it cannot find as an open error of the file.
// With FinishNewLater it is built without forced writes (they make the
// creation itself many times slower) and FinishNewDataBase switches them on.
void T_IBDataBase::CreateServerDataBase() {
  const QString failure = u"Не удалось создать базу данных \""_s + Database->DatabaseName + u"\" на сервере \""_s +
                          ServerName + u"\".\n\r"_s;
  try {
    Database->Create(FinishNewLater ? TIBConnection::TForcedWrites::Off : TIBConnection::TForcedWrites::Unchanged);
  } catch (const EDBError& e) {
    const EDBError server = ServerError(ServerName, e);
    throw server.Text == e.Text ? e.After(failure) : server;
  }
  LockStart();
  QStringList names;
  if (FoundSchema(names) != TFoundSchema::Empty) {  // another seat found it first and has built it meanwhile
    BuildFoundServerDataBase();
    return;
  }
  try {
    RunSchema();
    if (FinishNewLater) BuildingTarget = Database->DatabaseName;
    TUDataBase::Connect();  // the connection that created it is the session's
  } catch (const EDBError& e) {
    Quietly(lcStore(), "dropping a database not created whole", [&] {
      Direct->Close();
      DirectTransaction->Rollback();
      Database->Drop();
    });
    throw e.After(failure);
  }
}

void T_IBDataBase::SwitchForcedWritesOn() {
  const bool starting = StartLockTransaction->InTransaction();
  Disconnect();
  Database->Open(TIBConnection::TForcedWrites::On);
  TUDataBase::Connect();
  if (starting) LockStart();
}

// A program killed while it built a new database leaves its "<name>.<pid>.tmp"
// behind; one whose process is gone is removed.
void T_IBDataBase::RemoveStrayBuildFiles(const QString& name) {
  const QFileInfo info(name);
  const QDir folder = info.absoluteDir();
  const QString prefix = info.fileName() + u'.';
  for (const QString& entry : folder.entryList({prefix + u"*.tmp"_s}, QDir::Files)) {
    bool ok = false;
    const qint64 pid = entry.mid(prefix.size()).chopped(4).toLongLong(&ok);
    if (!ok || pid == QCoreApplication::applicationPid()) continue;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM) continue;  // still building
    QFile::remove(folder.filePath(entry));
  }
}

// The new file is built under a temporary name without forced writes (a disk
// flush after every write makes creation many times slower), then switched to
// forced writes, flushed and renamed into place: a crash half-way never leaves
// a half-built database under the real name.
void T_IBDataBase::CreateLocalDataBase() {
  using TForcedWrites = TIBConnection::TForcedWrites;
  const QString name = Database->DatabaseName;
  const QString building = name + u'.' + QString::number(QCoreApplication::applicationPid()) + u".tmp"_s;
  const QString failure = u"Не удалось создать базу данных \""_s + name + u"\".\n\r"_s;
  QFile::remove(building);
  Database->DatabaseName = building;
  try {
    Database->Create(TForcedWrites::Off);
    MakeFilePrivate(building);  // the engine makes it readable to its group
  } catch (const EDBError& e) {
    Database->DatabaseName = name;
    throw e.After(failure);
  }
  try {
    RunSchema();
    if (FinishNewLater) {
      BuildingTarget = name;
      TUDataBase::Connect();
      return;
    }
    Database->Close();
  } catch (const std::exception& e) {
    Quietly(lcStore(), "closing a database not created whole", [&] {
      Direct->Close();
      DirectTransaction->Rollback();
      Database->Close();
    });
    QFile::remove(building);
    Database->DatabaseName = name;
    const auto* db = dynamic_cast<const EDBError*>(&e);
    throw db ? db->After(failure) : EDBError(failure + ErrorText(e));
  }
  Database->DatabaseName = name;
  PutInPlace(building, name);
}

// Forced writes on, the file and its folder flushed, then the rename.  Never
// over another file: if another copy of the program was quicker, its file is
// used and ours removed (false).
bool T_IBDataBase::PutInPlace(const QString& building, const QString& name) {
  const QString real = Database->DatabaseName;
  Database->DatabaseName = building;
  try {
    Database->Open(TIBConnection::TForcedWrites::On);
    Database->Close();
  } catch (const EDBError& e) {
    Database->DatabaseName = real;
    QFile::remove(building);
    throw e.After(u"Не удалось создать базу данных \""_s + name + u"\".\n\r"_s);
  }
  Database->DatabaseName = real;
  {
    QFile file(building);
    if (file.open(QIODevice::ReadWrite)) ::fsync(file.handle());
  }
  // A hard link never replaces a file; where links are not to be had, a rename that refuses to either.
  bool placed = ::link(QFile::encodeName(building).constData(), QFile::encodeName(name).constData()) == 0;
  if (!placed && errno != EEXIST) placed = QFile::rename(building, name);
  QFile::remove(building);
  const QString folder = QFileInfo(name).absolutePath();
  if (const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return placed;
}

bool T_IBDataBase::FinishNewDataBase() {
  if (!BuildingNewDataBase()) return true;
  if (!ServerName.isEmpty()) {
    BuildingTarget.clear();
    SwitchForcedWritesOn();
    return true;
  }
  const QString name = BuildingTarget;
  const QString building = Database->DatabaseName;
  Disconnect();
  BuildingTarget.clear();
  Database->DatabaseName = name;
  const bool placed = PutInPlace(building, name);
  Connect();
  return placed;
}

// Nothing of the half-built database may stay open before it is dropped or removed.
void T_IBDataBase::CloseAndRollBackAll() {
  Statements.clear();
  Query->Close();
  Update->Close();
  Direct->Close();
  for (TIBTransaction* t :
       {DirectTransaction.get(), QueryTransaction.get(), UpdateTransaction.get(), LatestTransaction.get()})
    t->Rollback();
}

void T_IBDataBase::AbandonNewDataBase() {
  if (!BuildingNewDataBase()) return;
  if (!ServerName.isEmpty()) {  // the half-built database goes, unless it was found there
    BuildingTarget.clear();
    if (!DropOnAbandon) return;
    Quietly(lcStore(), "dropping an abandoned new database", [&] {
      CloseAndRollBackAll();
      Database->Drop();
    });
    return;
  }
  const QString building = Database->DatabaseName;
  Quietly(lcStore(), "closing an abandoned new database", [&] {
    CloseAndRollBackAll();
    Database->Close();
  });
  QFile::remove(building);
  Database->DatabaseName = BuildingTarget;
  BuildingTarget.clear();
}
