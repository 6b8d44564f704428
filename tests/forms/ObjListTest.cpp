// The class-list view over a real database: its own definition, the input
// card of its form item opened on a pupil row, accepted into the row's cells
// or cancelled, the keys that open it, and the questions it asks.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest/QTest>

#include "FormsFixture.h"
#include "forms/cards/uInputCards.h"
#include "forms/cards/wInputCard.h"
#include "forms/wCardControls.h"
#include "forms/wRadioSelectorFrame.h"
#include "forms/wSetObjParamsForm.h"
#include "forms/wTALVEX_OBJLIST.h"

namespace {

class ObjListTest : public FormsFixture {
 protected:
  // The view of a form item of the open process, shown, for the class.
  TTALVEX_OBJLIST* NewListView(const QString& formName, TDObject* cls) {
    TFormItem* item = Processes->CurrentProcess->FindForm(formName);
    EXPECT_NE(item, nullptr) << formName.toStdString();
    auto view = std::make_unique<TTALVEX_OBJLIST>(item);
    view->Initialize();
    view->resize(1000, 600);
    view->show();
    if (cls) view->SetContext(cls, Period);
    TTALVEX_OBJLIST* raw = view.get();
    Views.push_back(std::move(view));
    return raw;
  }

  // Focuses a pupil row (0-based) and opens its card; Use runs while the card
  // is up and answers true to accept it.  Answers whether a card was shown.
  static bool RunCard(TTALVEX_OBJLIST* view, int pupilRow, const std::function<bool(TSetParamsForm*)>& use,
                      const std::function<void()>& open = {}) {
    view->VG->FocusedRow = view->PupilRows().at(pupilRow);
    view->VG->FocusedCol = view->VG->Cols->GetFirst();
    return RunOpened(
        view, use, open ? open : [view] { view->OpenCard(); });
  }
  static bool RunOpened(TTALVEX_OBJLIST* view, const std::function<bool(TSetParamsForm*)>& use,
                        const std::function<void()>& open) {
    bool shown = false;
    QTimer::singleShot(0, view, [&] {
      TSetParamsForm* card = view->Card.get();
      if (!card || !card->isVisible()) return;
      shown = true;
      const bool accept = use(card);
      (accept ? card->btOk : card->btCancel)->click();
      // an accept the card refuses (a field out of its range) ends cancelled
      if (card->isVisible()) card->btCancel->click();
    });
    open();
    QApplication::processEvents();
    return shown;
  }

  static TGridValueCell* CellOf(TTALVEX_OBJLIST* view, int pupilRow, const QString& indicator) {
    for (const auto& column : view->Columns)
      if (column->Indicator && column->Indicator->Name == indicator)
        return view->ValueCellAt(view->PupilRows().at(pupilRow), column->Item);
    return nullptr;
  }

