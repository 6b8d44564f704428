// The question-base form over a real database: the rows and cells it shows,
// typing, range messages, the question before another class, summary
// indicators of another view, pupils added and removed, paste, undo, the
// menu and the values query.  What a form's data does without a view (rows,
// values, derived values, saving, the package, pupil relations) is tested on
// the form document (tests/forms/document).
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QtTest/QTest>
#include <functional>

#include "FormDefinitions.h"
#include "FormsFixture.h"
#include "catalogue/uCalcsManager.h"
#include "platform/uDesktop.h"
#include "platform/uSystem.h"

namespace {
// Types text into a cell the way the operator does: the first key opens the
// editor, the rest go into it, Enter ends the edit.
void TypeInto(TTALVEX_QBASE* view, PVirtualAxisItem row, const QString& column, const QString& text) {
  TVirtualDGrid* g = view->VG;
  QApplication::processEvents();  // the previous editor's control goes first
  g->FocusedRow = row;
  g->FocusedCol = view->ColumnByName(column)->Item;
  g->HandleKey(int(text[0].unicode()), Qt::NoModifier, text.left(1));
  g->repaint();  // the editor is placed on the next paint and handed the first key
  QApplication::processEvents();
  auto* link = dynamic_cast<TVGCellEditLink*>(g->Editor().get());
  ASSERT_NE(link, nullptr);
  QWidget* edit = link->EditControl();
  ASSERT_NE(edit, nullptr);
  QCoreApplication::sendPostedEvents(edit);  // the first key
  QTest::keyClicks(edit, text.mid(1));
  QTest::keyClick(edit, Qt::Key_Return);
  QApplication::processEvents();
  ASSERT_FALSE(g->IsEditing());
}
}  // namespace

class QBaseTest : public FormsFixture {
 protected:
  int Count(const QString& sql) { return StoreFixture::Count(sql); }
};

TEST_F(QBaseTest, RowsShowThePupilsInNaturalOrder) {
  TDObject* cls = NewClass("1А", 12);
  TTALVEX_QBASE* view = NewView(MathDefinition, cls);
  ASSERT_EQ(view->PupilRows().size(), 12u);
  QStringList order;
  for (int i = 0; i < 12; ++i) order << Text(view, i, "idx");
  EXPECT_EQ(order.join(','), "1,2,3,4,5,6,7,8,9,10,11,12");
  EXPECT_EQ(view->Pupils.size(), 12u);
  EXPECT_EQ(view->VG->Cols->GetItem(2)->Size, 200);
}

TEST_F(QBaseTest, ContextChangesReloadWhatChanged) {
  TDObject* classA = NewClass("1А", 2);
  TDObject* classB = NewClass("1Б", 3);
  TTALVEX_QBASE* view = NewView(MathDefinition, classA);
  const std::vector<PVirtualAxisItem> rowsA = view->PupilRows();
  TPeriodRecord* march = Store->Periods->FindById("month_2018_3");

  view->SetContext(classA, Period);  // the same: nothing to do
  EXPECT_EQ(view->PupilRows(), rowsA);
  EXPECT_FALSE(view->ValuesDirty);

  Cell(view, 0, "t1")->AssignValue(TFormValue::Number(1));
  view->Save();
  view->SetContext(classA, march);  // period only: the same rows, values of March (none)
  EXPECT_EQ(view->PupilRows(), rowsA);
  EXPECT_EQ(Text(view, 0, "t1"), "");
  view->SetContext(classA, Period);
  EXPECT_EQ(Text(view, 0, "t1"), "1");

  view->SetContext(classB, Period);  // another class: new rows
  EXPECT_EQ(view->PupilRows().size(), 3u);
  EXPECT_EQ(view->RowObject(view->PupilRows()[0])->Name, "1Б_p1");
  EXPECT_TRUE(Recorded.Recorder.Messages.empty());
}

