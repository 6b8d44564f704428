// The main window and the input cards fit a school laptop's 1024×768 screen
// on every page, with the summary open, and the summary's charts name every
// bar in full.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QLayout>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>

#include "ExchangeTestSupport.h"
#include "ShellTestSupport.h"
#include "exchange/wExportDataPageFrame.h"
#include "forms/cards/uInputCards.h"
#include "forms/wFormSummaryFrame.h"
#include "forms/wSetObjParamsForm.h"
#include "forms/wTALVEX_QBASE.h"
#include "pages/wClassesTreeFrame.h"
#include "pages/wResultsPageFrame.h"
#include "platform/uAppGlobals.h"
#include "platform/uClock.h"

namespace {
// What a window may take of a 1024×768 screen under its title bar and a panel.
const QSize kSmallScreen(1024, 700);

class ScreenFitTest : public TDemoWorkstationTest {
 protected:
  TTempFolder Folder;
};

QSize Needed(QWidget* window) {
  window->layout()->activate();
  return window->minimumSizeHint().expandedTo(window->minimumSize());
}

// The results page of the demo school's first class with the summary open.
TResultsPageFrame* OpenSummaryOfFirstClass(TMainForm& Form) {
  TResultsPageFrame* results = Form.ResultsPage.get();
  Form.tabsMain->setCurrentIndex(2);
  Form.ExportPage->btImportSchoolers->click();  // the demo school's classes and pupils
  Form.tabsMain->setCurrentIndex(1);
  results->btSelectClass->click();
  QTreeWidget* classes = results->ClassTree->ObjectsTree;
  if (classes->topLevelItemCount() == 0) return nullptr;
  classes->setCurrentItem(classes->topLevelItem(0));
  results->ClassTree->btSelectClass->click();
  if (!results->CurrentClass) return nullptr;
  results->btSummary->click();
  return results;
}

// The texts a chart draws outside its legend that end cut short, as the
// charts elide a text that does not fit its room (the legend's entries name
// themselves in full under the pointer).
QStringList ElidedTexts(QChartView* View) {
  QStringList elided;
  for (QGraphicsItem* item : View->scene()->items()) {
    if (!item->isVisible() || View->chart()->legend()->isAncestorOf(item)) continue;
    QString text;
    if (auto* rich = dynamic_cast<QGraphicsTextItem*>(item)) text = rich->toPlainText();
    if (auto* simple = dynamic_cast<QGraphicsSimpleTextItem*>(item)) text = simple->text();
    if (text.contains(QChar(0x2026)) || text.contains(QStringLiteral("..."))) elided << text;
  }
  return elided;
}
}  // namespace

TEST_F(ScreenFitTest, EveryBarLabelIsDrawnWholeOnSmallScreens) {
  std::unique_ptr<TMainForm> form = StartLoggedInAsDemoSchool(Folder, Demo.Port, Dialogs.Recorder);
  TResultsPageFrame* results = OpenSummaryOfFirstClass(*form);
  ASSERT_NE(results, nullptr);
  for (const QSize screen : {QSize(1024, 700), QSize(1366, 700)}) {
    form->resize(screen);
    for (int tab = 0; tab < results->tabsMain->count(); ++tab) {
      results->tabsMain->setCurrentIndex(tab);
      // The charts lay out their axes through posted events and take the
      // items of replaced axes away through deferred deletes.
      QCoreApplication::sendPostedEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QApplication::processEvents();
      for (QChartView* chart :
           {results->FormSummary->chShares, results->FormSummary->chMeans, results->FormSummary->chLevels}) {
        if (!chart->isVisible()) continue;
        EXPECT_EQ(ElidedTexts(chart), QStringList())
            << screen.width() << " px, " << results->tabsMain->tabText(tab).toStdString() << ", "
            << chart->objectName().toStdString() << ", " << chart->width() << " px wide";
      }
    }
  }
}

TEST_F(ScreenFitTest, EveryPageAndCardFitsASmallScreen) {
  std::unique_ptr<TMainForm> form = StartLoggedInAsDemoSchool(Folder, Demo.Port, Dialogs.Recorder);
  ASSERT_NE(form->ExportPage, nullptr);
  TResultsPageFrame* results = OpenSummaryOfFirstClass(*form);
  ASSERT_NE(results, nullptr);

  for (int tab = 0; tab < results->tabsMain->count(); ++tab) {
    results->tabsMain->setCurrentIndex(tab);
    QApplication::processEvents();
    const QSize needed = Needed(form.get());
    EXPECT_LE(needed.width(), kSmallScreen.width()) << results->tabsMain->tabText(tab);
    EXPECT_LE(needed.height(), kSmallScreen.height()) << results->tabsMain->tabText(tab);
    // Every bar of the summary names its column in full.
    for (QChartView* chart :
         {results->FormSummary->chShares, results->FormSummary->chMeans, results->FormSummary->chLevels}) {
      for (QAbstractAxis* axis : chart->chart()->axes(Qt::Horizontal))
        if (auto* categories = qobject_cast<QBarCategoryAxis*>(axis)) {
          for (const QString& label : categories->categories())
            EXPECT_LE(label.size(), 5) << results->tabsMain->tabText(tab) << ": " << label;
        }
    }
  }
  for (int page : {0, 2}) {
    form->tabsMain->setCurrentIndex(page);
    QApplication::processEvents();
    const QSize needed = Needed(form.get());
    EXPECT_LE(needed.width(), kSmallScreen.width()) << form->tabsMain->tabText(page);
    EXPECT_LE(needed.height(), kSmallScreen.height()) << form->tabsMain->tabText(page);
  }

  for (const QString& key : InputCardKeys()) {
    std::unique_ptr<TSetParamsForm> card = CreateInputCard(key);
    card->Initialize();
    card->show();
    QApplication::processEvents();
    const QSize needed = card->minimumSize().expandedTo(card->minimumSizeHint());
    EXPECT_LE(needed.width(), kSmallScreen.width()) << key;
    EXPECT_LE(needed.height(), kSmallScreen.height()) << key;
    EXPECT_LE(card->width(), 1024) << key;
    EXPECT_LE(card->height(), 768) << key;
  }
}
