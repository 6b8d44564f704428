// A seat that saves batches of values until it is killed:
//   talvex_store_seat APPDIR FIRST
// Batch b (FIRST, FIRST+1, ...) stores the value b under kSeatKeys keys of
// the school "scid_100", then prints "saved b".  The program folder's
// DBSettings.ini says which database.
#include <QCoreApplication>
#include <QDateTime>
#include <cstdio>
#include <memory>

#include "catalogue/uObjsManager.h"
#include "catalogue/uProcessManager.h"
#include "platform/uAppGlobals.h"
#include "store/uTALVEXDB.h"

constexpr int kSeatKeys = 40;

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 3) return 2;
  App().AppDir = QString::fromLocal8Bit(argv[1]);
  TProcessManager processes;
  auto process = std::make_unique<TProcessItem>();
  process->Id = "p_test";
  process->Classes = "RC_TEST\\classes_test.xml";
  process->Period = "month_2018_4";
  processes.Items.push_back(std::move(process));
  processes.CurrentProcess = processes.Item(0);
  App().ProcessManager = &processes;
  try {
    TTALVEXDB store;
    const int ind = App().ObjsManager->FindObjectByName("ind_t.1.")->Id;
    const int school = App().ObjsManager->FindObjectByName("scid_100")->Id;
    const QDateTime start(QDate(2018, 4, 10), QTime(8, 0));
    for (int b = QString::fromLocal8Bit(argv[2]).toInt();; ++b) {
      std::vector<TIndicatorWrite> batch;
      for (int k = 0; k < kSeatKeys; ++k) batch.push_back({ind, school, 18204, 100 + k, double(b), false});
      store.SetIndicatorValues(batch, start.addSecs(b));
      std::printf("saved %d\n", b);
      std::fflush(stdout);
    }
  } catch (const std::exception& e) {
    std::printf("error %s\n", e.what());
    return 1;
  }
}
