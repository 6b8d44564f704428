// Reading form definitions into the object grid: columns, header rows,
// merged cells, fixed area, tree column and the cells of object rows.
#include <QtTest/QTest>

#include <QToolButton>
#include "FormDefinitions.h"
#include "FormsFixture.h"

#include "catalogue/uRefBookManager.h"
#include "forms/uFieldCell.h"
#include "platform/uErrors.h"

namespace {
// Wraps a columns fragment and a title fragment in one definition document; unless the caller
// passes other title attributes, the title gets fixrow="1", which makes its rows header rows.
QString Definition(const QString& columns, const QString& title, const QString& titleAttributes = "fixrow=\"1\"") {
  return "<?xml version=\"1.0\" encoding=\"windows-1251\"?><root><columns>" + columns + "</columns><title " +
         titleAttributes + ">" + title + "</title></root>";
}
// Five columns, idx, code, caption, a and b, at 0-based positions 0 to 4; the tests below refer to
// them by these positions.
const QString kThreeColumns =
    "<column name=\"idx\"/><column name=\"code\"/><column name=\"caption\"/><column name=\"a\"/><column name=\"b\"/>";

// Merged rectangles by 0-based positions: (first col, first row, last col, last row).
std::vector<std::array<int, 4>> MergesOf(TTALVEX_QBASE* view) {
  // Each rectangle is (first col, first row, last col, last row) in 0-based positions; for example
  // {4, 0, 13, 0} covers columns 4 to 13 of row 0 only.
  std::vector<std::array<int, 4>> out;
  // AbsoluteIndex counts from 1, so one is taken off each side to give positions that match the
  // title's columns.
  for (const auto& m : view->VG->MergedCells)
    out.push_back({m->FirstCol->AbsoluteIndex - 1, m->FirstRow->AbsoluteIndex - 1, m->LastCol->AbsoluteIndex - 1,
                   m->LastRow->AbsoluteIndex - 1});
  // Sorting lets the result be compared with a literal list whatever order the grid keeps its
  // merged cells in.
  std::sort(out.begin(), out.end());
  return out;
}
}  // namespace

// The fixture provides NewView, NewClass, NewObject, Cell, Text and the School object.
class ObjsGridFormTest : public FormsFixture {};

// The math definition gives 20 columns; the cases sample plain attribute columns and indicator
// columns with their alignment, lock and width.
TEST_F(ObjsGridFormTest, ColumnsAreReadWithTheirIndicatorsAndSettings) {
  TTALVEX_QBASE* view = NewView(MathDefinition);
  ASSERT_EQ(view->Columns.size(), 20u);
  ASSERT_EQ(view->VG->Cols->GetCount(), 20);
  struct Case {
    const char* Name;
    const char* Indicator;
    int Alignment;
    bool Locked;
    int Width;
  };
  const Case cases[] = {
      {"idx", "", 2, false, 30},
      {"caption", "", 0, false, 180},
      {"v", "ind_talvo_2.1.", 0, false, 90},
      {"t9", "ind_talvo_2.2.9.", 2, false, 30},
      {"t10", "ind_talvo_2.2.10.", 2, false, 50},
      {"s3", "ind_talvo_2.3.3.", 2, true, 50},
      {"w", "ind_talvo_7.1.", 1, false, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TGridColumn* column = view->ColumnByName(c.Name);
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->Indicator ? column->Indicator->Name : QString(), QString(c.Indicator));
    EXPECT_EQ(column->Alignment, c.Alignment);
    EXPECT_EQ(column->Locked, c.Locked);
    EXPECT_EQ(column->Width, c.Width);
    // ColumnOf must map the grid item back to the same column object that ColumnByName returned.
    EXPECT_EQ(view->ColumnOf(column->Item), column);
  }
  // The tree column is the named "caption"; columns 0..2 and rows 0..1 are fixed.
  EXPECT_EQ(view->VG->MainColumn(), view->ColumnByName("caption")->Item->AbsoluteIndex);
  // Columns up to and including caption (positions 0 to 2) make up the fixed area.
  EXPECT_EQ(view->VG->Cols->FixedItem, view->ColumnByName("caption")->Item);
  // The fixed area takes both header rows, so the second row (index 1) is the last fixed one.
  EXPECT_EQ(view->VG->Rows->FixedItem, view->VG->Rows->GetItem(1));
}

