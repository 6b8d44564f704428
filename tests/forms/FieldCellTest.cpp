// Field cells bound to object attributes, and their editors on a grid frame.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "CellsTestSupport.h"
#include "GridTestUtil.h"
#include "TestSupport.h"
#include "forms/uFieldCell.h"
#include "grid/wGridFrame.h"
#include "platform/uClock.h"

namespace {
// A class with one attribute of every editor kind, and a town class the
// object attribute points to.
class FieldCellTest : public ::testing::Test {
 protected:
  // Builds the town class before the class whose "town" attribute points to it. Town 2 is created
  // before town 1, so creation order differs from identifier order;
  // ObjectListShowsCaptionsInIdentifierOrder relies on that and expects Пермь (id 1) before Кунгур
  // (id 2).
  void SetUp() override {
    Towns = std::make_unique<TMClass>(&World.Objects, QStringLiteral("objects.Towns"));
    Towns->Header.AddField(QStringLiteral("caption"), QStringLiteral("Название"), 0, QStringLiteral("string"));
    Towns->GetOrCreate(2, QStringLiteral("town2"))->FieldByName("caption")->SetValue(QStringLiteral("Кунгур"));
    Towns->GetOrCreate(1, QStringLiteral("town1"))->FieldByName("caption")->SetValue(QStringLiteral("Пермь"));
    // The resolver is static and captures this fixture, so TearDown must clear it before the
    // fixture is destroyed. It answers only for "objects.Towns" and gives null for every other
    // class name.
    TDRecordHeader::ClassResolver = [this](const QString& name) -> IRefClass* {
      return name == QLatin1String("objects.Towns") ? Towns.get() : nullptr;
    };
    Classes = std::make_unique<TMClass>(&World.Objects, QStringLiteral("objects.EduClass"));
    // One attribute per editor kind. Each name is passed twice to AddField, so an attribute's
    // caption is its own name.
    const char* fields[][2] = {{"caption", "string"},
                               {"pupils", "integer"},
                               {"weight", "float"},
                               {"opened", "date"},
                               {"variant", "code:variant_math"},
                               {"town", "object:Towns"}};
    for (const auto& f : fields) Classes->Header.AddField(f[0], f[0], 0, f[1]);
    Class = Classes->GetOrCreate(10, QStringLiteral("class10"));
  }
  // Clears the static resolver so that its lambda, which holds this fixture's this, cannot outlive
  // the fixture.
  void TearDown() override { TDRecordHeader::ClassResolver = nullptr; }

  // Every test reads and writes the fields of the one object Class (id 10), so a value set in one
  // step is seen by later steps of the same test.
  TDFLD* Field(const char* name) { return Class->FieldByName(name); }

  // Members are built in declaration order and destroyed in reverse. World is built first, so
  // App().RBManager already points to its books when cells look up codes. World is destroyed last,
  // so ResetAppGlobals runs only after Towns and Classes are gone.
  TCellsWorld World;
  std::unique_ptr<TMClass> Towns;
  std::unique_ptr<TMClass> Classes;
  TDObject* Class = nullptr;
};

// Checks three readings of the same value: GetText gives the raw form, GetDisplayText gives the
// shown form, and GetValue must equal the raw form. Code 2 shows its book caption "2-й Вариант"
// and town2 shows its caption attribute. A null value gives empty text for both readings.
TEST_F(FieldCellTest, RawTextAndDisplayTextByType) {
  struct TCase {
    const char* Field;
    QVariant Value;
    QString Text, Display;
  };
  const TCase cases[] = {
      {"caption", QStringLiteral("5 класс"), "5 класс", "5 класс"},
      {"pupils", 27, "27", "27"},
      {"opened", QDate(2017, 9, 1), "01.09.2017", "01.09.2017"},
      {"variant", 2, "2", "2-й Вариант"},
      {"town", QStringLiteral("town2"), "town2", "Кунгур"},
      {"variant", QVariant(), "", ""},
      {"weight", QVariant(), "", ""},
  };
  // SCOPED_TRACE tags any failure with the field name, because the same field ("variant") appears
  // twice in the table.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Field);
    Field(c.Field)->SetValue(c.Value);
    TFieldCell cell(nullptr, Field(c.Field));
    EXPECT_EQ(cell.GetText(), c.Text);
    EXPECT_EQ(cell.GetDisplayText(), c.Display);
    EXPECT_EQ(cell.GetValue(), c.Text);  // the grid frame compares and copies the raw text
  }
  // A float's raw text uses a comma (3.5 gives "3,5"), while its display text shows two decimals
  // ("3,50"). The display text may also carry surrounding spaces, so it is trimmed before the
  // comparison.
  Field("weight")->SetValue(3.5);
  EXPECT_EQ(TFieldCell(nullptr, Field("weight")).GetText(), QStringLiteral("3,5"));
  EXPECT_EQ(TFieldCell(nullptr, Field("weight")).GetDisplayText().trimmed(), QStringLiteral("3,50"));
}

