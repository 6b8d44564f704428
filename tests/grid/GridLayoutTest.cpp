// Geometry without a window: header widths, areas, cell rectangles, hit
// codes, scrolling limits.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "grid/uVDrawGridLayout.h"

namespace {

// A layout with no widget. Build adds flat rows and columns under the roots, sets the client size
// and lays out once, so geometry queries see current sizes.
struct TLayoutFixture : ::testing::Test {
  TVDGridLayout grid;
  std::vector<PVirtualAxisItem> r, c;
  void Build(int rows, int cols, int width = 400, int height = 300) {
    for (int i = 0; i < rows; ++i) r.push_back(grid.Rows->AddChild(grid.Rows->Root));
    for (int i = 0; i < cols; ++i) c.push_back(grid.Cols->AddChild(grid.Cols->Root));
    grid.SetClientSize(width, height);
    grid.EnsureLayout();
  }
};

}  // namespace

// The row-number column (Cols->Root->Size) widens with the digit count of the row count. Up to 10
// rows it is 22, at 100 rows 33 and at 1000 rows 44, a step of 11 per digit in these cases.
// Setting a column compare handler adds one more step: 100 rows give 44.
TEST(GridLayout, RowNumberColumnWidth) {
  struct Case {
    int rows;
    bool sortable;
    int width;
  };
  for (const Case& k : {Case{0, false, 22}, Case{9, false, 22}, Case{10, false, 22}, Case{100, false, 33},
                        Case{100, true, 44}, Case{1000, false, 44}}) {
    TVDGridLayout grid;
    if (k.sortable)
      grid.Cols->OnCompareEvent = [](TVirtualGridAxis*, PVirtualAxisItem, PVirtualAxisItem, PVirtualAxisItem, int&) {};
    for (int i = 0; i < k.rows; ++i) grid.Rows->AddChild(grid.Rows->Root);
    grid.UpdateLayout();
    EXPECT_EQ(grid.Cols->Root->Size, k.width) << k.rows << " rows";
  }
}

TEST_F(TLayoutFixture, HeaderAndTreeAreas) {
  Build(3, 3);
  // A flat tree still reserves 5 px on each side. The left header is 22 wide and the top header 20
  // high, which DataLeft and DataTop add.
  EXPECT_EQ(grid.TreeAreaWidth(), 5);  // flat: depth 0
  EXPECT_EQ(grid.TreeAreaHeight(), 5);
  EXPECT_EQ(grid.DataLeft(), 5 + 22);
  EXPECT_EQ(grid.DataTop(), 5 + 20);
  grid.Rows->AddChild(r[0]);
  grid.EnsureLayout();
  // A child gives depth 1, and the tree area widens to 20.
  EXPECT_EQ(grid.TreeAreaWidth(), 20);
  grid.SetDisplayLeftHeader(false);
  grid.SetDisplayTopHeader(false);
  EXPECT_EQ(grid.DataLeft(), 20);
  EXPECT_EQ(grid.DataTop(), 5);
  const int before = c[1]->Size;
  // Setting the main column moves the tree into that column: it gains the tree area's 20 px plus
  // one 15 px indent, and the separate tree area drops to 0. The getter then reads back 2.
  grid.SetMainColumn(1);  // widened by the tree area and one indent
  EXPECT_EQ(c[1]->Size, before + 20 + 15);
  EXPECT_EQ(grid.MainColumn(), 2);
  EXPECT_EQ(grid.TreeAreaWidth(), 0);
  grid.SetMainColumn(-1);
  EXPECT_EQ(grid.MainColumn(), -1);
}

// Before any fixed row the first scrollable row is r[0]. Fixing r[0] makes r[1] the first
// scrollable row, with a fixed extent of 22.
TEST_F(TLayoutFixture, FixedFirstRowMakesSecondRowScrollable) {
  Build(5, 3);
  EXPECT_EQ(grid.FirstScrollRow(), r[0]);
  grid.SetFixedCells(nullptr, r[0]);
  grid.EnsureLayout();
  EXPECT_EQ(grid.FixedRowsExtent(), 22);
  EXPECT_EQ(grid.FirstScrollRow(), r[1]);
  EXPECT_EQ(grid.FirstScrollCol(), c[0]);
  EXPECT_EQ(grid.LastScrollRow(), r[4]);
}

