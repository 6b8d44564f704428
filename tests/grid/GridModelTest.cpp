// The grid model without a window: numbering, walks, tree depth, expansion,
// selection, stable sorting and merged cells.
#include <gtest/gtest.h>

#include <vector>

#include "grid/uVGrid.h"

namespace {

// Numbers of every item in the all-items order.
std::vector<int> Indexes(TVirtualGridAxis* axis) {
  // GetItem takes a 0-based position while AbsoluteIndex starts at 1 for the first item under the
  // root, so a consistent two-item axis gives {1, 2}. Any gap or repeat in the result means the
  // numbering and the position lookup disagree.
  std::vector<int> out;
  for (int i = 0; i < axis->GetCount(); ++i) out.push_back(axis->GetItem(i)->AbsoluteIndex);
  return out;
}

// Sort keys for rows: Data holds a pointer to an int.
struct TSortFixture : ::testing::Test {
  // keys owns the ints that each row's Data points at, so it must not grow or be reassigned once
  // Build has taken the addresses. rows keeps the creation order, which Order uses to turn the
  // present sibling order back into 0-based positions.
  TCustomVirtualGrid grid;
  std::vector<int> keys;
  std::vector<PVirtualAxisItem> rows;
  PVirtualAxisItem col = nullptr;

  void Build(const std::vector<int>& values) {
    // keys is filled before any address is taken. Calling Build a second time may reallocate keys
    // and leave the earlier rows pointing at freed ints.
    keys = values;
    col = grid.Cols->AddChild(grid.Cols->Root);
    for (size_t i = 0; i < keys.size(); ++i) {
      PVirtualAxisItem r = grid.Rows->AddChild(grid.Rows->Root);
      r->Data = &keys[i];
      rows.push_back(r);
    }
    // result is the plain key difference: negative, zero or positive as a sorts before, with, or
    // after b. For keys 3 and 1 the result is 2.
    grid.Rows->OnCompareEvent = [](TVirtualGridAxis*, PVirtualAxisItem a, PVirtualAxisItem b, PVirtualAxisItem,
                                   int& result) { result = *static_cast<int*>(a->Data) - *static_cast<int*>(b->Data); };
  }
  // Original positions (0-based) of the rows in their present order.
  std::vector<int> Order() {
    std::vector<int> out;
    // Only the root's direct children are visited, through NextSibling, so children of a row never
    // show up in Order. Each row is matched by a linear search over rows.
    for (PVirtualAxisItem r = grid.Rows->GetFirst(); r; r = r->NextSibling) {
      for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i] == r) out.push_back(static_cast<int>(i));
    }
    return out;
  }
};

}  // namespace

TEST(GridAxis, NewAxisHasRootOnly) {
  TCustomVirtualGrid grid;
  EXPECT_EQ(grid.Rows->GetCount(), 0);
  // The root carries the row default size of 20 even though GetCount never counts it.
  EXPECT_EQ(grid.Rows->Root->Size, 20);
  EXPECT_TRUE(grid.Rows->Root->Has(asExpanded));
  EXPECT_EQ(grid.Rows->DefaultItemSize, 20);
  EXPECT_EQ(grid.Cols->DefaultItemSize, 80);
  EXPECT_EQ(grid.Rows->GetItem(0), nullptr);
  // -1 means there are no items at all; one level of items under the root gives 0, as
  // LevelsAndTreeDepth shows.
  EXPECT_EQ(grid.Rows->GetTreeDepth(), -1);
  EXPECT_EQ(grid.Rows->GetNext(grid.Rows->Root), nullptr);
}

