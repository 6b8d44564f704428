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
