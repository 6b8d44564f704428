// The value cell editors driven by keys on a real grid frame, offscreen.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QToolTip>

#include "CellsTestSupport.h"
#include "GridTestUtil.h"
#include "TestSupport.h"
#include "forms/uGVCEditLinks.h"
#include "forms/uGridValueCell.h"
#include "grid/wGridFrame.h"
#include "platform/uDesktop.h"

namespace {
// One row of value cells, one per indicator type, in a shown grid frame.
class GVCEditLinksTest : public ::testing::Test {
 protected:
  // SetUp builds one row and seven 110-pixel columns, each holding a TGridValueCell for one
  // indicator type from World. SetCellValue receives the moved unique_ptr and returns the stored
  // cell, and the tests keep that raw pointer in Cells. History is cleared afterwards so that the
  // zero count checked after editing counts only edits. The frame is shown, activated and given
  // focus before Pump so that the key events sent later reach a live grid.
  void SetUp() override {
    Frame.Init();
    TVirtualDGrid* g = Frame.VirtualDGrid;
    Row = g->Rows->AddChild(g->Rows->Root);
    for (const char* type : {"float", "integer", "code:variant_math", "codefaset:marks", "codeordset:marks",
                             "code:task_012", "code:places"}) {
      PVirtualAxisItem col = g->Cols->AddChild(g->Cols->Root);
      g->Cols->SetItemSize(col, 110);
      auto cell = std::make_unique<TGridValueCell>(nullptr, World.Indicator(type), World.Pupil, nullptr, nullptr);
      Cells[type] = static_cast<TGridValueCell*>(Frame.SetCellValue(Row, col, std::move(cell)));
      Cols[type] = col;
    }
    Frame.History->Clear();
    Frame.resize(900, 200);
    Frame.show();
    Frame.activateWindow();
    g->setFocus();
    Pump(&Frame);
  }

  TVirtualDGrid* Grid() { return Frame.VirtualDGrid; }
  // Sets the focused row and column directly, without sending any keys, so no editor opens yet.
  void Focus(const char* type) {
    Grid()->FocusedRow = Row;
    Grid()->FocusedCol = Cols[type];
  }
  // Returns the editor widget only while the grid's current editor is a TVGCellEditLink, and null
  // when no editor is open. LineEdit and ListBox therefore also return null when the open widget
  // is of the other kind.
  QWidget* Control() {
    auto link = std::dynamic_pointer_cast<TVGCellEditLink>(Grid()->Editor());
    return link ? link->EditControl() : nullptr;
  }
  QLineEdit* LineEdit() { return qobject_cast<QLineEdit*>(Control()); }
  QComboBox* ListBox() { return qobject_cast<QComboBox*>(Control()); }
  // Types the text: the first character on the grid (it opens the editor
  // with an empty text), the rest into the editor.
  QLineEdit* Type(const char* type, const QString& text) {
    // Returns null when no line editor came up, for example on a read-only cell or a list cell, so
    // callers ASSERT on the result.
    Focus(type);
    // Key_unknown with a text carries only the character, so the grid takes it as typing and not
    // as a command key.
    SendKey(Grid(), Qt::Key_unknown, Qt::NoModifier, text.left(1));
    Pump(&Frame);
    QLineEdit* edit = LineEdit();
    if (!edit) return nullptr;
    // These keys go straight to the line editor without a Pump between them, so each keystroke's
    // effect on the cell is checked synchronously.
    for (QChar ch : text.mid(1)) SendKey(edit, Qt::Key_unknown, Qt::NoModifier, QString(ch));
    return edit;
  }
  void Press(int key) {
    // The pump after the key lets the editor finish closing and storing before the caller checks
    // the grid.
    SendKey(Control(), key);
    Pump(&Frame);
  }
  void OpenWithF2(const char* type) {
    Focus(type);
    // Unlike the first typed key, F2 opens the editor on the cell's current text.
    SendKey(Grid(), Qt::Key_F2);
    Pump(&Frame);
  }

