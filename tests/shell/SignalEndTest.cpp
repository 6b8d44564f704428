#include <gtest/gtest.h>

#include <QFile>

#include "ChildProgram.h"
#include "store/uIBDataBase.h"

namespace {
std::unique_ptr<T_IBDataBase> OpenAgain(const QString& file) {
  auto db = std::make_unique<T_IBDataBase>();
  db->Database->DatabaseName = file;
  db->Database->Params = {"USER_NAME=SYSDBA", "lc_ctype=WIN1251"};
  db->Connect();
  return db;
}

int CountBatchRows(const QString& file) {
  auto db = OpenAgain(file);
  db->DoQuery(QStringLiteral("SELECT COUNT(*) AS N FROM TB_INDICATORS WHERE IND=9001"));
  const int n = db->FieldAsInteger(QStringLiteral("N"));
  db->CloseQuery();
  return n;
}

const char* SignalName(int number) { return number == SIGINT ? "SIGINT" : "SIGTERM"; }
}  // namespace

// The real program, offscreen on a database in a temp folder: it ends on the
// signal within 3 s with that signal's status, and leaves the database free.
TEST(SignalEndTest, ProgramEndsOnSignalAndLeavesDatabaseFree) {
  for (int signalNumber : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(SignalName(signalNumber));
    TTempFolder folder;
    TChild program({TALVEX_EXE, "--dir", folder.Path(), "--process", "p_id1", "--year", "2017"},
                   folder.File("output.txt"));
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.WaitForLine("talvex: ready", 60000)) << program.OutputText().toStdString();

    program.Signal(signalNumber);
    ASSERT_TRUE(program.Ended(3000)) << "still running 3 s after the signal";
    ASSERT_TRUE(WIFSIGNALED(program.Status)) << "exit status " << WEXITSTATUS(program.Status);
    EXPECT_EQ(WTERMSIG(program.Status), signalNumber);

    const QString file = folder.File("TALVEXDB.FDB");
    ASSERT_TRUE(QFile::exists(file));
    auto db = OpenAgain(file);  // no stale lock: another program attaches at once
    db->DoQuery(QStringLiteral("SELECT COUNT(*) AS N FROM TB_OBJECTS"));
    EXPECT_GT(db->FieldAsInteger(QStringLiteral("N")), 0);
  }
}

// A batch save in progress when the signal comes is stored wholly or not at all.
TEST(SignalEndTest, BatchSaveIsStoredWhollyOrNotAtAll) {
  const int kBatch = 400;
  const struct {
    const char* signalAfter;  // the line of the saver after which the signal is sent
    int signalNumber;
    int rowsStored;
  } cases[] = {{"saving", SIGTERM, 0}, {"saving", SIGINT, 0}, {"saved", SIGTERM, kBatch}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.signalAfter) + " " + SignalName(c.signalNumber));
    TTempFolder folder;
    TChild saver({BATCH_SAVER_EXE, folder.Path(), QString::number(kBatch)}, folder.File("output.txt"));
    ASSERT_TRUE(saver.Started());
    ASSERT_TRUE(saver.WaitForLine(c.signalAfter, 60000)) << saver.OutputText().toStdString();

    saver.Signal(c.signalNumber);
    ASSERT_TRUE(saver.Ended(3000)) << "still running 3 s after the signal";
    ASSERT_TRUE(WIFSIGNALED(saver.Status)) << "exit status " << WEXITSTATUS(saver.Status);
    EXPECT_EQ(WTERMSIG(saver.Status), c.signalNumber);
    if (c.rowsStored == 0) {
      EXPECT_FALSE(saver.OutputText().contains("saved")) << "the batch ended before the signal";
    }
    EXPECT_EQ(CountBatchRows(folder.File("TALVEXDB.FDB")), c.rowsStored);
  }
}