TEST_F(QBaseTest, UnsavedChangesAreOfferedBeforeTheClassChanges) {
  TDObject* classA = NewClass("1А", 2);
  TDObject* classB = NewClass("1Б", 2);
  struct Case {
    TMsgResult Answer;
    const char* Stored;
  };
  for (const Case& c : {Case{TMsgResult::No, "none"}, Case{TMsgResult::Yes, "1"}}) {
    TTALVEX_QBASE* view = NewView(MathDefinition, classA);
    TDObject* pupil = view->RowObject(view->PupilRows()[0]);
    Cell(view, 0, "t2")->AssignValue(TFormValue::Number(1));
    Recorded.Recorder.Messages.clear();
    Recorded.Recorder.Answers = {c.Answer};
    view->SetContext(classB, Period);
    ASSERT_EQ(Recorded.Recorder.Messages.size(), 1u);
    EXPECT_EQ(Recorded.Recorder.Messages[0].Text, "В форме имеются несохраненные данные.\nВыполнить их сохранение?");
    EXPECT_EQ(Recorded.Recorder.Messages[0].Caption, "Внимание");
    EXPECT_EQ(Stored("ind_talvo_2.2.2.", pupil), c.Stored);
    EXPECT_FALSE(view->IsModified());
  }
}

TEST_F(QBaseTest, ValuesTypedInTheGridAreSavedAndComeBack) {
  TDObject* cls = NewClass("1А", 2);
  TTALVEX_QBASE* view = NewView(MathDefinition, cls);
  PVirtualAxisItem row = view->PupilRows()[0];
  TDObject* pupil = view->RowObject(row);
  TypeInto(view, row, "w", "25");
  TypeInto(view, row, "t10", "13");
  EXPECT_EQ(Text(view, 0, "w"), "25");
  EXPECT_EQ(Text(view, 0, "t10"), "13");
  EXPECT_TRUE(Cell(view, 0, "w")->IsModified());
  EXPECT_TRUE(view->IsModified());
  ASSERT_TRUE(view->TrySave());
  EXPECT_FALSE(view->IsModified());
  EXPECT_EQ(Stored("ind_talvo_7.1.", pupil), "25");
  EXPECT_EQ(Stored("ind_talvo_2.2.10.", pupil), "13");

  // A change keeps the previous value as a history row.
  TypeInto(view, row, "w", "30");
  ASSERT_TRUE(view->TrySave());
  EXPECT_EQ(Stored("ind_talvo_7.1.", pupil), "30");
  EXPECT_EQ(Count("select count(*) as N from TB_INDICATORS where OBJ=" + QString::number(pupil->Id) +
                  " and IND=" + QString::number(Object("ind_talvo_7.1.")->Id) + " and UPDATED<>'01.01.1900'"),
            1);

  TTALVEX_QBASE* reopened = NewView(MathDefinition, cls);
  EXPECT_EQ(Text(reopened, 0, "w"), "30");
  EXPECT_EQ(Text(reopened, 0, "t10"), "13");
  EXPECT_FALSE(Cell(reopened, 0, "w")->IsModified());
  EXPECT_EQ(Text(reopened, 1, "w"), "");
}

TEST_F(QBaseTest, ClearedValuesAreStoredAsNullAndCellsWithoutPeriodStayModified) {
  TDObject* cls = NewClass("1А", 1);
  TTALVEX_QBASE* view = NewView(MathDefinition, cls);
  TDObject* pupil = view->RowObject(view->PupilRows()[0]);
  Cell(view, 0, "w")->AssignValue(TFormValue::Number(40));
  ASSERT_TRUE(view->TrySave());
  view->VG->FocusedRow = view->PupilRows()[0];
  view->VG->FocusedCol = view->ColumnByName("w")->Item;
  view->N3Click();  // "Сбросить значение"
  EXPECT_TRUE(Cell(view, 0, "w")->CellValue().IsCleared());
  ASSERT_TRUE(view->TrySave());
  EXPECT_EQ(Stored("ind_talvo_7.1.", pupil), "null");

  // Without a period nothing can be saved: the cell keeps its flag.
  view->Period = nullptr;
  Cell(view, 0, "w")->AssignValue(TFormValue::Number(41));
  ASSERT_TRUE(view->TrySave());
  EXPECT_TRUE(Cell(view, 0, "w")->IsModified());
  EXPECT_EQ(Stored("ind_talvo_7.1.", pupil), "null");
}

