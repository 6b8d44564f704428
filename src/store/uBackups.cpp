/*
 * Makes, lists, prunes and restores backup files of the local database in the data folder's
 * "backups" subfolder. Each backup is named from a prefix, a stamp of its moment and, when that
 * name is taken, a counter. ListBackups reads the moment back from the name, and PruneBackups and
 * MakePlannedBackup work on that newest-first list. Writing and restoring both go through a side
 * file ("<target>.tmp", "<database>.restoring") that is removed on failure and renamed into place
 * only once complete. BackupPlanOf takes the database and the limits from DBSettings.ini, and
 * MakePlannedBackup chains naming, writing and pruning.
 */
#include "store/uBackups.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "store/uDBService.h"
#include "store/uDefaultDataBase.h"
#include "store/uIBDataBase.h"
#include "store/uIniFile.h"
#include "store/uNewDataBase.h"

using namespace Qt::Literals::StringLiterals;

namespace {
const QString kPrefix = QStringLiteral("TALVEXDB_");
const QString kSuffix = QStringLiteral(".fbk");
const QString kStamp = QStringLiteral("yyyy-MM-dd_HH-mm-ss");
const QString kPartSuffix = QStringLiteral(".tmp");

// Owner read and write only, given to backup files and to a restored database.
const QFileDevice::Permissions kPrivate = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QDateTime MadeOf(const QFileInfo& file) {
  // The stamp sits right after the prefix and is exactly as long as the format (19 characters), so
  // a "_2" counter after it is cut off and copies made at the same moment parse to the same time.
  const QString stamp = file.completeBaseName().mid(kPrefix.size(), kStamp.size());
  const QDateTime made = QDateTime::fromString(stamp, kStamp);
  // A name whose stamp does not parse still lists, dated by the file's modification time.
  return made.isValid() ? made : file.lastModified();
}

// The restored file opens and holds what a database of the program holds.
TRestoreCheck CheckRestored(const QString& file, const QStringList& params) {
  T_IBDataBase db;
  db.Database->DatabaseName = file;
  db.Database->Params = params;
  db.Connect();
  TRestoreCheck found;
  TIBStatement& version = db.Select(QStringLiteral("SELECT VARVALUE FROM ST_ENVIRONMENT WHERE VARNAME='dbversion'"));
  if (version.Fetch()) found.Version = version.Value(0).toString();
  version.CloseCursor();
  const auto count = [&](const char* table) {
    TIBStatement& rows = db.Select(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table));
    // A query that returns no row counts as zero.
    const qint64 n = rows.Fetch() ? rows.Value(0).toLongLong() : 0;
    rows.CloseCursor();
    return n;
  };
  found.Objects = count("TB_OBJECTS");
  found.Values = count("TB_INDICATORS");
  // Disconnected before either check can throw, so the caller is able to remove the file.
  db.Disconnect();
  if (found.Version.isEmpty()) throw EDBError(QStringLiteral("в восстановленной базе данных нет номера версии"));
  if (found.Objects == 0) throw EDBError(QStringLiteral("в восстановленной базе данных нет объектов"));
  return found;
}
// A file another program works on must not be replaced under it.
void EnsureNotHeld(const QString& database, const QStringList& params) {
  if (!QFileInfo::exists(database)) return;
  TIBConnection probe;
  probe.DatabaseName = database;
  probe.Params = params;
  try {
    probe.Open();
    probe.Close();
  } catch (const EDBError& e) {
    // Only a refusal because another program has the file open stops the restore; other open
    // errors are let through.
    if (HeldByAnotherProgram(e)) throw LocalOpenError(database, e);
    // A damaged file is what a restore is for.
  }
}
}  // namespace

QString BackupFolder(const QString& dataDir) { return dataDir + QStringLiteral("backups/"); }

std::vector<TBackupFile> ListBackups(const QString& dataDir) {
  std::vector<TBackupFile> list;
  const QFileInfoList files =
      QDir(BackupFolder(dataDir)).entryInfoList({kPrefix + u'*' + kSuffix}, QDir::Files | QDir::NoSymLinks);
  for (const QFileInfo& file : files) list.push_back({file.absoluteFilePath(), MadeOf(file), file.size()});
  std::sort(list.begin(), list.end(), [](const TBackupFile& a, const TBackupFile& b) {
    // Newest first; copies with the same moment order by path, descending. For example, "…_2.fbk"
    // comes before "….fbk" because '_' sorts after '.'.
    return a.Made != b.Made ? a.Made > b.Made : a.Path > b.Path;
  });
  return list;
}

QString NewBackupName(const QString& dataDir, const QDateTime& made) {
  const QString stem = BackupFolder(dataDir) + kPrefix + made.toString(kStamp);
  QString name = stem + kSuffix;
  // A ".tmp" name counts as taken too, so a backup still being written keeps its name; the counter
  // starts at 2.
  for (int n = 2; QFileInfo::exists(name) || QFileInfo::exists(name + kPartSuffix); ++n)
    name = stem + u'_' + QString::number(n) + kSuffix;
  return name;
}

