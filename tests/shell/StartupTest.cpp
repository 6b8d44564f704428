// The whole program offscreen: the process dialog, the login against the demo
// service, the pages, a class chosen, a value entered in the mathematics form
// and stored, and a second start that finds the value again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

#include "ExchangeTestSupport.h"
#include "ShellTestSupport.h"
#include "catalogue/uObjsManager.h"
#include "catalogue/uPeriodsManager.h"
#include "forms/uGridValueCell.h"
#include "forms/wTALVEX_QBASE.h"
#include "pages/wClassesTreeFrame.h"
#include "pages/wCommonPageFrame.h"
#include "pages/wResultsPageFrame.h"
#include "platform/uClock.h"
#include "platform/uDialogs.h"
#include "shell/wLoginForm.h"
#include "shell/wMainForm.h"
#include "shell/wSelectProcessForm.h"

namespace {
// kMaths is matched against each tab view's objectName in Maths(), and kIndicator is looked up
// with ColumnByName to find the column that the test fills and reads back.
const char* const kMaths = "talv_02";
const char* const kIndicator = "ind_talvo_2.2.1.";

// The base fixture supplies the in-process demo service, the recorded dialogs and the fixed clock.
// SetUp aims the program at this fixture's own folder, so both starts in the test share one store.
class StartupTest : public TDemoWorkstationTest {
 protected:
  // The fixed day is handed to the base fixture's clock scope. The test then expects the results
  // page to show "Апрель 2018" as its period.
  StartupTest() : TDemoWorkstationTest(QDate(2018, 3, 15)) {}  // school year 2017/2018 preselected
  void SetUp() override {
    // AppDir and TALVSrv.ini have to be in place before Start, because the login step reads the
    // service address from this folder. The port comes from Demo, so the request reaches the demo
    // service in this process.
    App().AppDir = Folder.Path();
    WriteFileBytes(Folder.File("TALVSrv.ini"),
                   QStringLiteral("[RDService]\r\nAddr=127.0.0.1\r\nPort=%1\r\n").arg(Demo.Port).toLatin1());
  }

  // Starts the program's main window: the first process in the dialog, then
  // the login dialog answered by `login`.
  std::unique_ptr<TMainForm> Start(std::function<void(TLoginForm*)> login) {
    // The login answer must be queued before processEvents. That call runs the deferred login, and
    // the zero-delay timer set by OnNextDialog then fires from inside the login dialog's exec().
    auto form = StartMainWindowOnFirstProcess();
    OnNextDialog<TLoginForm>(std::move(login));
    QApplication::processEvents();  // the deferred login
    return form;
  }

  // The classes and pupils of the school as the data exchange brings them in.
  void AddClassOfPupils(int pupils) {
    // This needs a logged-in school, because the class is related to App().CurrentSchool. With
    // pupils = 3 it stores std_01a_1 to std_01a_3 with idx 1 to 3, each related to class
    // cls_5081_01a (code "01А") from SchoolYearStart.
    TTALVEXDB* store = App().Store;
    TDObject* cls = App().ObjsManager->FindClass("objects.EduClass")->NewObject("cls_5081_01a");
    cls->FieldByName("code")->SetValue("01А");
    cls->FieldByName("caption")->SetValue("1 «А»");
    cls->Store();
    store->AddRelation("is_class_of", cls, App().CurrentSchool, store->SchoolYearStart);
    for (int i = 1; i <= pupils; ++i) {
      TDObject* pupil = App().ObjsManager->FindClass("objects.EduStudent")->NewObject(QString("std_01a_%1").arg(i));
      pupil->FieldByName("idx")->SetValue(i);
      pupil->FieldByName("caption")->SetValue(QString("Ученик %1").arg(i));
      pupil->Store();
      store->AddRelation("is_student_of", pupil, cls, store->SchoolYearStart);
    }
  }

  // Selecting the tab is a side effect that callers rely on. If no tab's view is named kMaths, the
  // function returns nullptr and leaves the current tab as it was.
  static TTALVEX_QBASE* Maths(TResultsPageFrame* page) {
    for (int tab = 0; tab < page->tabsMain->count(); ++tab)
      if (page->ViewOfTab(tab)->objectName() == kMaths) {
        page->tabsMain->setCurrentIndex(tab);
        return page->ViewOfTab(tab);
      }
    return nullptr;
  }
  // pupilRow indexes PupilRows(), so row 0 is the first pupil row of the view.
  static TGridValueCell* MathsCell(TTALVEX_QBASE* view, int pupilRow) {
    return view->ValueCellAt(view->PupilRows().at(pupilRow), view->ColumnByName(kIndicator)->Item);
  }
  // Every top-level item whose text starts with code becomes current in turn, so the last match
  // wins. With no match the tree's selection is left unchanged, but the select button is still
  // clicked.
  static void ChooseClass(TResultsPageFrame* page, const QString& code) {
    page->btSelectClass->click();
    for (int i = 0; i < page->ClassTree->ObjectsTree->topLevelItemCount(); ++i)
      if (page->ClassTree->ObjectsTree->topLevelItem(i)->text(0).startsWith(code))
        page->ClassTree->ObjectsTree->setCurrentItem(page->ClassTree->ObjectsTree->topLevelItem(i));
    page->ClassTree->btSelectClass->click();
  }

