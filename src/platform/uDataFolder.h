#pragma once
#include <QString>
#include <QStringList>

// Where the operator's data live: the database file, the settings files and
// whatever else the program keeps for one operator.  The folder is private to
// its user (0700) and the files in it that hold personal data or a password
// are readable by their owner only (0600).

// The places the data folder is chosen from.
struct TDataFolderPlaces {
  QString DirOption;     // given on the command line; empty when not
  QString ProgramDir;    // the folder of the program file
  QString UserDataHome;  // $XDG_DATA_HOME, see UserDataHome()
};

// The data folder, absolute, with a trailing separator:
// - the folder given on the command line;
// - else the program's own folder when it is writable and already holds the
//   database or a settings file (a portable copy, an older installation);
// - else "talvex" in the user's data home.
QString ChooseDataFolder(const TDataFolderPlaces& places);

// $XDG_DATA_HOME when it is set to an absolute path, otherwise ~/.local/share.
QString UserDataHome();

// The files whose presence marks a folder as holding the program's data.
QStringList DataFolderMarkers();

// Creates the folder, and every missing folder above it, as 0700.  A folder
// that exists already keeps its mode unless `makePrivate`.  Throws EAppError
// when the folder cannot be created.
void PrepareDataFolder(const QString& folder, bool makePrivate);

// The chosen data folder, prepared: created when missing; the default one in
// the data home is made private even when it exists (a folder the operator
// named, or a portable copy, keeps the mode its owner gave it); the settings
// files in it are made private, since both kinds may hold a password.
// Returns it with a trailing separator; throws EAppError as PrepareDataFolder.
QString OpenDataFolder(const TDataFolderPlaces& places);

// 0600 for a file that exists (database, backup, settings with a password).
// False when it is missing or its mode cannot be set (a file system without
// modes, a file of another user).
bool MakeFilePrivate(const QString& path);

// A settings file by name: the one in the data folder (App().AppDir); when
// that folder has none, the administrator's default for every operator of the
// machine (App().AdminDir, /etc/talvex/ in the program) if there is one;
// otherwise the data folder's path, which reads as empty.  Files are always
// written to the data folder.
QString SettingsFilePath(const QString& name);