// Columns are 80 wide and rows 20 high, each followed by a 1 px line, so steps are 81 and 21. Cell
// (i, j) spans x = L+1+81j .. L+81+81j and y = T+1+21i .. T+21+21i; for (2,2) that is
// L+163..L+243, T+43..T+63.
TEST_F(TLayoutFixture, CellRectanglesInTheFourAreas) {
  Build(20, 8);
  grid.SetFixedCells(c[0], r[0]);
  grid.EnsureLayout();
  const int L = grid.DataLeft(), T = grid.DataTop();
  EXPECT_EQ(grid.GetCellRect(r[0], c[0]), (TGridRect{L + 1, T + 1, L + 81, T + 21}));     // corner
  EXPECT_EQ(grid.GetCellRect(r[1], c[0]), (TGridRect{L + 1, T + 22, L + 81, T + 42}));    // fixed column
  EXPECT_EQ(grid.GetCellRect(r[0], c[1]), (TGridRect{L + 82, T + 1, L + 162, T + 21}));   // fixed row
  EXPECT_EQ(grid.GetCellRect(r[1], c[1]), (TGridRect{L + 82, T + 22, L + 162, T + 42}));  // scrollable
  EXPECT_EQ(grid.GetCellRect(r[2], c[2]), (TGridRect{L + 163, T + 43, L + 243, T + 63}));
  // The sentinel returned for a missing item or a cell not on screen.
  const TGridRect none{-2, -2, -1, -1};
  EXPECT_EQ(grid.GetCellRect(nullptr, c[1]), none);
  // Row 19 would start at T+1+19×21 = T+400, below the 300 px client area.
  EXPECT_EQ(grid.GetCellRect(r[19], c[1]), none);  // below the client area
  EXPECT_EQ(grid.GetCellRect(r[1], c[7]), none);   // right of it

  // 21 px scrolls exactly one row with its line away. r[1] vanishes under the fixed row, r[2]
  // takes its place, and the fixed column's cell moves with the rows.
  grid.SetScrollY(21);  // one row scrolled away
  grid.EnsureLayout();
  EXPECT_EQ(grid.FirstScrollRow(), r[2]);
  EXPECT_EQ(grid.GetCellRect(r[1], c[1]), none);
  EXPECT_EQ(grid.GetCellRect(r[2], c[1]), (TGridRect{L + 82, T + 22, L + 162, T + 42}));
  EXPECT_EQ(grid.GetCellRect(r[2], c[0]), (TGridRect{L + 1, T + 22, L + 81, T + 42}));
  EXPECT_EQ(grid.GetCellRect(r[0], c[0]), (TGridRect{L + 1, T + 1, L + 81, T + 21}));  // corner does not scroll

  // A collapsed parent hides its child, so the child has no rectangle.
  grid.Rows->SetExpanded(r[3], false);  // a collapsed item without children changes nothing
  PVirtualAxisItem child = grid.Rows->AddChild(r[3]);
  grid.Rows->SetExpanded(r[3], false);
  EXPECT_EQ(grid.GetCellRect(child, c[1]), none);
}

