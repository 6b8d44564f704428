// Starts the main window on a database folder as the program does (same
// signal handling) and then saves a batch of indicator values in one
// transaction, letting events through after every value as the progress
// window does.  Prints "saving" once the batch is under way and "saved" when
// it is committed, then waits.  The signal end tests send signals to it.
//
//   talvex_batch_saver DIR COUNT
#include <QApplication>
#include <QThread>
#include <cstdio>
#include <memory>

#include "platform/uAppGlobals.h"
#include "shell/uProgramEnd.h"
#include "shell/uStartupSteps.h"
#include "shell/wMainForm.h"
#include "store/uTALVEXDB.h"

namespace {
std::unique_ptr<TMainForm> MainForm;

void Say(const char* line) {
  std::printf("%s\n", line);
  std::fflush(stdout);
}

// The batch as one unit of work: nothing of it is committed before its end.
void SaveBatch(TTALVEXDB& store, int count) {
  store.UpdateTransaction->StartTransaction();
  for (int i = 0; i < count; ++i) {
    store.Update->SetSQL(QStringLiteral("INSERT INTO TB_INDICATORS (IND,OBJ,PERIOD,DATAKIND,INDVALUE,INSDATE) "
                                        "VALUES (9001,%1,1,1,%2,'01.09.2017')")
                             .arg(i + 1)
                             .arg(i % 10));
    store.Update->ExecQuery();
    store.Update->Close();
    if (i == 10) Say("saving");
    QApplication::processEvents();
    if (i >= 10) QThread::msleep(2);
  }
  store.UpdateTransaction->Commit();
  Say("saved");
}
}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc != 3) return 2;
  App().AppDir = QString::fromLocal8Bit(argv[1]) + '/';
  InstallSignalEnd([] { MainForm.reset(); });

  TFixedProcessChooser chooser(QStringLiteral("p_id1"), 2017);
  MainForm = std::make_unique<TMainForm>();
  MainForm->SetProcessChooser(&chooser);
  if (!MainForm->Startup() || !App().Store) return 3;
  SaveBatch(*App().Store, QString::fromLocal8Bit(argv[2]).toInt());
  return application.exec();
}
