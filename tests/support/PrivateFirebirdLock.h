#pragma once
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QString>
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

// A lock folder for one child process that a test kills (SIGKILL).  A killed
// engine can die holding a mutex in the shared memory of its lock folder,
// and every later open through that folder then waits for ever, the test's
// own included.  The child gets a fresh folder instead of inheriting the
// test's; so the test must not have the child's database open while the
// child runs (two engines with different lock folders must never share a
// file): see HoldsFileOpen.
class TChildFirebirdLock {
 public:
  TChildFirebirdLock() {
    if (!Dir.isValid()) qFatal("cannot create a lock folder for embedded Firebird");
  }
  // This process's environment with the child's own lock and temp folder.
  QProcessEnvironment Environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("FIREBIRD_LOCK"), Dir.path());
    environment.insert(QStringLiteral("FIREBIRD_TMP"), Dir.path());
    return environment;
  }

 private:
  QTemporaryDir Dir{QDir::temp().filePath(QStringLiteral("talvex-fblock-child-XXXXXX"))};
};

// True when this process has the file open (its embedded engine holds the
// database), read from /proc/self/fd.
inline bool HoldsFileOpen(const QString& file) {
  const QString target = QFileInfo(file).canonicalFilePath();
  if (target.isEmpty()) return false;
  const QDir fds(QStringLiteral("/proc/self/fd"));
  for (const QString& fd : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
    if (QFileInfo(fds.filePath(fd)).symLinkTarget() == target) return true;
  return false;
}