// Where a cell is drawn (and its editor goes): a merged cell's parts on
// screen joined, within the area of its first cell.
TEST_F(TLayoutFixture, DrawnRectanglesOfMergedCells) {
  // MergeCells takes first and last column, then first and last row. Three merged columns span
  // L+82 .. L+82+3×81−1 = L+324, and three merged rows span T+43..T+105.
  Build(20, 8);
  grid.SetFixedCells(c[0], r[0]);
  grid.MergeCells(c[1], c[3], r[0], r[0]);  // in the fixed row
  grid.MergeCells(c[2], c[3], r[2], r[4]);  // in the scrollable area
  grid.EnsureLayout();
  const int L = grid.DataLeft(), T = grid.DataTop();
  const TGridRect none{-2, -2, -1, -1};
  const struct {
    const char* name;
    int scrollRows;
    PVirtualAxisItem row, col;
    TGridRect drawn;
  } cases[] = {
      {"a plain cell is its own rectangle", 0, r[1], c[1], {L + 82, T + 22, L + 162, T + 42}},
      {"the fixed row's merged cell", 0, r[0], c[1], {L + 82, T + 1, L + 324, T + 21}},
      {"asked by a later part", 0, r[0], c[3], {L + 82, T + 1, L + 324, T + 21}},
      {"three rows, two columns", 0, r[2], c[2], {L + 163, T + 43, L + 324, T + 105}},
      {"its first row scrolled away", 2, r[2], c[2], {L + 163, T + 22, L + 324, T + 63}},
      {"the fixed row does not scroll", 2, r[0], c[2], {L + 82, T + 1, L + 324, T + 21}},
      {"scrolled away whole", 5, r[3], c[3], none},
  };
  // With two rows scrolled, r3 is first below the fixed row at T+22. The merge's visible rows
  // r3–r4 are joined to T+22..T+63. Five rows scroll it away entirely.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    grid.SetScrollY(21 * k.scrollRows);
    EXPECT_EQ(grid.GetDrawnCellRect(k.row, k.col), k.drawn);
  }
  EXPECT_EQ(grid.GetDrawnCellRect(nullptr, c[1]), none);
}

TEST_F(TLayoutFixture, HitCodesAtBordersAndHeaders) {
  // Borders take a band at the end of a cell: columns from L+79 through the line at L+81, rows
  // already at T+19. Points above DataTop count as column header, left of DataLeft as row header,
  // and both as corner. The 5 px band above the header (y = 2) is the column toggle area. Below
  // the last row the point still counts as the column, with a null row. Past the last column
  // (L+4×81+5) nothing is hit.
  Build(5, 4);
  const int L = grid.DataLeft(), T = grid.DataTop();
  // First scrollable column spans x = L+1 .. L+80, its line at L+81.
  struct Case {
    int x, y, code;
    PVirtualAxisItem row, col;
  };
  const std::vector<Case> cases = {
      {L + 1, T + 1, htCell, r[0], c[0]},
      {L + 78, T + 5, htCell, r[0], c[0]},
      {L + 79, T + 5, htColBorder, r[0], c[0]},  // last three pixels incl. the line
      {L + 81, T + 5, htColBorder, r[0], c[0]},
      {L + 82, T + 5, htCell, r[0], c[1]},
      {L + 10, T + 18, htCell, r[0], c[0]},
      {L + 10, T + 19, htRowBorder, r[0], c[0]},
      {L + 10, T + 22, htCell, r[1], c[0]},
      {L + 10, T - 5, htColHeader, grid.Rows->Root, c[0]},
      {L + 79, T - 5, htColBorder, grid.Rows->Root, c[0]},
      {L - 5, T + 5, htRowHeader, r[0], grid.Cols->Root},
      {L - 5, T + 20, htRowBorder, r[0], grid.Cols->Root},
      {L - 5, T - 5, htCorner, grid.Rows->Root, grid.Cols->Root},
      {L + 10, 2, htColToggle, grid.Rows->Root, c[0]},       // above the top header
      {L + 10, T + 5 * 21 + 5, htColHeader, nullptr, c[0]},  // below the last row: counts as the column
      {L + 4 * 81 + 5, T + 5 * 21 + 5, htNone, nullptr, nullptr},
  };
  for (const Case& k : cases) {
    const THitInfo hit = grid.HitTest(k.x, k.y);
    EXPECT_EQ(hit.Code, k.code) << k.x << "," << k.y;
    EXPECT_EQ(hit.Row, k.row) << k.x << "," << k.y;
    EXPECT_EQ(hit.Col, k.col) << k.x << "," << k.y;
  }
}

