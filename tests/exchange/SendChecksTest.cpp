#include <gtest/gtest.h>

#include "DemoRunner.h"
#include "ExchangeTestSupport.h"
#include "StoreFixture.h"
#include "exchange/uExchangeImport.h"
#include "exchange/uFormsExchange.h"
#include "exchange/uSendChecks.h"
#include "exchange/uServManager.h"
#include "exchange_formats/uExchangePackages.h"
#include "platform/uErrors.h"
#include "store/uSendRecords.h"

namespace {
TFormProgress Progress(int complete, int partial, int empty, int outOfRange = 0, bool unsaved = false) {
  TFormProgress progress;
  progress.Complete = complete;
  progress.Partial = partial;
  progress.Empty = empty;
  progress.OutOfRange = outOfRange;
  progress.Unsaved = unsaved;
  return progress;
}
}  // namespace

TEST(SendChecksTest, CountsTakeTheRussianFormOfTheirNumber) {
  const std::pair<int, const char*> cases[] = {{1, "1 ученик"},       {2, "2 ученика"},    {4, "4 ученика"},
                                               {5, "5 учеников"},     {11, "11 учеников"}, {12, "12 учеников"},
                                               {21, "21 ученик"},     {22, "22 ученика"},  {25, "25 учеников"},
                                               {111, "111 учеников"}, {0, "0 учеников"}};
  for (const auto& [count, text] : cases) EXPECT_EQ(CountText(count, "ученик", "ученика", "учеников"), text) << count;
}

// One line per form with problems, in the order of the forms; complete forms
// are not named; no question when nothing is wrong.
TEST(SendChecksTest, QuestionListsTheFormsWithProblems) {
  TFormProgress questionnaire = Progress(0, 1, 0);
  questionnaire.ClassForm = true;
  TFormProgress reading = Progress(20, 0, 0, 0, true);
  reading.FirstProblemObject = 17;
  const std::vector<TFormCheck> forms = {{"talv_02", "Математика", Progress(26, 0, 3, 1)},
                                         {"talv_03", "Русский язык", Progress(30, 0, 0)},
                                         {"talv_04", "Чтение", reading},
                                         {"talv_05", "Настроение", Progress(28, 1, 1, 2)},
                                         {"talv_09", "Анкета Учителя", questionnaire}};
  const std::optional<TSendQuestion> question = SendQuestion(forms);
  ASSERT_TRUE(question.has_value());
  EXPECT_EQ(question->Text,
            "Не все отмеченные формы готовы к отправке:\n"
            "Математика: 3 ученика без результатов, 1 значение вне диапазона\n"
            "Чтение: есть несохранённые изменения\n"
            "Настроение: 1 ученик без результатов, 1 ученик с неполными результатами, 2 значения вне диапазона\n"
            "Анкета Учителя: анкета заполнена не полностью\n"
            "Отправить данные?");
  EXPECT_EQ(question->Caption, "Внимание!");
  EXPECT_EQ(question->FirstForm, "talv_02");

  EXPECT_EQ(SendQuestion({{"talv_03", "Русский язык", Progress(30, 0, 0)}}), std::nullopt);
  EXPECT_EQ(SendQuestion({}), std::nullopt);
  EXPECT_EQ(ProblemLine("Русский язык", Progress(30, 0, 0)), "Русский язык: заполнена полностью");
}

class SendRecordExchangeTest : public ExchangeStoreFixture {
 protected:
  static TNamedPackage Form(const QString& name) {
    return {name, [name] {
              TFormDataPackage p{"p_id2", name, "cls_5081_1a", "month_2018_4", {}, {}, {}};
              p.Objects.push_back({"cls_5081_1a", "objects.EduClass", {}});
              return WriteFormDataPackage(p);
            }};
  }
  static TNamedPackage Broken(const QString& name) {
    return {name, []() -> QByteArray { throw EAppError("the form cannot be read"); }};
  }
  TExchangeContext Context() {
    TDObject* cls = Class("objects.EduClass")->FindByName("cls_5081_1a");
    if (!cls) cls = Class("objects.EduClass")->NewObject("cls_5081_1a");
    return {"p_id2", cls, Period("month_2018_4")};
  }
  TSendMoments Recorded() { return SendMoments(*Store, "p_id2", Period("month_2018_4")->Key); }

  TServiceSettingsScope Settings;
  TFixedClockScope Now{QDateTime(QDate(2018, 4, 20), QTime(10, 30, 15))};
};

// Only an upload the service took is recorded; a form that cannot be packed
// and an unreachable service leave the record as it was.
TEST_F(SendRecordExchangeTest, OnlyAcceptedUploadsAreRecorded) {
  TTempFolder data;
  TRunningDemo demo(data.Path());
  TRDataManager service;
  service.SetHost("127.0.0.1");
  service.SetPort(demo.Port);
  const TExchangeContext context = Context();

  EXPECT_EQ(SendAndRecordForms(service, *Store, context, {Form("talv_02"), Broken("talv_03")}).Text,
            "Не удалось запаковать архив. Повторите попытку");
  EXPECT_TRUE(Recorded().empty());

  EXPECT_EQ(SendAndRecordForms(service, *Store, context, {Form("talv_02"), Form("talv_03")}).Kind,
            TMsgKind::Information);
  const QDateTime moment(QDate(2018, 4, 20), QTime(10, 30, 15));
  const TSendMoments expected = {{{context.Class->Id, "talv_02"}, moment}, {{context.Class->Id, "talv_03"}, moment}};
  EXPECT_EQ(Recorded(), expected);

  TRDataManager unreachable;
  unreachable.SetHost("127.0.0.1");
  unreachable.SetPort(RefusedPort());
  Now.Fixed.Moment = moment.addSecs(60);
  EXPECT_EQ(SendAndRecordForms(unreachable, *Store, context, {Form("talv_02")}).Kind, TMsgKind::Warning);
  EXPECT_EQ(Recorded(), expected);
}

// The record lives in the database: an exchange archive of the sent forms,
// loaded into another database, brings the class and its values but no send.
TEST_F(SendRecordExchangeTest, ArchivesCarryTheDataButNotTheSendRecord) {
  const TExchangeContext context = Context();
  RecordSend(*Store, "p_id2", context.Class->Id, context.Period->Key, {"talv_02"}, Clock().Now());
  ASSERT_EQ(Recorded().size(), 1u);
  TTempFolder files;
  const QString archive = files.File("class.7z");
  ASSERT_TRUE(ExportForms(archive, {Form("talv_02").Package}).has_value());

  TTempFolder elsewhere;
  App().AppDir = elsewhere.Path();
  Open();
  EXPECT_EQ(Object("cls_5081_1a"), nullptr);
  const TImportResult result = ImportArchive(*Store, archive);
  EXPECT_EQ(result.Imported.size(), 1u);
  EXPECT_NE(Object("cls_5081_1a"), nullptr);
  EXPECT_TRUE(Recorded().empty());
  Store.reset();  // before its folder goes
}
