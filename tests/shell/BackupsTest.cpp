// Backups as the administrator and the operator meet them: the program's
// --backup and --restore commands, the "Резервные копии" window, and a
// damaged database at start.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "ExchangeTestSupport.h"
#include "ShellTestSupport.h"
#include "StoreFixture.h"
#include "platform/uDialogs.h"
#include "shell/wBackupsForm.h"
#include "shell/wMainForm.h"
#include "store/uBackups.h"

namespace {

// Each test starts with the shipped database open in Folder as Store, and dialogs are recorded,
// not shown.
class BackupsTest : public ShippedStoreFixture {
 protected:
  QString DataBase() const { return Folder.File("TALVEXDB.FDB"); }
  // The program run as an administrator or cron runs it.
  QByteArray Talvex(QStringList args, int* code) {
    // Prepended in reverse order, so the command line starts with "--dir <folder>".
    args.prepend(Folder.Path());
    args.prepend("--dir");
    return RunProgram(TALVEX_EXE, args, code);
  }
  // After a restore, the replaced database is left as a file matching this pattern.
  QStringList Olds() const { return QDir(Folder.Path()).entryList({"TALVEXDB.FDB.*.old"}); }
  TDialogsRecorderScope Dialogs;
};
}  // namespace

TEST_F(BackupsTest, CommandsBackUpAndRestoreAndSayWhatTheyDid) {
  // The store is closed first. While it is open, the separate process reports the database as busy
  // and exits with 1.
  Store.reset();
  int code = -1;
  QByteArray out = Talvex({"--backup"}, &code);
  EXPECT_EQ(code, 0) << out.constData();
  std::vector<TBackupFile> list = ListBackups(Folder.Path());
  ASSERT_EQ(list.size(), 1u);
  EXPECT_TRUE(QString::fromLocal8Bit(out).contains("записана: " + list[0].Path)) << out.constData();
  // The backup written into the folder is readable by its owner only.
  EXPECT_EQ(FileMode(list[0].Path), 0600);

  const QString chosen = Folder.File("by-hand.fbk");
  out = Talvex({"--backup", chosen}, &code);
  EXPECT_EQ(code, 0) << out.constData();
  EXPECT_TRUE(QFileInfo(chosen).size() > 0);
  // A backup written to a chosen path is not added to the folder's list.
  EXPECT_EQ(ListBackups(Folder.Path()).size(), 1u);  // a file of one's own is not one of the folder's

  out = Talvex({"--restore", list[0].Path}, &code);
  EXPECT_EQ(code, 0) << out.constData();
  EXPECT_TRUE(QString::fromLocal8Bit(out).contains("восстановлена из резервной копии " + list[0].Path))
      << out.constData();
  // One restore leaves exactly one replaced database beside the new one.
  ASSERT_EQ(Olds().size(), 1);
  OpenStore();  // the restored database opens as the program's own
  EXPECT_FALSE(Store->DBVersion.isEmpty());
}

TEST_F(BackupsTest, CommandsFailWithTheReason) {
  int code = -1;
  // The database is held by this running program.
  QByteArray out = Talvex({"--backup"}, &code);
  // Exit code 1 carries a reason, and nothing is left in the backup folder.
  EXPECT_EQ(code, 1);
  EXPECT_TRUE(QString::fromLocal8Bit(out).contains("занят другой программой")) << out.constData();
  EXPECT_TRUE(ListBackups(Folder.Path()).empty());
  EXPECT_TRUE(QDir(BackupFolder(Folder.Path())).entryList(QDir::Files).isEmpty());
  Store.reset();

  // A damaged backup changes nothing.
  const QByteArray current = ReadFileBytes(DataBase());
  WriteFileBytes(Folder.File("damaged.fbk"), QByteArray(10000, 'z'));
  out = Talvex({"--restore", Folder.File("damaged.fbk")}, &code);
  EXPECT_EQ(code, 1);
  EXPECT_TRUE(QString::fromLocal8Bit(out).contains("не восстановлена, текущая база данных не изменена"))
      << out.constData();
  // The current database's bytes are unchanged and no replaced copy is made.
  EXPECT_EQ(ReadFileBytes(DataBase()), current);
  EXPECT_TRUE(Olds().isEmpty());

  out = Talvex({"--restore"}, &code);
  // A missing argument gives exit code 2, not the 1 of a failed operation.
  EXPECT_EQ(code, 2);

  // On a server the administrator of the server keeps the backups.
  WriteFileBytes(Folder.File("DBSettings.ini"), "[DefaultDataBase]\nUseLocal=0\nDBServer=db.school\nDBName=x.fdb\n");
  for (const QStringList& args : {QStringList{"--backup"}, QStringList{"--restore", Folder.File("damaged.fbk")}}) {
    out = Talvex(args, &code);
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(QString::fromLocal8Bit(out).contains("резервные копии делает и хранит администратор сервера"))
        << out.constData();
  }
  EXPECT_TRUE(QDir(BackupFolder(Folder.Path())).entryList(QDir::Files).isEmpty());
}