  // Sets every question of a card through its controls: the last item of a
  // radio group, every other check box, the top of a number field's range,
  // the first item of a scale.
  static void AnswerEverything(TSetParamsForm* card) {
    int box = 0;
    for (const QString& name : card->Indicators()) {
      QWidget* control = card->Control(name);
      if (auto* frame = dynamic_cast<TRadioSelectorFrameBase*>(control)) {
        frame->radio->Button(0)->click();
      } else if (auto* group = dynamic_cast<TRadioGroup*>(control)) {
        group->Button(group->Count() - 1)->click();
      } else if (auto* check = dynamic_cast<QCheckBox*>(control)) {
        if (box++ % 2 == 0) check->click();
      } else if (auto* field = dynamic_cast<TNumberField*>(control)) {
        card->SetValue(name, TFormValue::Number(field->Maximum()));
      }
    }
  }
};

TEST_F(ObjListTest, EveryCardIsAcceptedIntoItsRowAndShownAgain) {
  for (const char* process : {"p_id1", "p_id2", "p_id3", "p_sd1"}) {
    OpenProcess(process);
    TDObject* cls = NewClass(QString(process) + "_a", 2);
    for (const auto& item : Processes->CurrentProcess->Forms) {
      if (item->InputForm.isEmpty()) continue;
      SCOPED_TRACE(std::string(process) + " " + item->Name.toStdString() + " " + item->InputForm.toStdString());
      TTALVEX_OBJLIST* view = NewListView(item->Name, cls);
      ASSERT_TRUE(view->Card);
      std::map<QString, TFormValue> answered;
      QString pupilLine;
      ASSERT_TRUE(RunCard(view, 1, [&](TSetParamsForm* card) {
        pupilLine = card->lbPupil->text();
        AnswerEverything(card);
        for (const QString& name : card->Indicators()) answered[name] = card->GetValue(name);
        return true;
      }));
      EXPECT_EQ(pupilLine, QString("Ученик 2 (1002)"));
      ASSERT_EQ(answered.size(), size_t(view->Card->Indicators().size()));
      for (const auto& [name, value] : answered) {
        TGridValueCell* cell = CellOf(view, 1, name);
        ASSERT_NE(cell, nullptr) << name.toStdString();
        EXPECT_EQ(cell->CellValue(), value) << name.toStdString();
        // the other pupil's row is untouched
        EXPECT_TRUE(CellOf(view, 0, name)->CellValue().IsEmpty()) << name.toStdString();
      }
      // opened again, the card shows what the row holds; cancelled, nothing changes
      std::map<QString, TFormValue> shown;
      ASSERT_TRUE(RunCard(view, 1, [&](TSetParamsForm* card) {
        for (const QString& name : card->Indicators()) shown[name] = card->GetValue(name);
        card->ResetControls();
        return false;
      }));
      EXPECT_EQ(shown, answered);
      for (const auto& [name, value] : answered) EXPECT_EQ(CellOf(view, 1, name)->CellValue(), value);
      // and the values are saved with the form
      EXPECT_TRUE(view->IsModified());
      view->Save();
      EXPECT_FALSE(view->IsModified());
    }
  }
}

TEST_F(ObjListTest, AcceptedValuesFollowTheCardRules) {
  TDObject* cls = NewClass("1a", 1);
  TTALVEX_OBJLIST* view = NewListView("talv_07", cls);
  ASSERT_TRUE(dynamic_cast<TStudent1CardForm*>(view->Card.get()));
  ASSERT_TRUE(RunCard(view, 0, [](TSetParamsForm* card) {
    card->SetValue("ind_talvo_7.1.", TFormValue::Number(25));
    dynamic_cast<TRadioGroup*>(card->Control("ind_talvo_7.4."))->Button(0)->click();
    dynamic_cast<TRadioGroup*>(card->Control("ind_talvo_7.6."))->Button(2)->click();
    dynamic_cast<QCheckBox*>(card->Control("ind_talvo_7.18.2."))->click();
    return true;
  }));
  struct TExpect {
    const char* Indicator;
    TFormValue Value;
  };
  const TExpect expected[] = {
      {"ind_talvo_7.1.", TFormValue::Number(25)},   {"ind_talvo_7.4.", TFormValue::Number(1)},
      {"ind_talvo_7.6.", TFormValue::Number(2)},    {"ind_talvo_7.18.2.", TFormValue::Number(1)},
      {"ind_talvo_7.18.1.", TFormValue::Number(0)},  // an untouched box reads 0
      {"ind_talvo_7.2.", TFormValue::Cleared()},     // unanswered questions stay empty
      {"ind_talvo_7.3.", TFormValue::Cleared()},
  };
  for (const TExpect& e : expected) {
    const TFormValue v = CellOf(view, 0, e.Indicator)->CellValue();
    EXPECT_EQ(v.IsEmpty(), e.Value.IsEmpty()) << e.Indicator;
    if (!e.Value.IsEmpty()) {
      EXPECT_EQ(v, e.Value) << e.Indicator;
    }
  }
  EXPECT_EQ(view->DisplayText(view->PupilRows()[0], view->ColumnByName("ind_talvo_7.4.")->Item), QString("1-я группа"));
  view->Save();
  EXPECT_EQ(Stored("ind_talvo_7.4.", CellOf(view, 0, "ind_talvo_7.4.")->Object), QString("1"));
  EXPECT_EQ(Stored("ind_talvo_7.2.", CellOf(view, 0, "ind_talvo_7.2.")->Object), QString("none"));
}

TEST_F(ObjListTest, CancellingLeavesTheRowUnchanged) {
  TDObject* cls = NewClass("1a", 1);
  TTALVEX_OBJLIST* view = NewListView("talv_07", cls);
  CellOf(view, 0, "ind_talvo_7.1.")->AssignValue(TFormValue::Number(30));
  view->Save();
  ASSERT_FALSE(view->IsModified());
  int edited = 0;
  view->OnValueEdited = [&](TTALVEX_QBASE*, TGridValueCell*) { ++edited; };
  for (bool byEscape : {false, true}) {
    ASSERT_TRUE(RunCard(view, 0, [byEscape](TSetParamsForm* card) {
      card->SetValue("ind_talvo_7.1.", TFormValue::Number(40));
      dynamic_cast<QCheckBox*>(card->Control("ind_talvo_7.18.3."))->click();
      if (byEscape) QTest::keyClick(card->Control("ind_talvo_7.18.3."), Qt::Key_Escape);
      return false;
    }));
  }
  EXPECT_EQ(CellOf(view, 0, "ind_talvo_7.1.")->CellValue(), TFormValue::Number(30));
  EXPECT_TRUE(CellOf(view, 0, "ind_talvo_7.18.3.")->CellValue().IsEmpty());
  EXPECT_FALSE(view->IsModified());
  EXPECT_EQ(edited, 0);
  EXPECT_FALSE(view->CardOpen);
}

TEST_F(ObjListTest, AcceptingWithoutChangesReportsOnlyCellsModifiedBefore) {
  TDObject* cls = NewClass("1a", 1);
  TTALVEX_OBJLIST* view = NewListView("talv_06", cls);
  ASSERT_TRUE(dynamic_cast<TSelfyStudentForm*>(view->Card.get()));
  TGridValueCell* before = CellOf(view, 0, "ind_talvo_6.3.");
  before->AssignValue(TFormValue::Number(4));
  std::vector<TGridValueCell*> edited;
  view->OnValueEdited = [&](TTALVEX_QBASE* sender, TGridValueCell* cell) {
    EXPECT_EQ(sender, view);
    edited.push_back(cell);
  };
  ASSERT_TRUE(RunCard(view, 0, [](TSetParamsForm*) { return true; }));
  EXPECT_EQ(edited, std::vector<TGridValueCell*>{before});
  EXPECT_EQ(before->CellValue(), TFormValue::Number(4));
  // the self-assessment accepted without answers stores nothing
  for (int i = 1; i <= 12; ++i)
    if (i != 3) {
      EXPECT_TRUE(CellOf(view, 0, "ind_talvo_6." + QString::number(i) + '.')->CellValue().IsEmpty());
    }
}

TEST_F(ObjListTest, ChangedCellsAreReportedInColumnOrder) {
  TDObject* cls = NewClass("1a", 1);
  TTALVEX_OBJLIST* view = NewListView("talv_06", cls);
  std::vector<QString> edited;
  view->OnValueEdited = [&](TTALVEX_QBASE*, TGridValueCell* cell) { edited.push_back(cell->Indicator->Name); };
  ASSERT_TRUE(RunCard(view, 0, [](TSetParamsForm* card) {
    card->SetValue("ind_talvo_6.9.", TFormValue::Number(2));
    card->SetValue("ind_talvo_6.2.", TFormValue::Number(11));
    return true;
  }));
  EXPECT_EQ(edited, std::vector<QString>({"ind_talvo_6.2.", "ind_talvo_6.9."}));
}

TEST_F(ObjListTest, HeaderRowOrNoRowGivesTheMessageAndNoCard) {
  TDObject* cls = NewClass("1a", 1);
  TTALVEX_OBJLIST* view = NewListView("talv_07", cls);
  for (PVirtualAxisItem row : {view->VG->Rows->GetFirst(), PVirtualAxisItem(nullptr)}) {
    Recorded.Recorder.Messages.clear();
    view->VG->FocusedRow = row;
    const bool shown = RunOpened(
        view, [](TSetParamsForm*) { return true; }, [view] { view->OpenCard(); });
    EXPECT_FALSE(shown);
    ASSERT_EQ(Recorded.Recorder.Messages.size(), 1u);
    EXPECT_EQ(Recorded.Recorder.Messages[0].Text,
              QString("Для внесения данных по ученику - щелкните по соответствующей строке в списке."));
    EXPECT_EQ(Recorded.Recorder.Messages[0].Caption, QString("Внимание!"));
    EXPECT_EQ(Recorded.Recorder.Messages[0].Buttons, TMsgButtons::Ok);
  }
  EXPECT_FALSE(view->IsModified());
}

TEST_F(ObjListTest, KeysAndDoubleClickOpenTheCard) {
  TDObject* cls = NewClass("1a", 2);
  TTALVEX_OBJLIST* view = NewListView("talv_07", cls);
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space, Qt::Key_F2}) {
    int opened = 0;
    ASSERT_TRUE(RunCard(
        view, 1,
        [&](TSetParamsForm*) {
          ++opened;
          // while the card is up the keys open no second one
          EXPECT_TRUE(view->CardOpen);
          QTest::keyClick(view->VG, key);
          return false;
        },
        [&] { QTest::keyClick(view->VG, key); }))
        << key;
    EXPECT_EQ(opened, 1) << key;
    EXPECT_FALSE(view->VG->IsEditing()) << key;
  }
  // a double click on a pupil's cell
  view->VG->FocusedRow = view->PupilRows()[0];
  int opened = 0;
  const bool shown = RunOpened(
      view,
      [&](TSetParamsForm* card) {
        ++opened;
        EXPECT_EQ(card->lbPupil->text(), QString("Ученик 1 (1001)"));
        return false;
      },
      [&] { view->VG->OnDblClick(); });
  EXPECT_TRUE(shown);
  QApplication::processEvents();
  EXPECT_EQ(opened, 1);
  EXPECT_FALSE(view->VG->IsEditing());
}