void WriteBackup(const QString& database, const QStringList& params, const QString& target) {
  const QString part = target + kPartSuffix;
  QDir().mkpath(QFileInfo(target).absolutePath());
  QFile::remove(part);  // what a killed backup left
  {
    // Created private before the engine writes into it.
    QFile created(part);
    if (!created.open(QIODevice::WriteOnly) || !created.setPermissions(kPrivate))
      throw EDBError(u"не удаётся создать файл "_s + part + u": "_s + created.errorString());
  }
  try {
    ServiceBackup(database, part, params);
  } catch (...) {
    // A failed backup leaves no partial file under either name.
    QFile::remove(part);
    throw;
  }
  QFile::setPermissions(part, kPrivate);
  // QFile::rename does not overwrite, so an existing target has to go first.
  QFile::remove(target);
  if (!QFile::rename(part, target)) {
    QFile::remove(part);
    throw EDBError(u"не удаётся переименовать "_s + part + u" в "_s + target);
  }
}

QStringList PruneBackups(const QString& dataDir, int keep, qint64 maxBytes) {
  QStringList removed;
  qint64 total = 0;
  int kept = 0;
  for (const TBackupFile& file : ListBackups(dataDir)) {
    total += file.Size;
    // The newest is kept whatever its size. The running total includes removed files, so once it
    // passes maxBytes every older file goes. For example, with keep=3, maxBytes=100 and sizes 60,
    // 30, 20, 50 newest first: the totals are 60 (kept), 90 (kept), then 110 and 160 (both
    // removed).
    if (kept == 0 || (kept < keep && total <= maxBytes)) {
      ++kept;
      continue;
    }
    // A file that cannot be removed is not reported.
    if (QFile::remove(file.Path)) removed << file.Path;
  }
  return removed;
}

TRestoreResult RestoreBackup(const QString& backupFile, const QString& database, const QStringList& params,
                             const QDateTime& now) {
  if (!QFileInfo(backupFile).isFile()) throw EDBError(u"нет файла "_s + backupFile);
  const QString restoring = database + QStringLiteral(".restoring");
  QFile::remove(restoring);  // what a killed restore left
  TRestoreResult result;
  try {
    ServiceRestore(backupFile, restoring, params);
    result.Found = CheckRestored(restoring, params);
  } catch (const EDBError& e) {
    QFile::remove(restoring);
    // The error is rethrown with the backup's name in front and a note that the current database
    // was left unchanged.
    throw e.After(u"Резервная копия "_s + backupFile + u" не восстановлена, текущая база данных не изменена: "_s);
  }
  QFile::setPermissions(restoring, kPrivate);
  // Looked at only now: a refused backup must leave the current file as it was.
  try {
    EnsureNotHeld(database, params);
  } catch (...) {
    QFile::remove(restoring);
    throw;
  }
  if (QFileInfo::exists(database)) {
    result.KeptAs = database + u'.' + now.toString(kStamp) + QStringLiteral(".old");
    // If the current file cannot be moved aside, the restored copy is discarded and the current
    // one stays in place.
    if (!QFile::rename(database, result.KeptAs)) {
      QFile::remove(restoring);
      throw EDBError(u"не удаётся переименовать "_s + database + u" в "_s + result.KeptAs);
    }
  }
  if (!QFile::rename(restoring, database)) {
    // Puts the previous file back under the database's name, so the database does not go missing.
    if (!result.KeptAs.isEmpty()) QFile::rename(result.KeptAs, database);
    throw EDBError(u"не удаётся поставить восстановленную базу данных на место "_s + database);
  }
  return result;
}

const QString kServerKeepsBackups = QStringLiteral(
    "База данных находится на сервере Firebird: её резервные копии делает и хранит администратор сервера. "
    "Программа их не делает и не восстанавливает.");

TBackupPlan BackupPlanOf(const QString& dataDir) {
  TBackupPlan plan;
  plan.DataDir = dataDir;
  const QString settingsFile = dataDir + QStringLiteral("DBSettings.ini");
  TDBParams params(settingsFile);
  params.SaveOnDestroy = false;  // only read here
  const TDBConnection connection = DBConnectionOf(params, dataDir);
  plan.Local = connection.Local;
  plan.Database = connection.DatabaseName;
  plan.Params = connection.Params;
  const TIniFile ini(settingsFile);
  // A Keep below 1 is raised to 1, so pruning never removes every backup.
  plan.Keep = std::max(1, ini.ReadInteger(QStringLiteral("Backups"), QStringLiteral("Keep"), plan.Keep));
  const int megabytes = ini.ReadInteger(QStringLiteral("Backups"), QStringLiteral("MaxTotalMB"), 2048);
  // 1024LL makes the product 64-bit. The default of 2048 megabytes is 2^31 bytes, one more than an
  // int can hold.
  plan.MaxTotalBytes = std::max(1, megabytes) * 1024LL * 1024;
  return plan;
}

QString MakePlannedBackup(const TBackupPlan& plan, const QDateTime& now) {
  QString file = NewBackupName(plan.DataDir, now);
  WriteBackup(plan.Database, plan.Params, file);
  // Pruned after writing, so the new backup is the newest and always survives. The list of removed
  // files is not used here.
  PruneBackups(plan.DataDir, plan.Keep, plan.MaxTotalBytes);
  return file;
}
