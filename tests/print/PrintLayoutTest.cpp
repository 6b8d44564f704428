// The page layout of a printed table over a grid model, without a window:
// how the columns are scaled or split into bands that repeat the fixed
// columns, how the rows go down the pages without being cut, and what a
// page written as a PDF says.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "grid/uVGrid.h"
#include "print/uFormPrint.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// A4 landscape less margins of 12 and 10 mm, in points.
const QSizeF Page((297 - 24) * 72 / 25.4, (210 - 20) * 72 / 25.4);

struct TGridShape {
  int FixedCols;
  int FixedWidth;
  int OtherCols;
  int OtherWidth;
  int HeaderRows;
  int BodyRows;
  int RowHeight;
};

// A grid of the shape, every cell named after its place ("r3c5"); the first
// header row merges all other columns under one heading.
struct TTestGrid {
  explicit TTestGrid(const TGridShape& Shape) {
    for (int c = 0; c < Shape.FixedCols + Shape.OtherCols; ++c) {
      PVirtualAxisItem col = Grid.Cols->AddChild(Grid.Cols->Root);
      col->Size = c < Shape.FixedCols ? Shape.FixedWidth : Shape.OtherWidth;
      Cols.push_back(col);
    }
    for (int r = 0; r < Shape.HeaderRows + Shape.BodyRows; ++r) {
      PVirtualAxisItem row = Grid.Rows->AddChild(Grid.Rows->Root);
      row->Size = Shape.RowHeight;
      Rows.push_back(row);
    }
    Grid.SetFixedCells(Shape.FixedCols > 0 ? Cols[Shape.FixedCols - 1] : nullptr,
                       Shape.HeaderRows > 0 ? Rows[Shape.HeaderRows - 1] : nullptr);
    if (Shape.HeaderRows > 0 && Shape.OtherCols > 1)
      Grid.MergeCells(Cols[Shape.FixedCols], Cols.back(), Rows[0], Rows[0]);
    for (size_t r = 0; r < Rows.size(); ++r)
      for (size_t c = 0; c < Cols.size(); ++c) {
        TPrintCell cell;
        cell.Text = u"r%1c%2"_s.arg(r).arg(c);
        cell.Value = int(r) >= Shape.HeaderRows && int(c) >= Shape.FixedCols;
        Cells.Set(Rows[r], Cols[c], cell);
      }
    Cells.Set(Rows[0], Cols[Shape.FixedCols], TPrintCell{u"Общий заголовок"_s, false, true, false, 2});
  }
  TCustomVirtualGrid Grid;
  std::vector<PVirtualAxisItem> Cols, Rows;
  TPrintTable Cells;
};

double Width(const std::vector<PVirtualAxisItem>& Items, double Scale) {
  double sum = 0;
  for (PVirtualAxisItem item : Items) sum += item->Size * Scale;
  return sum;
}

struct TLayoutCase {
  const char* Name;
  TGridShape Shape;
  double FontPoints;  // 0: scaled to the page width
  size_t Bands;
  size_t Slices;
};

class PrintLayoutTest : public ::testing::TestWithParam<TLayoutCase> {};

}  // namespace

TEST_P(PrintLayoutTest, ColumnsAndRowsAreLaidOutOverThePages) {
  const TLayoutCase& c = GetParam();
  TTestGrid grid(c.Shape);
  TFormPrint job(grid.Grid, grid.Cells, TPrintHeading{}, false);
  const int pages = job.Layout(Page);
  EXPECT_EQ(pages, int(c.Bands * c.Slices));
  ASSERT_EQ(job.Bands.size(), c.Bands);
  ASSERT_EQ(job.Slices.size(), c.Slices);
  if (c.FontPoints > 0) {
    EXPECT_DOUBLE_EQ(job.FontPoints(), c.FontPoints);
  } else {  // the whole width of the page, at no less than 7 pt
    EXPECT_NEAR(Width(job.Bands[0], job.Scale), Page.width(), 1e-6);
    EXPECT_GE(job.FontPoints(), 7.0);
  }
  // Every band starts with the fixed columns, then the others follow in
  // order, each once, as wide as the page allows.
  std::vector<PVirtualAxisItem> others;
  for (const auto& band : job.Bands) {
    for (int f = 0; f < c.Shape.FixedCols; ++f) EXPECT_EQ(band[f], grid.Cols[f]);
    others.insert(others.end(), band.begin() + c.Shape.FixedCols, band.end());
    EXPECT_LE(Width(band, job.Scale), Page.width() + 1e-6);
  }
  EXPECT_EQ(others, std::vector<PVirtualAxisItem>(grid.Cols.begin() + c.Shape.FixedCols, grid.Cols.end()));
  // Every body row once, in order, whole on its page under the repeated
  // header rows; the first page leaves room for the heading, the last for
  // the signatures.
  ASSERT_EQ(job.HeaderRows.size(), size_t(c.Shape.HeaderRows));
  std::vector<PVirtualAxisItem> body;
  const double header = c.Shape.HeaderRows * c.Shape.RowHeight * job.Scale;
  for (size_t s = 0; s < job.Slices.size(); ++s) {
    body.insert(body.end(), job.Slices[s].begin(), job.Slices[s].end());
    double room = Page.height() - PrintFrame::FooterHeight - header - (s == 0 ? PrintFrame::HeadingHeight : 0);
    if (s + 1 == job.Slices.size()) room -= 8 + PrintFrame::SignaturesHeight;
    EXPECT_LE(Width(job.Slices[s], job.Scale), room) << "slice " << s;
  }
  EXPECT_EQ(body, std::vector<PVirtualAxisItem>(grid.Rows.begin() + c.Shape.HeaderRows, grid.Rows.end()));
}

