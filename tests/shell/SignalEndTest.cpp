#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <csignal>

#include "TestSupport.h"
#include "store/uIBDataBase.h"

extern char** environ;

namespace {
// A program started with its output going to a file; killed at the end of the
// test if it is still there.
class TChild {
 public:
  TChild(const QStringList& arguments, const QString& outputFile) : Output(outputFile) {
    qputenv("QT_QPA_PLATFORM", "offscreen");  // inherited: no display needed
    std::vector<QByteArray> bytes;
    for (const QString& a : arguments) bytes.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& b : bytes) argv.push_back(b.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray out = outputFile.toLocal8Bit();
    posix_spawn_file_actions_addopen(&actions, 1, out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (posix_spawn(&Pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) Pid = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~TChild() {
    if (Pid > 0 && !Reaped) {
      kill(Pid, SIGKILL);
      waitpid(Pid, nullptr, 0);
    }
  }

  bool Started() const { return Pid > 0; }
  // Waits until the output holds the line; false when the program ended or
  // the time ran out first.
  bool WaitForLine(const QByteArray& line, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
      if (ReadFileBytes(Output).split('\n').contains(line)) return true;
      if (Ended(0)) return false;
      QThread::msleep(20);
    }
    return false;
  }
  void Signal(int number) { kill(Pid, number); }
  // True when the program ended within the time; its wait status is kept.
  bool Ended(int ms) {
    QElapsedTimer timer;
    timer.start();
    do {
      if (Reaped) return true;
      if (waitpid(Pid, &Status, WNOHANG) == Pid) return Reaped = true;
      QThread::msleep(10);
    } while (timer.elapsed() < ms);
    return false;
  }
  int Status = 0;
  QByteArray OutputText() const { return ReadFileBytes(Output); }

 private:
  QString Output;
  pid_t Pid = -1;
  bool Reaped = false;
};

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
    if (c.rowsStored == 0) EXPECT_FALSE(saver.OutputText().contains("saved")) << "the batch ended before the signal";
    EXPECT_EQ(CountBatchRows(folder.File("TALVEXDB.FDB")), c.rowsStored);
  }
}
