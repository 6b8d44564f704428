// Spreadsheet export: the written .xlsx is read back (its sheet, shared
// strings and styles).
#include <gtest/gtest.h>

#include <QFile>
#include <QXmlStreamReader>
#include <map>

#include "SpreadsheetReader.h"
#include "TestDoubles.h"
#include "grid/uSheetNumber.h"
#include "grid/wGridFrame.h"
#include "platform/uDesktop.h"
#include "platform/uDialogs.h"

namespace {

// A value whose display text differs from its stored value.
struct TDisplayCell : TCellValue {
  // The stored value is never set and stays empty, so export falls back to this display text; the
  // test expects it written with a point as 3.5.
  QString GetDisplayText() const override { return QStringLiteral("3,5"); }
};

// Swaps in a file launcher for its lifetime that records each path and reports success. The
// destructor clears it with nullptr.
struct TLauncherScope {
  std::vector<QString> Opened;
  TLauncherScope() {
    SetFileLauncher([this](const QString& p) {
      Opened.push_back(p);
      return true;
    });
  }
  ~TLauncherScope() { SetFileLauncher(nullptr); }
};

}  // namespace

TEST(GridExport, WritesHeaderMergedRangesAndValues) {
  TGridFrame frame;
  frame.Init();
  TVirtualDGrid* g = frame.VirtualDGrid;
  std::vector<PVirtualAxisItem> c;
  // Four columns become sheet columns A to D; c[0]'s size of 160 becomes width 20 through Size div
  // 8.
  for (int i = 0; i < 4; ++i) c.push_back(g->Cols->AddChild(g->Cols->Root));
  c[0]->Size = 160;
  PVirtualAxisItem head = g->Rows->AddChild(g->Rows->Root);
  PVirtualAxisItem group = g->Rows->AddChild(g->Rows->Root);
  // pupil is a child of group, one tree level deep, so it gets indent 1 in column A; the three
  // rows become sheet rows 1, 2 and 3.
  PVirtualAxisItem pupil = g->Rows->AddChild(group);
  auto put = [&](PVirtualAxisItem r, PVirtualAxisItem col, const QString& text) {
    auto v = std::make_unique<TCellValue>();
    v->SetValue(text);
    frame.SetCellValue(r, col, std::move(v));
  };
  put(head, c[0], QStringLiteral("Ученик"));
  put(head, c[1], QStringLiteral("Оценки"));
  // The only merge in the grid, so B1:D1 must be the only range in the sheet.
  g->MergeCells(c[1], c[3], head, head);
  put(group, c[0], QStringLiteral("1 \"А\""));
  put(pupil, c[0], QStringLiteral("Иванов"));
  // The literal text NULL is exported as an empty cell.
  put(pupil, c[1], QStringLiteral("NULL"));
  // Each "[0]" is removed, leaving 12.
  put(pupil, c[2], QStringLiteral("1[0]2[0]"));
  frame.SetCellValue(pupil, c[3], std::make_unique<TDisplayCell>());
  g->SetMainColumn(0);

  // Created before the export so the launch is recorded rather than performed.
  TLauncherScope launcher;
  frame.ExportToExcel(false);
  // Exactly one launch, and it must be for the file the frame reports as written.
  ASSERT_EQ(launcher.Opened.size(), 1u);
  EXPECT_EQ(launcher.Opened[0], frame.LastExportPath);
  // The frame must be enabled again once the export has returned.
  EXPECT_TRUE(frame.isEnabled());
  // Unzip yields the archive's parts by name; the sheet part must be there before TWorkbook parses
  // it.
  const auto files = Unzip(frame.LastExportPath);
  ASSERT_TRUE(files.count(QStringLiteral("xl/worksheets/sheet1.xml")));
  const TWorkbook book(files);

  // The first grid row is the bold header row; the merged header is one range.
  EXPECT_EQ(book.Cells.at(QStringLiteral("A1")).Text, QStringLiteral("Ученик"));
  EXPECT_EQ(book.Cells.at(QStringLiteral("B1")).Text, QStringLiteral("Оценки"));
  EXPECT_TRUE(book.Font(QStringLiteral("A1")).Bold);
  EXPECT_TRUE(book.Font(QStringLiteral("B1")).Bold);
  EXPECT_FALSE(book.Font(QStringLiteral("A3")).Bold);
  EXPECT_EQ(book.Merges, (std::vector<QString>{QStringLiteral("B1:D1")}));
  // Values: "[0]" removed, "NULL" empty, the display text with "." when the value is empty.
  EXPECT_EQ(book.Cells.at(QStringLiteral("A3")).Text, QStringLiteral("Иванов"));
  EXPECT_TRUE(book.Cells.at(QStringLiteral("B3")).Text.isEmpty());
  EXPECT_EQ(book.Cells.at(QStringLiteral("C3")).Text, QStringLiteral("12"));
  EXPECT_EQ(book.Cells.at(QStringLiteral("D3")).Text, QStringLiteral("3.5"));
  // Font, wrapping, alignment, borders, the tree level as indent in the main column.
  for (const char* ref : {"A1", "B1", "A2", "A3", "D3"}) {
    EXPECT_EQ(book.Font(QString::fromLatin1(ref)).Name, QStringLiteral("Times New Roman")) << ref;
    EXPECT_EQ(book.Font(QString::fromLatin1(ref)).Size, 8) << ref;
    EXPECT_TRUE(book.Xf(QString::fromLatin1(ref)).Wrap) << ref;
    EXPECT_EQ(book.Xf(QString::fromLatin1(ref)).VAlign, QStringLiteral("center")) << ref;
    // Each Xf points to a border entry by index, and that entry's style must be thin.
    EXPECT_EQ(book.BorderStyles.at(static_cast<size_t>(book.Xf(QString::fromLatin1(ref)).Border)),
              QStringLiteral("thin"))
        << ref;
  }
  EXPECT_EQ(book.Xf(QStringLiteral("A3")).HAlign, QStringLiteral("left"));
  EXPECT_EQ(book.Xf(QStringLiteral("B3")).HAlign, QStringLiteral("center"));
  EXPECT_EQ(book.Xf(QStringLiteral("A3")).Indent, 1);
  EXPECT_EQ(book.Xf(QStringLiteral("A2")).Indent, 0);
  // Column widths: Size div 8 (the writer adds its small padding).
  EXPECT_GE(book.ColWidths.at(1), 20);
  EXPECT_LT(book.ColWidths.at(1), 21);
  EXPECT_GE(book.ColWidths.at(2), 10);
  EXPECT_LT(book.ColWidths.at(2), 11);
  QFile::remove(frame.LastExportPath);
}

