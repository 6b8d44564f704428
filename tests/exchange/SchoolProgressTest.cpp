#include <gtest/gtest.h>

#include <functional>

#include "FormsFixture.h"
#include "catalogue/uCalcsManager.h"
#include "exchange/uSchoolProgress.h"
#include "forms/uFormDocument.h"
#include "platform/uAppGlobals.h"
#include "store/uSendRecords.h"

namespace {
// A school of the grade 2 process with known values in April 2018:
//  А (3 pupils): mathematics pupil 1 all, pupil 2 one value, pupil 3 none;
//                the teacher's questionnaire one answer; nothing sent.
//  Б (2 pupils): mathematics complete, sent after it was entered; the service
//                said it does not hold it.
//  В (2 pupils): mathematics complete, sent, then one value changed; the
//                pupil's card of pupil 1 holds a height of 150 (range 10 to 99).
//  Г (no pupils).
class SchoolProgressTest : public FormsFixture {
 protected:
  void SetUp() override {
    FormsFixture::SetUp();
    OpenProcess("p_id2");
    A = NewClass("cls_a", 3);
    B = NewClass("cls_b", 2);
    C = NewClass("cls_c", 2);
    D = NewClass("cls_d", 0);
  }
  TFormItem* Form(const char* name) { return Processes->CurrentProcess->FindForm(name); }
  // Enters 1 in the first `count` values the operator fills for the row
  // object (-1: all of them) and saves at the clock's moment.
  void Enter(const char* form, TDObject* cls, int row, int count, double value = 1) {
    TFormDocument document(Form(form));
    document.SetContext(cls, Period);
    document.Load();
    TDObject* object = document.QuestionForm ? cls : document.Rows.at(row);
    int entered = 0;
    for (const TFormKey& key : document.Keys()) {
      if (key.Object != object || !key.Entered || (count >= 0 && entered >= count)) continue;
      document.SetValue(key.Object, key.Indicator, TFormValue::Number(value));
      ++entered;
    }
    ASSERT_FALSE(document.Save().Failed());
  }
  TDObject* Pupil(TDObject* cls, int row) {
    TFormDocument document(Form("talv_02"));
    document.SetContext(cls, Period);
    document.LoadPupils();
    return document.Pupils.at(row);
  }
  void At(int hour, int minute) { Today.Fixed.Moment = QDateTime(QDate(2018, 4, 20), QTime(hour, minute)); }
  static int FormIndex(const TSchoolProgress& table, const char* name) {
    for (size_t i = 0; i < table.Forms.size(); ++i)
      if (table.Forms[i]->Name == name) return static_cast<int>(i);
    return -1;
  }

  TDObject* A = nullptr;
  TDObject* B = nullptr;
  TDObject* C = nullptr;
  TDObject* D = nullptr;
};

TProgressCell Expected(int complete, int partial, int empty, int outOfRange, TSendState send = TSendState::NotSent,
                       const QDateTime& sentAt = {}, const QDateTime& lastChange = {}, bool unknown = false) {
  TProgressCell cell;
  cell.Progress.Complete = complete;
  cell.Progress.Partial = partial;
  cell.Progress.Empty = empty;
  cell.Progress.OutOfRange = outOfRange;
  cell.Send = send;
  cell.SentAt = sentAt;
  cell.LastChange = lastChange;
  cell.UnknownToService = unknown;
  return cell;
}
// The cell as the table shows it: where the first problem is, is checked apart.
TProgressCell Shown(TProgressCell cell) {
  cell.Progress.FirstProblemObject = 0;
  cell.Progress.FirstProblemIndicator.clear();
  return cell;
}
}  // namespace

static void PrintTo(const TProgressCell& cell, std::ostream* out) {
  *out << CellText(cell).toStdString() << " | " << CellHint(cell).toStdString();
}

