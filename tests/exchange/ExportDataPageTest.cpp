#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include "DemoRunner.h"
#include "ExchangeTestSupport.h"
#include "StoreFixture.h"
#include "exchange/uSchoolLists.h"
#include "exchange/wExportDataPageFrame.h"
#include "exchange_formats/uExchangePackages.h"
#include "platform/uErrors.h"

namespace {
const char* const kSent = "Данные успешно отправлены. Для проверки текущего статуса используйте кнопку \"Проверить\".";

// A form of class 1А for April 2018: one pupil with one value.
QByteArray FormPackage(const QString& form, const QString& value = "1") {
  const QString cls = "cls_5081_1a";
  TFormDataPackage p{"p_id2", form, cls, "month_2018_4", {}, {}, {}};
  p.Objects.push_back({cls, "objects.EduClass", {}});
  p.Objects.push_back({"std_5081_1a_01", "objects.EduStudent", {}});
  p.Values.push_back({"ind_talvo_2.2.1.", "std_5081_1a_01", "month_2018_4", 1, value});
  p.Relations = FormRelations(p.Objects, "is_student_of");
  return WriteFormDataPackage(p);
}

class ExportDataPageTest : public ExchangeStoreFixture {
 protected:
  void SetUp() override {
    ExchangeStoreFixture::SetUp();
    Page = std::make_unique<TExportDataPageFrame>();
    Page->Store = Store.get();
    Page->RequestManager = &Service;
    for (const char* form : {"talv_01", "talv_02", "talv_03"})
      Page->AddForm(
          QString("Форма ") + form, [form] { return FormPackage(form); }, form);
    Page->ShowForms();
  }
  void TearDown() override {
    Page.reset();
    ExchangeStoreFixture::TearDown();
  }
  void PointAt(int port) {
    Service.SetHost("127.0.0.1");
    Service.SetPort(port);
  }
  // Class 1А of the demo school in April 2018.
  void ChooseClass() {
    TDObject* cls = Class("objects.EduClass")->FindByName("cls_5081_1a");
    if (!cls) cls = Class("objects.EduClass")->NewObject("cls_5081_1a");
    Page->SetContext(cls, Period("month_2018_4"));
  }
  QStringList Column(int column) const {
    QStringList texts;
    for (int i = 0; i < Page->RF->topLevelItemCount(); ++i) texts << Page->RF->topLevelItem(i)->text(column);
    return texts;
  }
  std::vector<TRecordingDialogs::TRecord>& Messages() { return Dialogs.Recorder.Messages; }

  TServiceSettingsScope Settings;
  TDialogsRecorderScope Dialogs;
  TRDataManager Service;
  std::unique_ptr<TExportDataPageFrame> Page;
};

void ExpectMessage(const TRecordingDialogs::TRecord& record, const QString& text, const QString& caption) {
  EXPECT_EQ(record.Text, text);
  EXPECT_EQ(record.Caption, caption);
  EXPECT_EQ(record.Buttons, TMsgButtons::Ok);
}
}  // namespace

