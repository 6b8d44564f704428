// The whole job offscreen against the demo service: log in, update the
// classes and pupils, enter a result, send it, see it loaded, save the
// archive, and load it on a second, empty database.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

#include "DemoRunner.h"
#include "ExchangeTestSupport.h"
#include "ShellTestSupport.h"
#include "TestSupport.h"
#include "catalogue/uObjsManager.h"
#include "exchange/wExportDataPageFrame.h"
#include "forms/uGridValueCell.h"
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

class ExchangeJobTest : public ::testing::Test {
 protected:
  void TearDown() override { ResetAppGlobals(); }

  // The first process of the dialog on a database in `folder`, logged in as sch5081.
  std::unique_ptr<TMainForm> Start(TTempFolder& folder) {
    App().AppDir = folder.Path();
    WriteFileBytes(folder.File("TALVSrv.ini"),
                   QStringLiteral("[RDService]\r\nAddr=127.0.0.1\r\nPort=%1\r\n").arg(Demo.Port).toLatin1());
    auto form = std::make_unique<TMainForm>();
    form->SetLoginStep(LoginWithDialog);
    OnNextDialog<TSelectProcessForm>([](TSelectProcessForm* dialog) {
      dialog->ListBox1->setCurrentRow(0);
      dialog->btOk->click();
    });
    EXPECT_TRUE(form->Startup());
    form->resize(1280, 800);
    form->show();
    OnNextDialog<TLoginForm>([this](TLoginForm* dialog) {
      dialog->eLogin->setText("sch5081");
      dialog->ePass->setText("kolokol17");
      Dialogs.Recorder.Answers = {TMsgResult::Yes};  // "is this your school?"
      dialog->btOk->click();
    });
    QApplication::processEvents();
    return form;
  }
  // Class 01А of the demo school, chosen on the results page: the choice is
  // handed to the page as the class tree hands it.
  static void ChooseFirstClass(TResultsPageFrame* page) {
    page->ClassTree->Selected = App().ObjsManager->FindObjectByName("cls_5081_1a");
    page->OnClassSelected(page->ClassTree);
  }
  static TTALVEX_QBASE* Maths(TResultsPageFrame* page) {
    for (int tab = 0; tab < page->tabsMain->count(); ++tab)
      if (page->ViewOfTab(tab)->objectName() == kMaths) {
        page->tabsMain->setCurrentIndex(tab);
        return page->ViewOfTab(tab);
      }
    return nullptr;
  }
  static TGridValueCell* MathsCell(TTALVEX_QBASE* view, int pupilRow) {
    return view->ValueCellAt(view->PupilRows().at(pupilRow), view->ColumnByName(kIndicator)->Item);
  }
  QStringList MessageTexts() const {
    QStringList texts;
    for (const auto& m : Dialogs.Recorder.Messages) texts << m.Text;
    return texts;
  }

  TTempFolder First;
  TTempFolder Second;
  TTempFolder Files;
  TTempFolder ServiceData;
  TRunningDemo Demo{ServiceData.Path()};
  TFixedClockScope Today{QDate(2018, 4, 20)};
  TDialogsRecorderScope Dialogs;
  TServiceSettingsScope Settings;
};
}  // namespace

TEST_F(ExchangeJobTest, SendCheckSaveAndLoadOnAnotherDatabase) {
  const QString archive = Files.Path() + "class.7z";
  QString className;
  int pupils = 0;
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
    pupils = static_cast<int>(maths->PupilRows().size());
    ASSERT_GE(pupils, 2);
    MathsCell(maths, 0)->AssignValue(TFormValue::Number(1));
    MathsCell(maths, 1)->AssignValue(TFormValue::Number(0));
    results->btStore->click();
    ASSERT_FALSE(maths->IsModified());

    // The exchange page takes the class and period; the mathematics form is sent.
    form->tabsMain->setCurrentIndex(2);
    EXPECT_EQ(exchange->CurrentClass, results->CurrentClass);
    EXPECT_EQ(exchange->CurrentPeriod, results->CurrentPeriod);
    ASSERT_TRUE(exchange->FormNames().contains(kMaths));
    exchange->SetChecked(kMaths, true);
    Dialogs.Recorder.Messages.clear();
    exchange->btSendData->click();
    exchange->btCheckStatus->click();
    EXPECT_EQ(MessageTexts(), QStringList{"Данные успешно отправлены. Для проверки текущего статуса используйте "
                                          "кнопку \"Проверить\"."});
    for (const QString& name : exchange->FormNames()) {
      const TFormServiceState state = exchange->FormState(name);
      EXPECT_EQ(state.StateText(), name == kMaths ? "Данные загружены" : "Данные не загружены") << name.toStdString();
      EXPECT_EQ(state.UpdateTime.isEmpty(), name != kMaths) << name.toStdString();
    }
    SaveScreenshot(form.get(), "exchange_page");

    Dialogs.Recorder.FileAnswers.push_back(archive);
    exchange->btExportData->click();
    int exitCode = -1;
    RunProgram("7zz", {"t", archive}, &exitCode);
    EXPECT_EQ(exitCode, 0);
  }
  ResetAppGlobals();

  // A second, empty database: the same school, its lists from the service
  // (loaded relations start on the day of loading, after the period's first
  // day, so the lists give the pupils their place from September), then the
  // archive loaded.
  std::unique_ptr<TMainForm> form = Start(Second);
  ASSERT_TRUE(form->ExportPage);
  form->tabsMain->setCurrentIndex(2);
  EXPECT_TRUE(form->ExportPage->btImportFile->isEnabled());
  form->ExportPage->btImportSchoolers->click();
  Dialogs.Recorder.Messages.clear();
  Dialogs.Recorder.FileAnswers.push_back(archive);
  form->ExportPage->btImportFile->click();
  EXPECT_EQ(MessageTexts(), QStringList{"Исмпорт завершен"});

  form->ResultsPage->CheckClassLists();
  form->tabsMain->setCurrentIndex(1);
  ChooseFirstClass(form->ResultsPage.get());
  ASSERT_NE(form->ResultsPage->CurrentClass, nullptr);
  EXPECT_EQ(form->ResultsPage->CurrentClass->Name, className);
  TTALVEX_QBASE* maths = Maths(form->ResultsPage.get());
  ASSERT_NE(maths, nullptr);
  ASSERT_EQ(static_cast<int>(maths->PupilRows().size()), pupils);
  const PVirtualAxisItem column = maths->ColumnByName(kIndicator)->Item;
  EXPECT_EQ(maths->DisplayText(maths->PupilRows()[0], column), "1");
  EXPECT_EQ(maths->DisplayText(maths->PupilRows()[1], column), "0");
}