TEST_F(QBaseTest, OutOfRangeValuesAreReportedAndCorrected) {
  TDObject* cls = NewClass("1А", 1);
  struct Case {
    bool OpenRange;  // the shipped [10 ; 99] or an open (10 ; 100)
    const char* Typed;
    const char* Message;  // empty: no message
    const char* Value;
  };
  const Case cases[] = {
      {true, "5", "Значение выходит за пределы допустимого диапазона.\n\r(10 ; 100)", "11"},
      {true, "10", "Значение выходит за пределы допустимого диапазона.\n\r(10 ; 100)", "11"},
      {true, "50", "", "50"},
      {false, "5", "Значение выходит за пределы допустимого диапазона.\n\r[10 ; 99]", "10"},
      {false, "120", "Значение выходит за пределы допустимого диапазона.\n\r[10 ; 99]", "99"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Typed);
    auto condition = std::make_unique<TConditionMinMax>();
    condition->Min = 10;
    condition->Max = c.OpenRange ? 100 : 99;
    condition->OpenMin = condition->OpenMax = c.OpenRange;
    App().ConditionManager->Conditions["ind_talvo_7.1."] = std::move(condition);
    TTALVEX_QBASE* view = NewView(MathDefinition, cls);
    Recorded.Recorder.Messages.clear();
    TypeInto(view, view->PupilRows()[0], "w", c.Typed);
    if (*c.Message) {
      ASSERT_EQ(Recorded.Recorder.Messages.size(), 1u);
      EXPECT_EQ(Recorded.Recorder.Messages[0].Text, c.Message);
      EXPECT_EQ(Recorded.Recorder.Messages[0].Caption, "Внимание!");
    } else {
      EXPECT_TRUE(Recorded.Recorder.Messages.empty());
    }
    EXPECT_EQ(Text(view, 0, "w"), c.Value);
  }
}

TEST_F(QBaseTest, DerivedValuesFollowTheirInputsAtOnce) {
  TDObject* cls = NewClass("1А", 1);
  TTALVEX_QBASE* view = NewView(MathDefinition, cls);
  PVirtualAxisItem row = view->PupilRows()[0];
  // Scores of the base tasks 1..3 and the advanced task 7, without any paint in between.
  TypeInto(view, row, "t1", "1");
  TypeInto(view, row, "t2", "1");
  TypeInto(view, row, "t3", "2");
  TypeInto(view, row, "t7", "2");
  EXPECT_EQ(Cell(view, 0, "s1")->CellValue().AsNumber(), 4);
  EXPECT_EQ(Cell(view, 0, "s2")->CellValue().AsNumber(), 2);
  EXPECT_EQ(Cell(view, 0, "s3")->CellValue().AsNumber(), 6);
  EXPECT_EQ(Text(view, 0, "g"), "1-базовый уровень не достигнут");
  EXPECT_EQ(Cell(view, 0, "n")->CellValue().AsNumber(), 4);
  EXPECT_FALSE(Cell(view, 0, "s1")->CanEdit());

  // Paste reaches the row through the grid too.
  view->VG->DoValueChanged(row, view->ColumnByName("t3")->Item, "0");
  EXPECT_EQ(Cell(view, 0, "s1")->CellValue().AsNumber(), 2);
  EXPECT_EQ(Cell(view, 0, "n")->CellValue().AsNumber(), 3);
}

TEST_F(QBaseTest, ADerivedValueNeverPaintedIsSavedAndSentRight) {
  TDObject* cls = NewClass("1А", 1);
  TTALVEX_QBASE* view = NewView(MathDefinition, cls);
  view->hide();  // nothing gets painted
  TDObject* pupil = view->RowObject(view->PupilRows()[0]);
  // Values set directly (as an input card would), bypassing every grid event.
  Cell(view, 0, "t1")->AssignValue(TFormValue::Number(1));
  Cell(view, 0, "t7")->AssignValue(TFormValue::Number(2));
  ASSERT_TRUE(view->TrySave());
  EXPECT_EQ(Stored("ind_talvo_2.3.1.", pupil), "1");
  EXPECT_EQ(Stored("ind_talvo_2.3.3.", pupil), "3");
  Cell(view, 0, "t2")->AssignValue(TFormValue::Number(1));
  const QString package = view->BuildDataPackage();
  EXPECT_TRUE(package.contains("i=\"ind_talvo_2.3.1.\" o=\"" + pupil->Name + "\" p=\"month_2018_4\" dk=\"1\" v=\"2\""))
      << package.toStdString();
}