TEST(GridAxis, NumberingAfterAddsAndDeletes) {
  TCustomVirtualGrid grid;
  TVirtualGridAxis* rows = grid.Rows;
  PVirtualAxisItem a = rows->AddChild(rows->Root);
  PVirtualAxisItem b = rows->AddChild(rows->Root);
  PVirtualAxisItem a1 = rows->AddChild(a);  // inserted before b in the all-items order
  // Numbering is depth-first from 1: a is 1, a1 is 2 because it lies inside a's subtree, and b
  // moves to 3. GetItem is 0-based over the same order, so GetItem(0) is a.
  EXPECT_EQ(a->AbsoluteIndex, 1);
  EXPECT_EQ(a1->AbsoluteIndex, 2);
  EXPECT_EQ(b->AbsoluteIndex, 3);
  EXPECT_EQ(rows->GetCount(), 3);
  EXPECT_EQ(rows->GetItem(0), a);
  EXPECT_EQ(rows->GetItem(1), a1);
  EXPECT_EQ(rows->GetItem(2), b);
  // Positions outside 0..GetCount()-1 give null on both sides instead of wrapping or clamping.
  EXPECT_EQ(rows->GetItem(3), nullptr);
  EXPECT_EQ(rows->GetItem(-1), nullptr);
  EXPECT_EQ(a->ChildCount, 1);
  // TotalCount counts every descendant, not just the direct children: the root has two children
  // but a total of 3.
  EXPECT_EQ(rows->Root->TotalCount, 3);

  // A subtree of three descendants below a1 goes with it: count drops by four.
  PVirtualAxisItem x = rows->AddChild(a1);
  rows->AddChild(x);
  rows->AddChild(a1);
  // The order is now a, a1, x, x's child, a1's second child, b, so b is numbered 6.
  EXPECT_EQ(rows->GetCount(), 6);
  EXPECT_EQ(b->AbsoluteIndex, 6);
  // Deleting a1 takes its three descendants with it. b is renumbered from 6 to 2, and a loses
  // asHasChildren because its last child is gone.
  rows->DeleteItem(a1);
  EXPECT_EQ(rows->GetCount(), 2);
  EXPECT_EQ(a->ChildCount, 0);
  EXPECT_FALSE(a->Has(asHasChildren));
  EXPECT_EQ(a->TotalCount, 0);
  EXPECT_EQ(b->AbsoluteIndex, 2);
  EXPECT_EQ(Indexes(rows), (std::vector<int>{1, 2}));

  // A null item is ignored. Deleting the root is expected to remove every item it holds.
  rows->DeleteItem(nullptr);
  rows->DeleteItem(rows->Root);
  EXPECT_EQ(rows->GetCount(), 0);
  EXPECT_EQ(rows->GetFirst(), nullptr);
  // With no parent, AddChild creates nothing and returns null.
  EXPECT_EQ(rows->AddChild(nullptr), nullptr);
}

TEST(GridAxis, NewItemDefaults) {
  TCustomVirtualGrid grid;
  // DefaultItemSize is read when an item is created, so only items added after this assignment get
  // 33.
  grid.Cols->DefaultItemSize = 33;
  PVirtualAxisItem p = grid.Cols->AddChild(grid.Cols->Root);
  grid.Cols->SetExpanded(p, false);
  PVirtualAxisItem c = grid.Cols->AddChild(p);
  EXPECT_EQ(c->Size, 33);
  // The comparison uses ==, so a new item carries asVisible and no other state flag.
  EXPECT_EQ(c->States, asVisible);
  EXPECT_EQ(c->Data, nullptr);
  EXPECT_TRUE(p->Has(asExpanded));  // adding a child expands the parent
  EXPECT_TRUE(p->Has(asHasChildren));
  // Any add marks the grid layout as changed (gsLayoutChanged), so the next layout pass recomputes
  // sizes and positions.
  EXPECT_TRUE(grid.HasState(gsLayoutChanged));
}