TEST_F(BackupsTest, WindowListsMakesAndChoosesOne) {
  TMainForm main;
  TBackupsForm form(Folder.Path(), &main);
  EXPECT_EQ(form.windowTitle(), "Резервные копии");
  EXPECT_EQ(form.tvBackups->rowCount(), 0);
  form.btBackupNow->click();  // online: the store stays open
  ASSERT_EQ(Dialogs.Recorder.Messages.size(), 1u);
  EXPECT_TRUE(Dialogs.Recorder.Messages[0].Text.startsWith("Резервная копия базы данных"))
      << Dialogs.Recorder.Messages[0].Text.toStdString();
  ASSERT_EQ(form.tvBackups->rowCount(), 1);
  const TBackupFile made = ListBackups(Folder.Path()).at(0);
  // The first column shows the time the backup was made, to the second.
  EXPECT_EQ(form.tvBackups->item(0, 0)->text(), made.Made.toString("dd.MM.yyyy HH:mm:ss"));
  EXPECT_FALSE(form.tvBackups->item(0, 1)->text().isEmpty());
  form.resize(560, 300);
  SaveScreenshot(&form, "backups_window");

  Dialogs.Recorder.Answers.push_back(TMsgResult::No);
  form.btRestore->click();
  EXPECT_TRUE(form.ChosenRestore.isEmpty());
  // No answer is scripted, so the recorder takes the first button, Yes, and the chosen backup's
  // path is kept.
  form.btRestore->click();  // Yes
  EXPECT_EQ(form.ChosenRestore, made.Path);

  // UseLocal=0 alone is enough to disable both buttons and show the server note.
  WriteFileBytes(Folder.File("DBSettings.ini"), "[DefaultDataBase]\nUseLocal=0\n");
  TBackupsForm server(Folder.Path(), &main);
  EXPECT_EQ(server.lbNote->text(), kServerKeepsBackups);
  EXPECT_FALSE(server.btBackupNow->isEnabled());
  EXPECT_FALSE(server.btRestore->isEnabled());
}

// A database the engine finds damaged: the newest backup is offered; the
// operator may take it or end as before.
TEST_F(BackupsTest, DamagedDatabaseAtStartOffersTheNewestBackup) {
  Store.reset();
  App().ObjsManager = nullptr;
  QDir().mkpath(BackupFolder(Folder.Path()));
  const QDateTime older(QDate(2026, 1, 10), QTime(9, 0));
  const QDateTime newer(QDate(2026, 2, 20), QTime(18, 30, 5));
  // Two backups with different times, so the question must name the newer one.
  WriteBackup(DataBase(), {"USER_NAME=SYSDBA", "PASSWORD=pinewoods"}, NewBackupName(Folder.Path(), older));
  WriteBackup(DataBase(), {"USER_NAME=SYSDBA", "PASSWORD=pinewoods"}, NewBackupName(Folder.Path(), newer));
  QByteArray damaged = ReadFileBytes(DataBase());
  damaged.replace(0, 4096, QByteArray(4096, '\x5a'));  // the header page
  WriteFileBytes(DataBase(), damaged);

  // No is tried first, so the damaged database is still in place for the Yes run.
  for (const TMsgResult answer : {TMsgResult::No, TMsgResult::Yes}) {
    SCOPED_TRACE(answer == TMsgResult::Yes ? "taken" : "declined");
    Dialogs.Recorder.Messages.clear();
    Dialogs.Recorder.Answers = {answer};
    auto main = std::make_unique<TMainForm>();
    TFixedProcessChooser first(Processes->Item(0)->Id, 2017);
    main->SetProcessChooser(&first);
    // Startup returns true only when the operator takes the backup.
    EXPECT_EQ(main->Startup(), answer == TMsgResult::Yes);
    ASSERT_FALSE(Dialogs.Recorder.Messages.empty());
    const QString question = Dialogs.Recorder.Messages[0].Text;
    EXPECT_TRUE(question.contains("не является базой данных программы или повреждён")) << question.toStdString();
    EXPECT_TRUE(question.contains("последней резервной копии от 20.02.2026 18:30:05")) << question.toStdString();
    EXPECT_EQ(Dialogs.Recorder.Messages[0].Buttons, TMsgButtons::YesNo);
    // Taking the backup moves the damaged database aside into one replaced copy; declining leaves
    // its bytes as they were.
    EXPECT_EQ(Olds().size(), answer == TMsgResult::Yes ? 1 : 0);
    if (answer == TMsgResult::No) {
      EXPECT_EQ(ReadFileBytes(DataBase()), damaged);
    }
    main.reset();
  }
}
