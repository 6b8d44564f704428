#pragma once
#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <map>
#include <memory>

#include "SharedServer.h"
#include "TestServer.h"
#include "TestSupport.h"
#include "catalogue/uObjsManager.h"
#include "catalogue/uPeriodsManager.h"
#include "catalogue/uProcessManager.h"
#include "platform/uAppGlobals.h"
#include "platform/uDateTime.h"
#include "platform/uResources.h"
#include "store/uDefaultDataBase.h"
#include "store/uIBDataBase.h"
#include "store/uTALVEXDB.h"

// The small class document of the store tests ("RC_TEST\classes_test.xml"),
// carried by the test executables that use it.
inline const QString kTestProcess = QStringLiteral("p_test");

enum class TStoreBackEnd {
  Embedded,  // a database file in the test's folder
  Server,    // a new database on the Firebird server the tests started (SharedServer)
};

// What a store fixture sets up before a test.
struct TStoreSetup {
  // kTestProcess, or the id of a shipped process ("" for the first one).
  QString Process = kTestProcess;
  int SchoolYear = 0;  // 0: none chosen
  // The school logged in whenever the store opens (found, or created with
  // the attributes); empty: none.
  QString School;
  std::map<QString, QVariant> SchoolAttributes;
  TStoreBackEnd BackEnd = TStoreBackEnd::Embedded;
  bool OpenAtStart = false;
};

// A store over a fresh database: in a temp folder, or on the tests' own
// Firebird server.  A shipped process's new database takes seconds to build,
// so on the embedded back end it is built once per test program and copied.
class TStoreFixture : public ::testing::Test {
 public:
  explicit TStoreFixture(TStoreSetup setup = {}) : Setup(std::move(setup)) {}

 protected:
  void SetUp() override;
  void TearDown() override;

  // Makes the process current with the setup's school year.
  TProcessItem* ChooseProcess(const QString& id);
  // (Re)opens the store over the database and logs the setup's school in.
  TTALVEXDB& Open();
  void OpenStore() { Open(); }
  // Puts a copy of the current shipped process's new database in the folder.
  void CopyTemplateDatabase();

  // Points the program's database settings at a database on a server.
  void UseServer(const TFirebirdTestServer& server, const QString& database, const QString& password = QString());
  // A session of its own on the database DBSettings.ini names, without the
  // program's start: it sees the database as an administrator would.
  std::unique_ptr<T_IBDataBase> Attach(bool create = false);
  // The names of the tables the database holds besides the engine's own.
  static QStringList Tables(T_IBDataBase& db);

  TMClass* Class(const char* name) { return App().ObjsManager->FindClass(QString::fromUtf8(name)); }
  TDObject* Object(const char* name) { return App().ObjsManager->FindObjectByName(QString::fromUtf8(name)); }
  TDObject* Object(const QString& name) { return App().ObjsManager->FindObjectByName(name); }
  // A stored object of the class with the given attribute texts.
  TDObject* AddObject(const char* className, const QString& name,
                      std::initializer_list<std::pair<const char*, QString>> attributes);
  // Rows of a one-number query ("select count(*) as N ..."), on a fresh snapshot.
  int Count(const QString& sql);

  TStoreSetup Setup;
  TTempFolder Folder;
  std::unique_ptr<TProcessManager> Processes;
  std::unique_ptr<TTALVEXDB> Store;
  TDObject* School = nullptr;
};

// The store tests' own small class document on the back end the executable
// was built for (the domain tests run once embedded and once on a server).
class StoreFixture : public TStoreFixture {
 public:
  StoreFixture() : TStoreFixture(BuildSetup()) {}

 private:
  static TStoreSetup BuildSetup() {
    TStoreSetup setup;
#ifdef TALVEX_STORE_ON_SERVER
    setup.BackEnd = TStoreBackEnd::Server;
#endif
    return setup;
  }
};

// The first shipped process (school year 2017/2018), opened.
class ShippedStoreFixture : public TStoreFixture {
 public:
  ShippedStoreFixture() : TStoreFixture(Shipped()) {}

 private:
  static TStoreSetup Shipped() {
    TStoreSetup setup;
    setup.Process = QString();
    setup.SchoolYear = 2017;
    setup.OpenAtStart = true;
    return setup;
  }
};

// The grade 2 process (school year 2017/2018) with the demo school logged in
// (its object created, as the login does).
class ExchangeStoreFixture : public TStoreFixture {
 public:
  ExchangeStoreFixture() : TStoreFixture(DemoSchool()) {}

 protected:
  TPeriodRecord* Period(const char* id);
  // Rows "STRDATE-ENDDATE" of a relation between two objects, oldest first.
  QStringList RelationRows(const QString& relation, TDObject* a, TDObject* b);
  int RelationCount() { return Count(QStringLiteral("select count(*) as N from TB_RELATIONS")); }

 private:
  static TStoreSetup DemoSchool() {
    TStoreSetup setup;
    setup.Process = QStringLiteral("p_id2");
    setup.SchoolYear = 2017;
    setup.School = QStringLiteral("scid_5081");
    setup.OpenAtStart = true;
    return setup;
  }
};
