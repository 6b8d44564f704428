#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <map>

#include "BenchSchoolFill.h"
#include "PrivateFirebirdLock.h"
#include "StoreFixture.h"
#include "store/uBackups.h"
#include "store/uSendRecords.h"

namespace {
const QStringList kParams = {"USER_NAME=SYSDBA", "PASSWORD=pinewoods", "lc_ctype=WIN1251"};
const QDateTime kNoon(QDate(2026, 3, 2), QTime(12, 0, 0));

class Backups : public StoreFixture {
 protected:
  // Every row of every table of ours, as sorted text per table.
  static std::map<QString, QStringList> Rows(T_IBDataBase& db) {
    std::map<QString, QStringList> rows;
    for (const QString& table : Tables(db)) {
      QStringList fields;
      db.DoQuery("SELECT TRIM(RDB$FIELD_NAME) AS NAME FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = '" + table +
                 "' ORDER BY RDB$FIELD_POSITION");
      for (db.First(); !db.Eof(); db.Next())
        fields << "COALESCE(CAST(" + db.FieldAsString("NAME") + " AS VARCHAR(2000)), '<null>')";
      db.CloseQuery();
      TIBStatement& select = db.Select("SELECT " + fields.join(" || '|' || ") + " FROM " + table);
      QStringList& list = rows[table];
      while (select.Fetch()) list << select.Value(0).toString();
      select.CloseCursor();
      list.sort();
    }
    return rows;
  }

  QString DataBase() const { return Folder.File("TALVEXDB.FDB"); }
  // A store with objects, relations, attributes, current values, history rows
  // and a record of a send.
  void Fill() {
    TTALVEXDB& store = Open();
    FillSchoolValues(store, 1, 2);
    RecordSend(store, "p_test", 1, 18204, {"talv_02"}, kNoon.addSecs(-3600));
    store.ExecDirect(
        "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < 60) DO BEGIN "
        "INSERT INTO TB_OBJECTS (ID, IDNAME, CLASS) VALUES (900000 + :i, 'pupil_' || :i, 'pupil'); "
        "INSERT INTO TB_RELATIONS (RELATION, AOBJ, BOBJ, STRDATE) VALUES ('class_pupil', 1, 900000 + :i, "
        "'01.09.2017'); "
        "INSERT INTO tb_oattrs_STR (OBJECT_ID, ATRNAME, AVALUE) VALUES (900000 + :i, 'caption', 'Ученик ' || :i); "
        "i = i + 1; END END");
  }
};
}  // namespace

TEST_F(Backups, RestoreGivesBackEveryRowAndKeepsTheCurrentFile) {
  Fill();
  const std::map<QString, QStringList> before = Rows(*Store);
  ASSERT_GT(before.at("TB_INDICATORS").size(), 25000);
  ASSERT_EQ(before.at("TB_SENT_FORMS").size(), 1);
  // Online: the store stays connected while the backup is made.
  const QString backup = NewBackupName(Folder.Path(), kNoon);
  WriteBackup(DataBase(), kParams, backup);
  EXPECT_EQ(FileMode(backup), 0600);
  EXPECT_FALSE(QFileInfo::exists(backup + ".tmp"));
  Store->ExecDirect("DELETE FROM TB_INDICATORS WHERE UPDATED <> '01.01.1900'");  // history lost after the backup
  Store->ExecDirect("DELETE FROM TB_RELATIONS");
  Store.reset();

  const TRestoreResult restored = RestoreBackup(backup, DataBase(), kParams, kNoon.addSecs(60));
  EXPECT_EQ(restored.KeptAs, DataBase() + ".2026-03-02_12-01-00.old");
  EXPECT_TRUE(QFileInfo::exists(restored.KeptAs));
  EXPECT_EQ(restored.Found.Values, before.at("TB_INDICATORS").size());
  EXPECT_FALSE(restored.Found.Version.isEmpty());
  EXPECT_EQ(FileMode(DataBase()), 0600);
  auto session = Attach();
  const std::map<QString, QStringList> after = Rows(*session);
  for (const auto& [table, rows] : before) EXPECT_TRUE(after.at(table) == rows) << table.toStdString();
  EXPECT_EQ(after.size(), before.size());
}

// A file that is not a whole backup is refused; the current database is
// left exactly as it was and no restored file is left behind.
TEST_F(Backups, DamagedBackupIsRefusedAndChangesNothing) {
  Fill();
  const QString backup = NewBackupName(Folder.Path(), kNoon);
  WriteBackup(DataBase(), kParams, backup);
  Store.reset();
  const QByteArray whole = ReadFileBytes(backup);
  const QByteArray current = ReadFileBytes(DataBase());
  struct TCase {
    const char* Name;
    QByteArray Bytes;
  } cases[] = {
      {"cut in half", whole.left(whole.size() / 2)}, {"not a backup", QByteArray(4096, 'x')}, {"empty", QByteArray()}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const QString damaged = Folder.File("damaged.fbk");
    WriteFileBytes(damaged, c.Bytes);
    try {
      RestoreBackup(damaged, DataBase(), kParams, kNoon);
      ADD_FAILURE() << "restored";
    } catch (const EDBError& e) {
      EXPECT_TRUE(
          e.Text.startsWith("Резервная копия " + damaged + " не восстановлена, текущая база данных не изменена"))
          << e.Text.toStdString();
    }
    EXPECT_EQ(ReadFileBytes(DataBase()), current);
    EXPECT_EQ(QDir(Folder.Path()).entryList({"TALVEXDB.FDB*"}), QStringList{"TALVEXDB.FDB"});
  }
}