TEST(GridAxis, WalksStopAtBothEnds) {
  TCustomVirtualGrid grid;
  TVirtualGridAxis* rows = grid.Rows;
  PVirtualAxisItem a = rows->AddChild(rows->Root);
  PVirtualAxisItem a1 = rows->AddChild(a);
  PVirtualAxisItem a2 = rows->AddChild(a);
  PVirtualAxisItem b = rows->AddChild(rows->Root);
  PVirtualAxisItem b1 = rows->AddChild(b);

  // The root serves as a starting point: its successor is the first real item.
  EXPECT_EQ(rows->GetNext(rows->Root), a);
  EXPECT_EQ(rows->GetNext(a), a1);
  EXPECT_EQ(rows->GetNext(a2), b);
  EXPECT_EQ(rows->GetNext(b1), b1);  // the last item is its own successor
  EXPECT_EQ(rows->GetNext(nullptr), nullptr);
  EXPECT_EQ(rows->GetPrevVisible(a), a);  // the first item is its own predecessor
  EXPECT_EQ(rows->GetPrevVisible(a1), a);
  EXPECT_EQ(rows->GetPrevVisible(b), a2);  // last shown descendant of the previous sibling

  // Collapsing a hides a1 and a2 from the visible walks only. GetNext still enters them, because
  // it ignores expansion.
  rows->SetExpanded(a, false);
  EXPECT_EQ(rows->GetNextVisible(a), b);
  EXPECT_EQ(rows->GetNext(a), a1);
  EXPECT_EQ(rows->GetPrevVisible(b), a);
  // GetLast ignores expansion. GetLastVisible also reaches b1 here because b is still expanded.
  EXPECT_EQ(rows->GetLast(), b1);
  EXPECT_EQ(rows->GetLastVisible(), b1);
  rows->SetExpanded(b, false);
  // With b collapsed, nothing visible follows it, so the visible walk returns b itself, the same
  // end rule that GetNext uses.
  EXPECT_EQ(rows->GetNextVisible(b), b);
  EXPECT_EQ(rows->GetLastVisible(), b);
}

TEST(GridAxis, LevelsAndTreeDepth) {
  TCustomVirtualGrid grid;
  TVirtualGridAxis* rows = grid.Rows;
  EXPECT_EQ(rows->GetTreeDepth(), -1);
  PVirtualAxisItem a = rows->AddChild(rows->Root);
  rows->AddChild(rows->Root);
  // Two items directly under the root give depth 0. The depth is the deepest level minus one.
  EXPECT_EQ(rows->GetTreeDepth(), 0);
  PVirtualAxisItem a1 = rows->AddChild(a);
  PVirtualAxisItem a11 = rows->AddChild(a1);
  EXPECT_EQ(rows->GetTreeDepth(), 2);
  // GetLevel counts steps from the root: the root and null are 0, a is 1, and a11 is 3, which
  // matches the depth of 2 checked above.
  EXPECT_EQ(TVirtualGridAxis::GetLevel(rows->Root), 0);
  EXPECT_EQ(TVirtualGridAxis::GetLevel(nullptr), 0);
  EXPECT_EQ(TVirtualGridAxis::GetLevel(a), 1);
  EXPECT_EQ(TVirtualGridAxis::GetLevel(a11), 3);
}

TEST(GridAxis, ExpandToLevel) {
  TCustomVirtualGrid grid;
  TVirtualGridAxis* rows = grid.Rows;
  PVirtualAxisItem a = rows->AddChild(rows->Root);
  PVirtualAxisItem a1 = rows->AddChild(a);
  PVirtualAxisItem a11 = rows->AddChild(a1);
  PVirtualAxisItem a111 = rows->AddChild(a11);
  rows->SetExpanded(a11, false);
  PVirtualAxisItem b = rows->AddChild(rows->Root);  // a leaf

  // ExpandToLevel(n) expands items up to level n and collapses items with children at level n + 1.
  // Deeper items are not entered. Here a is at level 1, a1 at level 2 and a11 at level 3.
  rows->ExpandToLevel(1);
  EXPECT_TRUE(a->Has(asExpanded));
  EXPECT_FALSE(a1->Has(asExpanded));   // second level with children collapses
  EXPECT_FALSE(a11->Has(asExpanded));  // deeper items keep their state
  // a1 is collapsed, so a11 is hidden and the visible walk jumps from a1 straight to the leaf b.
  EXPECT_EQ(rows->GetNextVisible(a), a1);
  EXPECT_EQ(rows->GetNextVisible(a1), b);

  rows->ExpandToLevel(3);
  EXPECT_TRUE(a1->Has(asExpanded));
  EXPECT_TRUE(a11->Has(asExpanded));
  EXPECT_EQ(rows->GetNextVisible(a11), a111);

  // At level 0 the top items are level n + 1, so a is collapsed.
  rows->ExpandToLevel(0);
  EXPECT_FALSE(a->Has(asExpanded));
  EXPECT_TRUE(a1->Has(asExpanded));  // not entered
  EXPECT_EQ(rows->GetNextVisible(a), b);
}