TEST_F(TLayoutFixture, TreeToggles) {
  // Before a main column is set, the toggles lie in the 20 px tree area left of the row header:
  // x=10 hits a toggle, x=25 the header.
  Build(3, 3);
  grid.Rows->AddChild(r[0]);  // a two-level row tree
  grid.EnsureLayout();
  EXPECT_EQ(grid.TreeAreaWidth(), 20);
  const int T = grid.DataTop();
  EXPECT_EQ(grid.HitTest(10, T + 5).Code, htRowToggle);  // left of the left header
  EXPECT_EQ(grid.HitTest(25, T + 5).Code, htRowHeader);
  // Once column 0 is the main column, the toggle sits inside the cell, 15 px per level. r[0]
  // (level 1) has it in x < L+15. Its child, the next row at T+22.., has it up to 30 px, so L+17
  // hits a toggle there but not on r[0].
  grid.SetMainColumn(0);
  grid.EnsureLayout();
  const int L = grid.DataLeft();
  EXPECT_EQ(grid.HitTest(L + 10, T + 5).Code, htRowToggle);  // level 1: first 15 pixels
  EXPECT_EQ(grid.HitTest(L + 17, T + 5).Code, htCell);
  EXPECT_EQ(grid.HitTest(L + 17, T + 26).Code, htRowToggle);  // level 2: first 30 pixels
}

// GoToItem rejects null and the root. For a hidden child it expands the parent, sets both the
// focused and the hot row, and scrolls the child to the top: 11 rows (r0..r10) above it, so 11×21.
TEST_F(TLayoutFixture, GoToItemExpandsAndClamps) {
  Build(30, 3);
  PVirtualAxisItem child = grid.Rows->AddChild(r[10]);
  grid.Rows->SetExpanded(r[10], false);
  grid.EnsureLayout();
  EXPECT_FALSE(grid.GoToItem(nullptr, false));
  EXPECT_FALSE(grid.GoToItem(grid.Rows->Root, false));
  ASSERT_TRUE(grid.GoToItem(child, false));
  EXPECT_TRUE(r[10]->Has(asExpanded));
  EXPECT_EQ(grid.FocusedRow, child);
  EXPECT_EQ(grid.HotRow, child);
  EXPECT_EQ(grid.ScrollY(), 11 * 21);
  grid.EnsureLayout();
  EXPECT_EQ(grid.FirstScrollRow(), child);
  // The last row cannot reach the top: the offset stops at the limit.
  ASSERT_TRUE(grid.GoToItem(r[29], false));
  // The limit is the row extent (31 rows of 21 plus 2×20) less the page height, and the offset is
  // clamped there.
  EXPECT_EQ(grid.MaxScrollY(), (31 * 21 + 2 * 20) - (300 - grid.DataTop() - 50));
  EXPECT_EQ(grid.ScrollY(), grid.MaxScrollY());
  // Columns stop at their limit: total extent (with twice the last width) less the page.
  ASSERT_TRUE(grid.GoToItem(c[2], true));
  EXPECT_EQ(grid.HorzScroll().TotalExtent, 3 * 81 + 2 * 80);
  // The vertical bar is visible with 30 rows, so its 32 px are taken off the horizontal page.
  EXPECT_EQ(grid.HorzScroll().ScrollLength, 400 - grid.DataLeft() - 50 - 32);  // the vertical bar is shown
  EXPECT_EQ(grid.ScrollX(), grid.HorzScroll().TotalExtent - grid.HorzScroll().ScrollLength);
  ASSERT_TRUE(grid.GoToItem(c[0], true));
  EXPECT_EQ(grid.ScrollX(), 0);
  EXPECT_EQ(grid.FocusedCol, c[0]);
}