TEST_F(QBaseTest, SummaryIndicatorOfTheClassListFollowsTheTasks) {
  TDObject* cls = NewClass("1А", 2);
  TTALVEX_QBASE* list = NewView(ClassListDefinition, cls, "talv_01");
  TTALVEX_QBASE* math = NewView(MathDefinition, cls);
  math->OnValueEdited = [list](TTALVEX_QBASE* sender, TGridValueCell* cell) { list->DependsHandler(sender, cell); };
  PVirtualAxisItem row = math->PupilRows()[1];
  TypeInto(math, row, "t1", "0");
  TypeInto(math, row, "t3", "1");
  EXPECT_EQ(Cell(list, 1, "m")->CellValue().AsNumber(), 1);
  EXPECT_EQ(Text(list, 1, "m"), "1-выполнена");
  EXPECT_TRUE(Cell(list, 0, "m")->CellValue().IsEmpty());
  EXPECT_TRUE(Cell(list, 1, "r")->CellValue().IsEmpty());
  // Clearing one keeps it, clearing all clears it.
  math->VG->FocusedRow = row;
  math->VG->FocusedCol = math->ColumnByName("t1")->Item;
  math->N3Click();
  EXPECT_EQ(Cell(list, 1, "m")->CellValue().AsNumber(), 1);
  math->VG->FocusedCol = math->ColumnByName("t3")->Item;
  math->N3Click();
  EXPECT_TRUE(Cell(list, 1, "m")->CellValue().IsCleared());
  // A pasted task counts as a typed one.
  CopyTextToClipboard("1");
  math->GridFrame->CurrentRow = math->PupilRows()[0];
  math->GridFrame->CurrentCol = math->ColumnByName("t2")->Item;
  math->VG->ClearSelection();
  math->PasteFromClipboard();
  EXPECT_EQ(Cell(list, 0, "m")->CellValue().AsNumber(), 1);
}

TEST_F(QBaseTest, AddAndDeletePupils) {
  TDObject* classA = NewClass("1А", 2);
  TDObject* classB = NewClass("1Б", 0);
  TTALVEX_QBASE* view = NewView(ClassListDefinition, classA, "talv_01");

  view->AddPupil();
  ASSERT_EQ(view->PupilRows().size(), 3u);
  TDObject* added = view->RowObject(view->PupilRows()[2]);
  EXPECT_EQ(Store->GetRelated("is_student_of", classA, QDate(2017, 9, 1)).size(), 3u);
  view->CheckMembers();
  EXPECT_TRUE(view->RowsDirty);

  // Nothing focused: the message.
  view->VG->FocusedRow = view->VG->Rows->GetFirst();
  view->DeletePupil();
  ASSERT_EQ(Recorded.Recorder.Messages.size(), 1u);
  EXPECT_EQ(Recorded.Recorder.Messages[0].Text, "Выделите запись, которую необходимо удалить");
  EXPECT_EQ(Recorded.Recorder.Messages[0].Caption, "Внимание!");

  // A pupil who is also in another class keeps the object; one who is not loses it.
  TDObject* shared = view->RowObject(view->PupilRows()[0]);
  Store->AddRelation("is_student_of", shared, classB, QDate(2018, 1, 10));
  const int sharedId = shared->Id;
  const int addedId = added->Id;
  struct Case {
    int Row;
    int Id;
    bool ObjectKept;
  };
  for (const Case& c : {Case{0, sharedId, true}, Case{1, addedId, false}}) {
    SCOPED_TRACE(c.Id);
    view->VG->FocusedRow = view->PupilRows()[c.Row];
    view->DeletePupil();
    EXPECT_EQ(App().ObjsManager->FindObjectById(c.Id) != nullptr, c.ObjectKept);
  }
  EXPECT_EQ(view->PupilRows().size(), 1u);
  EXPECT_EQ(Store->GetRelated("is_student_of", classA).size(), 1u);
}

TEST_F(QBaseTest, ValuesQuery) {
  TDObject* cls =
      NewObject("objects.EduClass", "cls_q", {{"code", "1\"А"}, {"caption", "1 \"А\""}, {"school", "scid_0101"}});
  TDObject* pupil = NewObject("objects.EduStudent", "pupil_q", {{"idx", 1}, {"caption", "O'Нил & Ко"}, {"sex", 2}});
  Store->AddRelation("is_student_of", pupil, cls, Store->SchoolYearStart);
  TTALVEX_QBASE* view = NewView(ClassListDefinition, cls, "talv_01");
  const QString query = view->BuildValuesQuery();
  EXPECT_TRUE(query.startsWith("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<root>\n\t<query>\n\t\t<objects>"));
  EXPECT_TRUE(query.contains("\n\t\t\t<items>\n\t\t\t\t<i name=\"pupil_q\"/>\n\t\t\t</items>"));
  EXPECT_TRUE(query.contains("\n\t\t\t<item i=\"ind_talvo_1.6.\" o=\"pupil_q\" p=\"month_2018_4\" dk=\"1\"/>"));
  EXPECT_TRUE(query.endsWith("\n\t\t</indsdata>\n\t</query>\n</root>"));
}

