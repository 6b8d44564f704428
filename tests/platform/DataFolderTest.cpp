/*
 * Tests how the program picks, creates and tightens its data folder, and where it looks for its
 * settings files. Each test builds folders under a temporary folder and calls ChooseDataFolder,
 * OpenDataFolder, PrepareDataFolder, MakeFilePrivate or SettingsFilePath. It then checks the
 * returned path, or the permission bits read through stat. The folder-choosing calls take a triple
 * of command-line option, program folder and data home. The settings test changes App() globals
 * and puts them back with ResetAppGlobals at its end.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "TestSupport.h"
#include "platform/uAppGlobals.h"
#include "platform/uDataFolder.h"
#include "platform/uErrors.h"

namespace {
// Returns 0 when stat fails, so a missing path never matches an expected 0700 or 0600.
mode_t ModeOf(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 0;
  // Keeps the permission, setuid, setgid and sticky bits and drops the file-type bits, e.g. a
  // directory's 040700 becomes 0700.
  return st.st_mode & 07777;
}

// A failed ASSERT_EQ here leaves only this helper, not the calling test.
void SetMode(const QString& path, mode_t mode) { ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0); }

}  // namespace

TEST(DataFolder, ChosenFromOptionProgramFolderOrDataHome) {
  TTempFolder temp;
  const QString program = temp.File("program");
  const QString home = temp.File("home");
  const QString named = temp.File("named");
  const QString inHome = home + "/talvex/";
  // The rows show the rule. The option wins. Otherwise the program folder is taken only when it
  // holds one of the program's three files and can be written. Otherwise home + "/talvex/" is
  // used. Every expected path ends with a slash.
  const struct {
    const char* name;
    QString dirOption;
    const char* fileInProgramFolder;  // nullptr: none
    bool readOnlyProgramFolder;
    QString expected;
  } cases[] = {
      {"the option wins over a portable copy", named, "TALVEXDB.FDB", false, named + '/'},
      {"a portable copy with its database", {}, "TALVEXDB.FDB", false, program + '/'},
      {"an older installation with its database settings", {}, "DBSettings.ini", false, program + '/'},
      {"a copy with only the service settings", {}, "TALVSrv.ini", false, program + '/'},
      {"a program folder without data", {}, nullptr, false, inHome},
      {"a file that is not the program's", {}, "notes.txt", false, inHome},
      {"an installed program's folder, not writable", {}, "TALVEXDB.FDB", true, inHome},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The superuser ignores mode bits, so the read-only case would wrongly see a writable folder.
    if (c.readOnlyProgramFolder && ::geteuid() == 0) continue;  // the superuser writes anywhere
    // The program folder is rebuilt for each case so a file from an earlier case cannot decide a
    // later one.
    QDir(program).removeRecursively();
    QDir().mkpath(program);
    if (c.fileInProgramFolder) WriteFileBytes(program + '/' + c.fileInProgramFolder, "x");
    if (c.readOnlyProgramFolder) SetMode(program, 0555);
    EXPECT_EQ(ChooseDataFolder({c.dirOption, program, home}), c.expected);
    // A 0555 folder's entries cannot be deleted, so it is reopened before the next case's
    // removeRecursively and the temporary folder's cleanup.
    SetMode(program, 0755);
  }
  // A relative option is taken from the working directory.
  EXPECT_EQ(ChooseDataFolder({"rel", program, home}), QDir::currentPath() + "/rel/");
}

TEST(DataFolder, DataHomeFollowsXdgDataHome) {
  const QString fallback = QDir::homePath() + "/.local/share";
  const struct {
    QByteArray value;
    QString expected;
  } cases[] = {
      {"/srv/operators/ivanova/data", "/srv/operators/ivanova/data"},
      {"/srv/data/", "/srv/data"},
      {"relative/data", fallback},  // not absolute: ignored, as the base directory rules say
      {"", fallback},
      {QByteArray(), fallback},  // unset
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.constData());
    // The expected values show that a trailing slash is dropped, and that a relative, empty or
    // unset value all fall back to ~/.local/share.
    TEnvVar xdg("XDG_DATA_HOME", c.value);
    EXPECT_EQ(UserDataHome(), c.expected);
  }
}

TEST(DataFolder, CreatedPrivateLevelByLevel) {
  TTempFolder temp;
  const QString home = temp.File("home");
  // The program folder is never created, so the data home is used, and nothing under home exists
  // beforehand.
  const QString folder = OpenDataFolder({{}, temp.File("program"), home + "/.local/share"});
  EXPECT_EQ(folder, home + "/.local/share/talvex/");
  // Every missing level is made 0700, home itself included, not only the last folder.
  for (const QString& level : {home, home + "/.local", home + "/.local/share", home + "/.local/share/talvex"}) {
    SCOPED_TRACE(level.toStdString());
    EXPECT_EQ(ModeOf(level), 0700u);
  }
}

TEST(DataFolder, DefaultFolderTightenedNamedFolderKept) {
  TTempFolder temp;
  const QString home = temp.File("share");
  const QString named = temp.File("named");
  // The default folder and the operator's named folder get the same open 0755 folder and 0644
  // files, so only the folder's origin differs.
  for (const QString& f : {home + "/talvex", named}) {
    QDir().mkpath(f);
    SetMode(f, 0755);
    WriteFileBytes(f + "/TALVSrv.ini", "[RDService]\r\nProxyPassword=secret\r\n");
    WriteFileBytes(f + "/DBSettings.ini", "[DefaultDataBase]\r\nPassword=secret\r\n");
    WriteFileBytes(f + "/notes.txt", "x");
    for (const char* name : {"/TALVSrv.ini", "/DBSettings.ini", "/notes.txt"}) SetMode(f + name, 0644);
  }
  EXPECT_EQ(OpenDataFolder({{}, temp.File("program"), home}), home + "/talvex/");
  EXPECT_EQ(ModeOf(home + "/talvex"), 0700u);
  EXPECT_EQ(OpenDataFolder({named, temp.File("program"), home}), named + '/');
  EXPECT_EQ(ModeOf(named), 0755u);  // the operator's own folder keeps the mode he gave it
  // In both folders, only the two settings files that hold passwords are cut to 0600.
  for (const QString& f : {home + "/talvex", named}) {
    SCOPED_TRACE(f.toStdString());
    EXPECT_EQ(ModeOf(f + "/TALVSrv.ini"), 0600u);
    EXPECT_EQ(ModeOf(f + "/DBSettings.ini"), 0600u);
    EXPECT_EQ(ModeOf(f + "/notes.txt"), 0644u);  // not the program's to touch
  }
}

TEST(DataFolder, FolderThatCannotBeMadeIsAnError) {
  TTempFolder temp;
  WriteFileBytes(temp.File("file"), "x");  // a file where a folder should be
  // A file in the way fails both when it is the folder itself and when it is a parent of the
  // folder.
  EXPECT_THROW(PrepareDataFolder(temp.File("file"), true), EAppError);
  EXPECT_THROW(PrepareDataFolder(temp.File("file/talvex"), true), EAppError);
}

TEST(DataFolder, MakeFilePrivate) {
  TTempFolder temp;
  // False for a missing file, true once the mode is set.
  EXPECT_FALSE(MakeFilePrivate(temp.File("missing")));
  WriteFileBytes(temp.File("backup.fbk"), "x");
  SetMode(temp.File("backup.fbk"), 0664);
  EXPECT_TRUE(MakeFilePrivate(temp.File("backup.fbk")));
  EXPECT_EQ(ModeOf(temp.File("backup.fbk")), 0600u);
}

TEST(DataFolder, SettingsFromTheDataFolderElseTheAdministratorsDefaults) {
  TTempFolder own;
  TTempFolder admin;
  App().AppDir = own.Path();
  const struct {
    const char* name;
    bool inOwn;
    bool inAdmin;
    QString adminDir;
    QString expected;
  } cases[] = {
      {"own file only", true, false, admin.Path(), own.File("TALVSrv.ini")},
      {"own file over the administrator's", true, true, admin.Path(), own.File("TALVSrv.ini")},
      {"administrator's default", false, true, admin.Path(), admin.File("TALVSrv.ini")},
      {"administrator's folder without a slash", false, true, admin.Path().chopped(1), admin.File("TALVSrv.ini")},
      {"neither: the own path, read as empty", false, false, admin.Path(), own.File("TALVSrv.ini")},
      {"no administrator's folder", false, true, QString(), own.File("TALVSrv.ini")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both candidate files are removed first so each case starts from none.
    QFile::remove(own.File("TALVSrv.ini"));
    QFile::remove(admin.File("TALVSrv.ini"));
    if (c.inOwn) WriteFileBytes(own.File("TALVSrv.ini"), "[RDService]\r\n");
    if (c.inAdmin) WriteFileBytes(admin.File("TALVSrv.ini"), "[RDService]\r\n");
    App().AdminDir = c.adminDir;
    // cleanPath on both sides makes a trailing slash irrelevant. admin.Path() ends with one, which
    // chopped(1) removes for the fourth case. The own path is returned even when no file exists or
    // AdminDir is empty.
    EXPECT_EQ(QDir::cleanPath(SettingsFilePath("TALVSrv.ini")), QDir::cleanPath(c.expected));
  }
  ResetAppGlobals();
}
