// The school overview ("Ход работы") and the check before sending, on a
// database of a school's full size (the store benchmark's five years of 40
// classes of values) plus 40 classes of the grade 2 process with 28 pupils
// each, whose forms of April 2018 are filled: every form of every other class
// completely, the others half.
//   talvex_bench_progress [rounds]
// The overview keeps its counts with the stamp of what they came from, so it
// is measured three ways: counted afresh (nothing kept), opened again with
// nothing changed, and after a value of one class changed.
// TALVEX_BENCH_FOLDER=<folder> keeps the database there and reuses it on the
// next run (the fill takes minutes; a profile of the overview wants it once).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

#include "BenchSchoolFill.h"
#include "BenchSupport.h"
#include "catalogue/uObjsManager.h"
#include "catalogue/uPeriodsManager.h"
#include "catalogue/uProcessManager.h"
#include "exchange/uSchoolProgress.h"
#include "exchange/uSendChecks.h"
#include "forms/uFormDocument.h"
#include "platform/uAppGlobals.h"
#include "platform/uResources.h"
#include "store/uSendRecords.h"
#include "store/uTALVEXDB.h"

namespace {
constexpr int kClasses = 40;
constexpr int kPupils = 28;

TDObject* NewObject(const char* className, const QString& name) {
  return App().ObjsManager->FindClass(className)->NewObject(name);
}

// The classes with their pupils; the values of every form, entered straight
// into the store in one batch per class.
std::vector<TDObject*> AddClasses(TTALVEXDB& store, const TProcessItem& process, TPeriodRecord* period) {
  TDObject* school = NewObject("objects.EduObject", QStringLiteral("scid_5081"));
  App().CurrentSchool = school;
  std::vector<std::unique_ptr<TFormDocument>> documents;
  for (const auto& form : process.Forms) documents.push_back(std::make_unique<TFormDocument>(form.get()));
  std::vector<TDObject*> classes;
  for (int c = 0; c < kClasses; ++c) {
    TDObject* cls = NewObject("objects.EduClass", QStringLiteral("cls_%1").arg(c));
    cls->FieldByName(QStringLiteral("code"))->SetValue(QStringLiteral("02-%1").arg(c));
    cls->Store();
    store.AddRelation(QStringLiteral("is_class_of"), cls, school, store.SchoolYearStart);
    std::vector<TDObject*> pupils;
    for (int p = 0; p < kPupils; ++p) {
      TDObject* pupil = NewObject("objects.EduStudent", QStringLiteral("std_%1_%2").arg(c).arg(p));
      store.AddRelation(QStringLiteral("is_student_of"), pupil, cls, store.SchoolYearStart);
      pupils.push_back(pupil);
    }
    std::vector<TIndicatorWrite> writes;
    for (auto& document : documents) {
      document->SetContext(cls, period);
      document->Pupils = pupils;
      document->Rows = pupils;
      document->BuildKeys();
      int n = 0;
      for (const TFormKey& key : document->Keys())
        if (key.Entered && (c % 2 == 0 || ++n % 2 == 0))
          writes.push_back({key.Indicator->Id, key.Object->Id, period->Key, 1, 1, false});
    }
    store.SetIndicatorValues(writes, QDateTime(QDate(2018, 4, 20), QTime(9, 0)));
    classes.push_back(cls);
  }
  return classes;
}

// Gives the first value the operator enters in the class's first form a new
// number, as a save of that form would.
void ChangeOneValue(TTALVEXDB& store, const TProcessItem& process, TDObject* cls, TPeriodRecord* period, int round) {
  TFormDocument document(process.Forms.front().get());
  document.SetContext(cls, period);
  document.LoadPupils();
  document.BuildKeys();
  for (const TFormKey& key : document.Keys())
    if (key.Entered) {
      store.SetIndicatorValues({{key.Indicator->Id, key.Object->Id, period->Key, 1, double(2 + round), false}},
                               QDateTime(QDate(2018, 4, 21), QTime(9, 0, round % 60)));
      return;
    }
}
}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});  // figures only
  QCoreApplication application(argc, argv);
  const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
  QTemporaryDir temporary;
  const QString kept = qEnvironmentVariable("TALVEX_BENCH_FOLDER");
  App().AppDir = (kept.isEmpty() ? temporary.path() : kept) + u'/';
  TProcessManager processes;
  processes.LoadFromXml(LoadTextResource(QStringLiteral("RC_PROCESS")));
  processes.CurrentProcess = processes.FindById(QStringLiteral("p_id2"));
  processes.CurrentProcess->SetSchoolYear(2017);
  App().ProcessManager = &processes;
  TTALVEXDB store;
  store.SetSchoolYear(2017);
  TPeriodRecord* period = store.Periods->FindById(processes.CurrentProcess->Period);
  QElapsedTimer clock;
  clock.start();
  std::vector<TDObject*> classes;
  if (!kept.isEmpty()) App().ObjsManager->LoadAll();
  if (TDObject* school = App().ObjsManager->FindObjectByName(QStringLiteral("scid_5081"))) {
    App().CurrentSchool = school;
    classes = store.SchoolClasses(school, store.SchoolYearStart);
    std::printf("database of an earlier run reused\n");
  } else {
    FillSchoolValues(store, 5, kClasses);
    classes = AddClasses(store, *processes.CurrentProcess, period);
    for (TDObject* cls : classes)
      if (cls->Id % 3 == 0)
        RecordSend(store, processes.CurrentProcess->Id, cls->Id, period->Key, {QStringLiteral("talv_02")},
                   QDateTime(QDate(2018, 4, 20), QTime(10, 0)));
    std::printf("database filled in %.1f s\n", clock.nsecsElapsed() / 1e9);
  }

  std::vector<double> afresh, unchanged, oneChanged, check;
  size_t cells = 0;
  const auto overview = [&](std::vector<double>& figures) {
    clock.restart();
    const TSchoolProgress table = BuildSchoolProgress(store, *processes.CurrentProcess, classes, period);
    figures.push_back(clock.nsecsElapsed() / 1e6);
    cells = table.Rows.size() * table.Forms.size();
  };
  for (int round = 0; round < rounds; ++round) {
    store.ExecDirect(QStringLiteral("DELETE FROM TB_PROGRESS_CELLS"));
    overview(afresh);
    overview(unchanged);
    ChangeOneValue(store, *processes.CurrentProcess, classes[round % classes.size()], period, round);
    overview(oneChanged);

    ChangeOneValue(store, *processes.CurrentProcess, classes[1], period, round);
    clock.restart();
    const TSchoolProgress one = BuildSchoolProgress(store, *processes.CurrentProcess, {classes[1]}, period);
    std::vector<TFormCheck> forms;
    for (size_t i = 0; i < one.Forms.size(); ++i)
      forms.push_back({one.Forms[i]->Name, one.Forms[i]->Caption, one.Rows[0].Cells[i].Progress});
    const std::optional<TSendQuestion> question = SendQuestion(forms);
    check.push_back(clock.nsecsElapsed() / 1e6);
    if (!question) std::printf("no question for a half-filled class\n");
  }
  std::printf("Overview, %d classes x %zu forms (%zu cells), %d pupils each, on %d years x %d classes of values:\n",
              kClasses, processes.CurrentProcess->Forms.size(), cells, kPupils, 5, kClasses);
  std::printf("  whole table, counted afresh (nothing kept): median %.1f ms of %d\n", Median(afresh), rounds);
  std::printf("  whole table, opened again, nothing changed: median %.1f ms of %d (goal < 300 ms)\n", Median(unchanged),
              rounds);
  std::printf("  whole table, after a value of one class changed: median %.1f ms of %d (goal < 300 ms)\n",
              Median(oneChanged), rounds);
  std::printf(
      "  check before sending, 11 forms of one class after one of its values changed: median %.1f ms of %d (goal < 50 "
      "ms)\n",
      Median(check), rounds);
  return 0;
}
