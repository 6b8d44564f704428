// The pages of the running program when a part under them fails: a proxy
// answering in place of the service, a database that has gone away.  No
// button lets an error out of its handler, and what the operator loads or
// updates shows on every page at once.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTabBar>
#include <QTreeWidget>
#include <functional>

#include "DemoRunner.h"
#include "ExchangeTestSupport.h"
#include "ShellTestSupport.h"
#include "TestSupport.h"
#include "catalogue/uObjsManager.h"
#include "exchange/wExportDataPageFrame.h"
#include "exchange/wServSettings.h"
#include "exchange_formats/uExchangeArchive.h"
#include "exchange_formats/uExchangePackages.h"
#include "forms/uGridValueCell.h"
#include "forms/wTALVEX_QBASE.h"
#include "pages/wClassesTreeFrame.h"
#include "pages/wCommonPageFrame.h"
#include "pages/wResultsPageFrame.h"
#include "platform/uAppGlobals.h"
#include "platform/uDesktop.h"
#include "store/uTALVEXDB.h"

namespace {
const char* const kClass = "cls_5081_1a";
const char* const kMaths = "talv_02";
const char* const kMathsTask = "ind_talvo_2.2.1.";

// One package of the demo school's class 01А with one pupil, as another
// workstation saves it.
QByteArray ClassPackage() {
  TFormDataPackage p{"p_id1", "talv_01", kClass, "month_2018_4", {}, {}, {}};
  p.Objects.push_back({kClass,
                       "objects.EduClass",
                       {{"code", "", "string", "01А", "01А"},
                        {"caption", "", "string", "1А", "1А"},
                        {"school", "", "object:EduObject", "scid_5081", ""}}});
  p.Objects.push_back({"std_5081_1a_01", "objects.EduStudent", {{"caption", "", "string", "Иванов Иван", ""}}});
  p.Relations = FormRelations(p.Objects, "is_student_of");
  return WriteFormDataPackage(p);
}

class FailingPartsTest : public TDemoWorkstationTest {
 protected:
  void SetUp() override {
    SetFileLauncher([](const QString&) { return true; });
  }
  void TearDown() override {
    SetFileLauncher(nullptr);
    TDemoWorkstationTest::TearDown();
  }
  std::unique_ptr<TMainForm> Start() { return StartLoggedInAsDemoSchool(Data, Demo.Port, Dialogs.Recorder); }
  static TDObject* Object(const QString& name) { return App().ObjsManager->FindObjectByName(name); }
  // The class codes of the school page's class list.
  static QStringList SchoolPageClasses(TCommonPageFrame* page) {
    QStringList codes;
    for (const auto& [row, object] : page->ClassRows) codes << object->Text("code");
    codes.sort();
    return codes;
  }
  static QStringList PanelClasses(TClassesTreeFrame* panel) {
    QStringList names;
    for (int i = 0; i < panel->ObjectsTree->topLevelItemCount(); ++i)
      names << panel->ObjectsTree->topLevelItem(i)->text(0);
    return names;
  }
  // The mathematics form, its tab shown.
  static TTALVEX_QBASE* ShowMaths(TResultsPageFrame* page) {
    for (int tab = 0; tab < page->tabsMain->count(); ++tab)
      if (page->ViewOfTab(tab)->objectName() == kMaths) {
        page->tabsMain->setCurrentIndex(tab);
        return page->ViewOfTab(tab);
      }
    return nullptr;
  }
  QString WriteArchive() {
    const QString file = Files.File("class.7z");
    WriteFileBytes(file, BuildExchangeArchive({ClassPackage()}));
    return file;
  }

  TTempFolder Data;
  TTempFolder Files;
};

// A server answering everything with a proxy's error page and status 200.
class TProxyPage {
 public:
  TProxyPage() {
    const auto answer = [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<html>proxy error</html>", "text/html");
    };
    Server.Server.Get(".*", answer);
    Server.Server.Post(".*", answer);
    Server.Start();
  }
  TTestServer Server;
};
}  // namespace