TEST_F(Backups, ListedNewestFirstAndPrunedByNumberAndSize) {
  QDir().mkpath(BackupFolder(Folder.Path()));
  for (int i = 0; i < 14; ++i)
    WriteFileBytes(NewBackupName(Folder.Path(), kNoon.addDays(i)), QByteArray(1000 + i, 'b'));
  WriteFileBytes(BackupFolder(Folder.Path()) + "TALVEXDB_2026-04-01_00-00-00.fbk.tmp", "half");  // never listed
  std::vector<TBackupFile> list = ListBackups(Folder.Path());
  ASSERT_EQ(list.size(), 14u);
  EXPECT_EQ(list.front().Made, kNoon.addDays(13));
  EXPECT_EQ(list.front().Size, 1013);
  EXPECT_EQ(list.back().Made, kNoon);
  EXPECT_EQ(NewBackupName(Folder.Path(), kNoon), BackupFolder(Folder.Path()) + "TALVEXDB_2026-03-02_12-00-00_2.fbk");

  EXPECT_EQ(PruneBackups(Folder.Path(), 10, 1 << 20).size(), 4u);  // by number: the 4 oldest go
  list = ListBackups(Folder.Path());
  ASSERT_EQ(list.size(), 10u);
  EXPECT_EQ(list.back().Made, kNoon.addDays(4));
  PruneBackups(Folder.Path(), 10, 3100);  // by size: 1013 + 1012 + 1011 fit, the fourth would not
  list = ListBackups(Folder.Path());
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list.back().Made, kNoon.addDays(11));
  PruneBackups(Folder.Path(), 10, 10);  // the newest stays whatever its size
  EXPECT_EQ(ListBackups(Folder.Path()).size(), 1u);
}

// A backup killed at any moment leaves the earlier backups as they were and
// nothing under a final name that is not a whole backup.
TEST_F(Backups, KilledBackupLeavesNoHalfFileUnderAFinalName) {
  Fill();
  Store.reset();
  const QString earlier = NewBackupName(Folder.Path(), kNoon);
  WriteBackup(DataBase(), kParams, earlier);
  const QByteArray earlierBytes = ReadFileBytes(earlier);
  QElapsedTimer whole;
  whole.start();
  {
    QProcess full;
    full.start(BACKUP_EXE, {DataBase(), Folder.File("timing.fbk")});
    ASSERT_TRUE(full.waitForFinished(120000));
    ASSERT_EQ(full.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(full.exitCode(), 0) << full.readAllStandardError().toStdString()
                                  << full.readAllStandardOutput().toStdString();
  }
  const qint64 fullMs = std::max<qint64>(whole.elapsed(), 20);
  QFile::remove(Folder.File("timing.fbk"));
  for (int round = 0; round < 10; ++round) {
    const QString target = NewBackupName(Folder.Path(), kNoon.addSecs(60LL * (round + 1)));
    QProcess backup;
    const TChildFirebirdLock ownLock;  // killed below: its engine's locks must not be the test's
    backup.setProcessEnvironment(ownLock.Environment());
    ASSERT_FALSE(HoldsFileOpen(DataBase())) << "the test has the database open beside the child";
    backup.start(BACKUP_EXE, {DataBase(), target});
    ASSERT_TRUE(backup.waitForStarted());
    const int after = QRandomGenerator::global()->bounded(static_cast<int>(fullMs));
    QThread::msleep(after);
    ::kill(static_cast<pid_t>(backup.processId()), SIGKILL);
    backup.waitForFinished();
    SCOPED_TRACE("killed after " + std::to_string(after) + " ms of " + std::to_string(fullMs));
    EXPECT_EQ(ReadFileBytes(earlier), earlierBytes);
    // Under the final name there is a whole backup or nothing.
    if (QFileInfo::exists(target)) {
      EXPECT_NO_THROW(RestoreBackup(target, Folder.File("check.fdb"), kParams, kNoon)) << target.toStdString();
      QFile::remove(Folder.File("check.fdb"));
    }
  }
  for (const TBackupFile& file : ListBackups(Folder.Path())) EXPECT_FALSE(file.Path.endsWith(".tmp"));
  // The next backup clears what a killed one left under its temporary name.
  const QString next = NewBackupName(Folder.Path(), kNoon.addDays(1));
  WriteBackup(DataBase(), kParams, next);
  EXPECT_TRUE(QFileInfo::exists(next));
}
