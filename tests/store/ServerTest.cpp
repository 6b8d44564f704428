// The store on a Firebird server: created there when missing, and clear
// messages naming the server when it cannot be reached, refuses the login or
// goes away in the middle of a session.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QElapsedTimer>
#include <functional>

#include "StoreFixture.h"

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
  const struct {
    const char* version;
    int forcedWrites;  // after the next start
  } cases[] = {{"30-SEP-2015 0:00:00.0000", 1}, {"02-OCT-2019 0:00:00.0000", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    Store->SetEnv("dbversion", c.version);
    Store->Disconnect();
    Store->Database->Open(TIBConnection::TForcedWrites::Off);
    Store->Database->Close();
    Open();
    EXPECT_EQ(Count("SELECT MON$FORCED_WRITES AS N FROM MON$DATABASE"), c.forcedWrites);
    EXPECT_EQ(Store->DBVersion, "02-OCT-2019 0:00:00.0000");
  }
}