// Two header rows: a column with no text in row 1 is merged down over both rows, and the task and
// score groups are merged across their columns in row 0.
TEST_F(ObjsGridFormTest, HeaderRowsMergeAsDefined) {
  TTALVEX_QBASE* view = NewView(MathDefinition);
  ASSERT_EQ(view->VG->Rows->GetCount(), 2);
  // idx, code, caption, v and w span both rows; the task and score groups span their columns in row 0.
  const std::vector<std::array<int, 4>> expected = {{0, 0, 0, 1},  {1, 0, 1, 1},   {2, 0, 2, 1},  {3, 0, 3, 1},
                                                    {4, 0, 13, 0}, {14, 0, 18, 0}, {19, 0, 19, 1}};
  EXPECT_EQ(MergesOf(view), expected);
  PVirtualAxisItem row0 = view->VG->Rows->GetItem(0);
  PVirtualAxisItem row1 = view->VG->Rows->GetItem(1);
  EXPECT_EQ(view->DisplayText(row0, view->ColumnByName("t1")->Item), "Задания");
  EXPECT_EQ(view->DisplayText(row1, view->ColumnByName("s3")->Item), "Общий");
  // Every column has a header cell in every header row, empty where the row gives no text.
  for (PVirtualAxisItem row : {row0, row1})
    for (const auto& column : view->Columns) {
      // Each header position must hold a THeaderCell, and never the plain TCaptionCell used
      // outside headers, even where the row gives no text.
      auto* cell = dynamic_cast<THeaderCell*>(view->ValueAt(row, column->Item));
      ASSERT_NE(cell, nullptr);
      EXPECT_EQ(dynamic_cast<TCaptionCell*>(cell), nullptr);
    }
  EXPECT_EQ(view->DisplayText(row1, view->ColumnByName("idx")->Item), "");
}

// Each case builds a fresh view from kThreeColumns, so a, at position 3, and b, at position 4, are
// the columns merged across.
TEST_F(ObjsGridFormTest, RowSpanAndMergeColsCombine) {
  struct Case {
    const char* Title;
    const char* TitleAttributes;
    std::vector<std::array<int, 4>> Merges;
  };
  const Case cases[] = {
      // a rowspan on the first of two header rows spans both
      {"<row idx=\"x\" rowspan=\"idx:2\"/><row/>", "fixrow=\"1\"", {{0, 0, 0, 1}}},
      // mergecols with a rowspan of its first column: one block over the range and both rows
      {"<row a=\"x\" mergecols=\"a:b\" rowspan=\"a:2\"/><row/>", "fixrow=\"1\"", {{3, 0, 4, 1}}},
      // a range naming an unknown column is dropped, and so is a count that is no integer
      {"<row mergecols=\"a:zz;idx:code\" rowspan=\"b:x;zz:2\"/><row/>", "fixrow=\"1\"", {{0, 0, 1, 0}}},
  };
  // In the third case only idx:code survives, giving {0, 0, 1, 0}: a:zz names no column, b:x has
  // no integer count and zz:2 names no column.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Title);
    TTALVEX_QBASE* view = NewView(Definition(kThreeColumns, c.Title, c.TitleAttributes));
    EXPECT_EQ(MergesOf(view), c.Merges);
  }
}

// MainColumn here is 0-based, while the grid reports it from 1, so position 2 (caption) is
// expected as 3.
TEST_F(ObjsGridFormTest, TitleSettingsAndTheirDefaults) {
  struct Case {
    const char* TitleAttributes;
    const char* Title;
    int MainColumn;  // 0-based position
    bool Collapsed;
    bool CaptionCellsInSecondRow;
    bool FixedCols;
  };
  const Case cases[] = {
      {"fixrow=\"1\" fixcol=\"1\"", "<row/><row/>", 2, false, false, true},
      {"fixrow=\"0\" maincolumn=\"nowhere\"", "<row/><row/>", 2, false, true, false},
      {"fixrow=\"x\" fixcol=\"y\" maincolumn=\"a\"", "<row/>", 3, false, true, false},
      {"fixrow=\"1\" collapsed=\"true\"", "<row><row/></row>", 2, false, false, false},
      {"fixrow=\"1\" collapsed=\"1\"", "<row><row/></row>", 2, true, false, false},
  };
  // In these cases only fixrow="1" with fixcol="1" gives fixed columns, and only collapsed="1"
  // collapses; collapsed="true" does not.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.TitleAttributes);
    TTALVEX_QBASE* view = NewView(Definition(kThreeColumns, c.Title, c.TitleAttributes));
    EXPECT_EQ(view->VG->MainColumn(), c.MainColumn + 1);
    PVirtualAxisItem first = view->VG->Rows->GetFirst();
    EXPECT_EQ(view->Collapsed, c.Collapsed);
    // The expanded state can only be checked when the title nests a row under the first one.
    if (first->FirstChild) {
      EXPECT_EQ(!first->Has(asExpanded), c.Collapsed);
    }
    // The second row is checked only when it is a top-level row; with fixrow="0" it holds caption
    // cells, and as a header row (fixrow="1") it does not.
    if (PVirtualAxisItem second = view->VG->Rows->GetItem(1); second && !first->FirstChild) {
      EXPECT_EQ(dynamic_cast<TCaptionCell*>(view->ValueAt(second, view->ColumnByName("a")->Item)) != nullptr,
                c.CaptionCellsInSecondRow);
    }
    EXPECT_EQ(view->VG->Cols->FixedItem != nullptr, c.FixedCols);
  }
}

