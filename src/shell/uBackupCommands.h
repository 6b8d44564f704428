#pragma once
#include <QString>
#include <QStringList>

// "talvex --dir D --backup [FILE]" and "talvex --dir D --restore FILE": one
// backup or restore without a window, for an administrator or cron.

// True when the arguments ask for one of them.
bool IsBackupCommand(const QStringList& arguments);

// Runs it: what was done goes to standard output, why it failed to standard
// error.  The exit status: 0 done, 1 failed, 2 wrong arguments.
int RunBackupCommand(const QStringList& arguments);

// A backup of the local database into the data folder's "backups", the ones
// beyond the settings removed: what was done, or why not, for the operator.
struct TBackupOutcome {
  bool Done = false;
  QString Text;
};
TBackupOutcome BackupIntoFolder(const QString& dataDir);

// Restores the backup over the data folder's local database (not in use then).
TBackupOutcome RestoreIntoDataFolder(const QString& dataDir, const QString& backupFile);