  TCellsWorld World;
  TGridFrame Frame;
  PVirtualAxisItem Row = nullptr;
  // Keyed by the type strings used in SetUp, so each test names a column by its indicator type.
  std::map<QString, PVirtualAxisItem> Cols;
  std::map<QString, TGridValueCell*> Cells;
  // Columns in order: float, integer, code, faceted set, ordered set, and
  // two more coded cells (a task's scores, places 1 to 12).
};

// The float editor writes the value into the cell on each keystroke and sets the modified flag. A
// typed comma works as the decimal point, so "3", "," and "5" give 3.5, shown as "3,5".
TEST_F(GVCEditLinksTest, NumberEditorFollowsEveryKeystroke) {
  TGridValueCell* cell = Cells["float"];
  QLineEdit* edit = Type("float", QStringLiteral("3"));
  ASSERT_NE(edit, nullptr);
  // Editors are named with the "VGEdit_" prefix and drawn without a frame, so they sit flush in
  // the cell.
  EXPECT_TRUE(edit->objectName().startsWith(QStringLiteral("VGEdit_")));
  EXPECT_FALSE(edit->hasFrame());
  EXPECT_EQ(cell->CellValue().AsNumber(), 3);
  EXPECT_TRUE(cell->IsModified());
  SendKey(edit, Qt::Key_Comma, Qt::NoModifier, QStringLiteral(","));
  SendKey(edit, Qt::Key_5, Qt::NoModifier, QStringLiteral("5"));
  EXPECT_EQ(cell->CellValue().AsNumber(), 3.5);  // typed with a comma
  Press(Qt::Key_Return);
  EXPECT_FALSE(Grid()->IsEditing());
  EXPECT_EQ(cell->CellValue().AsNumber(), 3.5);
  EXPECT_EQ(cell->GetDisplayText(), QStringLiteral("3,5"));
  EXPECT_EQ(Frame.History->Count(), 0);  // editors store straight into the cell
}

// F2 shows the cell's display text, "0,5" for 0.5, and opening alone leaves the flag clear.
// Emptying the text and pressing Return leaves the Cleared state, not the number 0.
TEST_F(GVCEditLinksTest, NumberEditorShowsTheCellTextAndAnEmptiedEditorClearsTheValue) {
  TGridValueCell* cell = Cells["float"];
  cell->AssignValue(TFormValue::Number(0.5));
  cell->SetModified(false);
  OpenWithF2("float");
  QLineEdit* edit = LineEdit();
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->text(), QStringLiteral("0,5"));
  EXPECT_FALSE(cell->IsModified());  // opening the editor changes nothing
  edit->selectAll();
  SendKey(edit, Qt::Key_Backspace);
  EXPECT_TRUE(edit->text().isEmpty());
  Press(Qt::Key_Return);
  EXPECT_TRUE(cell->CellValue().IsCleared());  // no result, not a result of 0
  EXPECT_EQ(cell->GetDisplayText(), QString());
  EXPECT_TRUE(cell->IsModified());

  // A text that does not start with a number still reads as 0.
  ASSERT_NE(Type("float", QStringLiteral("x")), nullptr);
  Press(Qt::Key_Return);
  // As ReadNumber("abc") returns 0 in GridValueCellTest, "x" stores the number 0 and not an empty
  // value.
  EXPECT_TRUE(cell->CellValue().IsNumber());
  EXPECT_EQ(cell->CellValue().AsNumber(), 0);
}

// Escape restores both the state and the number the cell had when its editor opened. For example,
// integer 7 typed over with "8" goes back to 7, and an absent float stays absent.
TEST_F(GVCEditLinksTest, EscapePutsTheRememberedValueBack) {
  struct TCase {
    const char* Type;
    TFormValue Start;
    QString Typed;
  };
  const TCase cases[] = {
      {"float", TFormValue::Absent(), "42"},
      {"integer", TFormValue::Number(7), "8"},
      {"codefaset:marks", TFormValue::Number(13), "2"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Type);
    TGridValueCell* cell = Cells[c.Type];
    // The flag is cleared after setting the start value, so the modified check that follows proves
    // that typing set it.
    cell->RestoreValue(c.Start);
    cell->SetModified(false);
    ASSERT_NE(Type(c.Type, c.Typed), nullptr);
    EXPECT_TRUE(cell->IsModified());
    Press(Qt::Key_Escape);
    EXPECT_FALSE(Grid()->IsEditing());
    EXPECT_EQ(cell->CellValue().State(), c.Start.State());
    EXPECT_EQ(cell->CellValue().AsNumber(), c.Start.AsNumber());
    EXPECT_TRUE(cell->IsModified());  // the flag keeps what the edit made it
  }
}