// Classes loaded from a file, and then those of the update from the
// service, are on "Общие сведения" and in the class panel at once, without
// a restart and without opening the panel first.
TEST_F(FailingPartsTest, LoadedAndUpdatedClassesShowAtOnce) {
  std::unique_ptr<TMainForm> form = Start();
  ASSERT_TRUE(form->ExportPage);
  EXPECT_EQ(SchoolPageClasses(form->CommonPage.get()), QStringList());
  EXPECT_EQ(PanelClasses(form->ResultsPage->ClassTree), QStringList());

  form->tabsMain->setCurrentIndex(2);
  Dialogs.Recorder.Messages.clear();
  Dialogs.Recorder.FileAnswers.push_back(WriteArchive());
  form->ExportPage->btImportFile->click();
  EXPECT_EQ(MessageTexts(), QStringList{"Исмпорт завершен"});
  ASSERT_NE(Object(kClass), nullptr);
  EXPECT_EQ(SchoolPageClasses(form->CommonPage.get()), QStringList{"01А"});
  EXPECT_EQ(PanelClasses(form->ResultsPage->ClassTree), QStringList{"01А (1А класс)"});
  form->tabsMain->setCurrentIndex(0);
  SaveScreenshot(form.get(), "loaded_classes");

  form->tabsMain->setCurrentIndex(2);
  Dialogs.Recorder.Messages.clear();
  form->ExportPage->btImportSchoolers->click();
  ASSERT_FALSE(Dialogs.Recorder.Messages.empty());
  EXPECT_TRUE(Dialogs.Recorder.Messages.back().Text.startsWith("Обновление данных завершено"))
      << MessageTexts().join(" | ");
  EXPECT_EQ(SchoolPageClasses(form->CommonPage.get()), (QStringList{"01А", "01Б", "02А", "03А"}));
  EXPECT_EQ(PanelClasses(form->ResultsPage->ClassTree).size(), 2)
      << PanelClasses(form->ResultsPage->ClassTree).join(", ");
}

