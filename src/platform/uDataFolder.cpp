/*
 * Picks the operator's data folder from the command-line option, the program's own folder or the
 * user's data home, then creates it and sets its modes through the POSIX calls mkdir, chmod and
 * access. OpenDataFolder is the entry point: ChooseDataFolder yields a path with a trailing
 * separator, PrepareDataFolder creates each missing level as 0700, and MakeFilePrivate gives the
 * two settings files 0600. SettingsFilePath reads App().AppDir and App().AdminDir, so it gives a
 * useful answer only once those globals are set.
 */
#include "platform/uDataFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/uAppGlobals.h"
#include "platform/uErrors.h"

using namespace Qt::Literals::StringLiterals;

namespace {
// Resolves a relative folder against the current directory and ends it with one '/', so callers
// can append a file name and compare folders as strings: "data" run from /home/u gives
// "/home/u/data/". An empty folder resolves to the current directory.
QString WithSeparator(const QString& folder) {
  const QString path = QDir(folder).absolutePath();
  return path.endsWith(u'/') ? path : path + u'/';
}

// Asks the kernel whether the real user may write there; a folder that does not exist fails this
// test too.
bool Writable(const QString& folder) { return ::access(QFile::encodeName(folder).constData(), W_OK) == 0; }

// True as soon as any one marker is present. The folder must end in a separator, because the names
// are appended to it directly.
bool HoldsProgramData(const QString& folder) {
  for (const QString& name : DataFolderMarkers())
    if (QFileInfo::exists(folder + name)) return true;
  return false;
}

bool SetMode(const QString& path, mode_t mode) { return ::chmod(QFile::encodeName(path).constData(), mode) == 0; }
}  // namespace

QStringList DataFolderMarkers() {
  return {QStringLiteral("TALVEXDB.FDB"), QStringLiteral("DBSettings.ini"), QStringLiteral("TALVSrv.ini")};
}

QString ChooseDataFolder(const TDataFolderPlaces& places) {
  // The option wins even when the folder is absent or read-only; PrepareDataFolder creates it
  // afterwards.
  if (!places.DirOption.isEmpty()) return WithSeparator(places.DirOption);
  QString own = WithSeparator(places.ProgramDir);
  // The isEmpty test matters because WithSeparator of an empty string gives the current directory,
  // which would otherwise be taken whenever it held a marker.
  if (!places.ProgramDir.isEmpty() && Writable(own) && HoldsProgramData(own)) return own;
  return WithSeparator(places.UserDataHome + u"/talvex"_s);
}

QString UserDataHome() {
  const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
  if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) return QDir::cleanPath(xdg);
  return QDir::homePath() + QStringLiteral("/.local/share");
}

void PrepareDataFolder(const QString& folder, bool makePrivate) {
  const QString path = QDir::cleanPath(QDir(folder).absolutePath());
  // Top down, so that every folder this creates is private from its first moment.
  QStringList missing;
  // Walks upward and collects each level that does not exist, prepending so the list runs top
  // down: for "/a/b/c" with only "/a" present, missing becomes "/a/b", "/a/b/c". The root test
  // stops the walk once path() no longer changes.
  for (QString up = path; !QFileInfo::exists(up); up = QFileInfo(up).path()) {
    missing.prepend(up);
    if (up == QFileInfo(up).path()) break;
  }
  // A failed mkdir is forgiven when the level is a directory by then, for instance one created
  // meanwhile by another process.
  for (const QString& level : missing)
    if (::mkdir(QFile::encodeName(level).constData(), 0700) != 0 && !QFileInfo(level).isDir())
      throw EAppError(u"Не удалось создать папку данных \""_s + level + u"\": "_s +
                      QString::fromLocal8Bit(strerror(errno)));
  // Reached when the path exists as a file, since the walk above then collects nothing.
  if (!QFileInfo(path).isDir()) throw EAppError(u"Папка данных \""_s + path + u"\" не является папкой"_s);
  // The chmod result is ignored, so a folder the process does not own keeps its mode.
  if (makePrivate) SetMode(path, 0700);
}

QString OpenDataFolder(const TDataFolderPlaces& places) {
  QString folder = ChooseDataFolder(places);
  // The string comparison holds because both sides pass through WithSeparator and so have the same
  // form.
  const bool inDataHome = places.DirOption.isEmpty() && folder == WithSeparator(places.UserDataHome + u"/talvex"_s);
  PrepareDataFolder(folder, inDataHome);
  // A settings file that is missing is skipped, because MakeFilePrivate returns false and the
  // result is not used.
  for (const QString& name : {QStringLiteral("DBSettings.ini"), QStringLiteral("TALVSrv.ini")})
    MakeFilePrivate(folder + name);
  return folder;
}

bool MakeFilePrivate(const QString& path) { return QFileInfo::exists(path) && SetMode(path, 0600); }

QString SettingsFilePath(const QString& name) {
  const TAppGlobals& app = App();
  QString own = app.AppDir + name;
  // A local file wins. Without an admin folder the local path is returned even when it is absent.
  if (QFileInfo::exists(own) || app.AdminDir.isEmpty()) return own;
  const QString admin = WithSeparator(app.AdminDir) + name;
  return QFileInfo::exists(admin) ? admin : own;
}