// The list shows the book's captions in display order, with code 2 first. On an empty cell, Return
// takes the first item and stores code 2.
TEST_F(GVCEditLinksTest, ListEditorOffersCaptionsInDisplayOrder) {
  TGridValueCell* cell = Cells["code:variant_math"];
  OpenWithF2("code:variant_math");
  QComboBox* box = ListBox();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->objectName().startsWith(QStringLiteral("VGEdit_")));
  // The box is set to show at most 16 rows before it scrolls.
  EXPECT_EQ(box->maxVisibleItems(), 16);
  EXPECT_FALSE(box->hasFrame());
  ASSERT_EQ(box->count(), 2);
  EXPECT_EQ(box->itemText(0), QStringLiteral("2-й Вариант"));
  EXPECT_EQ(box->itemText(1), QStringLiteral("1-й Вариант"));
  EXPECT_EQ(box->currentIndex(), 0);  // an empty cell: the first item
  EXPECT_TRUE(cell->CellValue().IsAbsent());
  // The box takes the cell's left, top and width and keeps its own height.
  const QRect cellRect = ToQRect(Grid()->GetCellRect(Row, Cols["code:variant_math"]));
  EXPECT_EQ(box->geometry().topLeft(), cellRect.topLeft());
  EXPECT_EQ(box->width(), cellRect.width());
  EXPECT_EQ(box->height(), box->sizeHint().height());
  Press(Qt::Key_Return);
  EXPECT_FALSE(Grid()->IsEditing());
  EXPECT_EQ(cell->CellValue().AsNumber(), 2);
  EXPECT_EQ(cell->GetDisplayText(), QStringLiteral("2-й Вариант"));

  // Reopened on code 1 it selects that item; choosing another stores at once.
  cell->AssignValue(TFormValue::Number(1));
  OpenWithF2("code:variant_math");
  box = ListBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->currentText(), QStringLiteral("1-й Вариант"));
  // Changing the selection stores code 2 at once, without Return. Escape then puts back code 1,
  // the value at opening.
  box->setCurrentIndex(0);
  EXPECT_EQ(cell->CellValue().AsNumber(), 2);
  Press(Qt::Key_Escape);
  EXPECT_EQ(cell->CellValue().AsNumber(), 1);
}

// Code 9 has no item, so the box selects nothing (index -1). Return then keeps 9 and leaves the
// modified flag as it was.
TEST_F(GVCEditLinksTest, ListEditorLeavesAValueWithoutItem) {
  TGridValueCell* cell = Cells["code:variant_math"];
  cell->RestoreValue(TFormValue::Number(9));
  OpenWithF2("code:variant_math");
  QComboBox* box = ListBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->currentIndex(), -1);
  Press(Qt::Key_Return);
  EXPECT_EQ(cell->CellValue().AsNumber(), 9);
  EXPECT_FALSE(cell->IsModified());
}

// The faceted set editor refuses a repeated code or a key that is not a code, and keeps the text
// typed so far: "2414" stays "241" and "3x0" becomes "30". The ordered editor also refuses a code
// that does not rise: in "142" the 2 comes after 4 and is refused, and in "11" the second 1 is
// refused.
TEST_F(GVCEditLinksTest, SetEditorsRefuseKeystrokesThatBreakTheSet) {
  struct TCase {
    const char* Type;
    QString Keys;
    QString Text;  // the editor's text after the keys
  };
  const TCase cases[] = {
      {"codefaset:marks", "241", "241"},  {"codefaset:marks", "2414", "241"},  // a second 4
      {"codefaset:marks", "2514", "214"},                                      // 5 is no code
      {"codefaset:marks", "3x0", "30"},   {"codeordset:marks", "124", "124"},
      {"codeordset:marks", "142", "14"},  // 4 is not smaller than 2
      {"codeordset:marks", "11", "1"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE((QString(c.Type) + " " + c.Keys).toStdString());
    TGridValueCell* cell = Cells[c.Type];
    cell->RestoreValue(TFormValue::Absent());
    QLineEdit* edit = Type(c.Type, c.Keys);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), c.Text);
    // The cast also succeeds for ordered-set cells, whose link derives from the faceted link, as
    // the editor-kind check in GridValueCellTest shows.
    auto link = std::dynamic_pointer_cast<TRBFaSetGVCEditLink>(Grid()->Editor());
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->LastText, c.Text);
    // After a refused key, the caret stays at the end of the accepted text.
    EXPECT_EQ(edit->cursorPosition(), c.Text.size());
    Press(Qt::Key_Return);
    EXPECT_FALSE(Grid()->IsEditing());
    EXPECT_TRUE(cell->CellValue().IsText() || c.Text.size() == 1);  // one code is stored as a number
    // A stored set such as the text "241" still reads as the number 241.
    EXPECT_EQ(cell->CellValue().AsNumber(), c.Text.toDouble());
    EXPECT_EQ(cell->GetText(), c.Text);
    EXPECT_EQ(cell->GetDisplayText(), c.Text);
  }
}

