// Writes grouped into one unit: stored whole or not at all.
#include <QDateTime>
#include <QProcess>
#include <QThread>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>

#include "PrivateFirebirdLock.h"
#include "StoreFixture.h"

namespace {
const QDateTime T1{QDate(2018, 4, 10), QTime(10, 5)};
const QDateTime T2{QDate(2018, 4, 11), QTime(9, 0)};
constexpr int kPeriod = 18204;
}  // namespace

class UnitOfWorkTest : public StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    Open();
    Ind = Object("ind_t.1.")->Id;
    Ind2 = Object("ind_t.2.")->Id;
    Pupil = Class("objects.EduStudent")->NewObject("std_u")->Id;
  }
  // The database refuses the value 666 in any indicator row, and with
  // refuseHistory every history row: a write that fails half-way.
  void InstallRefusal(bool refuseHistory) {
    Store->ExecDirect(QStringLiteral("CREATE EXCEPTION E_REFUSED 'refused'"));
    Store->ExecDirect(QString("CREATE TRIGGER TR_REFUSE FOR TB_INDICATORS BEFORE INSERT OR UPDATE AS BEGIN "
                              "IF (NEW.INDVALUE = 666 %1) THEN EXCEPTION E_REFUSED; END")
                          .arg(refuseHistory ? "OR NEW.UPDATED <> '01.01.1900'" : ""));
  }
  int Rows(const QString& where = "1=1") {
    return Count(QString("select count(*) as N from TB_INDICATORS where OBJ=%1 and %2").arg(Pupil).arg(where));
  }
  double Current(int ind) {
    Store->CloseQuery();
    auto data = Store->GetData(QString("select INDVALUE from TB_INDICATORS where IND=%1 and OBJ=%2 and "
                                       "UPDATED='01.01.1900'")
                                   .arg(ind)
                                   .arg(Pupil));
    data->First();
    return Store->FieldAsFloat("INDVALUE", data.get());
  }
  int Ind = 0, Ind2 = 0, Pupil = 0;
};

TEST_F(UnitOfWorkTest, BatchIsStoredWholeWithHistory) {
  Store->SetIndicatorValues({{Ind, Pupil, kPeriod, 1, 3, false}, {Ind2, Pupil, kPeriod, 1, 1, false}}, T1);
  EXPECT_EQ(Rows(), 2);
  // Changed, unchanged, cleared, given twice (the last value counts), and a
  // first entry without a value (nothing to write).
  Store->SetIndicatorValues({{Ind, Pupil, kPeriod, 1, 4, false},
                             {Ind2, Pupil, kPeriod, 1, 1, false},
                             {Ind, Pupil, kPeriod, 2, 0, true},
                             {Ind, Pupil, kPeriod, 1, 5, false}},
                            T2);
  EXPECT_EQ(Current(Ind), 5);
  EXPECT_EQ(Current(Ind2), 1);
  EXPECT_EQ(Rows("UPDATED='01.01.1900'"), 2);
  EXPECT_EQ(Rows("UPDATED<>'01.01.1900' and INDVALUE=3 and INSDATE='10.04.2018 10:05'"), 1);
  EXPECT_EQ(Rows(), 3);
}