// 40 rows overflow the height and need a vertical bar; 3 columns of 81 fit the width.
TEST_F(TLayoutFixture, ScrollStepsAndLimits) {
  Build(40, 3);
  EXPECT_TRUE(grid.VertScroll().BarNeeded);
  EXPECT_FALSE(grid.HorzScroll().BarNeeded);
  EXPECT_EQ(grid.StepOffset(false, ssLineBack), 0);  // from 0 it stays at 0
  // The first line step is 20, the row height without its line; the next step from 20 adds a whole
  // 21 to reach 41.
  EXPECT_EQ(grid.StepOffset(false, ssLineForward), 20);
  grid.ScrollStep(false, ssLineForward);
  grid.EnsureLayout();
  EXPECT_EQ(grid.FirstScrollRow(), r[1]);
  grid.ScrollStep(false, ssLineForward);  // now on the grid line: a whole row on
  EXPECT_EQ(grid.ScrollY(), 41);
  grid.ScrollStep(false, ssEnd);
  const int limit = grid.VertScroll().TotalExtent - grid.VertScroll().ScrollLength;
  EXPECT_EQ(grid.ScrollY(), limit);
  // ssEnd goes to the limit; a page step from there stays clamped.
  grid.ScrollStep(false, ssPageForward);
  EXPECT_EQ(grid.ScrollY(), limit);
  grid.ScrollStep(false, ssHome);
  EXPECT_EQ(grid.ScrollY(), 0);
  // A thumb position counts in rows: 5 gives 5×21, and the bar position reads back 5.
  grid.ScrollStep(false, ssThumb, 5);
  EXPECT_EQ(grid.ScrollY(), 5 * 21);
  grid.EnsureLayout();
  EXPECT_EQ(grid.ScrollBarPosition(false), 5);
  // One wheel step forward adds 20; a backward step from 0 stays at 0.
  grid.WheelScroll(true);
  EXPECT_EQ(grid.ScrollY(), 5 * 21 + 20);
  grid.SetScrollY(0);
  grid.WheelScroll(false);
  EXPECT_EQ(grid.ScrollY(), 0);
  EXPECT_EQ(grid.StepOffset(true, ssPageForward), grid.MaxScrollX());
}

// Keys r0..r4 = 0, 5, 3, 4, 1. Mark 2 orders the scrollable rows by descending key, 5, 4, 3, 1,
// which is r1, r3, r2, r4. The fixed r0 stays first, and the scroll offset resets to 0.
TEST_F(TLayoutFixture, SortRowsKeepsFixedRowsAndMarks) {
  Build(5, 2);
  std::vector<int> keys = {0, 5, 3, 4, 1};
  for (int i = 0; i < 5; ++i) r[i]->Data = &keys[i];
  grid.Rows->OnCompareEvent = [](TVirtualGridAxis*, PVirtualAxisItem a, PVirtualAxisItem b, PVirtualAxisItem,
                                 int& res) { res = *static_cast<int*>(a->Data) - *static_cast<int*>(b->Data); };
  grid.SetFixedCells(nullptr, r[0]);
  grid.SetScrollY(21);
  grid.SortRows(c[1], 2);
  EXPECT_EQ(grid.RowSortItem, c[1]);
  EXPECT_EQ(c[1]->SortMark, 2);
  EXPECT_EQ(grid.ScrollY(), 0);
  std::vector<PVirtualAxisItem> order;
  for (PVirtualAxisItem p = grid.Rows->GetFirst(); p; p = p->NextSibling) order.push_back(p);
  EXPECT_EQ(order, (std::vector<PVirtualAxisItem>{r[0], r[1], r[3], r[2], r[4]}));
  // Sorting by another column clears the old column's mark and remembers it in PrevRowSortItem.
  grid.SortRows(c[0], 1);  // another column: the previous mark is cleared
  EXPECT_EQ(grid.PrevRowSortItem, c[1]);
  EXPECT_EQ(c[1]->SortMark, 0);
  grid.SortRows(c[0], 0);  // restores the order saved before the first sort
  order.clear();
  for (PVirtualAxisItem p = grid.Rows->GetFirst(); p; p = p->NextSibling) order.push_back(p);
  EXPECT_EQ(order, r);
}

