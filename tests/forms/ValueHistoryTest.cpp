// The history of a value in a form: earlier values listed newest first with
// their dates, putting one back as an undoable edit, the mark on cells that
// have a history.
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include "FormDefinitions.h"
#include "FormsFixture.h"
#include "catalogue/uRefBookManager.h"
#include "forms/wValueHistoryForm.h"
#include "grid/wGridFrame.h"

class ValueHistoryTest : public FormsFixture {
 protected:
  void SaveAt(TTALVEX_QBASE* view, const QDateTime& moment) {
    Today.Fixed.Moment = moment;
    ASSERT_TRUE(view->TrySave());
  }
  // Enters a value the way the grid's editors hand it over.
  static void Enter(TTALVEX_QBASE* view, int pupilRow, const QString& column, const QString& text) {
    PVirtualAxisItem row = view->PupilRows().at(pupilRow);
    PVirtualAxisItem col = view->ColumnByName(column)->Item;
    view->VG->DoValueChanged(row, col, text);
    view->VGEdited(row, col);
  }
  static TValueHistoryForm* OpenHistory(TTALVEX_QBASE* view, int pupilRow, const QString& column) {
    view->VG->FocusedRow = view->PupilRows().at(pupilRow);
    view->VG->FocusedCol = view->ColumnByName(column)->Item;
    return view->miValueHistoryClick();
  }
  static std::vector<QStringList> Listed(TValueHistoryForm* form) {
    std::vector<QStringList> lines;
    for (int i = 0; i < form->lvHistory->topLevelItemCount(); ++i) {
      QTreeWidgetItem* item = form->lvHistory->topLevelItem(i);
      lines.push_back({item->text(0), item->text(1), item->text(2)});
    }
    return lines;
  }
  const QDateTime T1{QDate(2018, 4, 10), QTime(10, 5)};
  const QDateTime T2{QDate(2018, 4, 11), QTime(9, 0)};
  const QDateTime T3{QDate(2018, 4, 12), QTime(14, 30, 15)};
  const QDateTime T4{QDate(2018, 4, 13), QTime(8, 0)};
};

TEST_F(ValueHistoryTest, EarlierValuesNewestFirstAndTheOldestPutBack) {
  TDObject* cls = NewClass("1А", 2);
  TTALVEX_QBASE* view = NewView(MathDefinition, cls);
  TDObject* pupil = view->RowObject(view->PupilRows()[0]);
  Enter(view, 0, "w", "25");
  SaveAt(view, T1);
  EXPECT_FALSE(Cell(view, 0, "w")->HasHistory);  // a first value has no history
  Enter(view, 0, "w", "30");
  SaveAt(view, T2);
  EXPECT_TRUE(Cell(view, 0, "w")->HasHistory);
  Enter(view, 0, "w", "35");
  SaveAt(view, T3);

  TValueHistoryForm* form = OpenHistory(view, 0, "w");
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->windowTitle(), "История значения");
  EXPECT_EQ(Listed(form), (std::vector<QStringList>{{"30", "11.04.2018 09:00:00", "12.04.2018 14:30:15"},
                                                    {"25", "10.04.2018 10:05:00", "11.04.2018 09:00:00"}}));
  // The oldest put back: an ordinary edit, modified and undoable.
  form->lvHistory->setCurrentItem(form->lvHistory->topLevelItem(1));
  form->btPutBack->click();
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(Text(view, 0, "w"), "25");
  EXPECT_TRUE(Cell(view, 0, "w")->IsModified());
  EXPECT_TRUE(view->IsModified());
  view->GridFrame->Undo();
  EXPECT_EQ(Text(view, 0, "w"), "35");
  view->GridFrame->Redo();
  EXPECT_EQ(Text(view, 0, "w"), "25");
  SaveAt(view, T4);
  EXPECT_EQ(Stored("ind_talvo_7.1.", pupil), "25");

  // Reopened: the value current, the history grown by one, the marks where history is.
  TTALVEX_QBASE* reopened = NewView(MathDefinition, cls);
  EXPECT_EQ(Text(reopened, 0, "w"), "25");
  EXPECT_TRUE(Cell(reopened, 0, "w")->HasHistory);
  EXPECT_FALSE(Cell(reopened, 1, "w")->HasHistory);
  EXPECT_FALSE(Cell(reopened, 0, "t1")->HasHistory);
  TValueHistoryForm* again = OpenHistory(reopened, 0, "w");
  ASSERT_NE(again, nullptr);
  // Pictures for looking at the mark and the list.
  if (const QByteArray keep = qgetenv("TALVEX_KEEP_HISTORY"); !keep.isEmpty()) {
    reopened->grab().save(QString::fromLocal8Bit(keep) + "_form.png");
    again->grab().save(QString::fromLocal8Bit(keep) + "_list.png");
  }
  EXPECT_EQ(Listed(again), (std::vector<QStringList>{{"35", "12.04.2018 14:30:15", "13.04.2018 08:00:00"},
                                                     {"30", "11.04.2018 09:00:00", "12.04.2018 14:30:15"},
                                                     {"25", "10.04.2018 10:05:00", "11.04.2018 09:00:00"}}));
  again->btClose->click();
}

TEST_F(ValueHistoryTest, ClearedValuesCodedValuesAndCellsWithoutHistory) {
  TDObject* cls = NewClass("1А", 1);
  TTALVEX_QBASE* view = NewView(MathDefinition, cls);
  // The variant is a coded value: its history shows the captions.
  Enter(view, 0, "v", "1");
  Enter(view, 0, "t1", "1");
  SaveAt(view, T1);
  Enter(view, 0, "v", "2");
  view->VG->FocusedRow = view->PupilRows()[0];
  view->VG->FocusedCol = view->ColumnByName("t1")->Item;
  view->N3Click();  // "Сбросить значение"
  SaveAt(view, T2);
  Enter(view, 0, "t1", "0");
  SaveAt(view, T3);

  const QString firstVariant = Cell(view, 0, "v")->RefBook->ItemByCode(1)->Caption;
  TValueHistoryForm* variant = OpenHistory(view, 0, "v");
  ASSERT_NE(variant, nullptr);
  ASSERT_EQ(Listed(variant).size(), 1u);
  EXPECT_EQ(Listed(variant)[0][0], firstVariant);
  variant->btClose->click();

  // A cleared value is listed as empty and puts back as cleared.
  TValueHistoryForm* task = OpenHistory(view, 0, "t1");
  ASSERT_NE(task, nullptr);
  EXPECT_EQ(Listed(task), (std::vector<QStringList>{{"(пусто)", "11.04.2018 09:00:00", "12.04.2018 14:30:15"},
                                                    {"1", "10.04.2018 10:05:00", "11.04.2018 09:00:00"}}));
  task->btPutBack->click();  // the newest is chosen when the list opens
  EXPECT_EQ(Text(view, 0, "t1"), "");
  EXPECT_TRUE(Cell(view, 0, "t1")->IsModified());

  // A cell never changed: an empty list that cannot put anything back.
  TValueHistoryForm* none = OpenHistory(view, 0, "t2");
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->lvHistory->topLevelItemCount(), 0);
  EXPECT_FALSE(none->btPutBack->isEnabled());
  EXPECT_TRUE(none->lTitle->text().endsWith("Ранее введенных значений нет."));
  none->btClose->click();
  // Not a value cell: no list.
  view->VG->FocusedRow = view->PupilRows()[0];
  view->VG->FocusedCol = view->ColumnByName("caption")->Item;
  EXPECT_EQ(view->miValueHistoryClick(), nullptr);
}