TEST(GridExport, EmptyGridShowsAMessage) {
  TGridFrame frame;
  frame.Init();
  // One column but no rows counts as empty: a single message is shown and nothing is launched.
  frame.VirtualDGrid->Cols->AddChild(frame.VirtualDGrid->Cols->Root);
  TDialogsRecorderScope dialogs;
  TLauncherScope launcher;
  frame.ExportToExcel(true);
  ASSERT_EQ(dialogs.Recorder.Messages.size(), 1u);
  EXPECT_EQ(dialogs.Recorder.Messages[0].Text, QStringLiteral("Таблица пуста"));
  EXPECT_EQ(dialogs.Recorder.Messages[0].Caption, QStringLiteral("Внимание!"));
  EXPECT_TRUE(launcher.Opened.empty());
}

TEST(GridExport, FailingLauncherIsAnError) {
  TGridFrame frame;
  frame.Init();
  TVirtualDGrid* g = frame.VirtualDGrid;
  g->Rows->AddChild(g->Rows->Root);
  g->Cols->AddChild(g->Cols->Root);
  // Set directly instead of through TLauncherScope, so it is cleared by hand below; a launcher
  // that reports failure must make the export throw.
  SetFileLauncher([](const QString&) { return false; });
  EXPECT_THROW(frame.ExportToExcel(true), std::runtime_error);
  SetFileLauncher(nullptr);
  // Even after the throw the frame is enabled again.
  EXPECT_TRUE(frame.isEnabled());
  QFile::remove(frame.LastExportPath);
}