TEST_F(ObjListTest, AFormWithoutCardIgnoresTheCardKeys) {
  TDObject* cls = NewClass("1a", 1);
  TTALVEX_OBJLIST* view = NewListView("talv_02", cls);  // mathematics
  EXPECT_FALSE(view->Card);
  view->VG->FocusedRow = view->PupilRows()[0];
  view->VG->FocusedCol = view->ColumnByName("ind_talvo_2.2.1.")->Item;
  for (Qt::Key key : {Qt::Key_Space, Qt::Key_F2}) QTest::keyClick(view->VG, key);
  EXPECT_FALSE(view->VG->OnDblClick);
  view->OpenCard();  // on a pupil row without a card: nothing at all
  EXPECT_TRUE(Recorded.Recorder.Messages.empty());
  EXPECT_FALSE(view->CardOpen);
}

TEST_F(ObjListTest, CardKindFollowsTheFormItem) {
  TDObject* cls = NewClass("1a", 1);
  EXPECT_TRUE(dynamic_cast<TStudent1CardForm*>(NewListView("talv_07", cls)->Card.get()));
  EXPECT_TRUE(dynamic_cast<TParentAnketForm*>(NewListView("talv_08", cls)->Card.get()));
  EXPECT_TRUE(dynamic_cast<TSelfyStudentForm*>(NewListView("talv_06", cls)->Card.get()));
  TTALVEX_OBJLIST* math = NewListView("talv_02", cls);
  EXPECT_FALSE(math->Card);
  // the view read its own definition
  EXPECT_TRUE(math->ColumnByName("ind_talvo_2.2.1."));
  EXPECT_EQ(math->PupilRows().size(), 1u);
}