// The controls with their names and texts, and what is enabled before and
// after a class and a period are chosen.
TEST_F(ExportDataPageTest, ControlsFollowTheChosenClassAndPeriod) {
  const std::pair<const char*, const char*> buttons[] = {
      {"btSendData", "Отправить"},
      {"btExportData", "Выгрузить"},
      {"btImportFile", "Загрузить"},
      {"btCheckStatus", "Проверить"},
      {"btImportSchoolers", "обновить список классов и учащихся с сервера ВЕКТА"},
      {"btSettings", "Настройки"}};
  for (const auto& [name, text] : buttons) {
    auto* button = Page->findChild<QPushButton*>(name);
    ASSERT_NE(button, nullptr) << name;
    EXPECT_EQ(button->text(), text);
  }
  EXPECT_EQ(Page->btImportFile->toolTip(), "Загрузить файл обменного формата");
  EXPECT_EQ(Page->btSettings->toolTip(), "Настройки соединения");
  const std::pair<const char*, const char*> captions[] = {{"pParamsCaption", "выгрузка данных"},
                                                          {"pSelectedCaption", "выбранные параметры"},
                                                          {"pCheckDataCaption", "статус данных"},
                                                          {"pInportDataCaption", "импорт списка учащихся"}};
  for (const auto& [name, text] : captions) {
    auto* label = Page->findChild<QLabel*>(name);
    ASSERT_NE(label, nullptr) << name;
    EXPECT_EQ(label->text(), text);
  }
  EXPECT_EQ(Page->RF->headerItem()->text(0), "Форма");
  EXPECT_EQ(Page->RF->headerItem()->text(1), "статус");
  EXPECT_EQ(Page->RF->headerItem()->text(2), "Время обновления");
  EXPECT_EQ(Page->miCheckAll->text(), "Отметить все");
  EXPECT_EQ(Page->miClearChecks->text(), "Снать отметки");

  EXPECT_EQ(Page->selInfoClass->text(), "Учебный класс не выбран");
  EXPECT_EQ(Page->selInfoPeriod->text(), "Период не выбран");
  EXPECT_TRUE(Page->selInfoClass->styleSheet().contains("red"));
  for (QWidget* part : std::initializer_list<QWidget*>{Page->btSendData, Page->btExportData, Page->pSelected,
                                                       Page->pCheckData, Page->RF})
    EXPECT_FALSE(part->isEnabled()) << part->objectName().toStdString();
  EXPECT_TRUE(Page->pInportData->isEnabled());
  EXPECT_TRUE(Page->btImportFile->isEnabled());  // a file is loaded before any class exists
  EXPECT_EQ(Column(1), (QStringList{"-", "-", "-"}));

  ChooseClass();
  EXPECT_EQ(Page->selInfoPeriod->text(), Period("month_2018_4")->Caption);
  EXPECT_TRUE(Page->selInfoPeriod->styleSheet().contains("blue"));
  EXPECT_EQ(Page->selInfoClass->text(), SelectedClassText(Page->CurrentClass));
  for (QWidget* part : std::initializer_list<QWidget*>{Page->btSendData, Page->btExportData, Page->pSelected,
                                                       Page->pCheckData, Page->RF})
    EXPECT_TRUE(part->isEnabled()) << part->objectName().toStdString();
  ASSERT_NE(Page->YearStartPeriod, nullptr);
  EXPECT_EQ(Page->YearStartPeriod->Id, "month_2017_9");
  EXPECT_EQ(Column(1), (QStringList{"Данные не загружены", "Данные не загружены", "Данные не загружены"}));

  Page->SetContext(Page->CurrentClass, nullptr);
  EXPECT_FALSE(Page->btSendData->isEnabled());
  EXPECT_EQ(Page->YearStartPeriod, nullptr);
}

// The context menu checks and clears every form; a change of class or
// period clears the checks, the same context keeps them.
TEST_F(ExportDataPageTest, ChecksAreClearedByAChangeOfContext) {
  ChooseClass();
  Page->miCheckAll->trigger();
  EXPECT_EQ(Page->FormNames(), (QStringList{"talv_01", "talv_02", "talv_03"}));
  for (const QString& form : Page->FormNames()) EXPECT_TRUE(Page->IsChecked(form));
  Page->miClearChecks->trigger();
  for (const QString& form : Page->FormNames()) EXPECT_FALSE(Page->IsChecked(form));

  Page->SetChecked("talv_02", true);
  Page->SetContext(Page->CurrentClass, Page->CurrentPeriod);
  EXPECT_TRUE(Page->IsChecked("talv_02"));
  Page->SetContext(Page->CurrentClass, Period("month_2018_3"));
  EXPECT_FALSE(Page->IsChecked("talv_02"));
}

// Send two checked forms to the demo service, then "Проверить": exactly
// those two show as loaded with their time.
TEST_F(ExportDataPageTest, SentFormsShowAsLoaded) {
  TTempFolder data;
  TRunningDemo demo(data.Path());
  PointAt(demo.Port);
  ChooseClass();
  Page->SetChecked("talv_01", true);
  Page->SetChecked("talv_03", true);

  Page->btSendData->click();
  ASSERT_EQ(Messages().size(), 1u);
  ExpectMessage(Messages()[0], kSent, "");

  Page->btCheckStatus->click();
  EXPECT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Column(1), (QStringList{"Данные загружены", "Данные не загружены", "Данные загружены"}));
  const QStringList times = Column(2);
  EXPECT_FALSE(times[0].isEmpty());
  EXPECT_TRUE(times[1].isEmpty());
  EXPECT_FALSE(times[2].isEmpty());
  EXPECT_EQ(Page->FormState("talv_03").UpdateTime, times[2]);

  // Another period of the class: states back to not loaded, checks cleared.
  Page->SetContext(Page->CurrentClass, Period("month_2018_3"));
  EXPECT_EQ(Column(2), (QStringList{"", "", ""}));
  Page->btCheckStatus->click();
  EXPECT_EQ(Column(1), (QStringList{"Данные не загружены", "Данные не загружены", "Данные не загружены"}));
}