  // Folder outlives the first form's scope in the test, so the second start opens the same
  // database and finds what the first one stored.
  TTempFolder Folder;
};
}  // namespace

TEST_F(StartupTest, LogInEnterAValueSaveAndFindItOnTheNextStart) {
  {
    std::unique_ptr<TMainForm> form = Start([this](TLoginForm* dialog) {
      dialog->eLogin->setText("sch5081");
      dialog->ePass->setText("kolokol17");
      SaveScreenshot(dialog, "login_dialog");
      Dialogs.Recorder.Answers = {TMsgResult::Yes};  // "is this your school?"
      dialog->btOk->click();
    });
    // The demo login answered "Yes" should leave scid_5081 as the current school. The main window
    // should open on tab 1, the results page, with the school page hidden.
    ASSERT_NE(App().CurrentSchool, nullptr);
    EXPECT_EQ(App().CurrentSchool->Name, "scid_5081");
    ASSERT_TRUE(form->CommonPage);
    ASSERT_TRUE(form->ResultsPage);
    EXPECT_EQ(form->tabsMain->currentIndex(), 1);
    EXPECT_TRUE(form->ResultsPage->isVisible());
    EXPECT_FALSE(form->CommonPage->isVisible());
    TResultsPageFrame* page = form->ResultsPage.get();
    EXPECT_EQ(page->selInfoPeriod->text(), "Апрель 2018");

    // The class is written straight into the store, so the school page must LoadClasses before it
    // lists it. Only then is the class offered by ChooseClass.
    AddClassOfPupils(3);
    form->tabsMain->setCurrentIndex(0);
    form->CommonPage->LoadClasses();
    SaveScreenshot(form.get(), "school_page");
    form->tabsMain->setCurrentIndex(1);
    ChooseClass(page, "01А");
    ASSERT_NE(page->CurrentClass, nullptr);
    EXPECT_EQ(page->selInfoClass->text(), "01А\" (1 «А»)");
    TTALVEX_QBASE* maths = Maths(page);
    ASSERT_NE(maths, nullptr);
    ASSERT_EQ(maths->PupilRows().size(), 3u);
    // Pupils 0 and 2 get 1 and 0 and pupil 1 stays empty. Storing must clear the view's modified
    // flag.
    MathsCell(maths, 0)->AssignValue(TFormValue::Number(1));
    MathsCell(maths, 2)->AssignValue(TFormValue::Number(0));
    page->btStore->click();
    EXPECT_FALSE(maths->IsModified());
    SaveScreenshot(form.get(), "results_page");

    // Going to the school page and back reloads nothing: an unsaved value stays.
    MathsCell(maths, 1)->AssignValue(TFormValue::Number(1));
    // This switches to the school page and back with an unsaved value in pupil 1's cell. The view
    // must still report itself modified, which shows the page was not reloaded.
    form->tabsMain->setCurrentIndex(0);
    EXPECT_TRUE(form->CommonPage->isVisible());
    form->tabsMain->setCurrentIndex(1);
    EXPECT_TRUE(maths->IsModified());

    // Closing asks about it, naming the form; "No" leaves it unsaved.
    Dialogs.Recorder.Messages.clear();
    // The single answer "No" goes to the save question that form.reset() raises while closing.
    // Exactly one message is expected, and the store must be closed afterwards.
    Dialogs.Recorder.Answers = {TMsgResult::No};
    form.reset();
    ASSERT_EQ(Dialogs.Recorder.Messages.size(), 1u);
    EXPECT_EQ(Dialogs.Recorder.Messages[0].Text,
              "В форме 'Математика'имеются несохраненные данные.\nВыполнить их сохранение?");
    EXPECT_EQ(Dialogs.Recorder.Messages[0].Caption, "Внимание");
    EXPECT_EQ(App().Store, nullptr);
  }

  // The second start knows the school: no typing, no request.
  Demo.Service.Stop();
  // Clearing the messages means the later empty check covers only the second start.
  Dialogs.Recorder.Messages.clear();
  // With the demo service stopped, this login can only succeed from what the first start
  // remembered. The login field must come prefilled with sch5081.
  std::unique_ptr<TMainForm> form = Start([](TLoginForm* dialog) {
    EXPECT_EQ(dialog->eLogin->text(), "sch5081");
    dialog->btOk->click();
  });
  ASSERT_TRUE(form->ResultsPage);
  EXPECT_TRUE(Dialogs.Recorder.Messages.empty());
  ChooseClass(form->ResultsPage.get(), "01А");
  TTALVEX_QBASE* maths = Maths(form->ResultsPage.get());
  ASSERT_NE(maths, nullptr);
  ASSERT_EQ(maths->PupilRows().size(), 3u);
  const PVirtualAxisItem column = maths->ColumnByName(kIndicator)->Item;
  // Rows 0 and 2 show the stored 1 and 0. Row 1 is empty because the close answered "No" to saving
  // it.
  EXPECT_EQ(maths->DisplayText(maths->PupilRows()[0], column), "1");
  EXPECT_EQ(maths->DisplayText(maths->PupilRows()[1], column), "");  // closed without saving
  EXPECT_EQ(maths->DisplayText(maths->PupilRows()[2], column), "0");
}
