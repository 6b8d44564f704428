// The whole job offscreen against the demo service: log in, update the
// classes and pupils, enter results in a form and in an input card, send
// them, see them loaded, save the archive, and load it on a second, empty
// database, where the class, its pupils and every value are found again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

#include "DemoRunner.h"
#include "ExchangeTestSupport.h"
#include "ShellTestSupport.h"
#include "TestSupport.h"
#include "catalogue/uObjsManager.h"
#include "exchange/wExportDataPageFrame.h"
#include "forms/cards/wInputCard.h"
#include "forms/uGridValueCell.h"
#include "forms/wCardControls.h"
#include "forms/wTALVEX_OBJLIST.h"
#include "forms/wTALVEX_QBASE.h"
#include "pages/wClassesTreeFrame.h"
#include "pages/wResultsPageFrame.h"
#include "platform/uAppGlobals.h"
#include "platform/uClock.h"
#include "platform/uDialogs.h"
#include "shell/wLoginForm.h"
#include "shell/wMainForm.h"
#include "shell/wSelectProcessForm.h"

namespace {
const char* const kMaths = "talv_02";
const char* const kIndicator = "ind_talvo_2.2.1.";
const char* const kParents = "talv_08";  // the parents' questionnaire, entered through its card
const char* const kEducation = "ind_talvo_8.1.";

class ExchangeJobTest : public TDemoWorkstationTest {
 protected:
  // The first process of the dialog on a database in `folder`, logged in as sch5081.
  std::unique_ptr<TMainForm> Start(TTempFolder& folder) {
    return StartLoggedInAsDemoSchool(folder, Demo.Port, Dialogs.Recorder);
  }
  // Class 01А of the demo school, chosen in the results page's class panel.
  static void ChooseFirstClass(TResultsPageFrame* page) {
    TDObject* cls = App().ObjsManager->FindObjectByName("cls_5081_1a");
    ASSERT_NE(cls, nullptr);
    page->btSelectClass->click();  // opens the class panel
    ASSERT_TRUE(page->ClassTree->isVisible());
    QTreeWidgetItem* node = page->ClassTree->FindClassNode(cls);
    ASSERT_NE(node, nullptr) << "the class is not in the school's list";
    page->ClassTree->ObjectsTree->setCurrentItem(node);
    page->ClassTree->btSelectClass->click();
    ASSERT_EQ(page->CurrentClass, cls);
  }
  // The view of a form, its tab shown.
  static TTALVEX_QBASE* ShowForm(TResultsPageFrame* page, const char* form) {
    for (int tab = 0; tab < page->tabsMain->count(); ++tab)
      if (page->ViewOfTab(tab)->objectName() == form) {
        page->tabsMain->setCurrentIndex(tab);
        return page->ViewOfTab(tab);
      }
    return nullptr;
  }
  static TTALVEX_QBASE* Maths(TResultsPageFrame* page) { return ShowForm(page, kMaths); }
  // Opens the card of a pupil as the operator does: a click on the pupil's
  // row, then Enter; `fill` runs inside the shown card.
  static void OpenCardOf(TTALVEX_OBJLIST* view, int pupilRow, std::function<void(TParentAnketForm*)> fill) {
    const PVirtualAxisItem row = view->PupilRows().at(pupilRow);
    const QRect cell = ToQRect(view->VG->GetCellRect(row, view->ColumnByName(kEducation)->Item));
    ASSERT_TRUE(cell.isValid()) << "the pupil's cell is not on screen";
    QTest::mouseClick(view->VG, Qt::LeftButton, {}, cell.center());
    ASSERT_EQ(view->VG->FocusedRow, row);
    bool shown = false;
    OnNextDialog<TParentAnketForm>([&shown, fill](TParentAnketForm* card) {
      shown = true;
      fill(card);
    });
    QTest::keyClick(view->VG, Qt::Key_Return);
    EXPECT_TRUE(shown);
  }
  // The indicator answered by a control of a card.
  static QString IndicatorOf(TSetParamsForm* card, const QString& controlName) {
    for (const QString& indicator : card->Indicators())
      if (card->Control(indicator) && card->Control(indicator)->objectName() == controlName) return indicator;
    return QString();
  }
  static TGridValueCell* MathsCell(TTALVEX_QBASE* view, int pupilRow) {
    return view->ValueCellAt(view->PupilRows().at(pupilRow), view->ColumnByName(kIndicator)->Item);
  }

