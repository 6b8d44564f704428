#pragma once
#include <QString>
#include <QStringList>

// Firebird's own backup and restore through the services API (what gbak
// uses), run by the engine that serves the file: for a local file the
// embedded engine in this process, so a backup takes a consistent snapshot
// while the program keeps working on the database.  Errors leave as EDBError
// with the engine's text and codes.

// params: the connection's "name=value" lines (user_name and password count).
void ServiceBackup(const QString& database, const QString& backupFile, const QStringList& params);
// Restores into database, a file that must not exist yet.
void ServiceRestore(const QString& backupFile, const QString& database, const QStringList& params);

// Whether this process has run a backup or restore.  The engine (3.0) may
// then still have a thread of the service running when the program ends,
// and unloading the engine under it crashes the process after the work is
// done (fb_shutdown itself meets the same thread); such a process ends with
// EndProcessAfterService instead.  Nothing is lost by it: the service has
// closed its files, and every session has been detached by then.
bool DBServiceUsed();
// Flushes the standard streams and ends the process with the status,
// without the engine's shutdown and unloading.
[[noreturn]] void EndProcessAfterService(int status);