// A batch larger than one statement holds (the form of a class): every key
// ends with one current row, and each changed key with one history row of
// its old value and entry moment; unchanged keys get none.
TEST_F(UnitOfWorkTest, LargeBatchKeepsEveryValueAndItsHistory) {
  constexpr int kKeys = 123;
  std::vector<TIndicatorWrite> first, second;
  for (int kind = 1; kind <= kKeys; ++kind) {
    first.push_back({Ind, Pupil, kPeriod, kind, kind * 1.5, false});
    // Every third key keeps its value, every fifth is cleared, the others change.
    const bool same = kind % 3 == 0, cleared = !same && kind % 5 == 0;
    second.push_back({Ind, Pupil, kPeriod, kind, same ? kind * 1.5 : kind + 0.25, cleared});
  }
  Store->SetIndicatorValues(first, T1);
  EXPECT_EQ(Rows(), kKeys);
  Store->SetIndicatorValues(second, T2);
  std::map<int, std::vector<QString>> rows;  // per kind: "value@insdate@updated", the current row first
  Store->CloseQuery();
  auto data = Store->GetData(QString("select DATAKIND, INDVALUE, INSDATE, UPDATED from TB_INDICATORS where OBJ=%1 "
                                     "order by DATAKIND, UPDATED")
                                 .arg(Pupil));
  for (data->First(); !data->Eof(); data->Next())
    rows[Store->FieldAsInteger("DATAKIND", data.get())].push_back(Store->FieldAsString("INDVALUE", data.get()) + '@' +
                                                                  Store->FieldAsString("INSDATE", data.get()) + '@' +
                                                                  Store->FieldAsString("UPDATED", data.get()));
  ASSERT_EQ(rows.size(), static_cast<size_t>(kKeys));
  for (int kind = 1; kind <= kKeys; ++kind) {
    SCOPED_TRACE(kind);
    const QString firstValue = QString::number(kind * 1.5).replace('.', ',');
    if (kind % 3 == 0) {
      EXPECT_EQ(rows[kind], std::vector<QString>{firstValue + "@10.04.2018 10:05:00@01.01.1900"});
      continue;
    }
    const QString now = kind % 5 == 0 ? QString() : QString::number(kind + 0.25).replace('.', ',');
    EXPECT_EQ(rows[kind], (std::vector<QString>{now + "@11.04.2018 09:00:00@01.01.1900",
                                                firstValue + "@10.04.2018 10:05:00@11.04.2018 09:00:00"}));
  }
}