// A single code is stored as a number as soon as it is typed. A second code is held until Return.
// Emptying the text clears the value at once, and Return leaves the cell empty with no display
// text.
TEST_F(GVCEditLinksTest, SetEditorStoresASingleCodeAtOnce) {
  TGridValueCell* cell = Cells["codefaset:marks"];
  QLineEdit* edit = Type("codefaset:marks", QStringLiteral("3"));
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(cell->CellValue().IsNumber());
  EXPECT_EQ(cell->CellValue().AsNumber(), 3);
  SendKey(edit, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"));
  EXPECT_EQ(cell->CellValue().AsNumber(), 3);  // a longer set waits for the end
  edit->selectAll();
  SendKey(edit, Qt::Key_Backspace);
  EXPECT_TRUE(cell->CellValue().IsCleared());
  Press(Qt::Key_Return);
  EXPECT_TRUE(cell->CellValue().IsEmpty());
  EXPECT_EQ(cell->GetDisplayText(), QString());
}

// A refused key restores the text and leaves the caret one place past where the key went, limited
// to the text's length. At position 1, the 4 would repeat a code, so the caret ends at 2. At
// position 4, 9 is not a code, and the caret ends at 4, the end of "2413".
TEST_F(GVCEditLinksTest, SetEditorRestoresTheCaret) {
  TGridValueCell* cell = Cells["codefaset:marks"];
  cell->AssignValue(TFormValue::Number(2413));
  OpenWithF2("codefaset:marks");
  QLineEdit* edit = LineEdit();
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->text(), QStringLiteral("2413"));
  edit->setCursorPosition(1);
  SendKey(edit, Qt::Key_4, Qt::NoModifier, QStringLiteral("4"));  // "24413" refused
  EXPECT_EQ(edit->text(), QStringLiteral("2413"));
  EXPECT_EQ(edit->cursorPosition(), 2);
  edit->setCursorPosition(4);
  SendKey(edit, Qt::Key_9, Qt::NoModifier, QStringLiteral("9"));
  EXPECT_EQ(edit->text(), QStringLiteral("2413"));
  EXPECT_EQ(edit->cursorPosition(), 4);  // the end of the restored text
  Press(Qt::Key_Return);
  EXPECT_EQ(cell->CellValue().AsNumber(), 2413);
}

// Tab and Right move focus to the next column and Left to the previous one. Each first closes the
// editor and stores the typed 7.
TEST_F(GVCEditLinksTest, TabAndArrowsLeaveTheEditorForTheNextCell) {
  struct TCase {
    int Key;
    const char* NextCol;
  };
  const TCase cases[] = {
      {Qt::Key_Tab, "code:variant_math"}, {Qt::Key_Right, "code:variant_math"}, {Qt::Key_Left, "float"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Key);
    // The value is reset on each pass, so every case types into an empty cell.
    Cells["integer"]->RestoreValue(TFormValue::Absent());
    QLineEdit* edit = Type("integer", QStringLiteral("7"));
    ASSERT_NE(edit, nullptr);
    Press(c.Key);
    EXPECT_FALSE(Grid()->IsEditing());
    EXPECT_EQ(Cells["integer"]->CellValue().AsNumber(), 7);
    EXPECT_EQ(Grid()->FocusedCol, Cols[c.NextCol]);
  }
}

