// Switching between the results page's form tabs for a class of 30 pupils
// with values in the mathematics form, after every form has been loaded once:
//   talvex_bench_results [rounds]
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "BenchClass.h"
#include "BenchSupport.h"
#include "TestDoubles.h"
#include "catalogue/uObjsManager.h"
#include "catalogue/uProcessManager.h"
#include "forms/uGridValueCell.h"
#include "forms/wTALVEX_QBASE.h"
#include "pages/wClassesTreeFrame.h"
#include "pages/wResultsPageFrame.h"
#include "platform/uAppGlobals.h"
#include "platform/uDialogs.h"
#include "platform/uResources.h"
#include "store/uTALVEXDB.h"

// Times are read from one QElapsedTimer and divided by 1e6, so 2,500,000 ns prints as 2.5 ms.
int main(int argc, char** argv) {
  const TBenchPrologue prologue(TBenchPrologue::QuietMessages);  // figures only
  QApplication application(argc, argv);
  // Dialogs go to the recorder instead of the screen; the first message it collected is printed
  // after the run.
  TRecordingDialogs unattended;
  SetDialogs(&unattended);
  const int rounds = RunsArgument(argc, argv, 5);

  // The process lives outside the inner block, so the page and the store are destroyed before it
  // and before the recorded messages are read.
  TBenchProcess process;
  {
    TTALVEXDB store;
    store.SetSchoolYear(2017);
    TDObject* cls = AddBenchClass(store, 30);

    TResultsPageFrame page;
    ShowResultsPage(page);
    QElapsedTimer clock;
    clock.start();
    // Choosing the class is timed on its own, before any form tab has been shown.
    page.ClassTree->SelectClass(cls);
    const double firstClass = clock.nsecsElapsed() / 1e6;

    const int tabs = page.tabsMain->count();
    std::vector<double> firstShow;
    // Tab 0 is the class list, so this loop visits only form tabs, and each visit is that tab's
    // first showing.
    for (int tab = 1; tab < tabs; ++tab) {  // every form loads once
      clock.restart();
      page.tabsMain->setCurrentIndex(tab);
      // repaint paints at once, so the painting falls inside the measured time.
      page.repaint();
      firstShow.push_back(clock.nsecsElapsed() / 1e6);
    }
    page.tabsMain->setCurrentIndex(1);  // mathematics: a value for every pupil, stored
    TTALVEX_QBASE* maths = page.ViewOfTab(1);
    // Every value cell of the mathematics view gets the number 1, and the store button saves them
    // before the timed rounds.
    for (TGridValueCell* cell : maths->ValueCells()) cell->AssignValue(TFormValue::Number(1));
    page.btStore->click();

    std::vector<double> switches, toClassList;
    // Each round walks all tabs from 0, so 5 rounds over 6 tabs give 25 form switches and 5
    // switches to the class list.
    for (int round = 0; round < rounds; ++round)
      for (int tab = 0; tab < tabs; ++tab) {
        clock.restart();
        page.tabsMain->setCurrentIndex(tab);
        page.repaint();
        (tab == 0 ? toClassList : switches).push_back(clock.nsecsElapsed() / 1e6);
      }
    std::printf("Results page, process p_id1 (%d forms), class of 30 pupils:\n", tabs);
    std::printf("  class chosen (every view gets it, the class list loads): %8.1f ms\n", firstClass);
    std::printf("  first showing of a form tab, median of %zu:                %8.1f ms\n", firstShow.size(),
                Median(firstShow));
    std::printf("  later switch to a form tab, median of %zu:                 %8.1f ms (max %.1f)\n", switches.size(),
                Median(switches), *std::max_element(switches.begin(), switches.end()));
    std::printf("  later switch to the class list (pupil lists re-checked), median of %zu: %8.1f ms\n",
                toClassList.size(), Median(toClassList));
  }
  if (!unattended.Messages.empty())
    std::printf("messages shown: %s\n", unattended.Messages.front().Text.toUtf8().constData());
  return 0;
}
