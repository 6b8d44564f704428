/*
 * Tests the checks made before sending forms, and the record of when each form was sent.
 * CountText, SendQuestion and ProblemLine are checked directly on TFormProgress counts. The
 * SendRecordExchangeTest fixture builds on ExchangeStoreFixture and fixes the clock with
 * TFixedClockScope, so recorded moments can be compared exactly. It sends named form packages to a
 * demo service through SendAndRecordForms and reads the record back with SendMoments. The last
 * test follows one send record through a restored backup and through an imported archive on
 * another data folder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "DemoRunner.h"
#include "ExchangeTestSupport.h"
#include "StoreFixture.h"
#include "exchange/uExchangeImport.h"
#include "exchange/uFormsExchange.h"
#include "exchange/uSchoolProgress.h"
#include "exchange/uSendChecks.h"
#include "exchange/uServManager.h"
#include "exchange_formats/uExchangePackages.h"
#include "forms/uFormDocument.h"
#include "platform/uErrors.h"
#include "store/uBackups.h"
#include "store/uSendRecords.h"

namespace {
// Builds progress counts in a fixed order: complete, partial and empty pupils, values out of
// range, and whether unsaved changes exist.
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

// 1 and 21 take the singular form, 2, 4 and 22 the "few" form, and 5, 11, 12, 25, 111 and 0 the
// "many" form. 11 and 12 show that the teens take "many" despite ending in 1 and 2.
TEST(SendChecksTest, CountsTakeTheRussianFormOfTheirNumber) {
  const std::pair<int, const char*> cases[] = {{1, "1 ученик"},       {2, "2 ученика"},    {4, "4 ученика"},
                                               {5, "5 учеников"},     {11, "11 учеников"}, {12, "12 учеников"},
                                               {21, "21 ученик"},     {22, "22 ученика"},  {25, "25 учеников"},
                                               {111, "111 учеников"}, {0, "0 учеников"}};
  // CountText gets the word's three forms (one, few, many) and prefixes the number.
  for (const auto& [count, text] : cases) EXPECT_EQ(CountText(count, "ученик", "ученика", "учеников"), text) << count;
}

// One line per form with problems, in the order of the forms; complete forms
// are not named; no question when nothing is wrong.
TEST(SendChecksTest, QuestionListsTheFormsWithProblems) {
  // A class form with one partial answer is reported as an incomplete questionnaire, not as a
  // pupil count.
  TFormProgress questionnaire = Progress(0, 1, 0);
  questionnaire.ClassForm = true;
  // Twenty complete pupils with unsaved changes: the line names only the unsaved changes.
  // FirstProblemObject 17 does not appear in the text.
  TFormProgress reading = Progress(20, 0, 0, 0, true);
  reading.FirstProblemObject = 17;
  // Mathematics: 3 empty gives "3 ученика без результатов" plus 1 value out of range. Русский язык
  // is complete and gets no line. Настроение shows the order: empty, then partial, then out of
  // range.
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
  // FirstForm is the first form in the list that has a problem.
  EXPECT_EQ(question->FirstForm, "talv_02");

  EXPECT_EQ(SendQuestion({{"talv_03", "Русский язык", Progress(30, 0, 0)}}), std::nullopt);
  EXPECT_EQ(SendQuestion({}), std::nullopt);
  // Asked directly, ProblemLine still gives a line for a complete form.
  EXPECT_EQ(ProblemLine("Русский язык", Progress(30, 0, 0)), "Русский язык: заполнена полностью");
}

class SendRecordExchangeTest : public ExchangeStoreFixture {
 protected:
  // The package is built by a lambda, so the form is written only when packing runs.
  static TNamedPackage Form(const QString& name) {
    return {name, [name] {
              TFormDataPackage p{"p_id2", name, "cls_5081_1a", "month_2018_4", {}, {}, {}};
              p.Objects.push_back({"cls_5081_1a", "objects.EduClass", {}});
              return WriteFormDataPackage(p);
            }};
  }
  // Packing this form throws EAppError, standing in for a form that cannot be read.
  static TNamedPackage Broken(const QString& name) {
    return {name, []() -> QByteArray { throw EAppError("the form cannot be read"); }};
  }
  // Reuses the class object if the store has one, otherwise creates it, so repeated calls give the
  // same class.
  TExchangeContext Context() {
    TDObject* cls = Class("objects.EduClass")->FindByName("cls_5081_1a");
    if (!cls) cls = Class("objects.EduClass")->NewObject("cls_5081_1a");
    return {"p_id2", cls, Period("month_2018_4")};
  }
  // All send moments stored for process p_id2 in April 2018.
  TSendMoments Recorded() { return SendMoments(*Store, "p_id2", Period("month_2018_4")->Key); }

  // Default service settings, and a clock fixed at 10:30:15, so each recorded moment is known in
  // advance.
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

  // One broken form fails the whole packing, and even the good talv_02 is not recorded.
  EXPECT_EQ(SendAndRecordForms(service, *Store, context, {Form("talv_02"), Broken("talv_03")}).Text,
            "Не удалось запаковать архив. Повторите попытку");
  EXPECT_TRUE(Recorded().empty());

  EXPECT_EQ(SendAndRecordForms(service, *Store, context, {Form("talv_02"), Form("talv_03")}).Kind,
            TMsgKind::Information);
  const QDateTime moment(QDate(2018, 4, 20), QTime(10, 30, 15));
  // Each form is keyed by class id and form name, both with the fixed moment.
  const TSendMoments expected = {{{context.Class->Id, "talv_02"}, moment}, {{context.Class->Id, "talv_03"}, moment}};
  EXPECT_EQ(Recorded(), expected);

  TRDataManager unreachable;
  unreachable.SetHost("127.0.0.1");
  unreachable.SetPort(RefusedPort());
  // The clock moves one minute on, so any record written by the failed send would no longer equal
  // expected.
  Now.Fixed.Moment = moment.addSecs(60);
  EXPECT_EQ(SendAndRecordForms(unreachable, *Store, context, {Form("talv_02")}).Kind, TMsgKind::Warning);
  EXPECT_EQ(Recorded(), expected);
}

// Where the record goes with the data.  A workstation enters mathematics of
// class 1А at 9:00 and sends it at 10:00; at 11:00 it makes a backup and
// saves the form to a file.  A backup restored on another workstation brings
// the record: the form is sent there at 10:00, unchanged since.  The saved
// file loaded on another workstation brings the class and its values but no
// record: the form is not sent there, and its values are dated at the load.
// Loaded back where it was sent, the file changes nothing of the record.
TEST_F(SendRecordExchangeTest, TheRecordTravelsWithABackupButNotWithASavedArchive) {
  // A whole hour on the test day, e.g. at(10) is 10:00:00.
  const auto at = [](int hour) { return QDateTime(QDate(2018, 4, 20), QTime(hour, 0)); };
  TFormItem* maths = Processes->CurrentProcess->FindForm("talv_02");
  ASSERT_NE(maths, nullptr);
  // The cell of mathematics of class 1А in the overview of the database open now.
  const auto mathsCell = [&] {
    TDObject* cls = Object("cls_5081_1a");
    const TSchoolProgress table =
        BuildSchoolProgress(*Store, *Processes->CurrentProcess, {cls}, Period("month_2018_4"));
    const auto form = std::find(table.Forms.begin(), table.Forms.end(), maths);
    return form == table.Forms.end() ? TProgressCell{} : table.Rows.at(0).Cells.at(form - table.Forms.begin());
  };
  const TExchangeContext context = Context();
  // Two pupils, std_5081_1a_01 and std_5081_1a_02, belong to the class from the start of the
  // school year. This is why complete counts of 2 are expected.
  for (int i = 1; i <= 2; ++i) {
    TDObject* pupil = AddObject("objects.EduStudent", QString("std_5081_1a_0%1").arg(i),
                                {{"idx", QString::number(i)}, {"caption", QString("Ученик %1").arg(i)}});
    Store->AddRelation("is_student_of", pupil, context.Class, Store->SchoolYearStart);
  }
  Now.Fixed.Moment = at(9);
  {
    TFormDocument document(maths);
    document.SetContext(context.Class, context.Period);
    document.Load();
    // Only entered keys get the value 1, which makes both pupils complete.
    for (const TFormKey& key : document.Keys())
      if (key.Entered) document.SetValue(key.Object, key.Indicator, TFormValue::Number(1));
    ASSERT_FALSE(document.Save().Failed());
  }
  // Reads the form back from the store at packing time, finding the class by name. The same
  // package therefore serves both the send and the export.
  const TNamedPackage sent{"talv_02", [&] {
                             TFormDocument document(maths);
                             document.SetContext(Object("cls_5081_1a"), Period("month_2018_4"));
                             document.Load();
                             return WriteFormDataPackage(document.DataPackage());
                           }};
  {
    TTempFolder data;
    TRunningDemo demo(data.Path());
    TRDataManager service;
    service.SetHost("127.0.0.1");
    service.SetPort(demo.Port);
    Now.Fixed.Moment = at(10);
    ASSERT_EQ(SendAndRecordForms(service, *Store, context, {sent}).Kind, TMsgKind::Information);
  }
  ASSERT_EQ(mathsCell().Send, TSendState::Sent);
  ASSERT_EQ(mathsCell().Progress.Complete, 2);

  Now.Fixed.Moment = at(11);
  // Backup taken at 11:00, after the 10:00 send, so it holds the record.
  const QString backup = MakePlannedBackup(BackupPlanOf(Folder.Path()), Clock().Now());
  TTempFolder files;
  const QString archive = files.File("class.7z");
  const std::optional<TExchangeMessage> written = ExportForms(archive, {sent.Package});
  ASSERT_TRUE(written && written->Kind == TMsgKind::Information);
  // Importing back into the database it was sent from: the checks that follow show the send at
  // 10:00 and the change at 9:00 untouched.
  EXPECT_EQ(ImportArchive(*Store, archive).Imported.size(), 1u);
  const TProgressCell here = mathsCell();
  EXPECT_EQ(here.Send, TSendState::Sent);
  EXPECT_EQ(here.SentAt, at(10));
  EXPECT_EQ(here.LastChange, at(9));

  // Each way moves the data to a new folder and reopens the store there. Sent and LastChange give
  // what the overview must then show.
  const struct {
    const char* Way;
    std::function<void(const QString& dataDir)> Arrive;  // on the other workstation, into its data folder
    bool Sent;
    QDateTime LastChange;
  } ways[] = {
      {"a backup restored there",
       [&](const QString& dataDir) {
         const TBackupPlan there = BackupPlanOf(dataDir);
         RestoreBackup(backup, there.Database, there.Params, Clock().Now());
         // Open reopens the store from the new AppDir, now holding the restored database.
         App().AppDir = dataDir;
         Open();
       },
       true, at(9)},
      {"the saved file loaded there",
       [&](const QString& dataDir) {
         App().AppDir = dataDir;
         Open();
         // The fresh folder has no class until the archive brings it.
         EXPECT_EQ(Object("cls_5081_1a"), nullptr);
         EXPECT_EQ(ImportArchive(*Store, archive).Imported.size(), 1u);
       },
       false, at(12)},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.Way);
    TTempFolder elsewhere;
    // Set to 12:00 before arrival, so imported values are dated 12:00.
    Now.Fixed.Moment = at(12);
    way.Arrive(elsewhere.Path());
    TDObject* cls = Object("cls_5081_1a");
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(Store->GetRelated("is_student_of", cls).size(), 2u);
    const TSendMoments expected = way.Sent ? TSendMoments{{{cls->Id, "talv_02"}, at(10)}} : TSendMoments{};
    EXPECT_EQ(Recorded(), expected);
    const TProgressCell cell = mathsCell();
    EXPECT_EQ(cell.Progress.Complete, 2);
    EXPECT_EQ(cell.Send, way.Sent ? TSendState::Sent : TSendState::NotSent);
    EXPECT_EQ(cell.SentAt, way.Sent ? at(10) : QDateTime());
    EXPECT_EQ(cell.LastChange, way.LastChange);
    // Releases the store before the temporary folder is removed at the end of the iteration.
    Store.reset();  // before its folder goes
  }
}