// Clear drops rows, columns, merges, focus and scroll, and resets the root sizes to 20 and 80. The
// next layout recomputes the row-number width to 22.
TEST_F(TLayoutFixture, ClearDropsEverything) {
  Build(12, 3);
  grid.MergeCells(c[0], c[1], r[0], r[0]);
  grid.SetFixedCells(c[0], r[0]);
  grid.FocusedRow = r[3];
  grid.SetScrollY(40);
  grid.Clear();
  EXPECT_EQ(grid.Rows->GetCount(), 0);
  EXPECT_EQ(grid.Cols->GetCount(), 0);
  EXPECT_TRUE(grid.MergedCells.empty());
  EXPECT_EQ(grid.FocusedRow, nullptr);
  EXPECT_EQ(grid.ScrollY(), 0);
  EXPECT_EQ(grid.Rows->Root->Size, 20);
  EXPECT_EQ(grid.Cols->Root->Size, 80);
  grid.EnsureLayout();
  EXPECT_EQ(grid.Cols->Root->Size, 22);
}

// Cursor targets are computed from the layout alone. The merge covers c1–c2 × r1–r2, so right or
// down from it jumps past it as a unit; left from c3 lands on c2, and up from r2 lands on r0. At
// an edge, Found is false and the position is unchanged.
TEST_F(TLayoutFixture, CursorMovesWithoutAWidget) {
  Build(30, 5);
  grid.MergeCells(c[1], c[2], r[1], r[2]);
  grid.EnsureLayout();
  PVirtualAxisItem header = grid.Cols->Root;
  // The row after the last scrollable row on screen is where a page forward lands.
  const PVirtualAxisItem pageEnd = NextVisibleItem(grid.LastScrollRow());
  ASSERT_NE(pageEnd, nullptr);
  const struct {
    const char* what;
    TCursorMove move;
    PVirtualAxisItem row, col;
    bool found;
    PVirtualAxisItem toRow, toCol;
    bool wrapped;
  } cases[] = {
      {"right", cmRight, r[0], c[0], true, r[0], c[1], false},
      {"right over a merged cell", cmRight, r[1], c[1], true, r[1], c[3], false},
      {"left next to a merged cell", cmLeft, r[1], c[3], true, r[1], c[2], false},
      {"left at the first column", cmLeft, r[0], c[0], false, r[0], c[0], false},
      {"down over a merged cell", cmDown, r[1], c[1], true, r[3], c[1], false},
      {"up from inside a merged cell", cmUp, r[2], c[2], true, r[0], c[2], false},
      {"down at the last row", cmDown, r[29], c[0], false, r[29], c[0], false},
      {"right from the row header", cmRight, r[4], header, true, r[4], c[0], false},
      {"tab", cmNextCell, r[0], c[3], true, r[0], c[4], false},
      {"tab after a merged cell", cmNextCell, r[1], c[1], true, r[1], c[3], false},
      {"tab at the row end wraps", cmNextCell, r[0], c[4], true, r[1], c[0], true},
      {"tab at the last cell", cmNextCell, r[29], c[4], false, r[29], c[4], false},
      {"page forward", cmPageForward, r[0], c[2], true, pageEnd, c[2], false},
      {"page back at the top", cmPageBack, r[5], c[2], true, r[0], c[2], false},
      {"page forward along columns, the last on screen", cmPageForwardCols, r[3], c[0], true, r[3],
       NextVisibleItem(grid.LastScrollCol()) ? NextVisibleItem(grid.LastScrollCol()) : grid.LastScrollCol(), false},
  };
  for (const auto& k : cases) {
    const TCellTarget target = grid.MoveCursor(k.move, k.row, k.col);
    EXPECT_EQ(target.Found, k.found) << k.what;
    EXPECT_EQ(target.Row, k.toRow) << k.what;
    EXPECT_EQ(target.Col, k.toCol) << k.what;
    EXPECT_EQ(target.Wrapped, k.wrapped) << k.what;
  }
  EXPECT_GT(pageEnd->AbsoluteIndex, 5);  // a page is more than a few rows
  EXPECT_LT(pageEnd->AbsoluteIndex, 30);
}

