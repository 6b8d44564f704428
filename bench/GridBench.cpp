// Paints a 40 x 120 grid with merged headers and a row tree to an offscreen
// image, side by side with QTableView over a QStandardItemModel holding the
// same texts; scrolls a 2,000-row grid by one row at a time and repaints,
// side by side with QTableView doing the same; then times GetItem, HitTest
// and a full sort of 2,000 rows.
#include <QApplication>

#include <QElapsedTimer>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "BenchSupport.h"
#include "catalogue/uStringRoutines.h"
#include "grid/uVDrawGrid.h"

namespace {
// kRows and kCols size both the painted grid and its text table; 40 rows are the two header rows
// plus two groups, each of one group row and 18 child rows (2 + 2 × 19).
const int kRows = 40;
const int kCols = 120;
const int kRepeats = 15;

// Row 0 gives a group caption that changes every four columns (c = 0..3 gives "Группа 1", c = 4
// gives "Группа 2"). Row 1 numbers tasks 1 to 4 within each group, and column 0 of later rows
// names a pupil. Any other cell gets one digit, e.g. r = 5, c = 2 gives (35 + 6) % 10 = 1.
QString CellText(int r, int c) {
  if (r == 0) return QStringLiteral("Группа %1").arg(c / 4 + 1);
  if (r == 1) return QStringLiteral("Задание %1").arg(c % 4 + 1);
  if (c == 0) return QStringLiteral("Ученик номер %1").arg(r);
  return QString::number((r * 7 + c * 3) % 10);
}

// Sorts the caller's vector in place and takes the element at size/2, so 15 samples give index 7
// and 60 give index 30; nanoseconds become milliseconds by dividing by 1e6.
double MedianMs(std::vector<qint64>& ns) {
  std::sort(ns.begin(), ns.end());
  return ns[ns.size() / 2] / 1e6;
}

// Owns the grid and the texts its callback reads. The callback captures this, so cell texts are
// always read from the object that built it.
struct TGridSetup {
  TVirtualDGrid grid;
  std::vector<QString> texts;  // by (row AbsoluteIndex - 1) * kCols + column position
  TGridSetup() {
    TVirtualGridAxis* rows = grid.Rows;
    TVirtualGridAxis* cols = grid.Cols;
    // Column items kept in creation order, so c[j] can name the ends of each merge and the fixed
    // column.
    std::vector<PVirtualAxisItem> c;
    for (int j = 0; j < kCols; ++j) c.push_back(cols->AddChild(cols->Root));
    PVirtualAxisItem h1 = rows->AddChild(rows->Root);
    PVirtualAxisItem h2 = rows->AddChild(rows->Root);
    for (int g = 0; g < 2; ++g) {  // two groups of 18 rows: 40 rows in all
      PVirtualAxisItem group = rows->AddChild(rows->Root);
      for (int k = 0; k < 18; ++k) rows->AddChild(group);
    }
    // Merges header row h1 over columns 0..3, 4..7, up to 116..119, 30 merges in all. The j + 3 <
    // kCols test keeps the last block inside the 120 columns.
    for (int j = 0; j + 3 < kCols; j += 4) grid.MergeCells(c[j], c[j + 3], h1, h1);
    std::vector<PVirtualAxisItem> positions;
    for (PVirtualAxisItem p = cols->GetFirst(); p; p = TVirtualGridAxis::NextInOrder(p)) positions.push_back(p);
    texts.resize(kRows * kCols);
    for (int r = 0; r < kRows; ++r)
      for (int j = 0; j < kCols; ++j) texts[r * kCols + j] = CellText(r, j);
    // Turns 1-based AbsoluteIndex values into the 0-based slot; row index 3 with column index 1
    // reads texts[2 * 120 + 0] = texts[240].
    grid.OnGetCellText = [this](PVirtualAxisItem r, PVirtualAxisItem col, QString& t) {
      t = texts[(r->AbsoluteIndex - 1) * kCols + (col->AbsoluteIndex - 1)];
    };
    grid.VertGridLines.Enabled = grid.HorizGridLines.Enabled = true;
    grid.SetFixedCells(c[0], h2);
    grid.SetMainColumn(0);
  }
};

void PaintBenchmark() {
  TGridSetup setup;
  TVirtualDGrid& grid = setup.grid;
  // Room for 120 columns of 81 px and 40 rows of 21 px plus margins, 9900 × 910 in all. Both
  // widgets get this size, so each fills the same image.
  const int width = 40 + 120 * 81 + 140, height = 30 + 40 * 21 + 40;
  grid.resize(width, height);

  QStandardItemModel model(kRows, kCols);
  for (int r = 0; r < kRows; ++r)
    for (int j = 0; j < kCols; ++j) model.setItem(r, j, new QStandardItem(CellText(r, j)));
  QTableView view;
  view.setModel(&model);
  // Spans mirror the grid's merges of row 0, so both widgets draw the same header layout.
  for (int j = 0; j + 3 < kCols; j += 4) view.setSpan(0, j, 1, 4);
  view.horizontalHeader()->setDefaultSectionSize(81);
  view.verticalHeader()->setDefaultSectionSize(21);
  view.resize(width, height);

  // One image is reused; each render draws over the previous one.
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  for (int i = 0; i < 3; ++i) {  // warm-up: fonts, layouts, glyph caches
    grid.render(&image);
    view.render(&image);
  }
  std::vector<qint64> gridNs, viewNs;
  QElapsedTimer timer;
  // Grid and view are timed alternately in each repeat, so both run under similar conditions.
  for (int i = 0; i < kRepeats; ++i) {
    timer.start();
    grid.render(&image);
    gridNs.push_back(timer.nsecsElapsed());
    timer.start();
    view.render(&image);
    viewNs.push_back(timer.nsecsElapsed());
  }
  // A ratio above 1 means the grid took longer than QTableView.
  const double g = MedianMs(gridNs), v = MedianMs(viewNs);
  std::printf("paint %dx%d cells into a %dx%d image, median of %d:\n", kRows, kCols, width, height, kRepeats);
  std::printf("  TVirtualDGrid  %8.2f ms\n  QTableView     %8.2f ms\n  ratio grid/QTableView %.2f\n", g, v, g / v);
}

void ScrollBenchmark() {
  const int rows = 2000, cols = 30, steps = 60;
  const int width = 1000, height = 700;
  TVirtualDGrid grid;
  std::vector<QString> texts(static_cast<size_t>(rows) * cols);
  for (int r = 0; r < rows; ++r)
    for (int j = 0; j < cols; ++j) texts[static_cast<size_t>(r) * cols + j] = CellText(r + 2, j);
  for (int j = 0; j < cols; ++j) grid.Cols->AddChild(grid.Cols->Root);
  for (int r = 0; r < rows; ++r) grid.Rows->AddChild(grid.Rows->Root);
  // cols is a constant with a constant initializer, so the lambda can use it without capturing it;
  // texts is captured by reference and must outlive the grid's use of the callback.
  grid.OnGetCellText = [&texts](PVirtualAxisItem r, PVirtualAxisItem col, QString& t) {
    t = texts[static_cast<size_t>(r->AbsoluteIndex - 1) * cols + (col->AbsoluteIndex - 1)];
  };
  grid.VertGridLines.Enabled = grid.HorizGridLines.Enabled = true;
  grid.resize(width, height);

  QStandardItemModel model(rows, cols);
  for (int r = 0; r < rows; ++r)
    for (int j = 0; j < cols; ++j) model.setItem(r, j, new QStandardItem(texts[static_cast<size_t>(r) * cols + j]));
  QTableView view;
  view.setModel(&model);
  view.horizontalHeader()->setDefaultSectionSize(81);
  view.verticalHeader()->setDefaultSectionSize(21);
  view.resize(width, height);

  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  // One untimed render of each widget before the timed scroll steps.
  grid.render(&image);
  view.render(&image);
  std::vector<qint64> gridNs, viewNs;
  QElapsedTimer timer;
  for (int i = 0; i < steps; ++i) {
    timer.start();
    grid.ScrollStep(false, ssLineForward);
    grid.render(&image);
    gridNs.push_back(timer.nsecsElapsed());
    timer.start();
    // Moves the view's vertical scroll bar on by one; the repaint is timed together with the move,
    // as for the grid.
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->value() + 1);
    view.render(&image);
    viewNs.push_back(timer.nsecsElapsed());
  }
  const double g = MedianMs(gridNs), v = MedianMs(viewNs);
  std::printf("scroll one row and repaint, %d rows x %d columns in %dx%d, median of %d:\n", rows, cols, width, height,
              steps);
  std::printf("  TVirtualDGrid  %8.2f ms\n  QTableView     %8.2f ms\n  ratio grid/QTableView %.2f\n", g, v, g / v);
}