TEST(GridAxis, SelectionMarksAndOrder) {
  TCustomVirtualGrid grid;
  TVirtualGridAxis* cols = grid.Cols;
  std::vector<PVirtualAxisItem> c;
  for (int i = 0; i < 5; ++i) c.push_back(cols->AddChild(cols->Root));
  // The second argument sets asWholeLine. The selection list keeps the order in which items were
  // first selected.
  cols->SelectItem(c[3], false);
  cols->SelectItem(c[1], true);
  cols->SelectItem(c[3], true);  // already listed: marks change only
  EXPECT_EQ(cols->SelectedCount(), 2);
  // c[3] was selected first, so it stays at index 0 even after it was selected again.
  EXPECT_EQ(cols->GetSelected(0), c[3]);
  EXPECT_EQ(cols->GetSelected(1), c[1]);
  EXPECT_EQ(cols->GetSelected(2), nullptr);
  EXPECT_TRUE(c[3]->Has(asWholeLine));
  // Selecting again with false drops the whole-line mark, but the item stays in the selection.
  cols->SelectItem(c[3], false);
  EXPECT_FALSE(c[3]->Has(asWholeLine));
  EXPECT_TRUE(c[3]->Has(asInSelection));
  // UnselectItem removes the item from the list and clears its marks, so IsSelected turns false
  // and the count falls to 1.
  cols->UnselectItem(c[1]);
  EXPECT_FALSE(TVirtualGridAxis::IsSelected(c[1]));
  EXPECT_EQ(cols->SelectedCount(), 1);

  cols->ClearSelection();
  cols->SelectRange(c[2], c[2], false);  // c[2] .. c[2]
  EXPECT_EQ(cols->SelectedCount(), 1);
  cols->ClearSelection();
  cols->SelectRange(c[2], nullptr, false);  // to the end
  // The open range from c[2] runs to the last item: c[2], c[3] and c[4].
  EXPECT_EQ(cols->SelectedCount(), 3);
  cols->ClearSelection();
  // ClearSelection empties the list and also clears asInSelection on each item that was selected.
  EXPECT_EQ(cols->SelectedCount(), 0);
  EXPECT_FALSE(c[4]->Has(asInSelection));
}

TEST(GridModel, CellSelectionRules) {
  TCustomVirtualGrid grid;
  PVirtualAxisItem r1 = grid.Rows->AddChild(grid.Rows->Root);
  PVirtualAxisItem r2 = grid.Rows->AddChild(grid.Rows->Root);
  PVirtualAxisItem c1 = grid.Cols->AddChild(grid.Cols->Root);
  PVirtualAxisItem c2 = grid.Cols->AddChild(grid.Cols->Root);
  grid.Cols->SelectItem(c2, true);
  EXPECT_TRUE(grid.IsCellSelected(r1, c2));  // whole-line column, row not selected
  EXPECT_FALSE(grid.IsCellSelected(r1, c1));
  // The arguments are first row, first column, last column, last row. The call replaces the
  // earlier whole-line column selection, which is why (r1, c2) is no longer selected.
  grid.SelectCells(r2, c1, c1, r2);
  EXPECT_FALSE(grid.IsCellSelected(r1, c2));
  EXPECT_TRUE(grid.IsCellSelected(r2, c1));
  EXPECT_FALSE(grid.IsCellSelected(r1, c1));
  // SelectAll selects every row and every column on both axes, so every cell counts as selected.
  grid.SelectAll();
  EXPECT_EQ(grid.Rows->SelectedCount(), 2);
  EXPECT_EQ(grid.Cols->SelectedCount(), 2);
  EXPECT_TRUE(grid.IsCellSelected(r1, c2));
}

