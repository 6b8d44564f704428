#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

#include "store/uUDataBase.h"

// Backups of the local database: Firebird's own backup files in the data
// folder's "backups", named after the moment they were made.  A backup is
// written under a temporary name and renamed when complete, so a file under
// a final name is always a whole one.

struct TBackupFile {
  QString Path;
  QDateTime Made;
  qint64 Size = 0;
};

// The folder, with its trailing separator.
QString BackupFolder(const QString& dataDir);
// Every complete backup there, newest first.
std::vector<TBackupFile> ListBackups(const QString& dataDir);
// The name a backup made at that moment gets (another one when taken).
QString NewBackupName(const QString& dataDir, const QDateTime& made);

// Writes the database's backup to target (0600), through target + ".tmp".
// params: the connection's "name=value" lines.
void WriteBackup(const QString& database, const QStringList& params, const QString& target);
// Keeps the newest `keep` and, of those, as many newest as fit in maxBytes
// (the newest always stays); the others go, oldest first.  The files removed.
QStringList PruneBackups(const QString& dataDir, int keep, qint64 maxBytes);

// What a restore found in the restored file.
struct TRestoreCheck {
  QString Version;
  qint64 Objects = 0;
  qint64 Values = 0;
};

// Restores the backup over the database: into a new file beside it first,
// which must open and hold a version and objects; then the current file is
// kept as database + "." + the moment + ".old" and the restored one takes its
// place.  The database must not be in use.  A backup that cannot be restored
// raises EDBError with the reason, and nothing has changed then.
struct TRestoreResult {
  TRestoreCheck Found;
  QString KeptAs;  // empty when there was no current file
};
TRestoreResult RestoreBackup(const QString& backupFile, const QString& database, const QStringList& params,
                             const QDateTime& now);

// How the program keeps the backups of one data folder: the database from
// "DBSettings.ini" and, in its section "Backups", how many to keep ("Keep",
// 10) and their total size at most ("MaxTotalMB", 2048).
struct TBackupPlan {
  QString DataDir;  // with its trailing separator
  bool Local = true;
  QString Database;  // the local file
  QStringList Params;
  int Keep = 10;
  qint64 MaxTotalBytes = 2048LL * 1024 * 1024;
};
TBackupPlan BackupPlanOf(const QString& dataDir);

// What the window and the commands say for a database on a server.
extern const QString kServerKeepsBackups;

// Makes one backup into the folder now and removes the ones beyond the plan.
QString MakePlannedBackup(const TBackupPlan& plan, const QDateTime& now);