// Every button of the three pages, pressed while the service is replaced by
// a proxy's error page and then while the database has gone away: no error
// leaves a handler, the exchange buttons say what failed, and the program
// works again once the database is back.
TEST_F(FailingPartsTest, EveryButtonSurvivesAFailingServiceAndStore) {
  std::unique_ptr<TMainForm> form = Start();
  ASSERT_TRUE(form->ExportPage);
  TCommonPageFrame* school = form->CommonPage.get();
  TResultsPageFrame* results = form->ResultsPage.get();
  TExportDataPageFrame* exchange = form->ExportPage.get();
  form->tabsMain->setCurrentIndex(2);
  exchange->btImportSchoolers->click();
  form->tabsMain->setCurrentIndex(1);
  results->btSelectClass->click();
  results->ClassTree->SelectClass(Object(kClass));
  results->ClassTree->btSelectClass->click();
  ASSERT_EQ(results->CurrentClass, Object(kClass));
  const QString archive = WriteArchive();

  struct TButton {
    const char* Name;
    std::function<void()> Press;
    bool AsksTheService;
  };
  const std::vector<TButton> buttons = {
      {"Общие сведения: Обновить", [&] { school->btRefresh->click(); }, false},
      {"Общие сведения: Сохранить", [&] { school->btStore->click(); }, false},
      {"Общие сведения: карточка в Excel", [&] { school->miSCInfoToExcel->trigger(); }, false},
      {"Общие сведения: классы в Excel", [&] { school->miClassesInfoToExcel->trigger(); }, false},
      {"вкладка Образовательные результаты", [&] { form->tabsMain->setCurrentIndex(1); }, false},
      {"Период", [&] { results->btSelectPeriod->click(); }, false},
      {"Класс", [&] { results->btSelectClass->click(); }, false},
      {"Выбрать класс", [&] { results->ClassTree->btSelectClass->click(); }, false},
      {"вкладка Математика", [&] { ShowMaths(results); }, false},
      {"ввод значения",
       [&] {
         TTALVEX_QBASE* maths = ShowMaths(results);
         maths->ValueCellAt(maths->PupilRows().at(0), maths->ColumnByName(kMathsTask)->Item)
             ->AssignValue(TFormValue::Number(1));
       },
       false},
      {"Результаты: Сохранить", [&] { results->btStore->click(); }, false},
      {"Результаты: Обновить", [&] { results->btRefresh->click(); }, false},
      {"Результаты: В Excel", [&] { results->btToExcel->click(); }, false},
      {"вкладка Список класса", [&] { results->tabsMain->setCurrentIndex(0); }, false},
      {"Добавить", [&] { results->btAddObject->click(); }, false},
      {"Удалить", [&] { results->btDelObject->click(); }, false},
      {"вкладка Обмен данными", [&] { form->tabsMain->setCurrentIndex(2); }, false},
      {"Отметить все", [&] { exchange->miCheckAll->trigger(); }, false},
      {"Отправить", [&] { exchange->btSendData->click(); }, true},
      {"Проверить", [&] { exchange->btCheckStatus->click(); }, true},
      {"обновить список классов", [&] { exchange->btImportSchoolers->click(); }, true},
      {"Выгрузить",
       [&] {
         Dialogs.Recorder.FileAnswers.push_back(Files.File("saved.7z"));
         exchange->btExportData->click();
       },
       false},
      {"Загрузить",
       [&] {
         Dialogs.Recorder.FileAnswers.push_back(archive);
         exchange->btImportFile->click();
       },
       false},
      {"Настройки",
       [&] {
         OnNextDialog<TServSettingsForm>([](TServSettingsForm* dialog) { dialog->btOk->click(); });
         exchange->btSettings->click();
       },
       false},
      {"Снять отметки", [&] { exchange->miClearChecks->trigger(); }, false},
      {"вкладка Общие сведения", [&] { form->tabsMain->setCurrentIndex(0); }, false},
  };

  TProxyPage proxy;
  const struct {
    const char* Name;
    std::function<void()> Break;
    std::function<void()> Mend;
  } failures[] = {
      {"proxy page in place of the service",
       [&] {
         App().RequestManager->SetPort(proxy.Server.Port);
         ServiceSettings().ServicePort = proxy.Server.Port;
       },
       [&] {
         App().RequestManager->SetPort(Demo.Port);
         ServiceSettings().ServicePort = Demo.Port;
       }},
      {"database gone", [] { App().Store->Disconnect(); }, [] { App().Store->Connect(); }},
  };
  for (const auto& failure : failures) {
    SCOPED_TRACE(failure.Name);
    failure.Break();
    for (const TButton& button : buttons) {
      SCOPED_TRACE(button.Name);
      Dialogs.Recorder.Messages.clear();
      try {
        button.Press();
        QApplication::processEvents();
      } catch (const std::exception& error) {
        ADD_FAILURE() << "left the handler: " << error.what();
        continue;
      }
      if (!button.AsksTheService || failure.Name != std::string("proxy page in place of the service")) continue;
      // The question about incomplete forms before a send is no report of the failure.
      std::erase_if(Dialogs.Recorder.Messages, [](const auto& m) { return !m.Choices.isEmpty(); });
      EXPECT_EQ(Dialogs.Recorder.Messages.size(), 1u) << MessageTexts().join(" | ");
      if (Dialogs.Recorder.Messages.empty()) continue;
      std::printf("[%s] %s\n", button.Name, MessageTexts().join(" | ").toUtf8().constData());
      EXPECT_TRUE(MessageTexts()[0].contains("<html>proxy error</html>")) << MessageTexts()[0];
    }
    failure.Mend();
  }
  // Back to work: the class list reads from the database again.
  form->tabsMain->setCurrentIndex(0);
  school->btRefresh->click();
  EXPECT_TRUE(SchoolPageClasses(school).contains("01А"));
  EXPECT_TRUE(form->isVisible());
}
