#pragma once
#include <QApplication>
#include <QString>
#include <QTemporaryDir>

#include "catalogue/uObjsManager.h"
#include "catalogue/uProcessManager.h"
#include "pages/wResultsPageFrame.h"
#include "platform/uAppGlobals.h"
#include "platform/uResources.h"
#include "store/uTALVEXDB.h"

// Process p_id1 of the school year 2017 is the current one; the program's
// folder is a temporary folder of its own.
struct TBenchProcess {
  TBenchProcess() {
    App().AppDir = Folder.path() + '/';
    Processes.LoadFromXml(LoadTextResource("RC_PROCESS"));
    Processes.CurrentProcess = Processes.FindById("p_id1");
    Processes.CurrentProcess->SetSchoolYear(2017);
    App().ProcessManager = &Processes;
  }
  QTemporaryDir Folder;
  TProcessManager Processes;
};

// The results page at a working size, set up and shown (offscreen).
inline void ShowResultsPage(TResultsPageFrame& page) {
  page.resize(1280, 760);
  page.Init();
  page.show();
  QApplication::processEvents();
}

// A school with one first-grade class of `pupils` pupils ("Ученик 1", ...),
// stored; the school becomes the current one.
inline TDObject* AddBenchClass(TTALVEXDB& store, int pupils) {
  auto newObject = [](const char* className, const QString& name) {
    return App().ObjsManager->FindClass(className)->NewObject(name);
  };
  TDObject* school = newObject("objects.EduObject", "scid_5081");
  school->FieldByName("caption")->SetValue(QString("Школа № 17"));
  school->Store();
  App().CurrentSchool = school;
  TDObject* cls = newObject("objects.EduClass", "cls_01a");
  cls->FieldByName("code")->SetValue(QString("01А"));
  cls->FieldByName("caption")->SetValue(QString("1А"));
  cls->Store();
  store.AddRelation("is_class_of", cls, school, store.SchoolYearStart);
  for (int i = 1; i <= pupils; ++i) {
    TDObject* pupil = newObject("objects.EduStudent", QString("std_%1").arg(i));
    pupil->FieldByName("idx")->SetValue(i);
    pupil->FieldByName("caption")->SetValue(QString("Ученик %1").arg(i));
    pupil->Store();
    store.AddRelation("is_student_of", pupil, cls, store.SchoolYearStart);
  }
  return cls;
}