TEST(GridModel, DeletingItemsDropsStaleReferences) {
  TCustomVirtualGrid grid;
  PVirtualAxisItem r1 = grid.Rows->AddChild(grid.Rows->Root);
  PVirtualAxisItem r2 = grid.Rows->AddChild(grid.Rows->Root);
  PVirtualAxisItem c1 = grid.Cols->AddChild(grid.Cols->Root);
  grid.Rows->SelectItem(r1, false);
  grid.Rows->SelectItem(r2, false);
  // The arguments are column then row, so only the rows' fixed item is set here, to r1.
  grid.SetFixedCells(nullptr, r1);
  grid.MergeCells(c1, c1, r1, r2);
  // Deleting r1 removes it from the row selection and clears FixedItem. The merged cell that
  // spanned r1 is dropped as a whole rather than shrunk, so r2 no longer maps to it.
  grid.Rows->DeleteItem(r1);
  EXPECT_EQ(grid.Rows->SelectedCount(), 1);
  EXPECT_EQ(grid.Rows->FixedItem, nullptr);
  EXPECT_TRUE(grid.MergedCells.empty());
  EXPECT_EQ(grid.GetMergedCell(r2, c1), nullptr);
}

TEST_F(TSortFixture, StableSortBothDirectionsAndRestore) {
  Build({3, 1, 2, 1, 3});
  // SaveOrder records the present order. Direction 0 later restores it.
  grid.Rows->SaveOrder();
  // Direction 1 is ascending. For keys {3, 1, 2, 1, 3} the keys 1 are rows 1 and 3, the key 2 is
  // row 2, and the keys 3 are rows 0 and 4, giving {1, 3, 2, 0, 4}.
  grid.Rows->SortItems(nullptr, col, 1);
  EXPECT_EQ(Order(), (std::vector<int>{1, 3, 2, 0, 4}));  // equal keys keep their order
  // After the move the rows are renumbered in their new order, so rows[1], now first, has
  // AbsoluteIndex 1.
  EXPECT_EQ(Indexes(grid.Rows), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(rows[1]->AbsoluteIndex, 1);
  // Passing the root as the start has the same effect as passing null: all top-level rows are
  // sorted. Direction 2 is descending.
  grid.Rows->SortItems(grid.Rows->Root, col, 2);
  EXPECT_EQ(Order(), (std::vector<int>{0, 4, 2, 1, 3}));  // descending, ties still in order
  // Restoring relinks both directions of the sibling chain and the parent's LastChild, which are
  // checked below.
  grid.Rows->SortItems(nullptr, col, 0);
  EXPECT_EQ(Order(), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(rows[4]->PrevSibling, rows[3]);
  EXPECT_EQ(grid.Rows->Root->LastChild, rows[4]);
}

TEST_F(TSortFixture, SortFromStartKeepsEarlierSiblings) {
  Build({9, 5, 4, 3, 2, 1, 7, 6});
  // Sorting from rows[2] leaves rows 0 and 1 in place and sorts the tail. Its keys 4, 3, 2, 1, 7,
  // 6 (rows 2 to 7) become 1, 2, 3, 4, 6, 7, that is rows 5, 4, 3, 2, 7, 6.
  grid.Rows->SortItems(rows[2], col, 1);
  EXPECT_EQ(Order(), (std::vector<int>{0, 1, 5, 4, 3, 2, 7, 6}));
  // The kept prefix must be relinked to the new head of the sorted tail in both directions.
  EXPECT_EQ(rows[5]->PrevSibling, rows[1]);
  EXPECT_EQ(rows[1]->NextSibling, rows[5]);
}

TEST_F(TSortFixture, SortNeedsCompareEventAndColumn) {
  Build({2, 1});
  // Without a column nothing moves. The same holds below with a column but no compare handler.
  grid.Rows->SortItems(nullptr, nullptr, 1);
  EXPECT_EQ(Order(), (std::vector<int>{0, 1}));
  grid.Rows->OnCompareEvent = nullptr;
  grid.Rows->SortItems(nullptr, col, 1);
  EXPECT_EQ(Order(), (std::vector<int>{0, 1}));
}

TEST_F(TSortFixture, ChildrenSortedUnlessRefused) {
  Build({2, 1});
  int k3 = 3, k1 = 1;
  PVirtualAxisItem c3 = grid.Rows->AddChild(rows[0]);
  c3->Data = &k3;
  PVirtualAxisItem c1 = grid.Rows->AddChild(rows[0]);
  c1->Data = &k1;
  // The sort also orders children within their parent: keys 1 and 3 put c1 before c3. The top
  // level becomes rows[1] (key 1) then rows[0] (key 2).
  grid.Rows->SortItems(nullptr, col, 1);
  EXPECT_EQ(rows[0]->FirstChild, c1);
  EXPECT_EQ(c1->AbsoluteIndex, 3);  // rows[1], rows[0], c1, c3
  // When the handler refuses, the descending sort still reorders the top level (rows[0] is first
  // again), but the children of rows[0] stay as they are.
  grid.Rows->OnAllowSortChilds = [](PVirtualAxisItem) { return false; };
  grid.Rows->SortItems(nullptr, col, 2);
  EXPECT_EQ(rows[0]->FirstChild, c1);  // children left alone
  EXPECT_EQ(grid.Rows->GetFirst(), rows[0]);
}

TEST(GridModel, MergeCellsIndexAndRepointing) {
  TCustomVirtualGrid grid;
  std::vector<PVirtualAxisItem> r, c;
  for (int i = 0; i < 4; ++i) r.push_back(grid.Rows->AddChild(grid.Rows->Root));
  for (int i = 0; i < 4; ++i) c.push_back(grid.Cols->AddChild(grid.Cols->Root));

  EXPECT_EQ(grid.MergeCells(c[1], c[1], r[1], r[1]), nullptr);  // a single cell
  EXPECT_TRUE(grid.MergedCells.empty());

  TMergedCell* first = grid.MergeCells(c[2], c[0], r[0], r[1]);  // pairs are ordered
  ASSERT_NE(first, nullptr);
  // The column pair is swapped into order; the row pair is already ordered.
  EXPECT_EQ(first->FirstCol, c[0]);
  EXPECT_EQ(first->LastCol, c[2]);
  // A new merged cell starts with inverted paint bounds: Left is the largest int and Bottom is its
  // negation.
  EXPECT_EQ(first->PaintBounds.Left, 2147483647);
  EXPECT_EQ(first->PaintBounds.Bottom, -2147483647);
  // Lookup succeeds for any covered cell, including the last column of the second row. It is null
  // outside the span and for a null row.
  EXPECT_EQ(grid.GetMergedCell(r[1], c[2]), first);
  EXPECT_EQ(grid.GetMergedCell(r[2], c[2]), nullptr);
  EXPECT_EQ(grid.GetMergedCell(nullptr, c[0]), nullptr);

  TMergedCell* second = grid.MergeCells(c[2], c[3], r[1], r[2]);  // overlaps (r1, c2)
  EXPECT_EQ(grid.MergedCells.size(), 2u);
  // Both merges are kept. The shared cell (r1, c2) now points at the later one, and the first
  // merge keeps its other cells.
  EXPECT_EQ(grid.GetMergedCell(r[1], c[2]), second);
  EXPECT_EQ(grid.GetMergedCell(r[0], c[2]), first);
  // The first merge indexes 3 columns by 2 rows, 6 cells. The second covers 4 cells, but (r1, c2)
  // is already an index entry and is only repointed, so it adds 3, giving 9.
  EXPECT_EQ(grid.MergedIndexSize(), 6 + 3);

  // Clearing empties both the list and the cell index.
  grid.ClearMergedCells();
  EXPECT_TRUE(grid.MergedCells.empty());
  EXPECT_EQ(grid.GetMergedCell(r[0], c[0]), nullptr);
}

TEST(GridModel, ItemAddedInsideSpanWidensMergedCell) {
  TCustomVirtualGrid grid;
  PVirtualAxisItem r1 = grid.Rows->AddChild(grid.Rows->Root);
  PVirtualAxisItem r2 = grid.Rows->AddChild(grid.Rows->Root);
  PVirtualAxisItem r3 = grid.Rows->AddChild(grid.Rows->Root);
  PVirtualAxisItem c1 = grid.Cols->AddChild(grid.Cols->Root);
  PVirtualAxisItem c2 = grid.Cols->AddChild(grid.Cols->Root);
  TMergedCell* m = grid.MergeCells(c1, c2, r1, r2);
  PVirtualAxisItem inside = grid.Rows->AddChild(r1);  // AbsoluteIndex 2, within 1..3
  // The child of r1 is numbered between r1 and r2, so it falls inside the row span and maps to m
  // in every spanned column.
  EXPECT_EQ(grid.GetMergedCell(inside, c1), m);
  EXPECT_EQ(grid.GetMergedCell(inside, c2), m);
  PVirtualAxisItem outside = grid.Rows->AddChild(r3);
  // The child of r3 is numbered after the last spanned row, so it is not covered.
  EXPECT_EQ(grid.GetMergedCell(outside, c1), nullptr);
  PVirtualAxisItem subCol = grid.Cols->AddChild(c1);  // a sub-column inside the column span
  // A child of c1 lies inside the column span c1..c2, so it is covered for rows in the span as
  // well.
  EXPECT_EQ(grid.GetMergedCell(r2, subCol), m);
  EXPECT_EQ(grid.GetMergedCell(inside, subCol), m);
}

TEST(GridModel, MergedExtentFollowsShownRows) {
  TCustomVirtualGrid grid;
  PVirtualAxisItem r1 = grid.Rows->AddChild(grid.Rows->Root);
  PVirtualAxisItem r2 = grid.Rows->AddChild(grid.Rows->Root);
  PVirtualAxisItem r3 = grid.Rows->AddChild(grid.Rows->Root);
  PVirtualAxisItem c1 = grid.Cols->AddChild(grid.Cols->Root);
  PVirtualAxisItem c2 = grid.Cols->AddChild(grid.Cols->Root);
  grid.Rows->SetItemSize(r2, 30);
  TMergedCell* m = grid.MergeCells(c1, c2, r1, r3);
  // The extent is the sum of the spanned sizes plus one grid-line pixel between each pair: rows
  // give 20 + 30 + 20 + 2 = 72, columns give 80 + 80 + 1 = 161.
  EXPECT_EQ(grid.GetMergedExtent(m), 20 + 31 + 21);
  EXPECT_EQ(grid.GetMergedExtent(m, true), 80 + 81);
}

TEST(GridModel, AddingDropsTheAxisSortState) {
  TCustomVirtualGrid grid;
  PVirtualAxisItem c = grid.Cols->AddChild(grid.Cols->Root);
  PVirtualAxisItem c2 = grid.Cols->AddChild(grid.Cols->Root);
  grid.RowSortItem = c;
  grid.PrevRowSortItem = c2;
  c->SortMark = 2;
  // Adding a row clears the sort mark of the sort column and forgets PrevRowSortItem, but
  // RowSortItem itself is kept.
  grid.Rows->AddChild(grid.Rows->Root);
  EXPECT_EQ(grid.RowSortItem, c);
  EXPECT_EQ(c->SortMark, 0);
  EXPECT_EQ(grid.PrevRowSortItem, nullptr);
}

TEST(GridModel, CellTextWithoutHandler) {
  TCustomVirtualGrid grid;
  // Without OnGetCellText the text is the fixed "none " even for null items. With a handler, the
  // handler's text is returned unchanged.
  EXPECT_EQ(grid.GetCellText(nullptr, nullptr), QStringLiteral("none "));
  grid.OnGetCellText = [](PVirtualAxisItem, PVirtualAxisItem, QString& t) { t = QStringLiteral("x"); };
  EXPECT_EQ(grid.GetCellText(nullptr, nullptr), QStringLiteral("x"));
}
