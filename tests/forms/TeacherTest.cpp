// The teacher questionnaire over a real database: one row per question,
// values of the class entered, range-checked, saved and shown again.
#include "FormsFixture.h"
#include "forms/wTALVEX_TEACHER.h"

namespace {

// Fixture for the teacher questionnaire (form "talv_09"); every view it opens is kept in Views,
// and every copied form item in Items, for the rest of the test.
class TeacherTest : public FormsFixture {
 protected:
  // Opens the shipped questionnaire or, given definition text, a copy of its form item that takes
  // that text instead; the copy lives in Items, so the shipped item stays as it was. Initialize
  // runs before LoadDefinition, and the view is shown before SetContext binds it to the class and
  // the fixture's Period.
  TTALVEX_TEACHER* NewTeacherView(TDObject* cls, const QString& definition = QString()) {
    TFormItem* item = Processes->CurrentProcess->FindForm("talv_09");
    EXPECT_NE(item, nullptr);
    if (!definition.isEmpty()) {
      // the same form item with a definition of the test's own
      Items.push_back(std::make_unique<TFormItem>(*item));
      item = Items.back().get();
      item->FileName.clear();
    }
    auto view = std::make_unique<TTALVEX_TEACHER>(item);
    view->Initialize();
    if (!definition.isEmpty()) view->LoadDefinition(definition);
    view->resize(1000, 600);
    view->show();
    // A null class leaves the view without a context.
    if (cls) view->SetContext(cls, Period);
    TTALVEX_TEACHER* raw = view.get();
    Views.push_back(std::move(view));
    return raw;
  }

  // Finds the value cell in column 1 whose indicator has the given name, scanning the question
  // rows in order; rows without a value cell are skipped, and a name matching none gives null.
  static TGridValueCell* Answer(TTALVEX_TEACHER* view, const QString& indicator) {
    for (PVirtualAxisItem row : view->QuestionRows)
      if (TGridValueCell* cell = view->ValueCellAt(row, view->VG->Cols->GetItem(1));
          cell && cell->Indicator->Name == indicator)
        return cell;
    return nullptr;
  }
};

// The shipped questionnaire has fourteen questions; row 2 is the class size, edited in column 1 of
// width 400 beside captions of width 300.
TEST_F(TeacherTest, OneRowPerQuestionWithItsValueCell) {
  TTALVEX_TEACHER* view = NewTeacherView(NewClass("1a", 2));
  ASSERT_EQ(view->QuestionRows.size(), 14u);
  EXPECT_EQ(view->DisplayText(view->QuestionRows[2], view->VG->Cols->GetItem(0)), QString("Число учащихся в классе"));
  EXPECT_TRUE(Answer(view, "ind_talvo_9.3."));
  EXPECT_TRUE(Answer(view, "ind_talvo_9.3.")->CanEdit());
  EXPECT_EQ(view->VG->Cols->GetItem(0)->Size, 300);
  EXPECT_EQ(view->VG->Cols->GetItem(1)->Size, 400);
  // no pupil rows: the pupil operations find nothing to act on
  EXPECT_TRUE(view->PupilRows().empty());
  EXPECT_TRUE(view->Pupils.empty());
}

// A definition of two questions, the second naming "ind_talvo_99.1."; the test expects no value
// cell on that row, while the first row keeps its own.
TEST_F(TeacherTest, AQuestionWithoutIndicatorHasNoValueCell) {
  const QString definition = R"(<?xml version="1.0" encoding="windows-1251"?>
<root type="mobjs" formid="talv_09">
  <columns>
    <column name="caption" caption="Характеристика" width="400" locked="1"/>
    <column name="indv" caption="Значение" width="400"/>
  </columns>
  <title fixcol="-1" fixrow="0" maincolumn="caption"><row caption="Характеристика" indv="Значение"/></title>
  <rows>
    <row caption="Число учащихся в классе" object="mainobject" indicator="ind_talvo_9.3."/>
    <row caption="Вопрос без показателя" object="mainobject" indicator="ind_talvo_99.1."/>
  </rows>
</root>)";
  TTALVEX_TEACHER* view = NewTeacherView(NewClass("1a", 1), definition);
  ASSERT_EQ(view->QuestionRows.size(), 2u);
  EXPECT_EQ(view->DisplayText(view->QuestionRows[1], view->VG->Cols->GetItem(0)), QString("Вопрос без показателя"));
  EXPECT_FALSE(view->ValueCellAt(view->QuestionRows[1], view->VG->Cols->GetItem(1)));
  EXPECT_TRUE(view->ValueCellAt(view->QuestionRows[0], view->VG->Cols->GetItem(1)));
}