void ModelBenchmark() {
  TVirtualDGrid grid;
  const int n = 2000;
  std::vector<QString> keys;
  // A fixed seed makes keys, positions and hit points the same on every run.
  std::mt19937 rng(42);
  PVirtualAxisItem col = grid.Cols->AddChild(grid.Cols->Root);
  // Ten columns in all; col, the first, is the one passed to SortItems.
  for (int j = 0; j < 9; ++j) grid.Cols->AddChild(grid.Cols->Root);
  for (int i = 0; i < n; ++i) {
    PVirtualAxisItem r = grid.Rows->AddChild(grid.Rows->Root);
    keys.push_back(QStringLiteral("Класс %1 ученик %2").arg(rng() % 11 + 1).arg(rng() % 500));
    r->Data = &keys.back();
  }
  // push_back may reallocate keys and move earlier strings, so every row's Data is pointed again
  // once keys has stopped growing.
  for (int i = 0; i < n; ++i) grid.Rows->GetItem(i)->Data = &keys[static_cast<size_t>(i)];
  grid.resize(1000, 700);
  grid.EnsureLayout();

  QElapsedTimer timer;
  // Every lookup adds to sink, which is printed as the checksum, so the loops' results are used.
  long long sink = 0;
  const int getRounds = 50;
  timer.start();
  for (int round = 0; round < getRounds; ++round)
    for (int i = 0; i < n; ++i) sink += grid.Rows->GetItem(i)->AbsoluteIndex;
  // Average per call: total time over 50 × 2000 = 100,000 calls.
  const double getNs = static_cast<double>(timer.nsecsElapsed()) / (getRounds * n);
  std::uniform_int_distribution<int> position(0, n - 1);
  std::vector<int> randomPositions(100000);
  for (int& p : randomPositions) p = position(rng);
  timer.start();
  for (int p : randomPositions) sink += grid.Rows->GetItem(p)->AbsoluteIndex;
  const double getRandomNs = static_cast<double>(timer.nsecsElapsed()) / randomPositions.size();

  const int hits = 200000;
  // Ranges cover exactly the 1000 × 700 client set by resize above.
  std::uniform_int_distribution<int> x(0, 999), y(0, 699);
  timer.start();
  for (int i = 0; i < hits; ++i) sink += grid.HitTest(x(rng), y(rng)).Code;
  const double hitNs = static_cast<double>(timer.nsecsElapsed()) / hits;

  grid.Rows->OnCompareEvent = [](TVirtualGridAxis*, PVirtualAxisItem a, PVirtualAxisItem b, PVirtualAxisItem,
                                 int& result) {
    // Rows compare by the NaturalCompare order of the strings their Data points to.
    result = NaturalCompare(*static_cast<QString*>(a->Data), *static_cast<QString*>(b->Data));
  };
  // The order is saved before the timed sorts; the direction-0 sort at the end is timed and
  // printed as "restore order".
  grid.Rows->SaveOrder();
  timer.start();
  // Directions 1, 2 and 0 are printed as ascending, descending and restore order.
  grid.Rows->SortItems(nullptr, col, 1);
  const double ascMs = timer.nsecsElapsed() / 1e6;
  timer.start();
  grid.Rows->SortItems(nullptr, col, 2);
  const double descMs = timer.nsecsElapsed() / 1e6;
  timer.start();
  grid.Rows->SortItems(nullptr, col, 0);
  const double restoreMs = timer.nsecsElapsed() / 1e6;

  std::printf("model, %d rows (checksum %lld):\n", n, sink);
  std::printf("  GetItem        %8.1f ns per call (flat list, positions in ascending order)\n", getNs);
  std::printf("  GetItem        %8.1f ns per call (flat list, random positions)\n", getRandomNs);
  std::printf("  HitTest        %8.1f ns per call (1000x700 client)\n", hitNs);
  std::printf("  sort ascending %8.2f ms (NaturalCompare of texts)\n", ascMs);
  std::printf("  sort descending%8.2f ms\n", descMs);
  std::printf("  restore order  %8.2f ms\n", restoreMs);
}
}  // namespace

int main(int argc, char** argv) {
  const TBenchPrologue prologue;
  QApplication app(argc, argv);
  PaintBenchmark();
  ScrollBenchmark();
  ModelBenchmark();
  return 0;
}