// ClickAt decides what a press at a point does. Left on a cell selects cells; the right button
// does nothing but still moves focus. A press inside a merge reports the merge's first cell. A
// header border sizes the column, and a border among cells sizes only with Alt. A header click
// selects rows or columns, and HeaderFocus names the first cell of that line. A tree button
// toggles without moving focus.
TEST_F(TLayoutFixture, ClickAtDecidesWhatAPressDoes) {
  Build(6, 4);
  grid.Rows->AddChild(r[0]);  // r[0] gets a tree button
  grid.MergeCells(c[1], c[2], r[1], r[2]);
  // A fixed-size column still reports a size action, with SizeLocked set.
  c[3]->States |= asFixedSize;
  grid.EnsureLayout();
  auto centre = [&](PVirtualAxisItem row, PVirtualAxisItem col) {
    const TGridRect rect = grid.GetCellRect(row, col);
    return std::pair<int, int>{(rect.Left + rect.Right) / 2, (rect.Top + rect.Bottom) / 2};
  };
  // One pixel inside the right edge falls in the column's border band.
  auto rightEdge = [&](PVirtualAxisItem col) { return grid.GetCellRect(r[3], col).Right - 1; };
  const int header = grid.DataTop() - 5;  // inside the column header
  PVirtualAxisItem rowsRoot = grid.Rows->Root, colsRoot = grid.Cols->Root;
  const struct {
    const char* what;
    int x, y;
    bool alt, left;
    int code;
    TClickAction action;
    PVirtualAxisItem row, col;
    bool movesFocus;
    PVirtualAxisItem headerFocus;
    bool sizeLocked;
  } cases[] = {
      {"a cell", centre(r[3], c[0]).first, centre(r[3], c[0]).second, false, true, htCell, caSelectCells, r[3], c[0],
       true, nullptr, false},
      {"the right button on a cell", centre(r[3], c[0]).first, centre(r[3], c[0]).second, false, false, htCell, caNone,
       r[3], c[0], true, nullptr, false},
      {"inside a merged cell", centre(r[2], c[2]).first, centre(r[2], c[2]).second, false, true, htCell, caSelectCells,
       r[1], c[1], true, nullptr, false},
      {"a column border in the header", rightEdge(c[0]), header, false, true, htColBorder, caSizeCol, rowsRoot, c[0],
       false, nullptr, false},
      {"the border of a fixed-size column", rightEdge(c[3]), header, false, true, htColBorder, caSizeCol, rowsRoot,
       c[3], false, nullptr, true},
      {"a column border among the cells", rightEdge(c[0]), centre(r[3], c[0]).second, false, true, htColBorder,
       caSelectCells, r[3], c[0], true, nullptr, false},
      {"a column border among the cells with Alt", rightEdge(c[0]), centre(r[3], c[0]).second, true, true, htColBorder,
       caSizeCol, r[3], c[0], false, nullptr, false},
      {"a column header", centre(r[3], c[1]).first, header, false, true, htColHeader, caSelectCols, rowsRoot, c[1],
       true, r[0], false},
      {"a row header", grid.DataLeft() - 5, centre(r[3], c[0]).second, false, true, htRowHeader, caSelectRows, r[3],
       colsRoot, true, c[0], false},
      {"a tree button", 8, centre(r[0], c[0]).second, false, true, htRowToggle, caToggleRow, r[0], colsRoot, false,
       nullptr, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    const TClickTarget t = grid.ClickAt(k.x, k.y, k.alt, k.left);
    EXPECT_EQ(t.Hit.Code, k.code);
    EXPECT_EQ(t.Action, k.action);
    EXPECT_EQ(t.Row, k.row);
    EXPECT_EQ(t.Col, k.col);
    EXPECT_EQ(t.MovesFocus, k.movesFocus);
    EXPECT_EQ(t.HeaderFocus, k.headerFocus);
    EXPECT_EQ(t.SizeLocked, k.sizeLocked);
  }
}
