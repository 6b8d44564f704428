#pragma once
#include <gtest/gtest.h>

#include <QStringList>
#include <memory>

#include "TestSupport.h"
#include "catalogue/uObjsManager.h"
#include "catalogue/uPeriodsManager.h"
#include "catalogue/uProcessManager.h"
#include "platform/uAppGlobals.h"
#include "platform/uDateTime.h"
#include "platform/uResources.h"
#include "store/uTALVEXDB.h"

// A store of the grade 2 process over a fresh database in a temp folder,
// with the demo school logged in (its object created, as the login does).
class ExchangeStoreFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    App().AppDir = Folder.Path();
    Processes = std::make_unique<TProcessManager>();
    Processes->LoadFromXml(LoadTextResource("RC_PROCESS"));
    App().ProcessManager = Processes.get();
    for (const auto& process : Processes->Items)
      if (process->Id == "p_id2") Processes->CurrentProcess = process.get();
    ASSERT_NE(Processes->CurrentProcess, nullptr);
    Processes->CurrentProcess->SetSchoolYear(2017);  // the period of the packages below, month_2018_4
    Open();
  }
  void TearDown() override {
    Store.reset();
    ResetAppGlobals();
  }

  // (Re)opens the store over the fixture's database and logs the school in.
  void Open() {
    Store.reset();
    Store = std::make_unique<TTALVEXDB>();
    TMClass* schools = Class("objects.EduObject");
    ASSERT_NE(schools, nullptr);
    School = schools->FindByName("scid_5081");
    if (!School) School = schools->NewObject("scid_5081");
    ASSERT_NE(School, nullptr);
    App().CurrentSchool = School;
  }

  TMClass* Class(const char* name) { return App().ObjsManager->FindClass(name); }
  TDObject* Object(const QString& name) { return App().ObjsManager->FindObjectByName(name); }
  TPeriodRecord* Period(const char* id) { return Store->Periods->FindById(id); }

  // Rows "STRDATE-ENDDATE" of a relation between two objects, oldest first.
  QStringList RelationRows(const QString& relation, TDObject* a, TDObject* b) {
    QStringList rows;
    if (!a || !b) return rows;
    Store->CloseQuery();
    auto data = Store->GetData("select STRDATE, ENDDATE from TB_RELATIONS where RELATION='" + relation + "' and AOBJ=" +
                               QString::number(a->Id) + " and BOBJ=" + QString::number(b->Id) + " order by STRDATE");
    if (!data) return rows;
    for (data->First(); !data->Eof(); data->Next())
      rows << FormatShortDate(FromDateTime(Store->FieldAsDateTime("STRDATE", data.get())).date()) + "-" +
                  FormatShortDate(FromDateTime(Store->FieldAsDateTime("ENDDATE", data.get())).date());
    Store->CloseQuery();
    return rows;
  }
  // A one-number query ("select count(*) as N ...").
  int Count(const QString& sql) {
    Store->CloseQuery();
    auto data = Store->GetData(sql);
    if (!data) return -1;
    data->First();
    const int n = Store->FieldAsInteger("N", data.get());
    Store->CloseQuery();
    return n;
  }
  int RelationCount() { return Count("select count(*) as N from TB_RELATIONS"); }

  TTempFolder Folder;
  std::unique_ptr<TProcessManager> Processes;
  std::unique_ptr<TTALVEXDB> Store;
  TDObject* School = nullptr;
};