// The cards are one class: the form item's key decides which questions it asks.
TEST_F(ObjListTest, EachCardFormOpensTheCardOfItsKey) {
  TDObject* cls = NewClass("1a", 1);
  const struct {
    const char* Form;
    const char* Key;
  } cases[] = {{"talv_06", "id1_selfy"}, {"talv_07", "id1_1st"}, {"talv_08", "id1_parents"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Form);
    TSetParamsForm* card = NewListView(c.Form, cls)->Card.get();
    ASSERT_TRUE(card);
    const std::unique_ptr<TSetParamsForm> expected = CreateInputCard(c.Key);
    card->Initialize();
    expected->Initialize();
    EXPECT_EQ(card->windowTitle(), expected->windowTitle());
    EXPECT_EQ(card->Indicators(), expected->Indicators());
  }
}

TEST_F(ObjListTest, FocusOnAPupilSelectsTheWholeRow) {
  TDObject* cls = NewClass("1a", 2);
  TTALVEX_OBJLIST* view = NewListView("talv_07", cls);
  view->VG->FocusedRow = view->PupilRows()[1];
  view->SelectFocusedRow();
  ASSERT_EQ(view->VG->Rows->SelectedCount(), 1);
  EXPECT_EQ(view->VG->Rows->GetSelected(0), view->PupilRows()[1]);
  EXPECT_TRUE(view->VG->IsCellSelected(view->PupilRows()[1], view->VG->Cols->GetLast()));
  // a header row changes nothing
  view->VG->FocusedRow = view->VG->Rows->GetFirst();
  view->SelectFocusedRow();
  EXPECT_EQ(view->VG->Rows->GetSelected(0), view->PupilRows()[1]);
  // moving the focus with the keys selects the row it lands on
  view->VG->FocusedRow = view->PupilRows()[1];
  QTest::keyClick(view->VG, Qt::Key_Up);
  EXPECT_EQ(view->VG->Rows->GetSelected(0), view->PupilRows()[0]);
}