// Each failure of a button reaches the operator with its own text.
TEST_F(ExportDataPageTest, FailuresAreToldApart) {
  PointAt(RefusedPort());
  ChooseClass();
  Page->btSendData->click();
  Page->btCheckStatus->click();
  ASSERT_EQ(Messages().size(), 2u);
  ExpectMessage(Messages()[0], "Отсутствует соединение с сервисом приема данных.", "Внимание!");
  ExpectMessage(Messages()[1], "Отсутствует соединение с сервисом приема данных.", "Внимание!");
  EXPECT_EQ(Column(1), (QStringList{"Данные не загружены", "Данные не загружены", "Данные не загружены"}));

  Messages().clear();
  TTempFolder data;
  TRunningDemo demo(data.Path());
  PointAt(demo.Port);
  Page->btSendData->click();  // nothing checked
  ASSERT_EQ(Messages().size(), 1u);
  ExpectMessage(Messages()[0], "Не выбраны данные для отправки.", "Внимание!");

  // Nothing checked: "Выгрузить" asks for no file at all.
  Page->btExportData->click();
  EXPECT_TRUE(Dialogs.Recorder.FileDialogCaptions.empty());

  // A form that cannot be read: the archive is not built and nothing is sent.
  Messages().clear();
  Page->AddForm(
      "Сломанная форма", []() -> QByteArray { throw EAppError("the form cannot be read"); }, "talv_99");
  Page->SetChecked("talv_99", true);
  Page->btSendData->click();
  ASSERT_EQ(Messages().size(), 1u);
  ExpectMessage(Messages()[0], "Не удалось запаковать архив. Повторите попытку", "Внимание!");
  EXPECT_EQ(Messages()[0].Kind, TMsgKind::Error);

  // The class and pupil update waits for a period.
  Messages().clear();
  Page->SetContext(nullptr, nullptr);
  Page->btImportSchoolers->click();
  ASSERT_EQ(Messages().size(), 1u);
  ExpectMessage(Messages()[0], kChoosePeriodFirst, "Внимание!");
}

// A click on the page without a class or period says what to choose,
// except on the class and pupil update.
TEST_F(ExportDataPageTest, ClickWithoutContextSaysWhatToChoose) {
  Page->resize(1200, 600);
  Page->show();
  const QPoint onUpdate = Page->pTop->mapTo(Page.get(), Page->pInportData->geometry().center());
  const QPoint onTree = Page->RF->geometry().center();
  Page->WMMouseActivate(onUpdate);
  EXPECT_TRUE(Messages().empty());
  Page->WMMouseActivate(onTree);
  ASSERT_EQ(Messages().size(), 1u);
  ExpectMessage(Messages()[0], kChooseClassAndPeriod, "");

  Messages().clear();
  ChooseClass();
  Page->WMMouseActivate(onTree);
  EXPECT_TRUE(Messages().empty());
}