// With Editable false, F2 opens no editor.
TEST_F(GVCEditLinksTest, ReadOnlyCellsOpenNoEditor) {
  Cells["float"]->Editable = false;
  Focus("float");
  SendKey(Grid(), Qt::Key_F2);
  Pump(&Frame);
  EXPECT_FALSE(Grid()->IsEditing());
}

// Three cells are set up to show the three background states: modified (float), editable and
// unchanged (integer), and read-only (the code cell). Focus is cleared first so that no focus mark
// covers the sampled pixels.
TEST_F(GVCEditLinksTest, TheGridPaintsEachCellInItsColour) {
  Cells["float"]->AssignValue(TFormValue::Number(0.5));  // modified
  Cells["integer"]->AssignValue(TFormValue::Number(4.9));
  Cells["integer"]->SetModified(false);  // editable, unchanged
  Cells["code:variant_math"]->AssignValue(TFormValue::Number(2));
  Cells["code:variant_math"]->SetModified(false);
  Cells["code:variant_math"]->Editable = false;  // read-only
  Grid()->FocusedRow = nullptr;
  Grid()->FocusedCol = nullptr;
  Pump(&Frame);
  const QImage image = Grid()->grab().toImage();
  const std::pair<const char*, QColor> expected[] = {
      {"float", QColor(0xF2, 0xFF, 0xF1)},
      {"integer", QColor(0xD1, 0xFF, 0xC5)},
      {"code:variant_math", QColor(0xFF, 0xFF, 0xDD)},
  };
  for (const auto& [type, colour] : expected) {
    const QRect r = ToQRect(Grid()->GetCellRect(Row, Cols[type]));
    // The pixel is taken three pixels in from each cell's top-right corner.
    EXPECT_EQ(QColor(image.pixel(r.right() - 3, r.top() + 3)), colour) << type;
  }
  // The integer cell shows 4.9 truncated to 4.
  EXPECT_EQ(Cells["integer"]->GetDisplayText(), QStringLiteral("4"));
  SaveScreenshot(&Frame, QStringLiteral("value_cells"));
}

