/*
 * These tests check the dated updates that run when a store is opened. Most of them write an older
 * "dbversion" into the environment table and add raw is_student_of rows between a fresh pupil and
 * class cls_100_1a. They then reopen the store under a fixed clock and compare the resulting
 * relation dates, the version, the current-value rows or the indexes of TB_INDICATORS. Relation()
 * and Relations() work on the same Pupil id that SetUp records, so they only see that pupil's
 * rows.
 */
#include "StoreFixture.h"
#include "TestDoubles.h"
#include "platform/uClock.h"
#include "store/uDefaultDataBase.h"

// Dated updates: a database is set back to an older version, given a few
// relations, and opened again.
class DBUpdatesTest : public StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    Open();
    // Pupil is a new object; ClassId is taken from an object already present in the opened store.
    Pupil = Class("objects.EduStudent")->NewObject("std_u")->Id;
    ClassId = Object("cls_100_1a")->Id;
  }
  void Relation(const char* start, const char* end) {
    // Dates are inserted as dd.mm.yyyy text, the form Relations() also prints, so start and end go
    // into the row exactly as given.
    Store->UpdateSQL(QString("INSERT INTO TB_RELATIONS (RELATION,AOBJ,BOBJ,STRDATE,ENDDATE) VALUES "
                             "('is_student_of',%1,%2,'%3','%4')")
                         .arg(Pupil)
                         .arg(ClassId)
                         .arg(start, end));
  }
  QStringList Relations() {
    QStringList rows;
    // Any query still open on the store is closed before GetData opens a new one.
    Store->CloseQuery();
    auto data =
        Store->GetData(QString("select STRDATE, ENDDATE from TB_RELATIONS where AOBJ=%1 order by STRDATE").arg(Pupil));
    for (data->First(); !data->Eof(); data->Next())
      rows << FormatDDMMYYYY(FromDateTime(Store->FieldAsDateTime("STRDATE", data.get())).date()) + "-" +
                  FormatDDMMYYYY(FromDateTime(Store->FieldAsDateTime("ENDDATE", data.get())).date());
    return rows;
  }
  void StartAt(const QString& version, const QDate& today) {
    Store->SetEnv("dbversion", version);
    // The clock scope covers only Open, so the updates see `today`, and the clock is put back once
    // StartAt returns.
    TFixedClockScope clock(today);
    Open();
  }
  int Pupil = 0;
  int ClassId = 0;
};

TEST_F(DBUpdatesTest, FromMay2018OnlyTheLastTwoSteps) {
  Relation("15.10.2016", "01.01.1900");
  // This row survives only if the step that deletes equal-date relations is skipped, as it is when
  // starting from the May 2018 version.
  Relation("10.10.2019", "10.10.2019");  // would be deleted by the earlier step
  QStringList statements;
  Store->SetEnv("dbversion", "08-MAY-2018 0:00:00.0000");
  {
    // The fixed day lasts only while the store is constructed, which is when the updates run.
    TFixedClockScope clock(QDate(2020, 2, 1));
    Store.reset();
    // Each logged line reaches this callback. Only updates of tb_relations and deletes are kept,
    // so the count below measures exactly the steps that ran.
    Store = std::make_unique<TTALVEXDB>(QString(), [&](const QString& line) {
      if (line.startsWith("UpdateSQL ( update tb_relations") || line.startsWith("UpdateSQL ( delete"))
        statements << line;
    });
  }
  EXPECT_EQ(Store->DBVersion, "02-OCT-2019 0:00:00.0000");
  // Four relation statements run from May 2018. The 15.10.2016 start becomes the
  // 01.09.2016–31.08.2017 school year, while the 2019 equal-date row stays.
  EXPECT_EQ(statements.size(), 4);  // the four alignments; no 2019 step in 2020
  EXPECT_EQ(Relations(), QStringList({"01.09.2016-31.08.2017", "10.10.2019-10.10.2019"}));
}

TEST_F(DBUpdatesTest, The2019StepRunsOnlyIn2019) {
  Relation("15.10.2019", "01.01.1900");
  // Opened in January 2020, the 15.10.2019 start is left alone. StartAt then writes the January
  // 2019 version again, so the December 2019 open runs the steps once more and moves the start to
  // 01.09.2019.
  StartAt("07-JAN-2019 0:00:00.0000", QDate(2020, 1, 5));
  EXPECT_EQ(Relations(), QStringList({"15.10.2019-01.01.1900"}));
  StartAt("07-JAN-2019 0:00:00.0000", QDate(2019, 12, 5));
  EXPECT_EQ(Relations(), QStringList({"01.09.2019-01.01.1900"}));
  EXPECT_EQ(Store->DBVersion, "02-OCT-2019 0:00:00.0000");
}