// Round trip: takes the raw text, nulls the field and clears its modified flag, then writes the
// text back through the cell. The field must hold the exact original QVariant again and be marked
// modified.
TEST_F(FieldCellTest, RawTextReadsBackIntoTheField) {
  const std::pair<const char*, QVariant> values[] = {
      {"caption", QStringLiteral("10 А")}, {"pupils", 31}, {"weight", 0.25},
      {"opened", QDate(2018, 2, 28)},      {"variant", 1}, {"town", QStringLiteral("town1")},
  };
  for (const auto& [name, value] : values) {
    SCOPED_TRACE(name);
    Field(name)->SetValue(value);
    TFieldCell cell(nullptr, Field(name));
    const QString text = cell.GetText();
    const QVariant stored = Field(name)->Value;
    // Both the value and the flag are cleared first, so the checks below can only pass if SetText
    // itself restored them.
    Field(name)->SetValue(QVariant());
    Field(name)->Modified = false;
    cell.SetText(text);
    EXPECT_EQ(Field(name)->Value, stored);
    EXPECT_TRUE(cell.IsModified());
  }
}

// SetText rejects text the code book cannot map. With "7" both the value and the flag stay as they
// were. A caption is accepted regardless of letter case and mapped to its code, and empty text
// nulls the field.
TEST_F(FieldCellTest, SetTextRefusesWhatTheFieldCannotHold) {
  Field("variant")->SetValue(1);
  Field("variant")->Modified = false;
  TFieldCell cell(nullptr, Field("variant"));
  cell.SetText(QStringLiteral("7"));  // no such code
  EXPECT_EQ(Field("variant")->Value.toInt(), 1);
  EXPECT_FALSE(cell.IsModified());
  cell.SetText(QStringLiteral("2-й вариант"));  // a caption, letter case aside
  EXPECT_EQ(Field("variant")->Value.toInt(), 2);
  EXPECT_TRUE(cell.IsModified());
  // Clearing the cell's flag must clear the field's own Modified flag as well; the cell keeps no
  // separate copy.
  cell.SetModified(false);
  EXPECT_FALSE(Field("variant")->Modified);
  cell.SetText(QString());
  EXPECT_TRUE(Field("variant")->IsNull());
  EXPECT_TRUE(cell.IsModified());
}

// Background priority as checked here: read-only outranks modified, and modified outranks
// unchanged. A cell that was just modified still shows the read-only colour once Editable is
// cleared.
TEST_F(FieldCellTest, BackgroundFollowsReadOnlyThenModified) {
  TFieldCell cell(nullptr, Field("caption"));
  EXPECT_TRUE(cell.CanEdit());
  EXPECT_EQ(cell.BackgroundColor(), FieldCellUnchangedColor);
  cell.SetText(QStringLiteral("x"));
  EXPECT_EQ(cell.BackgroundColor(), FieldCellModifiedColor);
  cell.Editable = false;
  EXPECT_FALSE(cell.IsEditable());
  EXPECT_EQ(cell.BackgroundColor(), FieldCellReadOnlyColor);
}

