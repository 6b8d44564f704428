// Printing the mathematics form of a class of 40 pupils with a value in
// every cell: writing it as a PDF file, and the print preview up to its
// first page shown.
//   talvex_bench_print [rounds]
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "BenchClass.h"
#include "BenchSupport.h"
#include "TestDoubles.h"
#include "catalogue/uProcessManager.h"
#include "forms/uGridValueCell.h"
#include "forms/wTALVEX_QBASE.h"
#include "pages/wClassesTreeFrame.h"
#include "pages/wFormPrinting.h"
#include "pages/wResultsPageFrame.h"
#include "platform/uResources.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});  // figures only
  QApplication application(argc, argv);
  TRecordingDialogs unattended;
  SetDialogs(&unattended);
  const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;

  TBenchProcess process;
  {
    TTALVEXDB store;
    store.SetSchoolYear(2017);
    TDObject* cls = AddBenchClass(store, 40);
    TResultsPageFrame page;
    ShowResultsPage(page);
    page.ClassTree->SelectClass(cls);
    page.tabsMain->setCurrentIndex(1);  // mathematics
    TTALVEX_QBASE* maths = page.ViewOfTab(1);
    for (TGridValueCell* cell : maths->ValueCells()) cell->AssignValue(TFormValue::Number(1));
    page.btStore->click();

    std::vector<double> pdf, preview;
    int pages = 0;
    qint64 bytes = 0;
    QElapsedTimer clock;
    for (int round = 0; round < rounds; ++round) {
      const QString path = process.Folder.filePath(QStringLiteral("maths.pdf"));
      clock.start();
      std::unique_ptr<TFormPrint> job = ViewPrint(*maths, false);
      WritePdf(*job, path, QStringLiteral("Школа № 17"));
      pdf.push_back(clock.nsecsElapsed() / 1e6);
      bytes = QFileInfo(path).size();

      // From the button's work to the preview's first page on screen: the
      // job, the window, every page drawn into the preview, one paint.
      clock.restart();
      std::unique_ptr<TFormPrint> shown = ViewPrint(*maths, false);
      TPrintPreview window = PrintPreview(*shown, &page);
      window.Dialog->show();
      auto* widget = window.Dialog->findChild<QPrintPreviewWidget*>();
      while (widget->pageCount() == 0) QApplication::processEvents();
      window.Dialog->repaint();
      preview.push_back(clock.nsecsElapsed() / 1e6);
      pages = widget->pageCount();
      window.Dialog->close();
    }
    std::printf("Printing the mathematics form (p_id1), class of 40 pupils, every value set, %d rounds:\n", rounds);
    std::printf("  PDF file written (%d pages, %lld bytes), median:     %8.1f ms (max %.1f; goal < 500)\n", pages,
                static_cast<long long>(bytes), Median(pdf), *std::max_element(pdf.begin(), pdf.end()));
    std::printf("  print preview, first page shown, median:             %8.1f ms (max %.1f; goal < 1000)\n",
                Median(preview), *std::max_element(preview.begin(), preview.end()));
  }
  if (!unattended.Messages.empty())
    std::printf("messages shown: %s\n", unattended.Messages.front().Text.toUtf8().constData());
  return 0;
}
