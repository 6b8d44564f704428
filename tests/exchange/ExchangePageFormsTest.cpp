#include <gtest/gtest.h>

#include <QDir>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>

#include "DemoRunner.h"
#include "ExchangeTestSupport.h"
#include "FormsFixture.h"
#include "catalogue/uCalcsManager.h"
#include "exchange/uSendChecks.h"
#include "exchange/uViewPackages.h"
#include "exchange/wExportDataPageFrame.h"
#include "exchange_formats/uExchangePackages.h"
#include "platform/uErrors.h"
#include "store/uSendRecords.h"

namespace {
// Every form of the grade 2 process as views of a class of 30 pupils, on
// the exchange page as the main window hands them over.
class ExchangePageFormsTest : public FormsFixture {
 protected:
  void SetUp() override {
    FormsFixture::SetUp();
    OpenProcess("p_id2");
    ClassObject = NewClass("cls_5081_2a", 30);
    Page = std::make_unique<TExportDataPageFrame>();
    Page->Store = Store.get();
    Page->RequestManager = &Service;
    for (const auto& item : Processes->CurrentProcess->Forms)
      Page->AddForm(item->Caption, NewViewOf(item.get(), ClassObject), item->Name);
    Page->ShowForms();
    Page->SetContext(ClassObject, Period);
  }
  void TearDown() override {
    Page.reset();
    FormsFixture::TearDown();
  }
  TTALVEX_QBASE* Mathematics() { return Views.at(1).get(); }
  // Enters the number in the first editable cell of the mathematics form
  // (cells are rebuilt by a reload, so it is looked up each time).
  TGridValueCell* EnterValue(double number) {
    for (TGridValueCell* cell : Mathematics()->ValueCells())
      if (cell->CanEdit()) {
        cell->AssignValue(TFormValue::Number(number));
        return cell;
      }
    return nullptr;
  }
  // The value the package carries for a pupil and an indicator.
  static QString Packaged(const QByteArray& package, TDObject* indicator, TDObject* pupil) {
    const std::optional<TFormDataPackage> read = ReadFormDataPackage(BlankSchoolTitle(package));
    if (!read) return "no package";
    for (const TPackageValue& value : read->Values)
      if (value.Indicator == indicator->Name && value.Object == pupil->Name) return value.Value;
    return "none";
  }

  // Fills the mathematics form of the class as the tests below know it:
  // pupil 1 every value, pupil 2 one value, the others nothing; saved.
  // Returns the cell of pupil 2's first empty value.
  TGridValueCell* FillMathematics() {
    const std::vector<PVirtualAxisItem> rows = Mathematics()->PupilRows();
    TGridValueCell* firstEmpty = nullptr;
    int entered = 0;
    for (const auto& column : Mathematics()->Columns) {
      TGridValueCell* cell = Mathematics()->ValueCellAt(rows.at(0), column->Item);
      if (!cell || !cell->CanEdit()) continue;
      cell->AssignValue(TFormValue::Number(0));
      TGridValueCell* second = Mathematics()->ValueCellAt(rows.at(1), column->Item);
      if (entered == 0) second->AssignValue(TFormValue::Number(1));
      if (entered == 1) firstEmpty = second;
      ++entered;
    }
    EXPECT_GT(entered, 1);
    EXPECT_TRUE(Mathematics()->TrySave());
    return firstEmpty;
  }
  // A height of 150 for pupil 3 on the pupil's card (its range is 10 to 99), as
  // an older import could have stored it.
  void StoreHeightOutOfRange() {
    TDObject* pupil = Views.at(7)->RowObject(Views.at(7)->PupilRows().at(2));
    Store->SetIndicatorValue(Object("ind_talvo_7.1.")->Id, pupil->Id, Period->Key, 1, Clock().Now(), 150, false);
    Views.at(7)->LoadValues();  // as "Обновить" reads it
  }

  TServiceSettingsScope Settings;
  TRDataManager Service;
  TDObject* ClassObject = nullptr;
  std::unique_ptr<TExportDataPageFrame> Page;
};
}  // namespace

// A view's package holds the values entered; a view that is not on screen
// is brought up to its class first.
TEST_F(ExchangePageFormsTest, PackagesFollowTheViews) {
  TGridValueCell* cell = EnterValue(1);
  ASSERT_NE(cell, nullptr);
  TDObject* pupil = cell->Object;
  TDObject* indicator = cell->Indicator;
  ASSERT_TRUE(Mathematics()->TrySave());
  const TPackageSource source = ViewPackageSource(Mathematics());
  EXPECT_EQ(Packaged(source(), indicator, pupil), "1");

  TDObject* other = NewClass("cls_5081_2b", 3);
  Mathematics()->hide();
  Mathematics()->SetContext(other, Period);
  const std::optional<TFormDataPackage> package = ReadFormDataPackage(BlankSchoolTitle(source()));
  ASSERT_TRUE(package.has_value());
  ASSERT_EQ(package->Objects.size(), 4u);  // the class, then its three pupils
  EXPECT_EQ(package->Objects[0].Name, "cls_5081_2b");
  EXPECT_EQ(package->ObjectId, "cls_5081_2b");
}