// Float, date, code and object fields each get their own edit link type. String and integer fields
// get an editor that is not a TFieldEditLink at all; PlainFieldsUseTheGridTextEditor shows it is
// the grid's plain text editor.
TEST_F(FieldCellTest, EditorFollowsTheFieldType) {
  struct TCase {
    const char* Field;
    std::function<bool(IVGCellEditLink*)> IsExpected;
  };
  const TCase cases[] = {
      {"weight", [](IVGCellEditLink* e) { return dynamic_cast<TFloatFieldEditLink*>(e) != nullptr; }},
      {"opened", [](IVGCellEditLink* e) { return dynamic_cast<TDateFieldEditLink*>(e) != nullptr; }},
      {"variant", [](IVGCellEditLink* e) { return dynamic_cast<TRBFieldEditLink*>(e) != nullptr; }},
      {"town", [](IVGCellEditLink* e) { return dynamic_cast<TOBJFieldEditLink*>(e) != nullptr; }},
      {"caption", [](IVGCellEditLink* e) { return !dynamic_cast<TFieldEditLink*>(e); }},
      {"pupils", [](IVGCellEditLink* e) { return !dynamic_cast<TFieldEditLink*>(e); }},
  };
  for (const TCase& c : cases) {
    TFieldCell cell(nullptr, Field(c.Field));
    PVGCellEditLink editor = cell.CreateEditor();
    ASSERT_NE(editor, nullptr) << c.Field;
    EXPECT_TRUE(c.IsExpected(editor.get())) << c.Field;
  }
}

// The class's attributes as one row of a shown grid frame.
class FieldEditorsTest : public FieldCellTest {
 protected:
  // One grid row holds all six attributes, one per column, each 100 wide;
  // CodeListStartsAtTheFirstEntryForNull expects the combo box to take that width. The history is
  // cleared after the cells are placed, so only edits made by a test count as undo steps. Show,
  // activate, focus and pump let the key events sent later reach the grid.
  void SetUp() override {
    FieldCellTest::SetUp();
    Frame.Init();
    TVirtualDGrid* g = Frame.VirtualDGrid;
    Row = g->Rows->AddChild(g->Rows->Root);
    for (const char* name : {"caption", "pupils", "weight", "opened", "variant", "town"}) {
      Cols[name] = g->Cols->AddChild(g->Cols->Root);
      g->Cols->SetItemSize(Cols[name], 100);
      Frame.SetCellValue(Row, Cols[name], std::make_unique<TFieldCell>(nullptr, Field(name)));
    }
    Frame.History->Clear();
    Frame.resize(700, 200);
    Frame.show();
    Frame.activateWindow();
    g->setFocus();
    Pump(&Frame);
  }
  TVirtualDGrid* Grid() { return Frame.VirtualDGrid; }
  // Focuses the named cell, presses F2 and returns the editor's control cast to T. It returns null
  // when no editor opened or when the control is another widget type, so callers assert the result
  // first.
  template <class T>
  T* OpenWithF2(const char* name) {
    Grid()->FocusedRow = Row;
    Grid()->FocusedCol = Cols[name];
    SendKey(Grid(), Qt::Key_F2);
    Pump(&Frame);
    auto link = std::dynamic_pointer_cast<TVGCellEditLink>(Grid()->Editor());
    return link ? qobject_cast<T*>(link->EditControl()) : nullptr;
  }
  // Pumps events after the key, so an editor that closes on Return or Escape has finished before
  // the checks run.
  void Press(QWidget* control, int key) {
    SendKey(control, key);
    Pump(&Frame);
  }

  TGridFrame Frame;
  PVirtualAxisItem Row = nullptr;
  std::map<QString, PVirtualAxisItem> Cols;
};

