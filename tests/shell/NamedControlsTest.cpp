// Every control that the design of a window names can be found by that name
// in the running program: the windows are those of a started and logged-in
// main window, its dialogs and the input cards.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <set>

#include "DemoRunner.h"
#include "ExchangeTestSupport.h"
#include "ShellTestSupport.h"
#include "TestSupport.h"
#include "exchange/wExportDataPageFrame.h"
#include "exchange/wServSettings.h"
#include "forms/cards/uInputCards.h"
#include "forms/wSetObjParamsForm.h"
#include "forms/wTALVEX_QBASE.h"
#include "grid/wGridFrame.h"
#include "pages/wClassesTreeFrame.h"
#include "pages/wCommonPageFrame.h"
#include "pages/wPeriodsTreeFrame.h"
#include "pages/wProgressBox.h"
#include "pages/wResultsPageFrame.h"
#include "platform/uAppGlobals.h"
#include "platform/uClock.h"
#include "shell/wLoginForm.h"
#include "shell/wMainForm.h"
#include "shell/wSelectProcessForm.h"

namespace {
// prefix + first … prefix + last.
QStringList Series(const QString& prefix, int first, int last) {
  // Both ends are included: Series("chkQ", 13, 42) gives chkQ13 … chkQ42, thirty names; a first
  // above the last gives an empty list.
  QStringList names;
  for (int n = first; n <= last; ++n) names << prefix + QString::number(n);
  return names;
}

// A window, the names its design gives its controls, and the windows inside
// it that have names of their own (a page's "tabsMain" is not the main
// window's).
struct TNamedWindow {
  // Printed in every failure message to tell the windows apart.
  QString Window;
  // The object whose descendants are searched; null fails only this window's check.
  const QObject* Root;
  QStringList Names;
  // Empty by default, so a window without nested named windows counts every match.
  std::set<const QObject*> Inner = {};
};

// Walks up from the found object's parent and stops at Root or at the top; the found object itself
// is not tested, so a nested window's own root still counts as a match.
bool InsideInner(const QObject* found, const TNamedWindow& window) {
  for (const QObject* up = found->parent(); up && up != window.Root; up = up->parent())
    if (window.Inner.count(up)) return true;
  return false;
}

// Each name stands for exactly one control of the window itself.
void ExpectNamed(const TNamedWindow& window) {
  // ASSERT in a void helper returns from it, so a null root, e.g. a progress window that is not a
  // TProgressForm, skips only this window.
  ASSERT_NE(window.Root, nullptr) << window.Window;
  for (const QString& name : window.Names) {
    int own = 0;
    // findChildren searches at every depth, so matches inside nested frames are found and then
    // dropped; requiring exactly one fails both a missing and a repeated name.
    for (const QObject* found : window.Root->findChildren<QObject*>(name))
      if (!InsideInner(found, window)) ++own;
    EXPECT_EQ(own, 1) << window.Window << ": " << name;
  }
}

// The base fixture supplies Demo.Port and Dialogs.Recorder used below; Folder is the temporary
// folder the session works in.
class NamedControlsTest : public TDemoWorkstationTest {
 protected:
  TTempFolder Folder;
};
}  // namespace