// Three columns share one indicator and differ only in locked and showrbcodes, so the differences
// in the cells come from these two attributes.
TEST_F(ObjsGridFormTest, LockedAndShowCodesShapeTheValueCells) {
  TDObject* cls = NewClass("1А", 1);
  const QString columns =
      "<column name=\"a\" indicator=\"ind_talvo_2.1.\"/>"
      "<column name=\"b\" indicator=\"ind_talvo_2.1.\" showrbcodes=\"1\"/>"
      "<column name=\"c\" indicator=\"ind_talvo_2.1.\" locked=\"0\" showrbcodes=\"1\"/>"
      "<column name=\"caption\"/><column name=\"d\"/>";
  TTALVEX_QBASE* view = NewView(Definition(columns, "<row/>", "fixrow=\"0\""), cls);
  // All three cells get the code 2, so the text shows whether the code or its catalogue item is
  // displayed.
  for (const char* name : {"a", "b", "c"}) Cell(view, 0, name)->AssignValue(TFormValue::Number(2));
  struct Case {
    const char* Column;
    bool Editable;
    const char* Text;
    bool HasHint;
  };
  // The default column is editable and shows the item with a hint; showrbcodes shows the bare
  // code; locked="0" gives a read-only cell with no hint.
  const Case cases[] = {{"a", true, "2-й Вариант", true}, {"b", true, "2", true}, {"c", false, "2-й Вариант", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Column);
    TGridValueCell* cell = Cell(view, 0, c.Column);
    EXPECT_EQ(cell->CanEdit(), c.Editable);
    EXPECT_EQ(cell->GetDisplayText(), c.Text);
    EXPECT_EQ(!cell->Hint.isEmpty(), c.HasHint);
    EXPECT_EQ(cell->Object->Name, "1А_p1");
    EXPECT_EQ(cell->DataKind->Code, 1);
    // This view is built without a period, so its cells carry none.
    EXPECT_EQ(cell->Period, nullptr);
  }
  // A column named like a pupil attribute shows that attribute, one without anything an empty caption.
  PVirtualAxisItem row = view->PupilRows().at(0);
  // Because the pupil object has a caption attribute, the caption column gets a field cell; column
  // d, which is neither an attribute nor an indicator, gets an empty caption cell.
  EXPECT_NE(dynamic_cast<TFieldCell*>(view->ValueAt(row, view->ColumnByName("caption")->Item)), nullptr);
  EXPECT_EQ(Text(view, 0, "caption"), "Ученик 1");
  auto* empty = dynamic_cast<TCaptionCell*>(view->ValueAt(row, view->ColumnByName("d")->Item));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->GetDisplayText(), "");
}