// Opening the editor must leave the field unmodified. Each keystroke is written to the field at
// once: Backspace on "3,5" leaves "3,", then typing 7 gives 3.7. A stray "x" stops the parse and
// leaves 3.7. Clearing all text and pressing Return makes the field null.
TEST_F(FieldEditorsTest, NumberEditorShowsACommaAndReadsTheTypedNumber) {
  Field("weight")->SetValue(3.5);
  Field("weight")->Modified = false;
  QLineEdit* edit = OpenWithF2<QLineEdit>("weight");
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(edit->objectName().startsWith(QStringLiteral("VGEdit_")));
  EXPECT_EQ(edit->text(), QStringLiteral("3,5"));
  EXPECT_FALSE(Field("weight")->Modified);
  SendKey(edit, Qt::Key_Backspace);
  SendKey(edit, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
  EXPECT_DOUBLE_EQ(Field("weight")->Value.toDouble(), 3.7);
  SendKey(edit, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));  // read up to the stray character
  Press(edit, Qt::Key_Return);
  EXPECT_FALSE(Grid()->IsEditing());
  EXPECT_DOUBLE_EQ(Field("weight")->Value.toDouble(), 3.7);
  EXPECT_TRUE(Field("weight")->Modified);

  edit = OpenWithF2<QLineEdit>("weight");
  ASSERT_NE(edit, nullptr);
  edit->selectAll();
  SendKey(edit, Qt::Key_Backspace);
  Press(edit, Qt::Key_Return);
  EXPECT_TRUE(Field("weight")->IsNull());
}

// A digit typed on a focused cell that is not being edited opens the editor with just that digit.
// The old 3.5 is replaced and the field becomes 7, not 3.57.
TEST_F(FieldEditorsTest, TypingOverANumberReplacesIt) {
  Field("weight")->SetValue(3.5);
  Grid()->FocusedRow = Row;
  Grid()->FocusedCol = Cols["weight"];
  SendKey(Grid(), Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
  Pump(&Frame);
  auto link = std::dynamic_pointer_cast<TVGCellEditLink>(Grid()->Editor());
  ASSERT_NE(link, nullptr);
  auto* edit = qobject_cast<QLineEdit*>(link->EditControl());
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->text(), QStringLiteral("7"));
  Press(edit, Qt::Key_Return);
  EXPECT_DOUBLE_EQ(Field("weight")->Value.toDouble(), 7);
}

// Typing "1" after "2" writes 21 to the field at once. Escape must close the editor and put back
// the 2 that was there when the editor opened.
TEST_F(FieldEditorsTest, EscapePutsTheSavedValueBack) {
  Field("weight")->SetValue(2.0);
  QLineEdit* edit = OpenWithF2<QLineEdit>("weight");
  ASSERT_NE(edit, nullptr);
  SendKey(edit, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"));
  EXPECT_DOUBLE_EQ(Field("weight")->Value.toDouble(), 21);
  Press(edit, Qt::Key_Escape);
  EXPECT_FALSE(Grid()->IsEditing());
  EXPECT_DOUBLE_EQ(Field("weight")->Value.toDouble(), 2);
}

// The list follows the book's display order, so code 2 comes first. For a null field the first
// entry is selected, so Return stores code 2 without any change of selection. After reopening,
// choosing index 1 stores code 1 at once, and Escape brings back code 2.
TEST_F(FieldEditorsTest, CodeListStartsAtTheFirstEntryForNull) {
  QComboBox* box = OpenWithF2<QComboBox>("variant");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->maxVisibleItems(), 16);
  ASSERT_EQ(box->count(), 2);
  EXPECT_EQ(box->itemText(0), QStringLiteral("2-й Вариант"));
  EXPECT_EQ(box->itemText(1), QStringLiteral("1-й Вариант"));
  EXPECT_EQ(box->currentIndex(), 0);
  EXPECT_EQ(box->height(), box->sizeHint().height());
  EXPECT_EQ(box->width(), 100);
  Press(box, Qt::Key_Return);
  EXPECT_FALSE(Grid()->IsEditing());
  EXPECT_EQ(Field("variant")->Value.toInt(), 2);
  EXPECT_EQ(Frame.GetValue(Row, Cols["variant"])->GetDisplayText(), QStringLiteral("2-й Вариант"));

  box = OpenWithF2<QComboBox>("variant");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->currentText(), QStringLiteral("2-й Вариант"));
  box->setCurrentIndex(1);  // a change is stored at once
  EXPECT_EQ(Field("variant")->Value.toInt(), 1);
  Press(box, Qt::Key_Escape);
  EXPECT_EQ(Field("variant")->Value.toInt(), 2);
}