TEST_F(DBUpdatesTest, FromMay2017DeletesEqualDatesFirst) {
  // From May 2017 the equal-date row is deleted and only the 01.02.2018 row remains, aligned to
  // 01.09.2017–31.08.2018.
  Relation("10.10.2016", "10.10.2016");
  Relation("01.02.2018", "01.01.1900");
  StartAt("02-MAY-2017 0:00:00.0000", QDate(2020, 1, 1));
  EXPECT_EQ(Relations(), QStringList({"01.09.2017-31.08.2018"}));
}

TEST_F(DBUpdatesTest, UnknownVersionIsLeftAlone) {
  Relation("15.10.2016", "01.01.1900");
  // A version that is not one of the dated versions leaves both the version text and the relations
  // unchanged.
  StartAt("1.0", QDate(2019, 10, 1));
  EXPECT_EQ(Store->DBVersion, "1.0");
  EXPECT_EQ(Relations(), QStringList({"15.10.2016-01.01.1900"}));
  Store->UpdateSQL("DELETE FROM ST_ENVIRONMENT WHERE VARNAME='dbversion'");
  Open();
  EXPECT_EQ(Store->DBVersion, "");
}

TEST_F(DBUpdatesTest, FailedStepKeepsVersionAndIsRetried) {
  Relation("15.10.2016", "01.01.1900");
  Store->SetEnv("dbversion", "02-MAY-2017 0:00:00.0000");
  // With the start-date column renamed the step's statement cannot run.
  Store->ExecDirect("ALTER TABLE TB_RELATIONS ALTER COLUMN STRDATE TO OLD_STRDATE");
  Store.reset();
  EXPECT_THROW(Store = std::make_unique<TTALVEXDB>(), std::exception);
  EXPECT_EQ(App().Store, nullptr);

  {  // The administrator puts the column back with a bare session.
    // A plain T_IBDataBase connected from DBSettings.ini opens the file without going through
    // TTALVEXDB, so no update runs while the column is renamed back.
    T_IBDataBase session;
    TDBParams settings(Folder.File("DBSettings.ini"));
    const TDBConnection connection = DBConnectionOf(settings, Folder.Path());
    session.Database->DatabaseName = connection.DatabaseName;
    session.Database->Params = connection.Params;
    session.Connect();
    session.DoQuery("SELECT VARVALUE FROM ST_ENVIRONMENT WHERE VARNAME='dbversion'");
    EXPECT_EQ(session.FieldAsString("VARVALUE"), "02-MAY-2017 0:00:00.0000");
    session.CloseQuery();
    session.ExecDirect("ALTER TABLE TB_RELATIONS ALTER COLUMN OLD_STRDATE TO STRDATE");
  }
  TFixedClockScope clock(QDate(2020, 1, 1));
  // The retried open now runs the step to the end. The version reaches 02-OCT-2019 and the
  // relation is aligned as in the first test.
  Open();
  EXPECT_EQ(Store->DBVersion, "02-OCT-2019 0:00:00.0000");
  EXPECT_EQ(Relations(), QStringList({"01.09.2016-31.08.2017"}));
}

TEST_F(DBUpdatesTest, TwoProcessesShareObjectsAndValues) {
  const int ind = Object("ind_t.1.")->Id;
  Store->SetIndicatorValue(ind, Pupil, 18204, 1, QDateTime(QDate(2018, 4, 1), QTime(8, 0)), 6, false);
  // A second process item with its own classes file becomes current. Reopening must give the same
  // ids for std_u and ind_t.1., and the value written under the first process must be answered as
  // v="6".
  auto second = std::make_unique<TProcessItem>();
  second->Id = "p_other";
  second->Classes = "RC_TEST\\classes_test.xml";
  Processes->Items.push_back(std::move(second));
  Processes->CurrentProcess = Processes->Item(1);
  Open();
  EXPECT_EQ(Object("std_u")->Id, Pupil);
  EXPECT_EQ(Object("ind_t.1.")->Id, ind);
  const QString answer = Store->QueryIndicators(
      "<root><query><indsdata><item i=\"ind_t.1.\" o=\"std_u\" p=\"month_2018_4\" "
      "dk=\"1\"/></indsdata></query></root>");
  EXPECT_TRUE(answer.contains("v=\"6\"")) << answer.toStdString();
}

