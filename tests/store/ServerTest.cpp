// The store on a Firebird server: created there when missing, and clear
// messages naming the server when it cannot be reached, refuses the login or
// goes away in the middle of a session.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <functional>
#include <string>
#include <thread>

#include "PrivateFirebirdLock.h"
#include "StoreFixture.h"
#include "platform/uResources.h"
#include "store/uNewDataBase.h"

class ServerTest : public StoreFixture {};

TEST_F(ServerTest, MissingDatabaseIsCreatedOnTheServer) {
  Open();
  EXPECT_EQ(Store->DBVersion, "02-OCT-2019 0:00:00.0000");
  EXPECT_FALSE(Store->ServerName.isEmpty());
  EXPECT_NE(Object("scid_100"), nullptr);
  Open();  // a second start finds it
  EXPECT_NE(Object("scid_100"), nullptr);
}

TEST_F(ServerTest, UnreachableServerOrWrongLoginIsNamed) {
  const TFirebirdTestServer& server = SharedServer();
  TFirebirdTestServer nowhere = server;
  nowhere.Port = 1;  // nothing listens there
  const struct {
    const char* name;
    TFirebirdTestServer server;
    QString password;
    const char* sentence;
  } cases[] = {
      {"wrong password", server, "not-the-password", "\" не принял имя пользователя или пароль."},
      {"no server at the address", nowhere, QString(), "\" недоступен."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UseServer(c.server, NewServerDatabaseName(), c.password);
    QElapsedTimer timer;
    timer.start();
    try {
      Open();
      ADD_FAILURE() << "opened";
    } catch (const EDBError& e) {
      EXPECT_TRUE(e.Text.startsWith("Сервер баз данных \"" + c.server.Host() + c.sentence)) << e.Text.toStdString();
      EXPECT_TRUE(e.Text.contains("\n\r")) << "the engine's text follows";
    }
    EXPECT_LT(timer.elapsed(), 15000);
    EXPECT_EQ(App().Store, nullptr);
  }
}

TEST_F(ServerTest, ServerGoneMidSessionLosesNothingHalfWay) {
  TTempFolder own;  // a server of this test's own: it is stopped abruptly
  const TFirebirdTestServer server = StartTestServer(own.File("server"));
  UseServer(server, server.DatabasePath("down.fdb"));
  Open();
  const int ind = Object("ind_t.1.")->Id;
  const int pupil = Class("objects.EduStudent")->NewObject("std_down")->Id;
  const QDateTime moment(QDate(2018, 4, 10), QTime(10, 0));
  Store->SetIndicatorValues({{ind, pupil, 18204, 1, 3, false}}, moment);
  KillTestServer(server);
  QElapsedTimer timer;
  timer.start();
  try {
    Store->SetIndicatorValues({{ind, pupil, 18204, 1, 4, false}, {ind, pupil, 18204, 2, 5, false}}, moment.addDays(1));
    ADD_FAILURE() << "saved with the server down";
  } catch (const EDBError& e) {
    EXPECT_TRUE(e.Text.startsWith("Связь с сервером баз данных \"" + server.Host() + "\" потеряна"))
        << e.Text.toStdString();
  }
  EXPECT_LT(timer.elapsed(), 15000);
  const TFirebirdTestServer again = RestartTestServer(server);
  Open();
  EXPECT_EQ(Count(QString("select count(*) as N from TB_INDICATORS where OBJ=%1").arg(pupil)), 1);
  EXPECT_EQ(Count(QString("select count(*) as N from TB_INDICATORS where OBJ=%1 and INDVALUE=3").arg(pupil)), 1);
  Store.reset();
  StopTestServer(again);
}

// An address where something accepts the connection but never answers (a
// hung server, a wrong service on that port): the start gives up after the
// connection time-out with a message naming the server.
TEST_F(ServerTest, SilentServerIsGivenUpAfterTheTimeOut) {
  // A listening socket: the system accepts connections for it, nobody ever answers.
  const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(silent, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(silent, 8), 0);
  ASSERT_EQ(::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length), 0);
  TFirebirdTestServer mute = SharedServer();
  mute.Port = ntohs(address.sin_port);
  UseServer(mute, NewServerDatabaseName());
  QElapsedTimer timer;
  timer.start();
  try {
    Open();
    ADD_FAILURE() << "opened";
  } catch (const EDBError& e) {
    EXPECT_TRUE(e.Text.startsWith("Сервер баз данных \"" + mute.Host() + "\" недоступен.")) << e.Text.toStdString();
  }
  EXPECT_LT(timer.elapsed(), 15000);
  EXPECT_EQ(App().Store, nullptr);
  ::close(silent);
}