// Values are set and the class's flags cleared, then the variant is changed afterwards, so the
// screenshot holds filled cells with one of them modified. The town list is in identifier order,
// so index 0 is town1 (Пермь) even though it was created second.
TEST_F(FieldEditorsTest, ObjectListShowsCaptionsInIdentifierOrder) {
  Field("town")->SetValue(QStringLiteral("town2"));
  Field("caption")->SetValue(QStringLiteral("5 класс"));
  Field("weight")->SetValue(2.25);
  Field("opened")->SetValue(QDate(2017, 9, 1));
  Class->SetModified(false);
  Field("variant")->SetValue(1);
  QComboBox* box = OpenWithF2<QComboBox>("town");
  ASSERT_NE(box, nullptr);
  SaveScreenshot(&Frame, QStringLiteral("field_cells"));
  ASSERT_EQ(box->count(), 2);
  EXPECT_EQ(box->itemText(0), QStringLiteral("Пермь"));
  EXPECT_EQ(box->itemText(1), QStringLiteral("Кунгур"));
  EXPECT_EQ(box->currentText(), QStringLiteral("Кунгур"));
  box->setCurrentIndex(0);
  Press(box, Qt::Key_Return);
  EXPECT_EQ(Field("town")->Value.toString(), QStringLiteral("town1"));
  EXPECT_EQ(Frame.GetValue(Row, Cols["town"])->GetDisplayText(), QStringLiteral("Пермь"));
}

// The clock is fixed at 2019-05-20, so the empty date field opens at that date. setDate writes to
// the field at once. On reopening, the picker shows the stored date rather than today.
TEST_F(FieldEditorsTest, DatePickerShowsTheFieldsDateOrToday) {
  TFixedClockScope today(QDate(2019, 5, 20));
  QDateEdit* picker = OpenWithF2<QDateEdit>("opened");
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->displayFormat(), QStringLiteral("dd.MM.yyyy"));
  EXPECT_EQ(picker->date(), QDate(2019, 5, 20));
  picker->setDate(QDate(2019, 9, 2));
  EXPECT_EQ(Field("opened")->Value.toDateTime().date(), QDate(2019, 9, 2));
  Press(picker, Qt::Key_Return);
  EXPECT_EQ(Frame.GetValue(Row, Cols["opened"])->GetDisplayText(), QStringLiteral("02.09.2019"));

  picker = OpenWithF2<QDateEdit>("opened");
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->date(), QDate(2019, 9, 2));
}

// Typing "2" opens the grid's text editor and "5" is appended, giving 25. That edit goes through
// the grid's own path, so it leaves exactly one history step. Undo returns the field to null, its
// state before the test.
TEST_F(FieldEditorsTest, PlainFieldsUseTheGridTextEditor) {
  Grid()->FocusedRow = Row;
  Grid()->FocusedCol = Cols["pupils"];
  SendKey(Grid(), Qt::Key_2, Qt::NoModifier, QStringLiteral("2"));
  Pump(&Frame);
  auto link = std::dynamic_pointer_cast<TVGCellEditLink>(Grid()->Editor());
  ASSERT_NE(link, nullptr);
  auto* edit = qobject_cast<QPlainTextEdit*>(link->EditControl());
  ASSERT_NE(edit, nullptr);
  SendKey(edit, Qt::Key_5, Qt::NoModifier, QStringLiteral("5"));
  Press(edit, Qt::Key_Return);
  EXPECT_EQ(Field("pupils")->Value.toInt(), 25);
  EXPECT_EQ(Frame.History->Count(), 1);  // the grid's own path: undo works
  Frame.Undo();
  EXPECT_TRUE(Field("pupils")->IsNull());
}
}  // namespace
