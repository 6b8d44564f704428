// Later start to the login dialog, and "Войти" to the built pages, for a
// school the local database already knows (no service request):
//   talvex_bench_login [runs]
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "BenchSupport.h"
#include "TestDoubles.h"
#include "catalogue/uObjsManager.h"
#include "catalogue/uProcessManager.h"
#include "platform/uAppGlobals.h"
#include "platform/uDialogs.h"
#include "shell/wLoginForm.h"
#include "shell/wMainForm.h"
#include "store/uTALVEXDB.h"

namespace {
class TFirstProcess : public IProcessChooser {
 public:
  TProcessChoice Choose(QWidget*, const TProcessManager& processes) override { return {processes.Item(0), 2017}; }
};

struct TRun {
  double ToDialog = 0;  // start-up until the login dialog is on screen
  double ToPages = 0;   // "Войти" until the pages are built
};

// One start of the program; the operator presses "Войти" at once.
TRun OneStart(bool storeSchool) {
  TRun run;
  TFirstProcess chooser;
  QElapsedTimer clock;
  clock.start();
  TMainForm form;
  form.SetProcessChooser(&chooser);
  bool done = false;
  form.SetLoginStep([&](TMainForm& mainForm) {
    if (storeSchool) {
      TDObject* school = App().ObjsManager->FindClass("objects.EduObject")->NewObject("scid_5081");
      school->FieldByName("caption")->SetValue(QString("Школа № 17"));
      school->Store();
      App().Store->SetEnv("school", "scid_5081");
    }
    LoginWithDialog(mainForm);
    run.ToPages = clock.nsecsElapsed() / 1e6;
    done = true;
  });
  auto* poll = new QTimer();
  QObject::connect(poll, &QTimer::timeout, poll, [&, poll] {
    auto* dialog = qobject_cast<TLoginForm*>(QApplication::activeModalWidget());
    if (!dialog) return;
    poll->stop();
    poll->deleteLater();
    run.ToDialog = clock.nsecsElapsed() / 1e6;
    clock.restart();
    dialog->btOk->click();
  });
  poll->start(0);
  form.show();
  form.Startup();
  while (!done) QApplication::processEvents(QEventLoop::AllEvents, 5);
  return run;
}
}  // namespace

int main(int argc, char** argv) {
  const TBenchPrologue prologue(TBenchPrologue::QuietMessages);  // figures only
  QApplication application(argc, argv);
  TRecordingDialogs unattended;
  SetDialogs(&unattended);
  const int runs = RunsArgument(argc, argv, 5);

  QTemporaryDir folder;
  App().AppDir = folder.path() + '/';
  OneStart(true);  // creates the database and stores the school
  std::vector<double> toDialog, toPages;
  for (int i = 0; i < runs; ++i) {
    const TRun run = OneStart(false);
    toDialog.push_back(run.ToDialog);
    toPages.push_back(run.ToPages);
  }
  std::printf("Later start (existing database, process p_id1) with a known school, median of %d:\n", runs);
  std::printf("  start to the login dialog on screen: %8.1f ms\n", Median(toDialog));
  std::printf("  \"Войти\" to the school and results pages built: %8.1f ms\n", Median(toPages));
  if (!unattended.Messages.empty())
    std::printf("messages shown: %s\n", unattended.Messages.front().Text.toUtf8().constData());
  return 0;
}
