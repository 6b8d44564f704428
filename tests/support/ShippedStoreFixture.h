#pragma once
#include <gtest/gtest.h>

#include <QFile>
#include <memory>

#include "TestSupport.h"
#include "catalogue/uObjsManager.h"
#include "catalogue/uProcessManager.h"
#include "platform/uAppGlobals.h"
#include "platform/uResources.h"
#include "store/uTALVEXDB.h"

// The first shipped process (school year 2017/2018) over a fresh database
// in a temp folder.
class ShippedStoreFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    App().AppDir = Folder.Path();
    Processes = std::make_unique<TProcessManager>();
    Processes->LoadFromXml(LoadTextResource("RC_PROCESS"));
    Processes->CurrentProcess = Processes->Item(0);
    Processes->CurrentProcess->SetSchoolYear(2017);
    App().ProcessManager = Processes.get();
    CopyTemplateDatabase();
    OpenStore();
  }
  void TearDown() override {
    Store.reset();
    ResetAppGlobals();
  }
  // A new database of the shipped process takes seconds to create, so it
  // is created once per test program and copied into each test's folder.
  void CopyTemplateDatabase() {
    static TTempFolder templateFolder;
    const QString templateFile = templateFolder.File("TALVEXDB.FDB");
    if (!QFile::exists(templateFile)) {
      App().AppDir = templateFolder.Path();
      TTALVEXDB{};
      App().AppDir = Folder.Path();
    }
    ASSERT_TRUE(QFile::copy(templateFile, Folder.File("TALVEXDB.FDB")));
  }
  void OpenStore() {
    Store.reset();
    Store = std::make_unique<TTALVEXDB>();
    Store->SetSchoolYear(2017);
  }
  TMClass* Class(const char* name) { return App().ObjsManager->FindClass(name); }
  TDObject* Object(const QString& name) { return App().ObjsManager->FindObjectByName(name); }
  // A stored object of the class with the given attribute texts.
  TDObject* AddObject(const char* className, const QString& name,
                      std::initializer_list<std::pair<const char*, QString>> attributes) {
    TDObject* object = Class(className)->NewObject(name);
    for (const auto& [field, value] : attributes) object->FieldByName(field)->SetValue(value);
    object->Store();
    return object;
  }

  TTempFolder Folder;
  std::unique_ptr<TProcessManager> Processes;
  std::unique_ptr<TTALVEXDB> Store;
};