// The server goes away between two reads: each read says which server was
// lost, within the time-out, instead of the engine's bare text.
TEST_F(ServerTest, ServerGoneMidSessionReadsNameTheServer) {
  TTempFolder own;
  const TFirebirdTestServer server = StartTestServer(own.File("server"));
  UseServer(server, server.DatabasePath("gone.fdb"));
  Open();
  KillTestServer(server);
  const struct {
    const char* name;
    std::function<void()> read;
  } cases[] = {
      {"values query",
       [&] {
         Store->QueryIndicators(
             "<root><query><indsdata><item i=\"ind_t.1.\" o=\"scid_100\" p=\"month_2018_4\" "
             "dk=\"1\"/></indsdata></query></root>");
       }},
      {"environment value", [&] { Store->GetEnv("school"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QElapsedTimer timer;
    timer.start();
    try {
      c.read();
      ADD_FAILURE() << "read with the server down";
    } catch (const EDBError& e) {
      EXPECT_TRUE(e.Text.startsWith("Связь с сервером баз данных \"" + server.Host() + "\" потеряна"))
          << e.Text.toStdString();
    }
    EXPECT_LT(timer.elapsed(), 15000);
  }
  Store.reset();
  StopTestServer(RestartTestServer(server));
}

// A database created on the server is built without forced writes and has
// them on once the first start has ended; a first start that fails leaves no
// database behind.  One whose first start was stopped half-way gets them at
// the next start; one that has walked every update keeps what its
// administrator set.
TEST_F(ServerTest, NewDatabaseOnTheServerEndsWithForcedWrites) {
  const QString name = NewServerDatabaseName();
  UseServer(SharedServer(), name);
  Processes->Item(0)->Classes = "RC_TEST\\classes_broken.xml";
  EXPECT_THROW(Open(), std::exception);
  EXPECT_FALSE(QFile::exists(name));

  Processes->Item(0)->Classes = "RC_TEST\\classes_test.xml";
  Open();
  EXPECT_EQ(Count("SELECT MON$FORCED_WRITES AS N FROM MON$DATABASE"), 1);
  EXPECT_EQ(Store->GetEnv(UnfinishedBuildMark), "");
  const struct {
    const char* version;
    bool unfinished;   // stopped after its last update, before forced writes went on
    int forcedWrites;  // after the next start
  } cases[] = {{"30-SEP-2015 0:00:00.0000", false, 1},
               {"02-OCT-2019 0:00:00.0000", true, 1},
               {"02-OCT-2019 0:00:00.0000", false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.version) + (c.unfinished ? " unfinished" : ""));
    Store->SetEnv("dbversion", c.version);
    if (c.unfinished) Store->SetEnv(UnfinishedBuildMark, "1");
    Store->Disconnect();
    Store->Database->Open(TIBConnection::TForcedWrites::Off);
    Store->Database->Close();
    Open();
    EXPECT_EQ(Count("SELECT MON$FORCED_WRITES AS N FROM MON$DATABASE"), c.forcedWrites);
    EXPECT_EQ(Store->DBVersion, "02-OCT-2019 0:00:00.0000");
    EXPECT_EQ(Store->GetEnv(UnfinishedBuildMark), "");
  }
}

// A first start killed after the database was created on the server and
// before its schema was committed leaves a database with nothing in it: the
// next start builds it as a first start would, forced writes included.
TEST_F(ServerTest, EmptyDatabaseLeftOnTheServerIsBuiltAtTheNextStart) {
  const QString name = NewServerDatabaseName();
  UseServer(SharedServer(), name);
  Attach(true).reset();

  Open();
  EXPECT_EQ(Store->DBVersion, CurrentDBVersion);
  EXPECT_NE(Object("scid_100"), nullptr);
  EXPECT_NE(Object("ind_t.1."), nullptr);
  EXPECT_EQ(Count("SELECT MON$FORCED_WRITES AS N FROM MON$DATABASE"), 1);
  EXPECT_EQ(Count("SELECT COUNT(*) AS N FROM TB_OBJECTS WHERE IDNAME = 'scid_100'"), 1);
  Open();  // and the start after that finds it whole
  EXPECT_EQ(Count("SELECT COUNT(*) AS N FROM TB_OBJECTS WHERE IDNAME = 'scid_100'"), 1);
}

// A first start stopped after the environment table was made but before the
// version went into it: the next start walks the updates from the beginning
// instead of staying at no version at all.
TEST_F(ServerTest, DatabaseStoppedBeforeItsVersionWasStoredIsFinished) {
  UseServer(SharedServer(), NewServerDatabaseName());
  {
    auto db = Attach(true);
    RunSqlScript(LoadTextResourceString(QStringLiteral("RC_SCHEMA")), [&](const QString& s) { db->ExecDirect(s); });
    db->ExecDirect(
        QStringLiteral("CREATE TABLE ST_ENVIRONMENT (VARNAME VARCHAR(255) NOT NULL,VARVALUE VARCHAR(1024));"));
  }
  Open();
  EXPECT_EQ(Store->DBVersion, CurrentDBVersion);
  EXPECT_EQ(Count("SELECT COUNT(*) AS N FROM TB_OBJECTS WHERE IDNAME = 'scid_100'"), 1);
  EXPECT_EQ(Count("SELECT MON$FORCED_WRITES AS N FROM MON$DATABASE"), 1);
}

// A database holding anything that is not a whole schema of ours is someone
// else's (or was damaged by hand): nothing is added to it or taken from it,
// and the message names the server, the database and what to do.
TEST_F(ServerTest, DatabaseWithForeignOrPartialSchemaIsLeftAlone) {
  const struct {
    const char* name;
    std::vector<const char*> statements;
    QStringList tables;  // afterwards, as before
  } cases[] = {
      {"a foreign table with a row",
       {"CREATE TABLE PAYROLL (ID INTEGER, SUM_PAID DOUBLE PRECISION)", "INSERT INTO PAYROLL VALUES (1, 100.5)"},
       {"PAYROLL"}},
      {"one table of ours alone", {"CREATE TABLE TB_OBJECTS (ID INTEGER NOT NULL)"}, {"TB_OBJECTS"}},
      {"a foreign sequence and no table", {"CREATE SEQUENCE GEN_PAYROLL"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString name = NewServerDatabaseName();
    UseServer(SharedServer(), name);
    {
      auto db = Attach(true);
      for (const char* statement : c.statements) db->ExecDirect(statement);
    }
    try {
      Open();
      ADD_FAILURE() << "opened";
    } catch (const EDBError& e) {
      const QString expected = "База данных \"" + name + "\" на сервере \"" + SharedServer().Host() +
                               "\" не является базой данных программы или создана не полностью. Программа её не "
                               "изменяла. Администратор сервера должен восстановить эту базу данных из резервной "
                               "копии или удалить её: тогда программа создаст новую.";
      EXPECT_TRUE(e.Text.startsWith(expected)) << e.Text.toStdString();
    }
    EXPECT_EQ(App().Store, nullptr);
    auto db = Attach();
    EXPECT_EQ(Tables(*db), c.tables);
    if (c.tables.contains("PAYROLL")) {
      db->DoQuery("SELECT COUNT(*) AS N FROM PAYROLL");
      EXPECT_EQ(db->FieldAsInteger("N"), 1);
      db->CloseQuery();
    }
  }
}

// Two seats find the same empty database at once: one builds it, the other
// waits and goes on with what was built.  Each then saves values; the
// definitions are there once.
TEST_F(ServerTest, TwoSeatsFindingOneEmptyDatabaseBuildItOnce) {
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    UseServer(SharedServer(), NewServerDatabaseName());
    Attach(true).reset();
    QProcess seats[2];
    const TChildFirebirdLock ownLocks[2];  // killed below: their engines' locks must not be the test's
    for (int i = 0; i < 2; ++i) {
      seats[i].setProcessEnvironment(ownLocks[i].Environment());
      seats[i].start(SEAT_EXE, {Folder.Path(), QString::number(i * 10000 + 1)});
    }
    for (QProcess& seat : seats) {
      ASSERT_TRUE(seat.waitForStarted());
      EXPECT_TRUE(seat.waitForReadyRead(60000)) << seat.readAllStandardError().toStdString();
    }
    for (QProcess& seat : seats) {
      ::kill(static_cast<pid_t>(seat.processId()), SIGKILL);
      seat.waitForFinished();
      // Each seat got through its start: it saved, or (both saving the same
      // keys in a tight loop) was told its save met the other seat's.
      const QString output = QString::fromUtf8(seat.readAllStandardOutput());
      EXPECT_TRUE(output.startsWith("saved ") || output.startsWith("error Данные заняты другим рабочим местом"))
          << output.toStdString();
    }
    Open();
    EXPECT_EQ(Store->DBVersion, CurrentDBVersion);
    EXPECT_EQ(Count("SELECT COUNT(*) AS N FROM TB_OBJECTS WHERE IDNAME = 'scid_100'"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) AS N FROM ST_ENVIRONMENT WHERE VARNAME = 'dbversion'"), 1);
    Store.reset();
  }
}

// While another seat is in its start (here: this test holding the start lock
// on an empty database), a starting seat neither builds nor reads: it waits,
// and goes on when that start has ended.
TEST_F(ServerTest, StartWaitsWhileAnotherSeatIsStarting) {
  UseServer(SharedServer(), NewServerDatabaseName());
  auto other = Attach(true);
  other->DirectTransaction->StartTransaction();
  other->Direct->SetSQL("CREATE SEQUENCE TALVEX_START_LOCK");
  other->Direct->ExecQuery();
  other->Direct->Close();

  QProcess seat;
  const TChildFirebirdLock ownLock;  // killed below: its engine's locks must not be the test's
  seat.setProcessEnvironment(ownLock.Environment());
  seat.start(SEAT_EXE, {Folder.Path(), "1"});
  ASSERT_TRUE(seat.waitForStarted());
  EXPECT_FALSE(seat.waitForReadyRead(3000)) << seat.readAllStandardOutput().toStdString();
  EXPECT_EQ(Tables(*Attach()), QStringList());

  other->DirectTransaction->Rollback();
  EXPECT_TRUE(seat.waitForReadyRead(60000)) << seat.readAllStandardError().toStdString();
  ::kill(static_cast<pid_t>(seat.processId()), SIGKILL);
  seat.waitForFinished();
  EXPECT_TRUE(QString::fromUtf8(seat.readAllStandardOutput()).startsWith("saved 1"));
  other.reset();
  Open();
  EXPECT_EQ(Count("SELECT COUNT(*) AS N FROM TB_OBJECTS WHERE IDNAME = 'scid_100'"), 1);
  EXPECT_EQ(Count("SELECT COUNT(*) AS N FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = 'TALVEX_START_LOCK'"), 0);
}

// Two seats save the same 80 cells round after round, one in the order of the
// form, the other backwards.  Each writes the rows in the order of their
// keys whatever the order it was given (seen in the statements the session
// logs), so they only ever wait for each other in turn: no save is refused,
// and every value either seat wrote is kept (one current row per cell, the
// others in its history).
TEST_F(ServerTest, TwoSeatsSavingCellsInOppositeOrdersNeverDeadlock) {
  constexpr int kRounds = 150, kCells = 80, kPeriod = 18204;
  Open();
  const int ind = Object("ind_t.1.")->Id;
  const int pupil = Class("objects.EduStudent")->NewObject("std_race")->Id;
  auto other = std::make_unique<TTALVEXDB>();
  TTALVEXDB* seats[] = {Store.get(), other.get()};
  // Per statement of a seat's first save: the data kinds of its values, in the order written.
  std::vector<std::vector<int>> written[2];
  for (int seat = 0; seat < 2; ++seat)
    seats[seat]->OnLogLine = [&written, seat](const QString& line) {
      if (!line.startsWith("Exec ( EXECUTE BLOCK")) return;
      // The parameters: the moment, then IND, OBJ, PERIOD, DATAKIND and value per slot.
      const QStringList params = line.section(" [", -1).chopped(1).split("; ");
      std::vector<int>& kinds = written[seat].emplace_back();
      for (qsizetype slot = 4; slot < params.size(); slot += 5)
        if (params[slot] != "NULL") kinds.push_back(params[slot].toInt());
    };
  const QDateTime start(QDate(2018, 4, 10), QTime(8, 0));
  std::string errors[2];
  std::thread threads[2];
  for (int seat = 0; seat < 2; ++seat)
    threads[seat] = std::thread([&, seat] {
      for (int round = 1; round <= kRounds && errors[seat].empty(); ++round) {
        std::vector<TIndicatorWrite> cells;
        for (int k = 0; k < kCells; ++k) cells.push_back({ind, pupil, kPeriod, 100 + k, seat * 1000.0 + round, false});
        if (seat == 1) std::reverse(cells.begin(), cells.end());
        try {
          seats[seat]->SetIndicatorValues(cells, start.addSecs(round));
        } catch (const std::exception& e) {
          errors[seat] = e.what();
        }
        if (round > 1) continue;
        seats[seat]->OnLogLine = nullptr;  // the first save shows the order
        for (const std::vector<int>& kinds : written[seat])
          if (!std::is_sorted(kinds.begin(), kinds.end()))  // such seats deadlock: the race is not run
            errors[seat] =
                QString("values written out of key order: %1..%2").arg(kinds.front()).arg(kinds.back()).toStdString();
      }
    });
  for (auto& t : threads) t.join();
  for (TTALVEXDB* seat : seats) seat->OnLogLine = nullptr;
  EXPECT_FALSE(written[0].empty());
  EXPECT_FALSE(written[1].empty());
  EXPECT_EQ(errors[0], "");
  EXPECT_EQ(errors[1], "");
  other.reset();
  if (!errors[0].empty() || !errors[1].empty()) return;  // the rounds were cut short
  const QString rows = QString("select count(*) as N from TB_INDICATORS where OBJ=%1 and IND=%2").arg(pupil).arg(ind);
  EXPECT_EQ(Count(rows + " and UPDATED='01.01.1900'"), kCells);
  EXPECT_EQ(Count(rows), kCells * 2 * kRounds);  // every value of either seat: current or replaced
  EXPECT_EQ(Count(QString("select count(distinct INDVALUE) as N from TB_INDICATORS where OBJ=%1").arg(pupil)),
            2 * kRounds);
}