TEST(SheetNumber, ReadsOnlyWholeNumbersOfTheFixedLocale) {
  struct TCase {
    const char* Text;
    bool IsNumber;
    double Number;
  };
  // Accepted: ASCII digits, an optional leading minus, at most one comma followed by digits, and
  // no leading zero except before the comma. A 16-digit whole number fails while a 15-digit one
  // and a fraction with fourteen zeros pass. Spaces, plus, a point, exponents, letters, empty text
  // and a non-ASCII digit all fail.
  const TCase cases[] = {
      {"0", true, 0},
      {"7", true, 7},
      {"2,5", true, 2.5},
      {"-3", true, -3},
      {"-0,25", true, -0.25},
      {"0,05", true, 0.05},
      {"100,50", true, 100.5},
      {"123456789012345", true, 123456789012345.0},
      {"1234567890123456", false, 0},  // more digits than a spreadsheet keeps
      {"0,000000000000001", true, 1e-15},
      {"01А", false, 0},
      {"01", false, 0},
      {"007", false, 0},
      {"2.5", false, 0},
      {"1 000", false, 0},
      {"1e5", false, 0},
      {"5 кл.", false, 0},
      {" 5", false, 0},
      {"5 ", false, 0},
      {"+5", false, 0},
      {"-", false, 0},
      {",5", false, 0},
      {"5,", false, 0},
      {"", false, 0},
      {"NULL", false, 0},
      {"1,2,3", false, 0},
      {"--1", false, 0},
      {"٣", false, 0},
  };
  for (const TCase& c : cases) {
    const std::optional<double> n = ReadSheetNumber(QString::fromUtf8(c.Text));
    EXPECT_EQ(n.has_value(), c.IsNumber) << c.Text;
    // The value is compared only when both sides agree it is a number, so a wrong has_value
    // reports just once.
    if (n && c.IsNumber) {
      EXPECT_DOUBLE_EQ(*n, c.Number) << c.Text;
    }
  }
  // The plain form is the opposite: a point is accepted and a comma rejected.
  EXPECT_EQ(ReadPlainSheetNumber(QStringLiteral("2.5")), 2.5);
  EXPECT_FALSE(ReadPlainSheetNumber(QStringLiteral("2,5")));
}

TEST(SheetNumber, ShownTextDecidesStoredTextGivesTheValue) {
  struct TCase {
    const char* Stored;
    const char* Shown;
    bool IsNumber;
    double Number;
  };
  // The shown text decides whether the cell is a number. The stored text gives the value when it
  // is plain, so 2.75 beats the rounded 2,8; otherwise the shown number is used, as with abc shown
  // as 4. Empty stored text never becomes a number.
  const TCase cases[] = {
      {"2.5", "2,5", true, 2.5},    // a value cell: plain value, comma on screen
      {"3", "3", true, 3},          // a whole number
      {"2.75", "2,8", true, 2.75},  // a rounded display: the full value is written
      {"1", "верно", false, 0},     // a code shown as its caption
      {"01А", "01А", false, 0},     // a class code
      {"", "2,5", false, 0},        // a cleared cell stays empty
      {"abc", "4", true, 4},        // the shown number when the stored text is none
  };
  for (const TCase& c : cases) {
    const std::optional<double> n = ExportCellNumber(QString::fromUtf8(c.Stored), QString::fromUtf8(c.Shown));
    EXPECT_EQ(n.has_value(), c.IsNumber) << c.Stored << " / " << c.Shown;
    if (n && c.IsNumber) {
      EXPECT_DOUBLE_EQ(*n, c.Number) << c.Stored;
    }
  }
}

namespace {
// A cell that stores a plain value and shows it as the operator reads it.
struct TShownCell : TCellValue {
  QString Shown;
  // The stored text becomes the value, and Shown is what GetDisplayText returns.
  TShownCell(const QString& stored, const QString& shown) : Shown(shown) { SetValue(stored); }
  QString GetDisplayText() const override { return Shown; }
};
}  // namespace

