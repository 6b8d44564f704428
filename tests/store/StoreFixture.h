#pragma once
#include <gtest/gtest.h>

#include <memory>

#include <QFile>
#include "catalogue/uObjsManager.h"
#include "catalogue/uProcessManager.h"
#include "platform/uAppGlobals.h"
#include "store/uDefaultDataBase.h"
#include "store/uTALVEXDB.h"

#include "TestServer.h"
#include "TestSupport.h"
#ifdef TALVEX_STORE_ON_SERVER
#include "SharedServer.h"
#endif

// A store over a fresh database in a temp folder, loading a small class
// document ("RC_TEST\classes_test.xml") unless a test names another.
class StoreFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    App().AppDir = Folder.Path();
    Processes = std::make_unique<TProcessManager>();
    auto process = std::make_unique<TProcessItem>();
    process->Id = "p_test";
    process->Classes = "RC_TEST\\classes_test.xml";
    process->Period = "month_2018_4";
    Processes->Items.push_back(std::move(process));
    Processes->CurrentProcess = Processes->Item(0);
    App().ProcessManager = Processes.get();
#ifdef TALVEX_STORE_ON_SERVER
    UseServer(SharedServer(), NewServerDatabaseName());
#endif
  }
  // Points the program's database settings at a database on a server.
  void UseServer(const TFirebirdTestServer& server, const QString& database, const QString& password = QString()) {
    QFile ini(Folder.File("DBSettings.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(QString("[DefaultDataBase]\nUseLocal=0\nDBServer=%1\nDBName=%2\nLogin=SYSDBA\nPassword=%3\n")
                  .arg(server.Host(), database, password.isEmpty() ? server.Password : password)
                  .toUtf8());
  }
  void TearDown() override {
    Store.reset();
    ResetAppGlobals();
  }

  TTALVEXDB& Open() {
    Store.reset();
    Store = std::make_unique<TTALVEXDB>();
    return *Store;
  }
  TMClass* Class(const char* name) { return App().ObjsManager->FindClass(name); }
  TDObject* Object(const char* name) { return App().ObjsManager->FindObjectByName(name); }
  // Rows of a one-number query, read through a private dataset.
  int Count(const QString& sql) {
    Store->CloseQuery();  // a fresh snapshot: the read transaction may be older than the last write
    auto data = Store->GetData(sql);
    if (!data) return -1;
    data->First();
    return Store->FieldAsInteger("N", data.get());
  }

  // A session of its own on the database DBSettings.ini names, without the
  // program's start: it sees the database as an administrator would.
  std::unique_ptr<T_IBDataBase> Attach(bool create = false) {
    TDBParams params(Folder.File("DBSettings.ini"));
    params.SaveOnDestroy = false;
    const TDBConnection connection = DBConnectionOf(params, Folder.Path());
    auto db = std::make_unique<T_IBDataBase>();
    db->Database->DatabaseName = connection.DatabaseName;
    db->Database->Params = connection.Params;
    if (create)
      db->Database->Create(TIBConnection::TForcedWrites::Off);  // as a first start creates it
    else
      db->Database->Open();
    db->TUDataBase::Connect();
    return db;
  }
  // The names of the tables the database holds besides the engine's own.
  static QStringList Tables(T_IBDataBase& db) {
    QStringList names;
    db.DoQuery(
        "SELECT TRIM(RDB$RELATION_NAME) AS NAME FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
        "ORDER BY 1");
    for (db.First(); !db.Eof(); db.Next()) names << db.FieldAsString("NAME");
    db.CloseQuery();
    return names;
  }

  TTempFolder Folder;
  std::unique_ptr<TProcessManager> Processes;
  std::unique_ptr<TTALVEXDB> Store;
};