TEST_F(SchoolProgressTest, EveryCellAgainstTheValuesWorkedOutByHand) {
  const QDateTime t9(QDate(2018, 4, 20), QTime(9, 0));
  const QDateTime t10(QDate(2018, 4, 20), QTime(10, 0));
  const QDateTime t11(QDate(2018, 4, 20), QTime(11, 0));
  At(9, 0);
  Enter("talv_02", A, 0, -1);
  Enter("talv_02", A, 1, 1);
  Enter("talv_09", A, 0, 1);
  for (TDObject* cls : {B, C})
    for (int row : {0, 1}) Enter("talv_02", cls, row, -1);
  TDObject* tall = Pupil(C, 0);
  Store->SetIndicatorValue(Object("ind_talvo_7.1.")->Id, tall->Id, Period->Key, 1, t9, 150, false);
  At(10, 0);
  RecordSend(*Store, "p_id2", B->Id, Period->Key, {"talv_02"}, t10);
  RecordSend(*Store, "p_id2", C->Id, Period->Key, {"talv_02"}, t10);
  At(11, 0);
  Enter("talv_02", C, 1, 1, 0);  // pupil 2's first task: 1 becomes 0

  const TServiceStatesSeen seen = {{{B->Id, Period->Key}, {{"talv_02", 0}}}};
  const TSchoolProgress table = BuildSchoolProgress(*Store, *Processes->CurrentProcess, {A, B, C, D}, Period, seen);
  ASSERT_EQ(table.Forms.size(), 11u);
  ASSERT_EQ(table.Rows.size(), 4u);
  const int math = FormIndex(table, "talv_02");
  const int russian = FormIndex(table, "talv_03");
  const int card = FormIndex(table, "talv_07");
  const int teacher = FormIndex(table, "talv_09");

  EXPECT_EQ(Shown(table.Rows[0].Cells[math]), Expected(1, 1, 1, 0, TSendState::NotSent, {}, t9));
  EXPECT_EQ(table.Rows[0].Cells[math].Progress.FirstProblemObject, Pupil(A, 1)->Id);  // pupil 2's missing values
  EXPECT_EQ(Shown(table.Rows[0].Cells[russian]), Expected(0, 0, 3, 0));
  EXPECT_EQ(table.Rows[0].Cells[teacher].Progress.ClassForm, true);
  EXPECT_EQ(table.Rows[0].Cells[teacher].Progress.Partial, 1);
  EXPECT_EQ(Shown(table.Rows[1].Cells[math]), Expected(2, 0, 0, 0, TSendState::Sent, t10, t9, true));
  EXPECT_EQ(Shown(table.Rows[2].Cells[math]), Expected(2, 0, 0, 0, TSendState::ChangedAfterSend, t10, t11));
  EXPECT_EQ(table.Rows[2].Cells[card].Progress.OutOfRange, 1);
  EXPECT_EQ(table.Rows[2].Cells[card].Progress.Partial, 1);
  EXPECT_EQ(table.Rows[2].Cells[card].Progress.Empty, 1);
  EXPECT_EQ(table.Rows[2].Cells[card].Progress.FirstProblemObject, tall->Id);
  EXPECT_EQ(Shown(table.Rows[3].Cells[math]), Expected(0, 0, 0, 0));
  EXPECT_EQ(table.Rows[3].Cells[teacher].Progress.Empty, 1);  // the class's own questionnaire

  const std::pair<TProgressCell, TProgressColour> colours[] = {
      {table.Rows[0].Cells[math], TProgressColour::Partial},
      {table.Rows[0].Cells[russian], TProgressColour::Empty},
      {table.Rows[1].Cells[math], TProgressColour::ChangedAfterSend},  // unknown to the service
      {table.Rows[2].Cells[math], TProgressColour::ChangedAfterSend},
      {table.Rows[2].Cells[card], TProgressColour::OutOfRange},
      {table.Rows[3].Cells[math], TProgressColour::None},
      {Expected(2, 0, 0, 0, TSendState::Sent, t10, t9), TProgressColour::Sent},
      {Expected(2, 0, 0, 0), TProgressColour::Complete},
  };
  for (const auto& [cell, colour] : colours) EXPECT_EQ(ColourOf(cell), colour) << CellText(cell).toStdString();
  EXPECT_EQ(CellText(table.Rows[2].Cells[math]), "2 / 0 / 0\nизменено после отправки");
  EXPECT_EQ(CellText(table.Rows[1].Cells[math]), "2 / 0 / 0\nотправлено 20.04.2018 10:00:00 (нет на сервере)");
  EXPECT_EQ(CellText(table.Rows[2].Cells[card]), "0 / 1 / 1\nвне диапазона: 1\nне отправлено");
}