TEST_F(NamedControlsTest, EveryNamedControlIsFoundByItsName) {
  std::unique_ptr<TMainForm> form = StartLoggedInAsDemoSchool(Folder, Demo.Port, Dialogs.Recorder);
  ASSERT_NE(form->ResultsPage, nullptr);
  TResultsPageFrame* results = form->ResultsPage.get();

  TSelectProcessForm selectProcess;
  TLoginForm login;
  std::set<const QObject*> views;
  // Each results tab's view joins the results page's inner set, so names such as "pTop" or
  // "TreePopupMenu" inside the views are not counted for the page.
  for (int tab = 0; tab < results->tabsMain->count(); ++tab) views.insert(results->ViewOfTab(tab));
  // Tab 1's view is the one checked as TGridFormFrame below.
  TTALVEX_QBASE* view = results->ViewOfTab(1);
  ASSERT_NE(view, nullptr);

  std::vector<std::unique_ptr<TSetParamsForm>> cards;
  // The vector owns every card, so the raw pointers the lambda returns stay valid until the test
  // ends.
  auto card = [&cards](const char* key) {
    cards.push_back(CreateInputCard(key));
    cards.back()->Initialize();  // as the class list does when it opens its form
    return static_cast<const QObject*>(cards.back().get());
  };
  // Made before the table, because its child "rsf_0" is the root of the TRadioSelectorFrame entry.
  const QObject* selfy = card("id1_selfy");

  const TNamedWindow windows[] = {
      {"TMainForm",
       form.get(),
       {"tabsMain"},
       {form->CommonPage.get(), form->ResultsPage.get(), form->ExportPage.get()}},
      {"TSelectProcessForm", &selectProcess, {"cbSTYear", "ListBox1", "btOk"}},
      {"TLoginForm", &login, {"cbLogin", "eLogin", "ePass", "btOk", "btCancel", "btConnectionSettings"}},
      {"TProgressForm",
       dynamic_cast<TProgressForm*>(App().ProgressWindow),
       {"ProcessLabel", "ProgressBar", "ProgressBar1", "StatusBar1"}},
      {"TCommonPageFrame",
       form->CommonPage.get(),
       {"gbSchoolInfo", "gbClassesInfo", "GF_GFC", "GF_GFT", "btRefresh", "btStore", "btToExcel", "miSCInfoToExcel",
        "miClassesInfoToExcel"},
       {form->CommonPage->SchoolGrid, form->CommonPage->ClassesGrid}},
      {"TGridFrame", form->CommonPage->SchoolGrid, {"VirtualDGrid", "TreePopupMenu", "miCopy", "miPaste", "miComent"}},
      {"TResultsPageFrame",
       results,
       {"pDataTools", "btRefresh", "btStore", "btToExcel", "btSelectPeriod", "btSelectClass", "selInfoClass",
        "selInfoPeriod", "pObjectsOps", "btAddObject", "btDelObject", "lProcess", "pMain", "tabsMain"},
       [&] {
         // Besides the views, the two tree frames are inner: "btSelectClass" and "btSelectPeriod"
         // exist in the results page and again in the trees, and only the page's own may count.
         std::set<const QObject*> inner = views;
         inner.insert({results->PeriodTree, results->ClassTree});
         return inner;
       }()},
      {"TPeriodsTreeFrame", results->PeriodTree, {"ObjectsTree", "btSelectPeriod", "btCancel"}},
      {"TClassesTreeFrame", results->ClassTree, {"ObjectsTree", "btSelectClass", "btCancel"}},
      {"TGridFormFrame", view, {"VG", "pTop", "TreePopupMenu"}},
      {"TExportDataPageFrame",
       form->ExportPage.get(),
       {"pTop", "pParams", "btSendData", "btExportData", "btImportFile", "pSelected", "selInfoClass", "selInfoPeriod",
        "pCheckData", "btCheckStatus", "pInportData", "btImportSchoolers", "btSettings", "RF", "miCheckAll",
        "miClearChecks"}},
      {"TServSettingsForm",
       &ServSettingsForm(),
       {"eAddr", "ePort", "udPort", "eTimeOut", "udTimeOut", "gbUseProxy", "eProxy", "eProxyPort", "udProxyPort",
        "gbProxyAuth", "eProxyLogin", "eProxyPassword", "JvSpeedButton2"}},
      {"TStudent1CardForm", card("id1_1st"), QStringList{"eQ1", "eQ2", "eQ5"} + Series("chkQ", 13, 42)},
      {"TStudent2CardForm", card("id2_2st"), QStringList{"eQ1", "eQ2", "eQ5"} + Series("chkQ", 13, 43)},
      {"TStudent3CardForm", card("id3_3st"), QStringList{"eQ1", "eQ2", "eQ5"} + Series("chkQ", 13, 43)},
      {"TStudent1SDCardForm", card("sd_1st"), {"eQ1", "eQ2"}},
      {"TParentAnketForm", card("id1_parents"), Series("chkQ13_", 1, 10) + Series("chkQ18_", 1, 7)},
      {"TParentAnketSDForm", card("sd_parents"), Series("chkQ15_", 1, 12) + Series("chkQ18_", 1, 7)},
      {"TAnkStudent2Form", card("id2_2st_a"), Series("rsf_", 0, 20)},
      {"TAnkStudent3Form", card("id3_3st_a"), Series("rsf_", 0, 20)},
      {"TSelfyStudentForm", selfy, Series("rsf_", 0, 11)},
      {"TRadioSelectorFrame", selfy->findChild<QObject*>("rsf_0"), {"lTop", "radio", "lBottom"}},
  };
  // Every window is checked even after a failure, each message naming the window and the name.
  for (const TNamedWindow& window : windows) ExpectNamed(window);

  // The main window's tab bar is the one with the three pages.
  auto* mainTabs = form->findChild<QTabBar*>("tabsMain", Qt::FindDirectChildrenOnly);
  // FindDirectChildrenOnly keeps the search to the main window's own children, not the results
  // page's "tabsMain".
  ASSERT_NE(mainTabs, nullptr);
  EXPECT_EQ(mainTabs, form->tabsMain);
  // A search from the results page, at any depth, must reach its own tab bar.
  EXPECT_EQ(results->findChild<QTabBar*>("tabsMain"), results->tabsMain);
}
