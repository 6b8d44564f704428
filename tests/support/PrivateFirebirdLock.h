#pragma once
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

// Embedded Firebird keeps its lock tables and shared memory in one folder for
// the whole machine (/tmp/firebird).  An engine killed mid-start, as the
// killed-save tests do, can leave it so that later opens hang, and two test
// runs side by side would share it.  A test executable therefore gets a lock
// folder of its own for its lifetime; the processes it starts inherit it
// through the environment, so a seat opening the same database file shares
// the test's lock tables as it must.
class TPrivateFirebirdLock {
 public:
  TPrivateFirebirdLock() {
    if (!Dir.isValid()) qFatal("cannot create a lock folder for embedded Firebird");
    qputenv("FIREBIRD_LOCK", QFile::encodeName(Dir.path()));
    qputenv("FIREBIRD_TMP", QFile::encodeName(Dir.path()));
  }
  QString Path() const { return Dir.path(); }

 private:
  QTemporaryDir Dir{QDir::temp().filePath(QStringLiteral("talvex-fblock-XXXXXX"))};
};