// The checked forms sent to the demo service show as loaded with their
// time, exactly those; the saved archive loads back over a changed value and
// gives the sent value again.
TEST_F(ExchangePageFormsTest, CheckedFormsSentSavedAndLoadedBack) {
  TTempFolder data;
  TRunningDemo demo(data.Path());
  Service.SetHost("127.0.0.1");
  Service.SetPort(demo.Port);
  TGridValueCell* cell = EnterValue(1);
  ASSERT_NE(cell, nullptr);
  ASSERT_TRUE(Mathematics()->TrySave());
  TDObject* pupil = cell->Object;
  TDObject* indicator = cell->Indicator;

  const QStringList sent = {"talv_01", "talv_02", "talv_07", "talv_09"};
  for (const QString& form : sent) Page->SetChecked(form, true);
  Page->btSendData->click();  // the forms are far from complete: sent anyway (the question's first button)
  ASSERT_EQ(Recorded.Recorder.Messages.size(), 2u);
  EXPECT_EQ(Recorded.Recorder.Messages[0].Choices, kSendQuestionButtons);
  EXPECT_EQ(Recorded.Recorder.Messages[1].Text,
            "Данные успешно отправлены. Для проверки текущего статуса используйте кнопку \"Проверить\".");
  Page->btCheckStatus->click();
  EXPECT_EQ(Recorded.Recorder.Messages.size(), 2u);
  ASSERT_EQ(Page->FormNames().size(), 11);
  for (const QString& form : Page->FormNames()) {
    const TFormServiceState state = Page->FormState(form);
    EXPECT_EQ(state.StateText(), sent.contains(form) ? "Данные загружены" : "Данные не загружены")
        << form.toStdString();
    EXPECT_EQ(state.UpdateTime.isEmpty(), !sent.contains(form)) << form.toStdString();
  }
  // The page as the operator sees it; TALVEX_SHOTS names a folder to keep the picture in.
  Page->resize(1250, 520);
  Page->show();
  const QPixmap picture = Page->grab();
  EXPECT_EQ(picture.size(), Page->size() * picture.devicePixelRatio());
  if (const QString folder = qEnvironmentVariable("TALVEX_SHOTS"); !folder.isEmpty())
    picture.save(QDir(folder).filePath("exchange_page_states.png"));

  TTempFolder files;
  Recorded.Recorder.FileAnswers.push_back(files.Path() + "class.7z");
  Page->btExportData->click();
  int exitCode = -1;
  RunProgram("7zz", {"t", files.Path() + "class.7z"}, &exitCode);
  EXPECT_EQ(exitCode, 0);

  ASSERT_NE(EnterValue(0), nullptr);
  ASSERT_TRUE(Mathematics()->TrySave());
  EXPECT_EQ(Stored(indicator->Name, pupil), "0");
  Recorded.Recorder.Messages.clear();
  Recorded.Recorder.FileAnswers.push_back(files.Path() + "class.7z");
  Page->btImportFile->click();
  ASSERT_EQ(Recorded.Recorder.Messages.size(), 1u);
  EXPECT_EQ(Recorded.Recorder.Messages[0].Text, "Исмпорт завершен");
  EXPECT_EQ(Stored(indicator->Name, pupil), "1");
}

// "Отправить" with incomplete forms asks once, naming each form with its
// counts; "Отмена" sends nothing, "Перейти к первой ошибке" shows where the
// first problem is, "Отправить всё равно" sends and records the send.
TEST_F(ExchangePageFormsTest, IncompleteFormsAreListedBeforeSending) {
  TTempFolder data;
  TRunningDemo demo(data.Path());
  Service.SetHost("127.0.0.1");
  Service.SetPort(demo.Port);
  TGridValueCell* firstEmpty = FillMathematics();
  ASSERT_NE(firstEmpty, nullptr);
  StoreHeightOutOfRange();
  for (const char* form : {"talv_02", "talv_03", "talv_07"}) Page->SetChecked(form, true);
  QString shownForm;
  TFormProgress shownAt;
  Page->OnGoToProblem = [&](const QString& form, const TFormProgress& where) {
    shownForm = form;
    shownAt = where;
  };
  auto& messages = Recorded.Recorder.Messages;
  const QString question =
      "Не все отмеченные формы готовы к отправке:\n"
      "Математика: 28 учеников без результатов, 1 ученик с неполными результатами\n"
      "Русский язык: 30 учеников без результатов\n"
      "Карта учащегося 2 кл.: 29 учеников без результатов, 1 ученик с неполными результатами, "
      "1 значение вне диапазона\n"
      "Отправить данные?";

  Recorded.Recorder.ChoiceAnswers = {static_cast<int>(TSendChoice::Cancel)};
  Page->btSendData->click();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].Text, question);
  EXPECT_EQ(messages[0].Choices, QStringList({"Отправить всё равно", "Перейти к первой ошибке", "Отмена"}));
  EXPECT_TRUE(shownForm.isEmpty());

  Recorded.Recorder.ChoiceAnswers = {static_cast<int>(TSendChoice::GoToFirstProblem)};
  Page->btSendData->click();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(shownForm, "talv_02");
  EXPECT_EQ(shownAt.FirstProblemObject, firstEmpty->Object->Id);
  EXPECT_EQ(shownAt.FirstProblemIndicator, firstEmpty->Indicator->Name);
  const TSendMoments none;
  EXPECT_EQ(SendMoments(*Store, "p_id2", Period->Key), none);

  Recorded.Recorder.ChoiceAnswers = {static_cast<int>(TSendChoice::SendAnyway)};
  Page->btSendData->click();
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_EQ(messages[2].Text, question);
  EXPECT_EQ(messages[3].Text,
            "Данные успешно отправлены. Для проверки текущего статуса используйте кнопку \"Проверить\".");
  const QDateTime now = Clock().Now();
  const TSendMoments sent = {
      {{ClassObject->Id, "talv_02"}, now}, {{ClassObject->Id, "talv_03"}, now}, {{ClassObject->Id, "talv_07"}, now}};
  EXPECT_EQ(SendMoments(*Store, "p_id2", Period->Key), sent);
}