// Save the checked forms to a file, which 7-Zip accepts, and load it back:
// the values come back and the operator is told the import is complete.
TEST_F(ExportDataPageTest, SavedArchiveLoadsBack) {
  ChooseClass();
  Page->SetChecked("talv_02", true);
  TTempFolder files;
  const QString file = files.Path() + "forms";  // the extension is added
  Page->btExportData->click();                  // the file dialog cancelled: nothing written, nothing said
  EXPECT_EQ(Dialogs.Recorder.FileDialogCaptions.size(), 1u);
  EXPECT_TRUE(Messages().empty());
  EXPECT_TRUE(QDir(files.Path()).isEmpty());
  Dialogs.Recorder.FileAnswers.push_back(file);
  Page->btExportData->click();
  ASSERT_EQ(Messages().size(), 1u);
  ExpectMessage(Messages()[0], "Данные выгружены в файл " + QDir::toNativeSeparators(file + ".7z"), "");
  ASSERT_TRUE(QFile::exists(file + ".7z"));
  Messages().clear();
  int exitCode = -1;
  RunProgram("7zz", {"t", file + ".7z"}, &exitCode);
  EXPECT_EQ(exitCode, 0);

  Dialogs.Recorder.FileAnswers.push_back(file + ".7z");
  Page->btImportFile->click();
  ASSERT_EQ(Messages().size(), 1u);
  ExpectMessage(Messages()[0], "Исмпорт завершен", "");
  EXPECT_NE(Object("std_5081_1a_01"), nullptr);

  // A file that is no archive: told so, by name.
  Messages().clear();
  QFile junk(files.Path() + "junk.7z");
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("not an archive");
  junk.close();
  Dialogs.Recorder.FileAnswers.push_back(junk.fileName());
  Page->btImportFile->click();
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_TRUE(Messages()[0].Text.contains("junk.7z")) << Messages()[0].Text.toStdString();
  EXPECT_EQ(Messages()[0].Caption, "Внимание!");
}

// The class and pupil update from the demo service: the school page is
// told before the closing message.
TEST_F(ExportDataPageTest, UpdateFromServiceTellsTheSchoolPage) {
  TTempFolder data;
  TRunningDemo demo(data.Path());
  PointAt(demo.Port);
  Page->SetContext(nullptr, Period("month_2018_4"));
  size_t messagesWhenChanged = 99;
  Page->OnChanged = [&] { messagesWhenChanged = Messages().size(); };
  Page->btImportSchoolers->click();
  ASSERT_EQ(Messages().size(), 1u);
  ExpectMessage(Messages()[0], "Обновление данных завершено\nМожет потребоваться перезапуск программы", "Внимание");
  EXPECT_EQ(messagesWhenChanged, 0u);
  EXPECT_TRUE(Page->RestartNeeded);
  TDObject* cls = Object("cls_5081_1a");
  ASSERT_NE(cls, nullptr);
  EXPECT_EQ(RelationRows("is_class_of", cls, School), QStringList{"01.09.2017-01.01.1900"})
      << RelationRows("is_class_of", cls, School).join(";").toStdString();
}

// The sections of the top band stay whole on a narrow screen: they wrap to a
// second row instead of running off the right edge.
TEST_F(ExportDataPageTest, TopBandFitsTheWidthOfThePage) {
  const struct {
    int width;
    bool oneRow;
  } cases[] = {{1600, true}, {1024, false}, {800, false}};
  for (const auto& c : cases) {
    Page->resize(c.width, 600);
    Page->show();
    QApplication::processEvents();
    EXPECT_LE(Page->minimumSizeHint().width(), c.width) << c.width;
    const QRect pageRect = Page->rect();
    for (QWidget* control :
         std::initializer_list<QWidget*>{Page->pParams, Page->pSelected, Page->pCheckData, Page->pInportData,
                                         Page->btImportSchoolers, Page->btSettings}) {
      const QRect onPage(control->mapTo(Page.get(), QPoint(0, 0)), control->size());
      EXPECT_TRUE(pageRect.contains(onPage)) << c.width << " " << control->objectName().toStdString();
      EXPECT_GE(control->width(), control->sizeHint().width()) << c.width << " " << control->objectName().toStdString();
    }
    const bool oneRow = Page->pInportData->y() == Page->pParams->y();
    EXPECT_EQ(oneRow, c.oneRow) << c.width;
    // The form list starts below the band.
    EXPECT_GE(Page->RF->y(), Page->pTop->geometry().bottom()) << c.width;
  }
}

namespace {
// A server that answers every request alike, as a proxy in front of the
// service does when the service is away.
class TSameAnswer {
 public:
  TSameAnswer(int status, std::string body) {
    Server.Server.Get(".*", [=](const httplib::Request&, httplib::Response& res) {
      res.status = status;
      res.set_content(body, "text/html");
    });
    Server.Server.Post(".*", [=](const httplib::Request&, httplib::Response& res) {
      res.status = status;
      res.set_content(body, "text/html");
    });
    Server.Start();
  }
  TTestServer Server;
};
}  // namespace

