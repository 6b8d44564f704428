// The store on a Firebird server: created there when missing, and clear
// messages naming the server when it cannot be reached, refuses the login or
// goes away in the middle of a session.
#include <QElapsedTimer>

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
