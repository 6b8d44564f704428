/*
 * Tests TGridValueCell on its own, outside any grid, using cells built from World's indicators by
 * type text. They cover the book, set flags and editor class chosen from the type text, the hint
 * and display texts, and the GetText and SetText round trip. They also check when AssignValue and
 * SetText set the modified flag, and which background colour wins. The free functions ReadNumber,
 * IsValidFacetedSet and IsValidOrderedSet are tested directly. Each case builds a fresh cell, so
 * no flag or value carries over between cases.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "CellsTestSupport.h"
#include "TestSupport.h"
#include "forms/uGVCEditLinks.h"
#include "forms/uGridValueCell.h"

namespace {
class GridValueCellTest : public ::testing::Test {
 protected:
  // Builds a new cell with no parent for the indicator of the given type and World.Pupil.
  std::unique_ptr<TGridValueCell> Cell(const QString& type) {
    return std::make_unique<TGridValueCell>(nullptr, World.Indicator(type), World.Pupil, nullptr, nullptr);
  }
  TCellsWorld World;
};

using TKind = TFormValue::TState;

// The prefixes "code:", "codefaset:" and "codeordset:" pick the book named after the colon and set
// the flags, with the ordered prefix setting both. A book name that matches no book gives a number
// editor but keeps the flags. Every other type text gives the float editor.
TEST_F(GridValueCellTest, TypeTextChoosesBookFlagsAndEditor) {
  struct TCase {
    QString Type;
    QString Book;  // empty: no book
    bool Faceted, Ordered;
    const char* Editor;
  };
  const TCase cases[] = {
      {"code:variant_math", "variant_math", false, false, "TRBGVCEditLink"},
      {"codefaset:marks", "marks", true, false, "TRBFaSetGVCEditLink"},
      {"codeordset:marks", "marks", true, true, "TRBOrdSetGVCEditLink"},
      {"integer", "", false, false, "TFloatGVCEditLink"},
      {"float", "", false, false, "TFloatGVCEditLink"},
      {"string", "", false, false, "TFloatGVCEditLink"},
      {"", "", false, false, "TFloatGVCEditLink"},
      // A book name that names no book: a number cell, the set flags stay.
      {"code:nowhere", "", false, false, "TFloatGVCEditLink"},
      {"codeordset:nowhere", "", true, true, "TFloatGVCEditLink"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Type.toStdString());
    auto cell = Cell(c.Type);
    EXPECT_EQ(cell->TypeText, c.Type);
    EXPECT_EQ(cell->RefBook ? cell->RefBook->Name : QString(), c.Book);
    EXPECT_EQ(cell->Faceted, c.Faceted);
    EXPECT_EQ(cell->Ordered, c.Ordered);
    EXPECT_FALSE(cell->IsModified());
    EXPECT_TRUE(cell->CellValue().IsAbsent());
    EXPECT_TRUE(cell->CanEdit());
    PVGCellEditLink editor = cell->CreateEditor();
    // The faceted check excludes the ordered class, because an ordered link also casts to the
    // faceted link type.
    const bool expectedKind =
        (QString(c.Editor) == "TRBGVCEditLink" && dynamic_cast<TRBGVCEditLink*>(editor.get())) ||
        (QString(c.Editor) == "TRBOrdSetGVCEditLink" && dynamic_cast<TRBOrdSetGVCEditLink*>(editor.get())) ||
        (QString(c.Editor) == "TRBFaSetGVCEditLink" && dynamic_cast<TRBFaSetGVCEditLink*>(editor.get()) &&
         !dynamic_cast<TRBOrdSetGVCEditLink*>(editor.get())) ||
        (QString(c.Editor) == "TFloatGVCEditLink" && dynamic_cast<TFloatGVCEditLink*>(editor.get()));
    EXPECT_TRUE(expectedKind) << c.Editor;
  }
  // A cell with no indicator takes the type "float" and has no book.
  TGridValueCell noIndicator(nullptr, nullptr, World.Pupil, nullptr, nullptr);
  EXPECT_EQ(noIndicator.TypeText, "float");
  EXPECT_EQ(noIndicator.RefBook, nullptr);
}

// The book hint is a heading followed by the captions in display order, separated by "\n\r". With
// ShowCodes on, a code that has an item gives just its caption, and a code without an item gives
// the full list again.
TEST_F(GridValueCellTest, BookCellHintListsCaptionsInDisplayOrder) {
  auto cell = Cell("code:variant_math");
  EXPECT_EQ(cell->GetHint(), QStringLiteral("Значения справочника:\n\r2-й Вариант\n\r1-й Вариант"));
  cell->AssignValue(TFormValue::Number(2));
  EXPECT_EQ(cell->GetHint(), cell->Hint);  // show codes off: the list
  cell->ShowCodes = true;
  EXPECT_EQ(cell->GetHint(), QStringLiteral("2-й Вариант"));
  cell->RestoreValue(TFormValue::Number(7));  // a code without an item
  EXPECT_EQ(cell->GetHint(), cell->Hint);
  auto faceted = Cell("codefaset:marks");
  faceted->ShowCodes = true;
  faceted->AssignValue(TFormValue::Number(2));
  // A set cell shows the full list even for a single stored code.
  EXPECT_TRUE(faceted->GetHint().startsWith(QStringLiteral("Значения справочника:\n\rОтметка 0\n\rОтметка 1")));
}

// A number cell's hint is empty with no value and shows the value with a comma once there is one.
// A non-empty Hint text takes precedence over the value.
TEST_F(GridValueCellTest, NumberCellHintIsItsHintTextOrItsValue) {
  auto cell = Cell("float");
  EXPECT_EQ(cell->GetHint(), QString());
  cell->AssignValue(TFormValue::Number(0.5));
  EXPECT_EQ(cell->GetHint(), QStringLiteral("0,5"));
  cell->Hint = QStringLiteral("Балл");
  EXPECT_EQ(cell->GetHint(), QStringLiteral("Балл"));
}

// Codes without an item, and cleared values, show nothing. Integer cells truncate toward zero, so
// -4.9 shows as -4. Float cells use up to fifteen significant digits and a comma, so 1/3 shows as
// "0,333333333333333". The "string" type displays numbers the same way.
TEST_F(GridValueCellTest, DisplayText) {
  struct TCase {
    QString Type;
    bool ShowCodes;
    TFormValue Value;
    QString Display;
  };
  const TCase cases[] = {
      {"code:variant_math", false, TFormValue::Number(2), "2-й Вариант"},
      {"code:variant_math", true, TFormValue::Number(2), "2"},
      {"code:variant_math", false, TFormValue::Number(9), ""},  // no such item
      {"code:variant_math", false, TFormValue::Cleared(), ""},
      {"codefaset:marks", false, TFormValue::Number(135), "135"},
      {"codefaset:marks", false, TFormValue::Text("241"), "241"},
      {"integer", false, TFormValue::Number(4.9), "4"},
      {"integer", false, TFormValue::Number(-4.9), "-4"},
      {"float", false, TFormValue::Number(0.5), "0,5"},
      {"float", false, TFormValue::Number(12345678), "12345678"},
      {"float", false, TFormValue::Number(1.0 / 3), "0,333333333333333"},
      {"float", false, TFormValue::Number(-2), "-2"},
      {"float", false, TFormValue::Absent(), ""},
      {"string", false, TFormValue::Number(3.25), "3,25"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE((c.Type + " -> " + c.Display).toStdString());
    auto cell = Cell(c.Type);
    cell->ShowCodes = c.ShowCodes;
    cell->AssignValue(c.Value);
    EXPECT_EQ(cell->GetDisplayText(), c.Display);
  }
}

// GetText writes a point and enough digits for SetText to read back the identical double,
// including 1/3 and 1e-7. An absent value gives an empty text, and a stored set gives its text as
// is.
TEST_F(GridValueCellTest, GetTextIsReadBackBySetText) {
  const double numbers[] = {0.5, 3, -12.75, 1.0 / 3, 1e-7, 123456789012.5};
  for (double number : numbers) {
    auto source = Cell("float");
    source->AssignValue(TFormValue::Number(number));
    auto target = Cell("float");
    target->SetText(source->GetText());
    EXPECT_EQ(target->CellValue().AsNumber(), source->CellValue().AsNumber()) << source->GetText();
  }
  auto cell = Cell("float");
  EXPECT_EQ(cell->GetText(), QString());
  cell->AssignValue(TFormValue::Number(0.5));
  EXPECT_EQ(cell->GetText(), QStringLiteral("0.5"));
  cell->AssignValue(TFormValue::Text("241"));
  EXPECT_EQ(cell->GetText(), QStringLiteral("241"));
}

// Assigning the same value leaves the flag clear, and so does absent onto absent, although the
// result is then Cleared. Numbers are compared to fifteen significant digits, relative to their
// size: 100/14 matches 7.14285714285714, but a change in the fifteenth digit counts, even at 1e-9.
TEST_F(GridValueCellTest, AssignValueKeepsTheModifiedFlag) {
  struct TCase {
    const char* Name;
    TFormValue Start;
    TFormValue Assigned;
    bool Modified;
    TKind Result;
    double Number;
  };
  const TCase cases[] = {
      {"cleared onto absent", TFormValue::Absent(), TFormValue::Cleared(), false, TKind::Cleared, 0},
      {"absent onto absent", TFormValue::Absent(), TFormValue::Absent(), false, TKind::Cleared, 0},
      {"cleared onto cleared", TFormValue::Cleared(), TFormValue::Cleared(), false, TKind::Cleared, 0},
      {"cleared onto a number", TFormValue::Number(3), TFormValue::Cleared(), true, TKind::Cleared, 0},
      {"absent onto a number", TFormValue::Number(3), TFormValue::Absent(), true, TKind::Absent, 0},
      {"a number onto absent", TFormValue::Absent(), TFormValue::Number(0), true, TKind::Number, 0},
      {"a number onto cleared", TFormValue::Cleared(), TFormValue::Number(2), true, TKind::Number, 2},
      {"zero onto cleared", TFormValue::Cleared(), TFormValue::Number(0), true, TKind::Number, 0},
      {"cleared onto zero", TFormValue::Number(0), TFormValue::Cleared(), true, TKind::Cleared, 0},
      {"the same number", TFormValue::Number(3), TFormValue::Number(3.0), false, TKind::Number, 3},
      {"another number", TFormValue::Number(3), TFormValue::Number(3.5), true, TKind::Number, 3.5},
      // A value read back from its text of fifteen digits and its exact recomputation.
      {"the same number to fifteen digits", TFormValue::Number(7.14285714285714), TFormValue::Number(100.0 / 14), false,
       TKind::Number, 7.14285714285714},
      {"a number differing in the fifteenth digit", TFormValue::Number(7.14285714285714),
       TFormValue::Number(7.14285714285715), true, TKind::Number, 7.14285714285715},
      {"a tiny number differing in the fifteenth digit", TFormValue::Number(1.23456789012345e-9),
       TFormValue::Number(1.23456789012346e-9), true, TKind::Number, 1.23456789012346e-9},
      {"a set equal to the stored number", TFormValue::Number(135), TFormValue::Text("135"), false, TKind::Number, 135},
      {"another set", TFormValue::Text("135"), TFormValue::Text("153"), true, TKind::Text, 153},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto cell = Cell("float");
    cell->RestoreValue(c.Start);
    cell->AssignValue(c.Assigned);
    EXPECT_EQ(cell->IsModified(), c.Modified);
    EXPECT_EQ(cell->CellValue().State(), c.Result);
    EXPECT_EQ(cell->CellValue().AsNumber(), c.Number);
  }
}

// SetText accepts the whole text as one number, with a point or a single comma and surrounding
// spaces allowed. Anything else, including "inf", leaves the cell untouched. Code cells truncate
// 1.7 to code 1 and refuse unknown codes. A valid set of several codes is stored as Text, and a
// single code as a Number.
TEST_F(GridValueCellTest, SetTextTakesNumbersWithAPointAndKnownCodesOnly) {
  struct TCase {
    QString Type;
    TFormValue Start;
    QString Text;
    bool Modified;
    TKind Result;
    double Number;
  };
  const TCase cases[] = {
      {"float", TFormValue::Absent(), "3.5", true, TKind::Number, 3.5},
      {"float", TFormValue::Absent(), "3,5", true, TKind::Number, 3.5},  // the comma of a Russian spreadsheet
      {"float", TFormValue::Absent(), "3,5,6", false, TKind::Absent, 0},
      {"float", TFormValue::Absent(), "3,5.6", false, TKind::Absent, 0},
      {"float", TFormValue::Absent(), "3.5x", false, TKind::Absent, 0},
      {"float", TFormValue::Absent(), "abc", false, TKind::Absent, 0},
      {"float", TFormValue::Absent(), "inf", false, TKind::Absent, 0},
      {"float", TFormValue::Absent(), " 4.25 ", true, TKind::Number, 4.25},
      {"float", TFormValue::Number(2), "2", false, TKind::Number, 2},
      {"float", TFormValue::Number(2), "", true, TKind::Cleared, 0},
      {"float", TFormValue::Absent(), "", false, TKind::Absent, 0},
      {"float", TFormValue::Cleared(), "", false, TKind::Cleared, 0},
      {"float", TFormValue::Absent(), "0", true, TKind::Number, 0},
      {"code:variant_math", TFormValue::Absent(), "2", true, TKind::Number, 2},
      {"code:variant_math", TFormValue::Absent(), "1.7", true, TKind::Number, 1},  // truncated to a code
      {"code:variant_math", TFormValue::Number(1), "5", false, TKind::Number, 1},  // no such item
      {"codefaset:marks", TFormValue::Absent(), "3", true, TKind::Number, 3},
      {"codefaset:marks", TFormValue::Absent(), "34", true, TKind::Text, 34},  // a pasted set of the book's codes
      {"codefaset:marks", TFormValue::Number(34), "34", false, TKind::Number, 34},
      {"codefaset:marks", TFormValue::Number(34), "344", false, TKind::Number, 34},  // 4 twice
      {"codefaset:marks", TFormValue::Absent(), "39", false, TKind::Absent, 0},      // 9 is no code
      {"codeordset:marks", TFormValue::Absent(), "043", false, TKind::Absent, 0},    // not rising
      {"codeordset:marks", TFormValue::Absent(), "034", true, TKind::Text, 34},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE((c.Type + " <- '" + c.Text + "'").toStdString());
    auto cell = Cell(c.Type);
    cell->RestoreValue(c.Start);
    cell->SetText(c.Text);
    EXPECT_EQ(cell->IsModified(), c.Modified);
    EXPECT_EQ(cell->CellValue().State(), c.Result);
    EXPECT_EQ(cell->CellValue().AsNumber(), c.Number);
  }
}

// Modified takes precedence over read-only, and read-only over editable. The painted pixel must
// carry the modified colour.
TEST_F(GridValueCellTest, BackgroundFollowsModifiedThenEditable) {
  auto cell = Cell("float");
  EXPECT_EQ(cell->BackgroundColor(), ValueCellEditableColor);
  cell->Editable = false;
  EXPECT_EQ(cell->BackgroundColor(), ValueCellReadOnlyColor);
  EXPECT_FALSE(cell->IsEditable());
  cell->SetModified(true);
  EXPECT_EQ(cell->BackgroundColor(), ValueCellModifiedColor);

  // The painted pixels carry the colour (red F2, green FF, blue F1).
  QImage image(20, 10, QImage::Format_RGB32);
  image.fill(Qt::black);
  {
    QPainter painter(&image);
    cell->PaintBackground(painter, QRect(0, 0, 20, 10));
  }
  EXPECT_EQ(QColor(image.pixel(10, 5)), QColor(0xF2, 0xFF, 0xF1));
}

// ReadNumber reads only the leading number, accepting a comma or a point and an optional exponent,
// and stops at the first other character. "4,5,6" gives 4.5 and "1 000" gives 1. Empty text, text
// with no number, a lone sign, an out-of-range value or "inf" gives 0.
TEST(ReadNumberTest, ReadsTheLeadingNumber) {
  struct TCase {
    QString Text;
    double Number;
  };
  const TCase cases[] = {
      {"3,5", 3.5},  {"3.5", 3.5}, {"  -2,25", -2.25}, {"+7", 7},    {"12abc", 12}, {"4,5,6", 4.5},
      {"1e3", 1000}, {"1e", 1},    {"2E-2", 0.02},     {"", 0},      {"abc", 0},    {"-", 0},
      {",5", 0.5},   {"0,5", 0.5}, {"15.", 15},        {"1 000", 1}, {"1e999", 0},  {"inf", 0},
  };
  for (const TCase& c : cases) EXPECT_DOUBLE_EQ(ReadNumber(c.Text), c.Number) << c.Text;
}

// A faceted set is valid when every character is one of the book's codes and none repeats. An
// ordered set must also rise strictly, so "241" is faceted but not ordered, and "31" in the sparse
// book likewise. An empty text is valid for both. Signs, spaces or no book make both checks false.
TEST_F(GridValueCellTest, SetTextsOfSingleDigitCodes) {
  const TRBook* marks = World.Books.FindBook("marks");    // codes 0..4
  const TRBook* sparse = World.Books.FindBook("sparse");  // codes 1, 3, 5
  struct TCase {
    QString Text;
    const TRBook* Book;
    bool Faceted, Ordered;
  };
  const TCase cases[] = {
      {"", marks, true, true},      {"2", marks, true, true},      {"241", marks, true, false},
      {"124", marks, true, true},   {"2414", marks, false, false}, {"5", marks, false, false},
      {"25", marks, false, false},  {"52", marks, false, false},   {"-1", marks, false, false},
      {"+1", marks, false, false},  {"1 ", marks, false, false},   {"135", sparse, true, true},
      {"12", sparse, false, false}, {"31", sparse, true, false},   {"0", marks, true, true},
      {"11", marks, false, false},  {"1", nullptr, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text.toStdString());
    EXPECT_EQ(IsValidFacetedSet(c.Text, c.Book), c.Faceted);
    EXPECT_EQ(IsValidOrderedSet(c.Text, c.Book), c.Ordered);
  }
}
}  // namespace