// Whatever comes back instead of the service's answer (a proxy's page, a
// text that is not XML, nothing, a document cut off, an HTTP error, no
// answer in time, a connection dropped in the middle), each exchange button
// tells the operator what failed, with the page's texts first, and nothing
// is stored or marked.
TEST_F(ExportDataPageTest, EveryExchangeButtonTellsABrokenService) {
  const QString noReceiving = "Отсутствует соединение с сервисом приема данных.";
  const QString noExchange = "Отсутствует соединение с сервисом обмена данными.";
  const QString badStates = "Не удается получить текущий статус данных. Не верный ответ сервера";
  const QString badClasses = "Не удается получить список классов. Не верный ответ сервера";
  const std::string cutOff =
      "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<root>\n\t<item formid=\"talv_01\" sta";
  struct TCase {
    const char* Name;
    std::function<int()> Start;  // the port of the server
    // The first line of the message of "Отправить", "Проверить" and the update.
    QString Send, Check, Update;
    QString Problem;  // in every message of an answer that arrived but cannot be used
  };
  std::vector<std::unique_ptr<TSameAnswer>> servers;
  std::vector<std::unique_ptr<TRawServer>> raw;
  auto same = [&](int status, std::string body) {
    return [&servers, status, body] {
      servers.push_back(std::make_unique<TSameAnswer>(status, body));
      return servers.back()->Server.Port;
    };
  };
  auto rawServer = [&](TRawServer::TMode mode) {
    return [&raw, mode] {
      raw.push_back(std::make_unique<TRawServer>(mode));
      return raw.back()->Port;
    };
  };
  const TCase cases[] = {
      {"proxy page", same(200, "<html>proxy error</html>"), noReceiving, badStates, noExchange,
       "Ответ сервера не является ответом сервиса данных. Начало ответа: «<html>proxy error</html>»."},
      {"not xml", same(200, "proxy error"), noReceiving, badStates, badClasses,
       "Ответ сервера не является документом XML. Начало ответа: «proxy error»."},
      {"empty body", same(200, ""), noReceiving, badStates, badClasses, "Сервер вернул пустой ответ."},
      {"cut off", same(200, cutOff), noReceiving, badStates, badClasses, "Ответ сервера оборван или поврежден."},
      {"HTTP error", same(502, "<html>Bad Gateway</html>"), noReceiving, noReceiving, noExchange, ""},
      {"time-out", rawServer(TRawServer::TMode::Silent), noReceiving, noReceiving, noExchange, ""},
      {"dropped", rawServer(TRawServer::TMode::DropMidBody), noReceiving, noReceiving, noExchange, ""},
  };
  ChooseClass();
  const int relations = RelationCount();
  const int objects = Count("select count(*) as N from TB_OBJECTS");
  const int values = Count("select count(*) as N from TB_INDICATORS");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    PointAt(c.Start());
    const struct {
      QPushButton* Button;
      QString Expected;
    } buttons[] = {{Page->btSendData, c.Send}, {Page->btCheckStatus, c.Check}, {Page->btImportSchoolers, c.Update}};
    for (const auto& b : buttons) {
      SCOPED_TRACE(b.Button->text().toStdString());
      Page->SetChecked("talv_02", true);
      Messages().clear();
      try {
        b.Button->click();
      } catch (const std::exception& error) {
        ADD_FAILURE() << "left the handler: " << error.what();
        continue;
      }
      EXPECT_EQ(Messages().size(), 1u);
      if (Messages().empty()) continue;
      const QStringList lines = Messages()[0].Text.split('\n');
      EXPECT_EQ(lines[0], b.Expected) << Messages()[0].Text.toStdString();
      EXPECT_EQ(Messages()[0].Caption, "Внимание!");
      if (c.Problem.isEmpty())
        EXPECT_EQ(lines.size(), 1) << Messages()[0].Text.toStdString();
      else
        EXPECT_TRUE(lines.size() == 2 && lines[1].startsWith(c.Problem)) << Messages()[0].Text.toStdString();
    }
    EXPECT_EQ(Column(1), (QStringList{"Данные не загружены", "Данные не загружены", "Данные не загружены"}));
  }
  EXPECT_EQ(RelationCount(), relations);
  EXPECT_EQ(Count("select count(*) as N from TB_OBJECTS"), objects);
  EXPECT_EQ(Count("select count(*) as N from TB_INDICATORS"), values);
}