TEST(GridExport, NumbersBecomeNumberCellsAndTheRestStaysText) {
  TGridFrame frame;
  frame.Init();
  TVirtualDGrid* g = frame.VirtualDGrid;
  PVirtualAxisItem name = g->Cols->AddChild(g->Cols->Root);
  PVirtualAxisItem score = g->Cols->AddChild(g->Cols->Root);
  PVirtualAxisItem code = g->Cols->AddChild(g->Cols->Root);
  struct TRow {
    const char* Name;
    const char* Stored;
    const char* Shown;
    const char* Code;
  };
  // Rows become sheet rows 1 to 5, and the name, score and code columns become A, B and C.
  const TRow rows[] = {
      {"Ученик", "Балл", "Балл", "Код"},  // header row
      {"Иванов", "2.5", "2,5", "01А"},      {"Петров", "10", "10", "01"},
      {"Сидоров", "0.25", "0,25", "5 кл."}, {"Фёдоров", "", "", "-7"},  // no score yet
  };
  for (const TRow& r : rows) {
    PVirtualAxisItem row = g->Rows->AddChild(g->Rows->Root);
    frame.SetCellValue(row, name, std::make_unique<TShownCell>(QString::fromUtf8(r.Name), QString::fromUtf8(r.Name)));
    frame.SetCellValue(row, score,
                       std::make_unique<TShownCell>(QString::fromUtf8(r.Stored), QString::fromUtf8(r.Shown)));
    frame.SetCellValue(row, code, std::make_unique<TShownCell>(QString::fromUtf8(r.Code), QString::fromUtf8(r.Code)));
  }
  TLauncherScope launcher;
  frame.ExportToExcel(false);
  const TWorkbook book(Unzip(frame.LastExportPath));
  struct TExpect {
    const char* Ref;
    const char* Type;
    const char* Text;
  };
  // Type s is a shared string and n a number. B5, with nothing stored, has neither type nor text;
  // -7 becomes a number while 01 and 01А stay text.
  const TExpect expected[] = {
      {"A1", "s", "Ученик"}, {"B1", "s", "Балл"},  {"C1", "s", "Код"}, {"A2", "s", "Иванов"},
      {"B2", "n", "2.5"},    {"C2", "s", "01А"},   {"B3", "n", "10"},  {"C3", "s", "01"},
      {"B4", "n", "0.25"},   {"C4", "s", "5 кл."}, {"B5", "", ""},     {"C5", "n", "-7"},
  };
  for (const TExpect& e : expected) {
    const QString ref = QString::fromLatin1(e.Ref);
    ASSERT_TRUE(book.Cells.count(ref)) << e.Ref;
    EXPECT_EQ(book.Cells.at(ref).Type, QString::fromLatin1(e.Type)) << e.Ref;
    EXPECT_EQ(book.Cells.at(ref).Text, QString::fromUtf8(e.Text)) << e.Ref;
  }
  // The score column sums as a spreadsheet would: 2.5 + 10 + 0.25.
  double sum = 0;
  // The type check skips the empty B5, so only the three number cells are added.
  for (const char* ref : {"B2", "B3", "B4", "B5"})
    if (book.Cells.at(QString::fromLatin1(ref)).Type == QStringLiteral("n"))
      sum += book.Cells.at(QString::fromLatin1(ref)).Text.toDouble();
  EXPECT_DOUBLE_EQ(sum, 12.75);
  // Numbers keep the cell format of the rest of the sheet.
  EXPECT_EQ(book.Font(QStringLiteral("B3")).Name, QStringLiteral("Times New Roman"));
  EXPECT_TRUE(book.Font(QStringLiteral("B1")).Bold);
  // A copy for looking at it with a spreadsheet program.
  if (const QByteArray keep = qgetenv("TALVEX_KEEP_EXPORT"); !keep.isEmpty()) {
    // QFile::copy does not overwrite an existing file, so any old copy is removed first.
    QFile::remove(QString::fromLocal8Bit(keep));
    QFile::copy(frame.LastExportPath, QString::fromLocal8Bit(keep));
  }
  // Removes the exported file so runs do not leave files behind.
  QFile::remove(frame.LastExportPath);
}