// What the class's values are saved as and packaged into: FormDocumentTest.
TEST_F(TeacherTest, AnswersEnteredAreSavedAndShownAgain) {
  // The answers are assigned directly, with no grid edit, and still mark the view modified until
  // Save.
  TDObject* cls = NewClass("1a", 2);
  TTALVEX_TEACHER* view = NewTeacherView(cls);
  Answer(view, "ind_talvo_9.3.")->AssignValue(TFormValue::Number(25));
  Answer(view, "ind_talvo_9.2.")->AssignValue(TFormValue::Number(2));
  EXPECT_TRUE(view->IsModified());
  view->Save();
  EXPECT_FALSE(view->IsModified());
  EXPECT_EQ(Stored("ind_talvo_9.3.", cls), QString("25"));
  EXPECT_EQ(Stored("ind_talvo_9.2.", cls), QString("2"));

  // A second view of the same class reads the answers back from the store, and a question never
  // answered stays empty.
  TTALVEX_TEACHER* again = NewTeacherView(cls);
  EXPECT_EQ(Answer(again, "ind_talvo_9.3.")->CellValue(), TFormValue::Number(25));
  EXPECT_EQ(Answer(again, "ind_talvo_9.2.")->CellValue(), TFormValue::Number(2));
  EXPECT_TRUE(Answer(again, "ind_talvo_9.1.")->CellValue().IsEmpty());
}

TEST_F(TeacherTest, ANumberOutsideItsRangeIsCorrectedWithTheMessage) {
  TTALVEX_TEACHER* view = NewTeacherView(NewClass("1a", 1));
  TGridValueCell* pupils = Answer(view, "ind_talvo_9.3.");
  // 45 is assigned directly, so the range check only runs when VGEdited reports the edit on row 2,
  // the class-size row, in column 1.
  pupils->AssignValue(TFormValue::Number(45));
  view->VGEdited(view->QuestionRows[2], view->VG->Cols->GetItem(1));
  ASSERT_EQ(Recorded.Recorder.Messages.size(), 1u);
  EXPECT_TRUE(Recorded.Recorder.Messages[0].Text.startsWith("Значение выходит за пределы допустимого диапазона.\n\r"))
      << Recorded.Recorder.Messages[0].Text;
  EXPECT_EQ(Recorded.Recorder.Messages[0].Caption, QString("Внимание!"));
  // The test only requires the value to differ from 45, not any particular corrected number.
  EXPECT_NE(pupils->CellValue(), TFormValue::Number(45));
}

TEST_F(TeacherTest, AnotherClassWithUnsavedAnswersAsksFirst) {
  TTALVEX_TEACHER* view = NewTeacherView(NewClass("1a", 1));
  Answer(view, "ind_talvo_9.1.")->AssignValue(TFormValue::Number(12));
  // The recorded answer No declines the save, so the switch goes ahead without storing 12.
  Recorded.Recorder.Answers.push_back(TMsgResult::No);
  view->SetContext(NewClass("1b", 1), Period);
  ASSERT_EQ(Recorded.Recorder.Messages.size(), 1u);
  EXPECT_EQ(Recorded.Recorder.Messages[0].Text,
            QString("В форме имеются несохраненные данные.\nВыполнить их сохранение?"));
  EXPECT_EQ(Recorded.Recorder.Messages[0].Caption, QString("Внимание"));
  // the questions stay, re-keyed to the new class
  EXPECT_EQ(view->QuestionRows.size(), 14u);
  EXPECT_EQ(Answer(view, "ind_talvo_9.1.")->Object, view->ClassObject);
}

}  // namespace