TEST_F(QBaseTest, ASaveTheStoreRefusesLeavesTheStoredValuesAndTheCellsModified) {
  TDObject* cls = NewClass("1А", 3);
  TTALVEX_QBASE* view = NewView(MathDefinition, cls);
  for (int i = 0; i < 3; ++i) Cell(view, i, "w")->AssignValue(TFormValue::Number(20 + i));
  ASSERT_TRUE(view->TrySave());
  // The database itself refuses one value of the next save (the last pupil's weight 66).
  Store->UpdateSQL("CREATE EXCEPTION E_REFUSED 'refused by the test'");
  Store->UpdateSQL(
      "CREATE TRIGGER T_REFUSE FOR TB_INDICATORS BEFORE INSERT OR UPDATE AS BEGIN "
      "IF (NEW.INDVALUE = 66) THEN EXCEPTION E_REFUSED; END");
  Store->CloseUpdate();
  Cell(view, 0, "w")->AssignValue(TFormValue::Number(44));
  Cell(view, 1, "t1")->AssignValue(TFormValue::Number(1));
  Cell(view, 2, "w")->AssignValue(TFormValue::Number(66));
  Recorded.Recorder.Messages.clear();
  EXPECT_FALSE(view->TrySave());
  ASSERT_EQ(Recorded.Recorder.Messages.size(), 1u);
  EXPECT_TRUE(Recorded.Recorder.Messages[0].Text.contains("refused by the test"))
      << Recorded.Recorder.Messages[0].Text.toStdString();
  EXPECT_EQ(Recorded.Recorder.Messages[0].Caption, "Внимание!");
  // Everything is still to be saved (what the store holds: FormDocumentTest).
  EXPECT_TRUE(Cell(view, 0, "w")->IsModified());
  EXPECT_TRUE(Cell(view, 1, "t1")->IsModified());
  EXPECT_TRUE(Cell(view, 1, "s1")->IsModified());
  EXPECT_TRUE(view->IsModified());
  // Once the store takes it, the same save goes through whole.
  Cell(view, 2, "w")->AssignValue(TFormValue::Number(67));
  EXPECT_TRUE(view->TrySave());
  EXPECT_EQ(Stored("ind_talvo_7.1.", view->RowObject(view->PupilRows()[0])), "44");
  EXPECT_FALSE(view->IsModified());
}

TEST_F(QBaseTest, PasteUndoAndRedoReachTheCellsAndTheirDerivedValues) {
  TDObject* cls = NewClass("1А", 2);
  TTALVEX_QBASE* view = NewView(MathDefinition, cls);
  TVirtualDGrid* g = view->VG;
  // Two pupils' tasks 1..3 from the clipboard, pasted at the first pupil's task 1.
  CopyTextToClipboard("1\t1\t2\r\n0\t1\t9\r\n");
  view->GridFrame->CurrentRow = view->PupilRows()[0];
  view->GridFrame->CurrentCol = view->ColumnByName("t1")->Item;
  view->PasteFromClipboard();
  EXPECT_EQ(Text(view, 0, "t3"), "2");
  EXPECT_EQ(Text(view, 1, "t3"), "");  // 9 is no code of its book: refused
  EXPECT_EQ(Cell(view, 0, "s1")->CellValue().AsNumber(), 4);
  EXPECT_EQ(Cell(view, 1, "s1")->CellValue().AsNumber(), 1);
  EXPECT_TRUE(Cell(view, 1, "t1")->IsModified());

  view->Undo();  // the refused 9 was recorded too: nothing to restore
  EXPECT_EQ(Text(view, 1, "t2"), "1");
  view->Undo();  // pupil 2, task 2
  EXPECT_EQ(Text(view, 1, "t2"), "");
  EXPECT_EQ(Cell(view, 1, "s1")->CellValue().AsNumber(), 0);
  view->Redo();
  EXPECT_EQ(Text(view, 1, "t2"), "1");
  EXPECT_EQ(Cell(view, 1, "s1")->CellValue().AsNumber(), 1);

  // Clearing the selected cells clears the inputs, and with them the derived values.
  g->ClearSelection();
  g->Rows->SelectItem(view->PupilRows()[1], true);
  view->ClearSelectedValues();
  EXPECT_TRUE(Cell(view, 1, "t1")->CellValue().IsEmpty());
  EXPECT_TRUE(Cell(view, 1, "s1")->CellValue().IsEmpty());
  EXPECT_EQ(Text(view, 1, "s3"), "");
  EXPECT_EQ(Text(view, 0, "s3"), "4");
}