// The counts are kept with the stamp of what they came from.  Opened again,
// the overview shows what is kept (made visibly wrong here: 100 pupils more
// in every cell) until something a class's counts rest on changes; then that
// class, and only that class, is counted again.  A changed range is part of
// every class's counts.
TEST_F(SchoolProgressTest, KeptCountsServeUntilWhatTheyCameFromChanges) {
  const int height = Object("ind_talvo_7.1.")->Id;
  At(9, 0);
  Enter("talv_02", A, 0, -1);
  Enter("talv_09", A, 0, 1);
  Enter("talv_02", B, 0, -1);
  Store->SetIndicatorValue(height, Pupil(C, 0)->Id, Period->Key, 1, Today.Fixed.Moment, 150, false);
  const auto build = [&] { return BuildSchoolProgress(*Store, *Processes->CurrentProcess, {A, B, C}, Period); };
  const auto counted = [&] {
    Store->ExecDirect("DELETE FROM TB_PROGRESS_CELLS");
    return build();
  };
  const auto keptAndWrong = [&] {
    build();
    Store->ExecDirect("UPDATE TB_PROGRESS_CELLS SET COMPLETE = COMPLETE + 100");
  };

  keptAndWrong();
  const TSchoolProgress kept = build();
  const TSchoolProgress right = counted();
  for (size_t r = 0; r < right.Rows.size(); ++r)
    for (size_t f = 0; f < right.Forms.size(); ++f)
      EXPECT_EQ(kept.Rows[r].Cells[f].Progress.Complete, right.Rows[r].Cells[f].Progress.Complete + 100);

  struct TChange {
    const char* What;
    TDObject* Class;  // the one counted again; none: every class
    std::function<void()> Apply;
  };
  const TChange changes[] = {
      {"a value entered", A, [&] { Enter("talv_02", A, 1, 1); }},
      {"a value changed", B, [&] { Enter("talv_02", B, 0, 1, 0); }},
      {"a value cleared", C,
       [&] { Store->SetIndicatorValue(height, Pupil(C, 0)->Id, Period->Key, 1, Today.Fixed.Moment, 0, true); }},
      {"the class's own questionnaire answered", A, [&] { Enter("talv_09", A, 0, 3); }},
      {"a pupil joins the class", C,
       [&] {
         TDObject* newcomer = NewObject("objects.EduStudent", "cls_c_new", {{"idx", 9}, {"code", "1009"}});
         Store->AddRelation("is_student_of", newcomer, C, Store->SchoolYearStart);
       }},
      {"a pupil left before the period", A,
       [&] {
         Store->EndRelation("is_student_of", Pupil(A, 2), A, Store->SchoolYearStart.addMonths(1),
                            Store->SchoolYearStart.addDays(1));
       }},
      {"a range changed", nullptr,
       [&] { dynamic_cast<TConditionMinMax&>(*App().ConditionManager->ConditionOf("ind_talvo_7.1.")).Max = 200; }},
  };
  int minute = 0;
  for (const TChange& change : changes) {
    SCOPED_TRACE(change.What);
    keptAndWrong();
    At(10, ++minute);
    change.Apply();
    const TSchoolProgress shown = build();
    const TSchoolProgress truth = counted();
    ASSERT_EQ(shown.Rows.size(), truth.Rows.size());
    for (size_t r = 0; r < truth.Rows.size(); ++r) {
      const bool again = !change.Class || truth.Rows[r].Class == change.Class;
      for (size_t f = 0; f < truth.Forms.size(); ++f) {
        TProgressCell expected = truth.Rows[r].Cells[f];
        if (!again) expected.Progress.Complete += 100;
        EXPECT_EQ(shown.Rows[r].Cells[f], expected)
            << truth.Rows[r].Class->Name.toStdString() << " " << truth.Forms[f]->Name.toStdString();
      }
    }
  }
}