TEST_F(DBUpdatesTest, OlderDatabaseGetsOneCurrentValuePerKey) {
  // The unique index is dropped first so that duplicate current rows (UPDATED '01.01.1900') can be
  // inserted, as in an older database.
  Store->ExecDirect("DROP INDEX UX_INDICATORS_CURRENT");
  const int ind = Object("ind_t.1.")->Id;
  const auto row = [&](int datakind, int value, const char* insdate) {
    Store->UpdateSQL(QString("INSERT INTO TB_INDICATORS (IND,OBJ,PERIOD,DATAKIND,UPDATED,INDVALUE,INSDATE) "
                             "VALUES (%1,%2,18204,%3,'01.01.1900',%4,'%5')")
                         .arg(ind)
                         .arg(Pupil)
                         .arg(datakind)
                         .arg(value)
                         .arg(insdate));
  };
  // Expected after reopening: for datakind 1 the later entry (4) stays current, and the earlier
  // one (3) is dated with the later entry's INSDATE of 11.04.2018 09:00. For datakind 2 the twin
  // rows shrink to one, and the lone datakind 3 row is kept.
  row(1, 3, "10.04.2018 10:00");  // two entries of one key: the later one stays current
  row(1, 4, "11.04.2018 09:00");
  row(2, 5, "10.04.2018 10:00");  // the same row twice
  row(2, 5, "10.04.2018 10:00");
  row(3, 6, "10.04.2018 10:00");  // alone
  // The version is already 02-OCT-2019, yet opening still fixes the current rows and restores the
  // unique index, which makes the last insert fail.
  StartAt("02-OCT-2019 0:00:00.0000", QDate(2026, 12, 12));
  const QString rows = "select count(*) as N from TB_INDICATORS where OBJ=" + QString::number(Pupil) + " and ";
  const struct {
    const char* where;
    int count;
  } cases[] = {
      {"DATAKIND=1 and UPDATED='01.01.1900' and INDVALUE=4", 1},
      {"DATAKIND=1 and UPDATED='11.04.2018 09:00' and INDVALUE=3", 1},
      {"DATAKIND=2", 1},
      {"DATAKIND=3 and UPDATED='01.01.1900'", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(Count(rows + c.where), c.count) << c.where;
  EXPECT_EQ(Store->DBVersion, "02-OCT-2019 0:00:00.0000");
  EXPECT_THROW(row(3, 7, "12.04.2018 10:00"), EDBError);  // a second current row is refused now
}

// The values query of a form: an older database is given the index that
// leads with the object, and the query's plan goes through it alone.
TEST_F(DBUpdatesTest, OlderDatabaseGetsTheIndexThatServesTheValuesQuery) {
  const QString query =
      "SELECT IND, OBJ, PERIOD, DATAKIND, INDVALUE, INSDATE FROM TB_INDICATORS WHERE IND in (11,12) and OBJ in " +
      QString("(%1,7) and PERIOD in (18204) and DATAKIND in (1) and UPDATED='01.01.1900';").arg(Pupil);
  const auto indexes = [&] {
    QStringList names;
    Store->CloseQuery();
    auto data = Store->GetData(
        "select RDB$INDEX_NAME as N from RDB$INDICES where RDB$RELATION_NAME='TB_INDICATORS' order by 1");
    for (data->First(); !data->Eof(); data->Next()) names << Store->FieldAsString("N", data.get());
    return names;
  };
  // A new database is expected to have exactly these two indexes on TB_INDICATORS, and the form's
  // values query must use the object-leading one for both of its lookups.
  const QStringList current = {"IX_INDICATORS_OBJ_PERIOD", "UX_INDICATORS_CURRENT"};
  EXPECT_EQ(indexes(), current) << "a new database";
  EXPECT_EQ(Store->Statement(query).Plan(),
            "PLAN (TB_INDICATORS INDEX (IX_INDICATORS_OBJ_PERIOD, IX_INDICATORS_OBJ_PERIOD))");

  Open();  // a session that has prepared nothing on the table
  // This recreates an older layout: the object-leading index is replaced by a full-key index and
  // an OBJ-only index. A value is stored under that layout so that reading it back afterwards
  // proves the data survived.
  Store->ExecDirect("DROP INDEX IX_INDICATORS_OBJ_PERIOD");
  Store->ExecDirect("CREATE INDEX IX_INDICATORS_KEY ON TB_INDICATORS (IND, OBJ, PERIOD, DATAKIND, UPDATED)");
  Store->ExecDirect("CREATE INDEX IX_INDICATORS_OBJ ON TB_INDICATORS (OBJ)");
  Store->SetIndicatorValues({{Object("ind_t.1.")->Id, Pupil, 18204, 1, 3, false}},
                            QDateTime(QDate(2018, 4, 10), QTime(9, 0)));
  StartAt("02-OCT-2019 0:00:00.0000", QDate(2026, 12, 12));
  // After reopening, only the current two indexes remain, the plan is the same as on a new
  // database, and the value 3 stored under the old layout is still answered.
  EXPECT_EQ(indexes(), current) << "an older database";
  EXPECT_EQ(Store->Statement(query).Plan(),
            "PLAN (TB_INDICATORS INDEX (IX_INDICATORS_OBJ_PERIOD, IX_INDICATORS_OBJ_PERIOD))");
  const QString answer = Store->QueryIndicators(
      "<root><query><indsdata><item i=\"ind_t.1.\" o=\"std_u\" p=\"month_2018_4\" "
      "dk=\"1\"/></indsdata></query></root>");
  EXPECT_TRUE(answer.contains("v=\"3\"")) << answer.toStdString();
}