TEST_F(UnitOfWorkTest, RefusedWriteLeavesEverythingAsItWas) {
  Store->SetIndicatorValues({{Ind, Pupil, kPeriod, 1, 3, false}, {Ind2, Pupil, kPeriod, 1, 1, false}}, T1);
  const struct {
    const char* name;
    bool refuseHistory;
    std::vector<TIndicatorWrite> batch;
  } cases[] = {
      // The current row is updated, then its history row is refused.
      {"history refused", true, {{Ind, Pupil, kPeriod, 1, 4, false}}},
      // Two values stored, the third refused.
      {"third value refused",
       false,
       {{Ind, Pupil, kPeriod, 1, 4, false}, {Ind2, Pupil, kPeriod, 1, 2, false}, {Ind, Pupil, kPeriod, 3, 666, false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InstallRefusal(c.refuseHistory);
    EXPECT_THROW(Store->SetIndicatorValues(c.batch, T2), EDBError);
    EXPECT_EQ(Current(Ind), 3);
    EXPECT_EQ(Current(Ind2), 1);
    EXPECT_EQ(Rows(), 2);
    Store->ExecDirect(QStringLiteral("DROP TRIGGER TR_REFUSE"));
    Store->ExecDirect(QStringLiteral("DROP EXCEPTION E_REFUSED"));
  }
}

TEST_F(UnitOfWorkTest, WorkThatThrowsRollsBackValuesObjectsAndRelations) {
  TDObject* school = Object("scid_100");
  TDObject* pupil = App().ObjsManager->FindObjectById(Pupil);
  school->FieldByName("area")->SetValue(7.5);
  struct TStop {};
  EXPECT_THROW(Store->InTransaction([&] {
    Store->SetIndicatorValue(Ind, Pupil, kPeriod, 1, T1, 3, false);
    Store->InTransaction([&] { school->Store(); });  // a nested unit joins the outer one
    Store->AddRelation("is_student_of", pupil, school, QDate(2018, 1, 1));
    throw TStop{};
  }),
               TStop);
  EXPECT_EQ(Rows(), 0);
  EXPECT_EQ(Count(QString("select count(*) as N from TB_RELATIONS where AOBJ=%1").arg(Pupil)), 0);
  EXPECT_TRUE(school->FieldByName("area")->Modified);  // still to be saved

  Store->InTransaction([&] {
    Store->SetIndicatorValue(Ind, Pupil, kPeriod, 1, T1, 3, false);
    school->Store();
  });
  EXPECT_EQ(Rows(), 1);
  EXPECT_FALSE(school->FieldByName("area")->Modified);
  Open();
  EXPECT_EQ(Object("scid_100")->FieldByName("area")->Value.toDouble(), 7.5);
}

// An object made inside a unit that is rolled back is gone from memory as
// well as from the database: a new one, and a disabled one brought back.
TEST_F(UnitOfWorkTest, ObjectOfARolledBackUnitIsNotKept) {
  TMClass* pupils = Class("objects.EduStudent");
  pupils->DeleteObject(pupils->NewObject("std_disabled"));
  const struct {
    const char* name;
    const char* disabled;  // the row's state after the rollback
  } cases[] = {{"std_new", nullptr}, {"std_disabled", "1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    struct TStop {};
    TDObject* made = nullptr;
    EXPECT_THROW(Store->InTransaction([&] {
      made = pupils->NewObject(c.name);
      ASSERT_NE(made, nullptr);
      EXPECT_EQ(Object(c.name), made);
      throw TStop{};
    }),
                 TStop);
    EXPECT_EQ(Object(c.name), nullptr);
    EXPECT_EQ(App().ObjsManager->FindObjectById(made->Id), nullptr);
    EXPECT_EQ(made->Id, 0) << "a holder that stores it makes it anew";
    const QString rows = QString("select count(*) as N from TB_OBJECTS where IDNAME='%1'").arg(c.name);
    EXPECT_EQ(Count(rows + " and DISABLED='01.01.1900'"), 0);
    EXPECT_EQ(Count(rows), c.disabled ? 1 : 0);
    TDObject* again = pupils->NewObject(c.name);  // outside a unit: stored and kept
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Object(c.name), again);
    EXPECT_EQ(Count(rows + " and DISABLED='01.01.1900'"), 1);
  }
}

// Two seats save the same keys at the same time, round after round: every
// batch is accepted (a conflict is retried, not shown), one current row per
// key remains, and the history holds every value either seat wrote.
TEST_F(UnitOfWorkTest, TwoSeatsSavingTheSameKeysLoseNothing) {
  constexpr int kRounds = 25;
  constexpr int kKeys = 12;
  auto other = std::make_unique<TTALVEXDB>();  // the second seat: a connection of its own
  TTALVEXDB* seats[] = {Store.get(), other.get()};
  const auto batch = [&](int seat, int round) {
    std::vector<TIndicatorWrite> writes;
    for (int k = 0; k < kKeys; ++k) writes.push_back({Ind, Pupil, kPeriod, 100 + k, seat * 1000.0 + round, false});
    return writes;
  };
  std::string errors[2];
  std::thread threads[2];
  for (int seat = 0; seat < 2; ++seat)
    threads[seat] = std::thread([&, seat] {
      try {
        for (int round = 1; round <= kRounds; ++round) {
          seats[seat]->SetIndicatorValues(batch(seat, round), T1.addSecs(round));
          std::this_thread::sleep_for(std::chrono::milliseconds(std::rand() % 4));  // the operator's pause
        }
      } catch (const std::exception& e) {
        errors[seat] = e.what();
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(errors[0], "");
  EXPECT_EQ(errors[1], "");
  other.reset();
  for (int k = 0; k < kKeys; ++k) {
    const QString key = QString("DATAKIND=%1").arg(100 + k);
    EXPECT_EQ(Rows(key + " and UPDATED='01.01.1900'"), 1) << k;
    EXPECT_EQ(Rows(key), 2 * kRounds) << k;  // every value: the current one and the replaced ones
    EXPECT_EQ(
        Count(
            QString("select count(distinct INDVALUE) as N from TB_INDICATORS where OBJ=%1 and %2").arg(Pupil).arg(key)),
        2 * kRounds)
        << k;
  }
}

// A seat killed (SIGKILL) in the middle of saving, again and again: the
// database opens afterwards and each batch is there whole or not at all.
TEST_F(UnitOfWorkTest, KilledSaveLeavesEachBatchWholeOrAbsent) {
  constexpr int kSeatKeys = 40;  // as the seat writes
  constexpr int kRuns = 5;
  Store.reset();  // the seat needs the database to itself (an embedded file is held by one program)
  int saved = 0;
  for (int run = 0; run < kRuns; ++run) {
    QProcess seat;
    const TChildFirebirdLock ownLock;  // killed below: its engine's locks must not be the test's
    seat.setProcessEnvironment(ownLock.Environment());
    ASSERT_FALSE(HoldsFileOpen(Folder.File(LocalDBFileName))) << "the test has the database open beside the seat";
    seat.start(SEAT_EXE, {Folder.Path(), QString::number(run * 10000 + 1)});
    ASSERT_TRUE(seat.waitForStarted());
    ASSERT_TRUE(seat.waitForReadyRead(30000)) << seat.readAllStandardError().toStdString();
    QThread::msleep(static_cast<unsigned long>(std::rand() % 40));  // somewhere inside a later batch
    ::kill(static_cast<pid_t>(seat.processId()), SIGKILL);
    seat.waitForFinished();
    const QString output = QString::fromUtf8(seat.readAllStandardOutput());
    EXPECT_FALSE(output.contains("error")) << output.toStdString();
    saved += static_cast<int>(output.count("saved "));
  }
  EXPECT_GT(saved, 0);
  Open();
  Store->CloseQuery();
  auto data =
      Store->GetData(QStringLiteral("select INDVALUE, count(*) as N from TB_INDICATORS where DATAKIND>=100 "
                                    "group by INDVALUE"));
  ASSERT_NE(data, nullptr);
  int batches = 0;
  for (data->First(); !data->Eof(); data->Next()) {
    EXPECT_EQ(Store->FieldAsInteger("N", data.get()), kSeatKeys) << Store->FieldAsFloat("INDVALUE", data.get());
    ++batches;
  }
  EXPECT_GE(batches, saved);  // every reported batch is there (one more may have committed unreported)
}

// A seat killed at some moment of its first start on a new database (while
// the database is created, its schema run, the definitions loaded or the
// updates walked): the next start always gets a whole database.  On a server
// some kills leave the database created and empty; a local file is built
// aside and put in place whole, so none is ever left empty under its name.
TEST_F(UnitOfWorkTest, FirstStartKilledAtAnyMomentIsFinishedByTheNextStart) {
  int leftEmpty = 0;
  for (const int delay : {0, 40, 80, 120, 160, 200, 260, 320, 400, 600}) {
    SCOPED_TRACE(delay);
#ifdef TALVEX_STORE_ON_SERVER
    UseServer(SharedServer(), NewServerDatabaseName());
#else
    QFile::remove(Folder.File(LocalDBFileName));
#endif
    QProcess seat;
    const TChildFirebirdLock ownLock;  // killed below: its engine's locks must not be the test's
    seat.setProcessEnvironment(ownLock.Environment());
    ASSERT_FALSE(HoldsFileOpen(Folder.File(LocalDBFileName))) << "the test has the database open beside the seat";
    seat.start(SEAT_EXE, {Folder.Path(), "1"});
    ASSERT_TRUE(seat.waitForStarted());
    QThread::msleep(static_cast<unsigned long>(delay));
    ::kill(static_cast<pid_t>(seat.processId()), SIGKILL);
    seat.waitForFinished();
    try {
      if (Tables(*Attach()).isEmpty()) ++leftEmpty;
    } catch (const EDBError&) {  // killed before the database was created
    }
    Open();
    EXPECT_EQ(Store->DBVersion, CurrentDBVersion);
    EXPECT_EQ(Count("SELECT COUNT(*) AS N FROM TB_OBJECTS WHERE IDNAME = 'scid_100'"), 1);
    EXPECT_EQ(Count("SELECT MON$FORCED_WRITES AS N FROM MON$DATABASE"), 1);
    Store.reset();
  }
#ifndef TALVEX_STORE_ON_SERVER
  EXPECT_EQ(leftEmpty, 0);
#endif
  RecordProperty("LeftEmpty", leftEmpty);
  std::printf("first starts killed with the database left empty: %d\n", leftEmpty);
}
