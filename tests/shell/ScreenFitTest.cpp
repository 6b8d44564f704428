// The main window and the input cards fit a school laptop's 1024×768 screen
// on every page, with the summary open, and the summary's charts name every
// bar in full.
#include <gtest/gtest.h>

#include <QApplication>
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

class ScreenFitTest : public ::testing::Test {
 protected:
  void TearDown() override { ResetAppGlobals(); }
  TTempFolder Folder;
  TTempFolder ServiceData;
  TRunningDemo Demo{ServiceData.Path()};
  TFixedClockScope Today{QDate(2018, 4, 20)};
  TDialogsRecorderScope Dialogs;
  TServiceSettingsScope Settings;
};

QSize Needed(QWidget* window) {
  window->layout()->activate();
  return window->minimumSizeHint().expandedTo(window->minimumSize());
}
}  // namespace

TEST_F(ScreenFitTest, EveryPageAndCardFitsASmallScreen) {
  std::unique_ptr<TMainForm> form = StartLoggedInAtDemo(Folder.Path(), Demo.Port, Dialogs.Recorder);
  ASSERT_NE(form->ExportPage, nullptr);
  TResultsPageFrame* results = form->ResultsPage.get();
  form->tabsMain->setCurrentIndex(2);
  form->ExportPage->btImportSchoolers->click();  // the demo school's classes and pupils
  form->tabsMain->setCurrentIndex(1);
  results->btSelectClass->click();
  QTreeWidget* classes = results->ClassTree->ObjectsTree;
  ASSERT_GT(classes->topLevelItemCount(), 0);
  classes->setCurrentItem(classes->topLevelItem(0));
  results->ClassTree->btSelectClass->click();
  ASSERT_NE(results->CurrentClass, nullptr);
  results->btSummary->click();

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
        if (auto* categories = qobject_cast<QBarCategoryAxis*>(axis))
          for (const QString& label : categories->categories())
            EXPECT_LE(label.size(), 5) << results->tabsMain->tabText(tab) << ": " << label;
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
