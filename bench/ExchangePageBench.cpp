// The exchange page with the real form views on the embedded database:
//   talvex_bench_exchange_page [runs]
// prints "Отправить" for every form of the grade 2 process checked, for a
// class of 30 pupils with a value in every editable cell (each view packaged
// by the page, the archive uploaded to the demo service on loopback), and
// "Загрузить" of that archive on an empty database.
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "BenchStore.h"
#include "BenchSupport.h"
#include "DemoRunner.h"
#include "TestDoubles.h"
#include "catalogue/uObjsManager.h"
#include "catalogue/uPeriodsManager.h"
#include "catalogue/uProcessManager.h"
#include "exchange/uServManager.h"
#include "exchange/wExportDataPageFrame.h"
#include "forms/uGridValueCell.h"
#include "forms/wTALVEX_QBASE.h"
#include "platform/uAppGlobals.h"
#include "platform/uDialogs.h"
#include "platform/uResources.h"
#include "store/uTALVEXDB.h"
#include "uDemoService.h"

namespace {
double Ms(const QElapsedTimer& timer) { return timer.nsecsElapsed() / 1e6; }

// The code is the name's last four characters, so "cls_bench_2a" gives "h_2a"; idx is set only
// when non-zero, and the modified flag is cleared after the store.
TDObject* NewObject(const char* className, const QString& name, const QString& caption, int idx = 0) {
  TDObject* object = App().ObjsManager->FindClass(className)->NewObject(name);
  object->FieldByName("caption")->SetValue(caption);
  object->FieldByName("code")->SetValue(name.right(4));
  if (idx) object->FieldByName("idx")->SetValue(idx);
  object->Store();
  object->SetModified(false);
  return object;
}

// Prints each recorded message under the given label and returns how many there were.
int Messages(const TRecordingDialogs& dialogs, const char* what) {
  for (const auto& m : dialogs.Messages) std::printf("  %s message: %s\n", what, qPrintable(m.Text));
  return static_cast<int>(dialogs.Messages.size());
}
}  // namespace

int main(int argc, char** argv) {
  const TBenchPrologue prologue;
  QApplication app(argc, argv);
  const int runs = RunsArgument(argc, argv, 5);

  QTemporaryDir uploads;
  const TRunningDemo demo(uploads.path());
  const int port = demo.Port;
  TRDataManager service;
  service.SetHost("127.0.0.1");
  service.SetPort(port);
  // The recorder collects the messages the page shows and answers file prompts from the queued
  // FileAnswers.
  TDialogsRecorderScope dialogs;
  QTemporaryDir files;
  const QString archive = files.path() + "/class.7z";

  {
    TBenchStore source(QStringLiteral("p_id2"), 2017);
    TPeriodRecord* period = source.Store->Periods->FindById(source.Process->Period);
    TDObject* cls = NewObject("objects.EduClass", "cls_bench_2a", "2 «А»");
    source.Store->AddRelation("is_class_of", cls, source.School, source.Store->SchoolYearStart);
    for (int i = 1; i <= 30; ++i) {
      // Names are padded to two digits, std_bench_01 to std_bench_30, so the code taken from the
      // last four characters is "h_01" to "h_30".
      TDObject* pupil = NewObject("objects.EduStudent", QStringLiteral("std_bench_%1").arg(i, 2, 10, QChar('0')),
                                  QStringLiteral("Ученик %1").arg(i), i);
      source.Store->AddRelation("is_student_of", pupil, cls, source.Store->SchoolYearStart);
    }

    // The views are declared before the page, so they are destroyed after it; the page only holds
    // raw pointers to them.
    std::vector<std::unique_ptr<TTALVEX_QBASE>> views;
    TExportDataPageFrame page;
    page.Store = source.Store.get();
    page.RequestManager = &service;
    int values = 0;
    for (const auto& item : source.Process->Forms) {
      auto view = std::make_unique<TTALVEX_QBASE>(item.get());
      view->Initialize();
      view->SetContext(cls, period);
      view->Reload(true);
      // Every editable cell gets the value 1 and is counted; the view is then saved so the
      // database holds what the page packages.
      for (TGridValueCell* cell : view->ValueCells())
        if (cell->CanEdit()) {
          cell->AssignValue(TFormValue::Number(1));
          ++values;
        }
      view->TrySave();
      page.AddForm(item->Caption, view.get(), item->Name);
      views.push_back(std::move(view));
    }
    page.ShowForms();
    page.SetContext(cls, period);
    // Checking every form makes each send package all of the process's forms.
    page.miCheckAllClick();

    std::vector<double> send;
    for (int r = 0; r < runs; ++r) {
      // Clearing first lets the check below see only this run's messages.
      dialogs.Recorder.Messages.clear();
      QElapsedTimer timer;
      timer.start();
      page.btSendDataClick();
      send.push_back(Ms(timer));
      // A successful send leaves exactly one message with an empty caption; anything else is
      // printed, but the timing is kept.
      if (dialogs.Recorder.Messages.size() != 1 || !dialogs.Recorder.Messages[0].Caption.isEmpty())
        Messages(dialogs.Recorder, "send");
    }
    dialogs.Recorder.Messages.clear();
    // The queued answer gives the save prompt the archive path, so this export writes the file the
    // load phase reads.
    dialogs.Recorder.FileAnswers.push_back(archive);
    page.btExportDataClick();
    // The one message expected is the information naming the written file.
    if (dialogs.Recorder.Messages.size() != 1 || !dialogs.Recorder.Messages[0].Text.startsWith(u"Данные выгружены")) {
      Messages(dialogs.Recorder, "save");
      return 1;  // the running demo stops with its guard
    }
    std::printf(
        "Send: %zu forms of p_id2 through their views, class of 30 pupils, %d values entered, archive %lld bytes\n",
        views.size(), values, static_cast<long long>(QFileInfo(archive).size()));
    std::printf(
        "  \"Отправить\" (reload and package every view, build, upload): first %.1f ms, median %.1f ms of %d runs "
        "(goal < 500 ms)\n",
        send.front(), Median(send), runs);
  }

  std::vector<double> load;
  // Loading is run at most three times, whatever the run count.
  for (int r = 0; r < std::min(runs, 3); ++r) {
    TBenchStore target(QStringLiteral("p_id2"), 2017);  // a new, empty database each time
    TExportDataPageFrame page;
    page.Store = target.Store.get();
    dialogs.Recorder.Messages.clear();
    // The queued answer supplies the archive to the page's file prompt.
    dialogs.Recorder.FileAnswers.push_back(archive);
    QElapsedTimer timer;
    timer.start();
    page.btImportFileClick();
    load.push_back(Ms(timer));
    // Anything other than one message with this exact text is printed; the timing is kept.
    if (dialogs.Recorder.Messages.size() != 1 || dialogs.Recorder.Messages[0].Text != "Исмпорт завершен")
      Messages(dialogs.Recorder, "load");
  }
  // load.size() reports the runs actually made, the smaller of runs and 3.
  std::printf("  \"Загрузить\" of that archive on an empty database: median %.1f ms of %zu runs (goal < 2000 ms)\n",
              Median(load), load.size());

  return 0;
}