TEST_F(ObjListTest, DeletingAPupilAsksWithItsNameAndCode) {
  TDObject* cls = NewClass("1a", 1);
  TDObject* pupil = NewObject("objects.EduStudent", "ivanov", {{"idx", 2}, {"code", "17"}, {"caption", "Иванов Иван"}});
  Store->AddRelation("is_student_of", pupil, cls, Store->SchoolYearStart);
  TTALVEX_OBJLIST* view = NewListView("talv_01", cls);
  ASSERT_EQ(view->PupilRows().size(), 2u);
  view->VG->FocusedRow = view->RowOfObject(pupil);
  Recorded.Recorder.Answers.push_back(TMsgResult::No);
  view->DeletePupil();
  ASSERT_EQ(Recorded.Recorder.Messages.size(), 1u);
  EXPECT_EQ(Recorded.Recorder.Messages[0].Text,
            QString("Вы действительно хотите удалить из списка ученика:\n\rИванов Иван (17)"));
  EXPECT_EQ(Recorded.Recorder.Messages[0].Caption, QString("Внимание!"));
  EXPECT_EQ(Recorded.Recorder.Messages[0].Buttons, TMsgButtons::YesNo);
  EXPECT_TRUE(view->RowOfObject(pupil));
  view->CheckMembers();
  EXPECT_FALSE(view->RowsDirty);  // the relation is still there
}

TEST_F(ObjListTest, UnsavedDataAreOfferedNamingTheForm) {
  TDObject* first = NewClass("1a", 1);
  TDObject* second = NewClass("1b", 1);
  TTALVEX_OBJLIST* view = NewListView("talv_02", first);
  TDObject* pupil = CellOf(view, 0, "ind_talvo_2.2.1.")->Object;
  CellOf(view, 0, "ind_talvo_2.2.1.")->AssignValue(TFormValue::Number(1));
  Recorded.Recorder.Answers.push_back(TMsgResult::Yes);
  view->SetContext(second, Period);
  ASSERT_EQ(Recorded.Recorder.Messages.size(), 1u);
  EXPECT_EQ(Recorded.Recorder.Messages[0].Text,
            QString("В форме 'Математика'имеются несохраненные данные.\nВыполнить их сохранение?"));
  EXPECT_EQ(Recorded.Recorder.Messages[0].Caption, QString("Внимание"));
  EXPECT_EQ(Recorded.Recorder.Messages[0].Buttons, TMsgButtons::YesNo);
  EXPECT_EQ(Stored("ind_talvo_2.2.1.", pupil), QString("1"));
}