// object="mainobject" binds the nested row to the school, so the bracketed macros and "#code" read
// the school's attributes.
TEST_F(ObjsGridFormTest, NestedTitleRowsBindTheirObjectAndExpandMacros) {
  const QString title =
      "<row idx=\"Школа\"><row object=\"mainobject\" caption=\"[caption] ([code])\" a=\"#code\"/></row>";
  TTALVEX_QBASE* view = NewView(Definition(kThreeColumns, title, "fixrow=\"0\""));
  PVirtualAxisItem nested = view->VG->Rows->GetFirst()->FirstChild;
  ASSERT_NE(nested, nullptr);
  EXPECT_EQ(view->RowObject(nested), School);
  EXPECT_EQ(view->DisplayText(nested, view->ColumnByName("caption")->Item), "Школа 1 (0101)");
  EXPECT_EQ(view->DisplayText(nested, view->ColumnByName("a")->Item), "0101");
  // "code" is an attribute of the school too, but the row gave no text for it: the attribute cell shows it.
  EXPECT_EQ(view->DisplayText(nested, view->ColumnByName("code")->Item), "0101");
  // One level button for each nesting depth of the title: the top row plus the nested row.
  EXPECT_EQ(view->LevelButtons.size(), 2u);
  EXPECT_EQ(view->LevelButtons[1]->toolTip(), "Раскрыть уровень 2");
  // Level 1 shows the top rows only and moves the focus up; level 2 opens them again.
  view->VG->FocusedRow = nested;
  view->LevelButtons[0]->click();
  EXPECT_FALSE(view->VG->Rows->GetFirst()->Has(asExpanded));
  EXPECT_EQ(view->VG->FocusedRow, view->VG->Rows->GetFirst());
  view->LevelButtons[1]->click();
  EXPECT_TRUE(view->VG->Rows->GetFirst()->Has(asExpanded));
}

// The cases show the rules: brackets read an attribute, with any case of the name; a dotted path
// follows a related object; a missing object gives "-"; an unknown name comes back as text; "#"
// reads the whole text as one attribute.
TEST_F(ObjsGridFormTest, ExpandMacrosAndObjectWords) {
  TDObject* cls = NewObject("objects.EduClass", "cls_1", {{"code", "1А"}, {"caption", "1 А"}, {"school", "scid_0101"}});
  TTALVEX_QBASE* view = NewView(Definition(kThreeColumns, "<row/>"));
  struct Case {
    const char* Text;
    TDObject* Object;
    const char* Expected;
  };
  const Case cases[] = {
      {"", cls, ""},
      {"del_mark", cls, ""},
      {"Класс [caption]", cls, "Класс 1 А"},
      {"[CAPTION]/[caption]", cls, "1 А/1 А"},
      {"[school.caption]", cls, "Школа 1"},
      {"[school.nothing]", cls, "school.nothing"},
      {"[teacher.caption]", cls, "-"},
      {"[school.caption]", nullptr, "-"},
      {"[nothing] и [self]", cls, "nothing и cls_1"},
      {"[mainobject]", nullptr, "scid_0101"},
      {"[hotobject]", nullptr, "hotobject"},
      {"#code", cls, "1А"},
      {"#nothing", cls, "#nothing"},
      {"] [caption", cls, "] [caption"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(view->ExpandMacros(c.Text, c.Object), QString(c.Expected));
  }
}

// The view is only built so that a valid definition has been loaded once; each broken text goes to
// a fresh view.
TEST_F(ObjsGridFormTest, BrokenDefinitionsRaiseTheirError) {
  TTALVEX_QBASE* view = NewView(Definition(kThreeColumns, "<row/>"));
  struct Case {
    const char* Text;
    const char* Message;
  };
  const Case cases[] = {
      {"<root><columns>", ""},
      {"<root><columns><column name=\"x\" datakind=\"one\"/></columns></root>", "'one' is not a valid integer value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    // A view without a form item, initialized, is enough to call LoadDefinition directly.
    TTALVEX_QBASE fresh(nullptr);
    fresh.Initialize();
    try {
      fresh.LoadDefinition(c.Text);
      ADD_FAILURE() << "no error";
    } catch (const EAppError& e) {
      // An empty Message only requires the error to carry some text; otherwise the exact text is
      // compared.
      if (*c.Message) {
        EXPECT_EQ(ErrorText(e), c.Message);
      }
      EXPECT_FALSE(ErrorText(e).isEmpty());
    }
  }
  // Title before columns: rows without cells.
  TTALVEX_QBASE early(nullptr);
  early.Initialize();
  early.LoadDefinition(
      "<root><title fixrow=\"0\"><row idx=\"x\"/></title><columns><column name=\"idx\"/></columns></root>");
  EXPECT_EQ(early.VG->Rows->GetCount(), 1);
  EXPECT_EQ(early.ValueAt(early.VG->Rows->GetFirst(), early.ColumnByName("idx")->Item), nullptr);
  (void)view;
}
