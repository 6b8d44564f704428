// Sending and loading a whole class on the real embedded database:
//   talvex_bench_exchange_forms [runs]
// prints the send of every form of the grade 2 process for a class of 30
// pupils (archive built and uploaded to the demo service on loopback) and
// the loading of that archive on an empty database.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

#include "BenchStore.h"
#include "BenchSupport.h"
#include "DemoRunner.h"
#include "catalogue/uObjsManager.h"
#include "catalogue/uPeriodsManager.h"
#include "catalogue/uProcessManager.h"
#include "exchange/uExchangeImport.h"
#include "exchange/uFormsExchange.h"
#include "exchange/uSchoolLists.h"
#include "exchange/uServManager.h"
#include "exchange_formats/uExchangePackages.h"
#include "platform/uAppGlobals.h"
#include "platform/uResources.h"
#include "store/uTALVEXDB.h"
#include "uDemoService.h"

namespace {
double Ms(const QElapsedTimer& timer) { return timer.nsecsElapsed() / 1e6; }

// Processor time of this process (all threads, the demo service's too), so
// that a busy machine shows as the gap between the two figures.
double CpuMs() { return 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// Every form of the process for one class: the process's indicators shared
// out over its forms, a value for each pupil and indicator of the form.
std::vector<QByteArray> ClassPackages(const TProcessItem& process, const std::vector<TDObject*>& indicators,
                                      const std::vector<TTSDItem>& pupils, int* values) {
  // Indicators are dealt out round-robin: form f takes indicators f, f+forms, f+2*forms and so on;
  // with 3 forms and 8 indicators, form 0 gets 0, 3, 6, form 1 gets 1, 4, 7 and form 2 gets 2, 5.
  const int forms = static_cast<int>(process.Forms.size());
  std::vector<QByteArray> packages;
  *values = 0;
  for (int f = 0; f < forms; ++f) {
    // Every package names process p_id2, class cls_bench and period month_2018_4, with objects,
    // values and relations starting empty.
    TFormDataPackage p{"p_id2", process.Forms[f]->Name, "cls_bench", "month_2018_4", {}, {}, {}};
    p.Objects.push_back(
        {"cls_bench",
         "objects.EduClass",
         {{"code", "Код класса", "string", "2А", "2А"}, {"caption", "Класс", "string", "2 «А»", "2 «А»"}}});
    // Each package carries the class object and all pupils, not only the first one.
    for (const TTSDItem& pupil : pupils)
      p.Objects.push_back({pupil.Name,
                           "objects.EduStudent",
                           {{"idx", "№", "integer", pupil.Idx, pupil.Idx},
                            {"caption", "Фамилия, имя", "string", pupil.Caption, pupil.Caption},
                            {"sex", "Пол", "code:sex", pupil.Sex, ""}}});
    for (size_t k = f; k < indicators.size(); k += forms)
      for (size_t i = 0; i < pupils.size(); ++i) {
        // Every indicator whose index is a multiple of 7 gets a comma decimal "0,5", "1,5" or
        // "2,5" by pupil index mod 3; the others get (i + k) mod 4, so pupil 2 and indicator 5
        // give "3".
        p.Values.push_back({indicators[k]->Name, pupils[i].Name, p.PeriodId, 1,
                            k % 7 == 0 ? QStringLiteral("%1,5").arg(i % 3) : QString::number((i + k) % 4)});
        // The counter runs over all forms, giving the total number of values printed later.
        ++*values;
      }
    // The relations link the pupils listed in the package's objects to the class through
    // is_student_of.
    p.Relations = FormRelations(p.Objects, "is_student_of");
    packages.push_back(WriteFormDataPackage(p));
  }
  return packages;
}
}  // namespace

int main(int argc, char** argv) {
  const TBenchPrologue prologue;
  QCoreApplication app(argc, argv);
  const int runs = RunsArgument(argc, argv, 5);

  QTemporaryDir uploads;
  // The demo service lives as long as demo and keeps uploads in the temporary folder; service is
  // pointed at its loopback port.
  const TRunningDemo demo(uploads.path());
  const int port = demo.Port;
  TRDataManager service;
  service.SetHost("127.0.0.1");
  service.SetPort(port);

  QByteArray archive;
  {
    TBenchStore source;
    std::vector<TTSDItem> pupils;
    // Thirty pupils, numbered 1 to 30; the sex field 1 + i % 2 is 2 for odd i and 1 for even i.
    for (int i = 1; i <= 30; ++i)
      pupils.push_back({QStringLiteral("std_bench_%1").arg(i), QString::number(i), "",
                        QStringLiteral("Ученик %1").arg(i), QString::number(1 + i % 2), "3", "2010"});
    const TSchoolListsContext context{source.Store.get(), source.School,
                                      source.Store->Periods->FindById("month_2018_4")};
    // The class and then its pupils are written to the source database before the packages are
    // built from them.
    ApplyClasses(context, {{"cls_bench", "2А", "2 «А»", "scid_5081", "t1"}});
    TDObject* cls = App().ObjsManager->FindObjectByName("cls_bench");
    ApplyPupils(context, cls, pupils);

    // Every indicator object known to the catalogue is shared out over the process's forms.
    std::vector<TDObject*> indicators = App().ObjsManager->FindClass("objects.Indicator")->Objects();
    int values = 0;
    const std::vector<QByteArray> packages =
        ClassPackages(*source.Processes.CurrentProcess, indicators, pupils, &values);
    std::vector<TPackageSource> forms;
    // Each source returns a captured copy of its package, so every build reads the same bytes.
    for (const QByteArray& package : packages) forms.push_back([package] { return package; });

    std::vector<double> send, sendCpu, build;
    for (int r = 0; r < runs; ++r) {
      QElapsedTimer timer;
      timer.start();
      // BuildArchive is timed alone and its result dropped, to show how much of the send time it
      // takes.
      BuildArchive(forms);
      build.push_back(Ms(timer));
      // std::clock counts processor time of every thread, the demo service's included, so the
      // difference covers both client and service work on the upload.
      const double cpu = CpuMs();
      timer.restart();
      const TExchangeMessage message = SendForms(service, {"p_id2", cls, context.Period}, forms);
      send.push_back(Ms(timer));
      sendCpu.push_back(CpuMs() - cpu);
      // A non-empty caption marks a failed send; the run's timing is kept and the message text
      // printed.
      if (message.Caption != "") std::printf("  send failed: %s\n", qPrintable(message.Text));
    }
    // The archive is built once more here because the source database goes away at the end of this
    // block and the load phase needs the bytes.
    archive = BuildArchive(forms);
    std::printf("Send: %zu forms of p_id2, class of 30 pupils, %d values, archive %lld bytes, to the demo service\n",
                packages.size(), values, static_cast<long long>(archive.size()));
    std::printf(
        "  SendForms (check service, build archive, upload): median %.1f ms of %d runs (goal < 500 ms), "
        "processor %.1f ms\n",
        Median(send), runs, Median(sendCpu));
    std::printf("  of which BuildArchive alone: median %.1f ms\n", Median(build));
  }

  QTemporaryDir files;
  const QString file = files.filePath("class.7z");
  {
    // The file is closed when out leaves this block, before ImportArchive reads it.
    QFile out(file);
    out.open(QIODevice::WriteOnly);
    out.write(archive);
  }
  std::vector<double> first, firstCpu, again;
  for (int r = 0; r < runs; ++r) {
    // A new store each run, so the first import always lands in an empty database.
    TBenchStore target;
    QElapsedTimer timer;
    timer.start();
    const double cpu = CpuMs();
    const TImportResult result = ImportArchive(*target.Store, file);
    first.push_back(Ms(timer));
    firstCpu.push_back(CpuMs() - cpu);
    if (!result.AllImported()) std::printf("  import failed: %s\n", qPrintable(ImportResultMessage(result).Text));
    timer.restart();
    // A second import of the same file into the now filled database is timed as "same file again".
    ImportArchive(*target.Store, file);
    again.push_back(Ms(timer));
  }
  std::printf("Load: that archive on an empty database (ImportArchive, %d runs)\n", runs);
  std::printf("  first load: median %.1f ms (goal < 2000 ms), processor %.1f ms   same file again: median %.1f ms\n",
              Median(first), Median(firstCpu), Median(again));

  return 0;
}
