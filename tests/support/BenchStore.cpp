#include "BenchStore.h"

#include "catalogue/uObjsManager.h"
#include "platform/uAppGlobals.h"
#include "platform/uResources.h"

TBenchStore::TBenchStore(const QString& processId, int schoolYear) {
  App().AppDir = Dir.path() + QLatin1Char('/');
  Processes.LoadFromXml(LoadTextResource(QStringLiteral("RC_PROCESS")));
  Process = Processes.FindById(processId);
  if (schoolYear) Process->SetSchoolYear(schoolYear);
  Processes.CurrentProcess = Process;
  App().ProcessManager = &Processes;
  Store = std::make_unique<TTALVEXDB>();
  if (schoolYear) Store->SetSchoolYear(schoolYear);
  TMClass* schools = App().ObjsManager->FindClass(QStringLiteral("objects.EduObject"));
  School = schools->FindByName(QStringLiteral("scid_5081"));
  if (!School) School = schools->NewObject(QStringLiteral("scid_5081"));
  App().CurrentSchool = School;
}

TBenchStore::~TBenchStore() {
  Store.reset();
  ResetAppGlobals();
}