// At 20 px a row is 10.5 pt at 7 pt text: 538.6 - 18 - 21 - 62 leaves 41
// rows on the first page, 538.6 - 18 - 21 leaves 47 on the next.
INSTANTIATE_TEST_SUITE_P(Shapes, PrintLayoutTest,
                         ::testing::Values(
                             // 350 px at screen size (10 pt) fit as they are.
                             TLayoutCase{"narrow", {3, 50, 5, 40, 1, 10, 20}, 10, 1, 1},
                             // 1100 px are scaled down to the width, at 9.4 pt.
                             TLayoutCase{"scaled", {1, 100, 20, 50, 2, 20, 20}, 0, 1, 1},
                             // 2600 px would be 4 pt: at 7 pt, 21 columns of 31.5 pt fit beside the fixed ones.
                             TLayoutCase{"split", {2, 100, 40, 60, 2, 100, 20}, 7, 2, 3},
                             // 41 rows fill the first page: the signatures take the last one over.
                             TLayoutCase{"signatures", {2, 100, 40, 60, 2, 41, 20}, 7, 2, 2},
                             TLayoutCase{"no pupils", {2, 100, 3, 60, 2, 0, 20}, 10, 1, 1}),
                         [](const auto& testInfo) {
                           return std::string(testInfo.param.Name == std::string("no pupils") ? "empty"
                                                                                              : testInfo.param.Name);
                         });

TEST(PrintPdfTest, BandsRepeatTheFixedColumnsAndTheMergedHeading) {
  TTestGrid grid({2, 100, 40, 60, 2, 5, 20});
  TFormPrint job(grid.Grid, grid.Cells,
                 TPrintHeading{u"Школа 1"_s, u"1А"_s, u"Апрель 2018"_s, u"Форма"_s, u"Процесс"_s,
                               QDateTime(QDate(2018, 4, 20), QTime(9, 5))},
                 false);
  QTemporaryDir folder;
  const QString path = folder.filePath(u"grid.pdf"_s);
  ASSERT_TRUE(WritePdf(job, path, u"Школа 1"_s));
  QProcess text;
  text.start(u"pdftotext"_s, {u"-layout"_s, path, u"-"_s});
  ASSERT_TRUE(text.waitForFinished(30000));
  const QStringList pages = QString::fromUtf8(text.readAllStandardOutput()).split(u'\f', Qt::SkipEmptyParts);
  ASSERT_EQ(pages.size(), 2);
  for (int p = 0; p < 2; ++p) {
    EXPECT_EQ(pages[p].count(u"Общий заголовок"_s), 1) << p;
    for (int r = 2; r < 7; ++r)
      EXPECT_TRUE(pages[p].contains(u"r%1c0"_s.arg(r)) && pages[p].contains(u"r%1c1"_s.arg(r)));
  }
  // 21 of the 40 other columns beside the fixed ones on the first band.
  const QRegularExpression last(u"r2c22(\\s|$)"_s), next(u"r2c23(\\s|$)"_s);
  EXPECT_TRUE(pages[0].contains(last)) << pages[0].toStdString();
  EXPECT_FALSE(pages[0].contains(next));
  EXPECT_TRUE(pages[1].contains(next));
  EXPECT_TRUE(pages[0].contains(u"Дата печати: 20.04.2018 09:05"_s));
  EXPECT_TRUE(pages[1].contains(u"Страница 2 из 2"_s));

  // The blank keeps the fixed columns' texts and leaves the values out.
  TFormPrint blank(grid.Grid, grid.Cells, TPrintHeading{}, true);
  ASSERT_TRUE(WritePdf(blank, path, QString()));
  text.start(u"pdftotext"_s, {u"-layout"_s, path, u"-"_s});
  ASSERT_TRUE(text.waitForFinished(30000));
  const QString empty = QString::fromUtf8(text.readAllStandardOutput());
  EXPECT_TRUE(empty.contains(u"r6c1"_s));
  EXPECT_FALSE(empty.contains(u"r6c2"_s));
}