// A code the book does not have, typed into a coded cell, is refused: the
// cell keeps what it had (an empty cell stays empty), and a hint beside the
// editor lists the book's values instead of a message box per key.
TEST_F(GVCEditLinksTest, ACodeOutsideTheBookKeepsTheCellAndHintsTheAllowedValues) {
  struct TCase {
    const char* Type;
    TFormValue Start;
    QString Keys;
    TFormValue End;
    bool Hinted;
  };
  const TFormValue none = TFormValue::Absent();
  const TCase cases[] = {
      {"code:task_012", none, "5", none, true},
      {"code:task_012", TFormValue::Number(2), "5", TFormValue::Number(2), true},
      {"code:task_012", none, "1", TFormValue::Number(1), false},
      {"code:variant_math", TFormValue::Number(1), "7", TFormValue::Number(1), true},
      {"code:variant_math", none, "2", TFormValue::Number(2), false},
      {"code:places", none, "12", TFormValue::Number(12), false},  // two digits make one code
      {"code:places", none, "13", TFormValue::Number(3), false},   // no 13: the last digit alone
      {"codefaset:marks", TFormValue::Number(13), "5", TFormValue::Number(13), true},
      {"codeordset:marks", TFormValue::Number(24), "9", TFormValue::Number(24), true},
      {"codefaset:marks", TFormValue::Number(13), "2", TFormValue::Number(2), false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE((QString(c.Type) + " " + c.Keys).toStdString());
    // The hint is hidden first, so a tooltip left over from the previous case cannot count as this
    // case's hint.
    QToolTip::hideText();
    TGridValueCell* cell = Cells[c.Type];
    cell->RestoreValue(c.Start);
    cell->SetModified(false);
    Focus(c.Type);
    for (QChar ch : c.Keys) {
      // The first key goes to the grid, since no editor is open yet. Later keys go to the editor.
      SendKey(Control() ? Control() : Grid(), Qt::Key_unknown, Qt::NoModifier, QString(ch));
      Pump(&Frame);
    }
    // Refused keys must not close the editor, so the grid is still editing here.
    ASSERT_TRUE(Grid()->IsEditing()) << "editor " << (Control() ? "up" : "gone");
    // The hint is read while the editor is still open, before Return.
    const QString hint = QToolTip::isVisible() ? QToolTip::text() : QString();
    Press(Qt::Key_Return);
    EXPECT_FALSE(Grid()->IsEditing());
    EXPECT_EQ(cell->CellValue().State(), c.End.State());
    EXPECT_EQ(cell->CellValue().AsNumber(), c.End.AsNumber());
    EXPECT_EQ(cell->IsModified(), !(c.Start == c.End));
    if (c.Hinted) {
      EXPECT_TRUE(hint.contains(QStringLiteral("Значения справочника:"))) << hint.toStdString();
      // A hinted case must list the caption of every item in the book.
      for (const TRBItem* item : cell->RefBook->SortedItems())
        EXPECT_TRUE(hint.contains(item->Caption)) << hint.toStdString();
    } else {
      EXPECT_TRUE(hint.isEmpty()) << hint.toStdString();
    }
  }
}

// Copied cells read as numbers in a Russian spreadsheet: a decimal comma, as
// on screen, and every digit of the value; pasted back they give the same
// values, and undo and redo put back exactly what was there.
TEST_F(GVCEditLinksTest, CopiedNumbersCarryTheDecimalCommaAndComeBackExact) {
  const double third = 1.0 / 3;
  Cells["float"]->AssignValue(TFormValue::Number(0.5));
  Cells["integer"]->AssignValue(TFormValue::Number(third));
  Cells["code:variant_math"]->AssignValue(TFormValue::Number(2));
  Cells["codefaset:marks"]->AssignValue(TFormValue::Text(QStringLiteral("241")));
  Grid()->Rows->SelectItem(Row, true);
  Frame.CopyToClipboard();
  const QString copied = ClipboardText();
  EXPECT_EQ(copied, QStringLiteral("0,5\t0,3333333333333333\t2\t241\t\t\t")) << copied.toStdString();
  // the spreadsheet's text is the same; its number the exact value
  const TExportSheet sheet = Frame.BuildExportSheet(false);
  EXPECT_EQ(sheet.Cells.at({1, 1}).Text, QStringLiteral("0,5"));
  ASSERT_TRUE(sheet.Cells.at({1, 1}).Number.has_value());
  EXPECT_EQ(*sheet.Cells.at({1, 1}).Number, 0.5);
  EXPECT_EQ(sheet.Cells.at({1, 2}).Text, QStringLiteral("0,3333333333333333"));

  // All cells are emptied and the history is cleared. The paste then starts at the float column
  // and fills the row from there.
  for (auto& [type, cell] : Cells) cell->RestoreValue(TFormValue::Absent());
  Frame.History->Clear();
  Frame.CurrentRow = Row;
  Frame.CurrentCol = Cols["float"];
  Frame.PasteFromClipboard();
  EXPECT_EQ(Cells["float"]->CellValue(), TFormValue::Number(0.5));
  // The sixteen-digit text reads back to exactly the double that was copied.
  EXPECT_EQ(Cells["integer"]->CellValue().AsNumber(), third);  // every bit
  EXPECT_EQ(Cells["code:variant_math"]->CellValue(), TFormValue::Number(2));
  EXPECT_EQ(Cells["codefaset:marks"]->CellValue().AsNumber(), 241);

  // The history was cleared before the paste, so Undo and Redo here switch only this one change
  // between 1/3 and 2/3. The second Undo shows that the step is still usable after a Redo.
  Grid()->DoValueChanged(Row, Cols["integer"], QStringLiteral("0,6666666666666666"));  // as a paste does
  EXPECT_EQ(Cells["integer"]->CellValue().AsNumber(), 2.0 / 3);
  Frame.Undo();
  EXPECT_EQ(Cells["integer"]->CellValue().AsNumber(), third);
  Frame.Redo();
  EXPECT_EQ(Cells["integer"]->CellValue().AsNumber(), 2.0 / 3);
  Frame.Undo();
  EXPECT_EQ(Cells["integer"]->CellValue().AsNumber(), third);
}
}  // namespace
