// The installed program's start: the version on the command line, and where
// the data go when no folder is named.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "ChildProgram.h"

namespace {
mode_t ModeOf(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

// A copy of the program in a folder of its own, as an installation or a
// portable copy has it (the build folder may hold a developer's database).
QString CopyOfProgram(const TTempFolder& temp) {
  QDir().mkpath(temp.File("bin"));
  const QString copy = temp.File("bin/talvex");
  QFile::copy(TALVEX_EXE, copy);
  return copy;
}

// Starts the copy without --dir until it is ready, then ends it.
void StartUntilReady(const QString& program, const TTempFolder& temp) {
  TChild child({program, "--process", "p_id1", "--year", "2017"}, temp.File("output.txt"));
  ASSERT_TRUE(child.Started());
  ASSERT_TRUE(child.WaitForLine("talvex: ready", 60000)) << child.OutputText().toStdString();
  child.Signal(SIGTERM);
  EXPECT_TRUE(child.Ended(10000));
}
}  // namespace

TEST(ProgramFolder, VersionPrintedWithoutStarting) {
  TTempFolder temp;
  TChild child({TALVEX_EXE, "--version"}, temp.File("output.txt"));
  ASSERT_TRUE(child.Ended(10000));
  EXPECT_TRUE(WIFEXITED(child.Status) && WEXITSTATUS(child.Status) == 0);
  EXPECT_EQ(child.OutputText(), QByteArray("talvex " TALVEX_VERSION " (April_2018)\n"));
}

TEST(ProgramFolder, WithoutDirTheDataGoToThePrivateFolderInTheDataHome) {
  TTempFolder temp;
  const QString program = CopyOfProgram(temp);
  TEnvVar dataHome("XDG_DATA_HOME", temp.File("data").toLocal8Bit());
  StartUntilReady(program, temp);
  const QString folder = temp.File("data/talvex");
  EXPECT_EQ(ModeOf(folder), 0700u);
  EXPECT_EQ(ModeOf(folder + "/TALVEXDB.FDB"), 0600u);
  EXPECT_EQ(QDir(temp.File("bin")).entryList(QDir::Files), QStringList{"talvex"});
}

TEST(ProgramFolder, APortableCopyKeepsItsDataBesideIt) {
  TTempFolder temp;
  const QString program = CopyOfProgram(temp);
  WriteFileBytes(temp.File("bin/TALVSrv.ini"), "[RDService]\r\nAddr=127.0.0.1\r\n");
  TEnvVar dataHome("XDG_DATA_HOME", temp.File("data").toLocal8Bit());
  StartUntilReady(program, temp);
  EXPECT_TRUE(QFileInfo::exists(temp.File("bin/TALVEXDB.FDB")));
  EXPECT_EQ(ModeOf(temp.File("bin/TALVEXDB.FDB")), 0600u);
  EXPECT_FALSE(QFileInfo::exists(temp.File("data")));
}