TEST_F(QBaseTest, MenuAndLevelButtons) {
  TDObject* cls = NewClass("1А", 1);
  TTALVEX_QBASE* view = NewView(MathDefinition, cls);
  QStringList shown;
  for (QAction* action : view->GridFrame->TreePopupMenu->actions())
    if (action->isVisible()) shown << action->text();
  EXPECT_EQ(shown, QStringList({"Копировать", "Вставить", "Сбросить значение", "История значения"}));
  // A flat form has one level; the panel that would show the buttons stays hidden.
  ASSERT_EQ(view->LevelButtons.size(), 1u);
  EXPECT_EQ(view->LevelButtons[0]->toolTip(), "Раскрыть уровень 1");
  EXPECT_TRUE(view->pTop->isHidden());
}

// A derived value of a long fraction (one task of fourteen points: 100/14 %)
// comes back from the store as text of fifteen digits; recalculating and
// painting it after a load is no change of the operator's.
TEST_F(QBaseTest, SavedValuesLoadedAgainAreNoUnsavedChanges) {
  TDObject* classA = NewClass("1А", 2);
  TDObject* classB = NewClass("1Б", 1);
  TFormItem* item = Processes->CurrentProcess->FindForm("talv_02");
  ASSERT_NE(item, nullptr);
  TTALVEX_QBASE* view = NewViewOf(item, classA);
  TDObject* pupil = view->RowObject(view->PupilRows()[0]);
  const QString percent = QStringLiteral("ind_talvo_2.3.6.");
  Cell(view, 0, "ind_talvo_2.2.1.")->AssignValue(TFormValue::Number(1));
  view->RecalculateAll();
  ASSERT_NEAR(Cell(view, 0, percent)->CellValue().AsNumber(), 100.0 / 14, 1e-12);
  ASSERT_TRUE(view->TrySave());
  EXPECT_EQ(Stored(percent.toUtf8().constData(), pupil), QString::number(100.0 / 14));

  TPeriodRecord* september = Store->Periods->FindById("month_2017_9");
  struct Step {
    const char* Name;
    std::function<void()> Run;
  };
  const Step steps[] = {
      {"values loaded again", [&] { view->LoadValues(); }},
      {"another period and back",
       [&] {
         view->SetContext(classA, september);
         view->SetContext(classA, Period);
       }},
      {"another class and back",
       [&] {
         view->SetContext(classB, Period);
         view->SetContext(classA, Period);
       }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.Name);
    step.Run();
    (void)view->grab();  // derived values are recalculated as they are painted
    EXPECT_EQ(Text(view, 0, percent), "7,14285714285714");
    EXPECT_FALSE(Cell(view, 0, percent)->IsModified());
    EXPECT_FALSE(view->IsModified());
  }
  EXPECT_TRUE(Recorded.Recorder.Messages.empty());

  // A real edit is still one, and so is the derived value that follows it.
  PVirtualAxisItem row = view->PupilRows()[0];
  PVirtualAxisItem task = view->ColumnByName("ind_talvo_2.2.1.")->Item;
  view->VG->DoValueChanged(row, task, "0");
  view->VGEdited(row, task);
  EXPECT_TRUE(Cell(view, 0, "ind_talvo_2.2.1.")->IsModified());
  EXPECT_EQ(Text(view, 0, percent), "0");
  EXPECT_TRUE(Cell(view, 0, percent)->IsModified());
  Recorded.Recorder.Answers = {TMsgResult::No};
  view->SetContext(classB, Period);
  ASSERT_EQ(Recorded.Recorder.Messages.size(), 1u);
  EXPECT_EQ(Recorded.Recorder.Messages[0].Text, "В форме имеются несохраненные данные.\nВыполнить их сохранение?");
}