  TTempFolder First;
  TTempFolder Second;
  TTempFolder Files;
};
}  // namespace

TEST_F(ExchangeJobTest, SendCheckSaveAndLoadOnAnotherDatabase) {
  const QString archive = Files.Path() + "class.7z";
  const QStringList sent = {kMaths, kParents};
  QString className;
  QStringList pupilNames;
  QString reasonIndicator;  // the first box of question 13)
  {
    std::unique_ptr<TMainForm> form = Start(First);
    ASSERT_TRUE(form->ExportPage);
    TResultsPageFrame* results = form->ResultsPage.get();
    TExportDataPageFrame* exchange = form->ExportPage.get();

    // The classes and pupils come from the service for the results page's period.
    form->tabsMain->setCurrentIndex(2);
    ASSERT_NE(exchange->CurrentPeriod, nullptr);
    Dialogs.Recorder.Messages.clear();
    exchange->btImportSchoolers->click();
    ASSERT_FALSE(Dialogs.Recorder.Messages.empty());
    EXPECT_TRUE(Dialogs.Recorder.Messages.back().Text.startsWith("Обновление данных завершено"))
        << MessageTexts().join(" | ").toStdString();

    form->tabsMain->setCurrentIndex(1);
    ChooseFirstClass(results);
    ASSERT_NE(results->CurrentClass, nullptr);
    className = results->CurrentClass->Name;
    TTALVEX_QBASE* maths = Maths(results);
    ASSERT_NE(maths, nullptr);
    for (const PVirtualAxisItem row : maths->PupilRows()) pupilNames << maths->RowObject(row)->Name;
    ASSERT_GE(pupilNames.size(), 2);
    MathsCell(maths, 0)->AssignValue(TFormValue::Number(1));
    MathsCell(maths, 1)->AssignValue(TFormValue::Number(0));
    results->btStore->click();
    ASSERT_FALSE(maths->IsModified());

    // The parents' questionnaire of the first pupil, answered in its card.
    auto* parents = dynamic_cast<TTALVEX_OBJLIST*>(ShowForm(results, kParents));
    ASSERT_NE(parents, nullptr);
    OpenCardOf(parents, 0, [&](TParentAnketForm* card) {
      EXPECT_TRUE(card->lbPupil->text().startsWith(App().ObjsManager->FindObjectByName(pupilNames[0])->Text("caption")))
          << card->lbPupil->text().toStdString();
      auto* education = card->findChild<TRadioGroup*>("rgQ1");
      auto* reason = card->findChild<QCheckBox*>("chkQ13_1");
      ASSERT_TRUE(education && reason);
      education->Button(2)->click();
      reason->click();
      reasonIndicator = IndicatorOf(card, "chkQ13_1");
      card->btOk->click();
    });
    ASSERT_FALSE(reasonIndicator.isEmpty());
    const PVirtualAxisItem first = parents->PupilRows()[0];
    EXPECT_EQ(parents->ValueCellAt(first, parents->ColumnByName(kEducation)->Item)->CellValue(), TFormValue::Number(2));
    EXPECT_EQ(parents->ValueCellAt(first, parents->ColumnByName(reasonIndicator)->Item)->CellValue(),
              TFormValue::Number(1));
    results->btStore->click();
    ASSERT_FALSE(parents->IsModified());

    // The exchange page takes the class and period; both forms are sent.
    form->tabsMain->setCurrentIndex(2);
    EXPECT_EQ(exchange->CurrentClass, results->CurrentClass);
    EXPECT_EQ(exchange->CurrentPeriod, results->CurrentPeriod);
    for (const QString& name : sent) {
      ASSERT_TRUE(exchange->FormNames().contains(name)) << name.toStdString();
      exchange->SetChecked(name, true);
    }
    Dialogs.Recorder.Messages.clear();
    exchange->btSendData->click();
    exchange->btCheckStatus->click();
    // Forms with pupils still without results are asked about once ("Отправить всё равно" is the first answer).
    ASSERT_EQ(MessageTexts().size(), 2) << MessageTexts().join(" | ").toStdString();
    EXPECT_TRUE(MessageTexts()[0].startsWith("Не все отмеченные формы готовы к отправке:")) << MessageTexts()[0];
    EXPECT_EQ(MessageTexts()[1],
              "Данные успешно отправлены. Для проверки текущего статуса используйте "
              "кнопку \"Проверить\".");
    for (const QString& name : exchange->FormNames()) {
      const TFormServiceState state = exchange->FormState(name);
      EXPECT_EQ(state.StateText(), sent.contains(name) ? "Данные загружены" : "Данные не загружены")
          << name.toStdString();
      EXPECT_EQ(state.UpdateTime.isEmpty(), !sent.contains(name)) << name.toStdString();
    }
    SaveScreenshot(form.get(), "exchange_page");

    Dialogs.Recorder.FileAnswers.push_back(archive);
    exchange->btExportData->click();
    int exitCode = -1;
    RunProgram("7zz", {"t", archive}, &exitCode);
    EXPECT_EQ(exitCode, 0);
  }
  ResetAppGlobals();

  // A second, empty database: the same school logs in and loads the archive,
  // with no update from the service; the class, its pupils and the values
  // are there for the same period.
  std::unique_ptr<TMainForm> form = Start(Second);
  ASSERT_TRUE(form->ExportPage);
  form->tabsMain->setCurrentIndex(2);
  EXPECT_TRUE(form->ExportPage->btImportFile->isEnabled());
  Dialogs.Recorder.Messages.clear();
  Dialogs.Recorder.FileAnswers.push_back(archive);
  form->ExportPage->btImportFile->click();
  EXPECT_EQ(MessageTexts(), QStringList{"Исмпорт завершен"});

  form->tabsMain->setCurrentIndex(1);
  ChooseFirstClass(form->ResultsPage.get());
  ASSERT_NE(form->ResultsPage->CurrentClass, nullptr);
  EXPECT_EQ(form->ResultsPage->CurrentClass->Name, className);
  TTALVEX_QBASE* maths = Maths(form->ResultsPage.get());
  ASSERT_NE(maths, nullptr);
  QStringList loadedNames;
  for (const PVirtualAxisItem row : maths->PupilRows()) loadedNames << maths->RowObject(row)->Name;
  ASSERT_EQ(loadedNames, pupilNames);
  const PVirtualAxisItem column = maths->ColumnByName(kIndicator)->Item;
  EXPECT_EQ(maths->DisplayText(maths->PupilRows()[0], column), "1");
  EXPECT_EQ(maths->DisplayText(maths->PupilRows()[1], column), "0");

  // The card shows the answers given on the first database.
  auto* parents = dynamic_cast<TTALVEX_OBJLIST*>(ShowForm(form->ResultsPage.get(), kParents));
  ASSERT_NE(parents, nullptr);
  OpenCardOf(parents, 0, [](TParentAnketForm* card) {
    auto* education = card->findChild<TRadioGroup*>("rgQ1");
    auto* reason = card->findChild<QCheckBox*>("chkQ13_1");
    ASSERT_TRUE(education && reason);
    EXPECT_EQ(education->ItemIndex(), 2);
    EXPECT_TRUE(reason->isChecked());
    auto* other = card->findChild<QCheckBox*>("chkQ13_2");
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->isChecked());
    card->btCancel->click();
  });
  EXPECT_FALSE(parents->IsModified());
}