// "   Принять" on a card the operator did not touch changes nothing: 0 days
// missed, a weight of 25.5 the whole-number field cannot show, a code the
// radio group has no item for, an empty check box all stay as stored.
TEST_F(ObjListTest, AnUntouchedCardChangesNothing) {
  TDObject* cls = NewClass("1a", 1);
  TTALVEX_OBJLIST* view = NewListView("talv_07", cls);
  struct TStored {
    const char* Indicator;
    TFormValue Value;
  };
  const TStored stored[] = {
      {"ind_talvo_7.5.", TFormValue::Number(0)},     // days missed
      {"ind_talvo_7.1.", TFormValue::Number(25.5)},  // weight
      {"ind_talvo_7.2.", TFormValue::Number(250)},   // height out of the field's range
      {"ind_talvo_7.4.", TFormValue::Number(7)},     // no such health group
      {"ind_talvo_7.6.", TFormValue::Number(1)},    {"ind_talvo_7.18.1.", TFormValue::Absent()},
      {"ind_talvo_7.18.2.", TFormValue::Number(1)},
  };
  for (const TStored& s : stored)
    if (!s.Value.IsEmpty()) CellOf(view, 0, s.Indicator)->AssignValue(s.Value);
  view->Save();
  ASSERT_FALSE(view->IsModified());
  QString daysShown;
  ASSERT_TRUE(RunCard(view, 0, [&](TSetParamsForm* card) {
    daysShown = dynamic_cast<TNumberField*>(card->Control("ind_talvo_7.5."))->Edit()->text();
    return true;
  }));
  EXPECT_EQ(daysShown, QString("0"));
  for (const TStored& s : stored) {
    const TFormValue v = CellOf(view, 0, s.Indicator)->CellValue();
    EXPECT_EQ(v.IsEmpty(), s.Value.IsEmpty()) << s.Indicator;
    if (!s.Value.IsEmpty()) {
      EXPECT_EQ(v, s.Value) << s.Indicator;
    }
  }
  EXPECT_FALSE(view->IsModified());
  EXPECT_TRUE(Recorded.Recorder.Messages.empty());  // no range message for the untouched height

  // Touched elsewhere, the card still keeps what its controls cannot show;
  // the boxes of a card that was filled in read 0 or 1.
  ASSERT_TRUE(RunCard(view, 0, [](TSetParamsForm* card) {
    dynamic_cast<TRadioGroup*>(card->Control("ind_talvo_7.6."))->Button(2)->click();
    return true;
  }));
  EXPECT_EQ(CellOf(view, 0, "ind_talvo_7.6.")->CellValue(), TFormValue::Number(2));
  EXPECT_EQ(CellOf(view, 0, "ind_talvo_7.1.")->CellValue(), TFormValue::Number(25.5));
  EXPECT_EQ(CellOf(view, 0, "ind_talvo_7.4.")->CellValue(), TFormValue::Number(7));
  EXPECT_EQ(CellOf(view, 0, "ind_talvo_7.5.")->CellValue(), TFormValue::Number(0));
  EXPECT_EQ(CellOf(view, 0, "ind_talvo_7.18.1.")->CellValue(), TFormValue::Number(0));
  // and a field the operator empties is emptied
  ASSERT_TRUE(RunCard(view, 0, [](TSetParamsForm* card) {
    dynamic_cast<TNumberField*>(card->Control("ind_talvo_7.1."))->Edit()->clear();
    return true;
  }));
  EXPECT_TRUE(CellOf(view, 0, "ind_talvo_7.1.")->CellValue().IsEmpty());
}

// Enter on the list opens the selected pupil's card after a double click
// that opened none (on the row numbers' column header, below the rows) and
// after a card opened by a double click and cancelled.
TEST_F(ObjListTest, EnterOpensTheCardAfterAnyDoubleClick) {
  TDObject* cls = NewClass("1a", 2);
  TTALVEX_OBJLIST* view = NewListView("talv_07", cls);
  TVirtualDGrid* g = view->VG;
  QApplication::processEvents();
  const PVirtualAxisItem pupil = view->PupilRows()[1];
  const PVirtualAxisItem nameCol = view->ColumnByName("caption")->Item;
  const QRect pupilCell = ToQRect(g->GetCellRect(pupil, nameCol));
  const QRect header = ToQRect(g->GetCellRect(g->Rows->GetFirst(), g->Cols->GetFirst()));
  struct TCase {
    const char* Where;
    QPoint At;
    bool CardShown;
  };
  const TCase cases[] = {
      {"below the rows", QPoint(pupilCell.center().x(), pupilCell.bottom() + 40), false},
      {"on the header", header.center(), false},
      {"on a pupil", pupilCell.center(), true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Where);
    g->setFocus();
    bool shown = false;
    RunOpened(
        view,
        [&](TSetParamsForm*) {
          shown = true;
          return false;  // cancelled
        },
        [&] { QTest::mouseDClick(g, Qt::LeftButton, Qt::NoModifier, c.At); });
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    EXPECT_EQ(shown, c.CardShown);
    EXPECT_FALSE(view->CardOpen);
    // the operator picks the pupil and presses Enter
    g->FocusedRow = pupil;
    g->FocusedCol = nameCol;
    int opened = 0;
    RunOpened(
        view,
        [&](TSetParamsForm* card) {
          ++opened;
          EXPECT_EQ(card->lbPupil->text(), QString("Ученик 2 (1002)"));
          return false;
        },
        [&] { QTest::keyClick(g, Qt::Key_Return); });
    EXPECT_EQ(opened, 1);
  }
}
}  // namespace
