/*
 * Implements the grid model's bookkeeping: fixed items, selection through the two axes, cell text
 * and value events, sort state and merged cells. Each merged cell is owned by MergedCells and is
 * also recorded in FMergedIndex under every (column, row) pair it covers, so GetMergedCell is a
 * single map lookup. MergeCells fills the index, ItemAdded extends it when an item appears inside
 * a merged range, and ItemsRemoving drops entries and cells that refer to items about to be freed.
 * Layout changes set gsLayoutChanged and gsDirty in GridStates.
 */
#include "grid/uVGrid.h"

#include <algorithm>

TCustomVirtualGrid::TCustomVirtualGrid()
    : FRows(std::make_unique<TVirtualGridAxis>(this, true)),
      FCols(std::make_unique<TVirtualGridAxis>(this, false)),
      Rows(FRows.get()),
      Cols(FCols.get()) {
  Rows->DefaultItemSize = 20;
  Cols->DefaultItemSize = 80;
}

TCustomVirtualGrid::~TCustomVirtualGrid() {
  FMergedIndex.clear();
  MergedCells.clear();
}

void TCustomVirtualGrid::SetFixedCells(PVirtualAxisItem ACol, PVirtualAxisItem ARow) {
  // Two nulls clear both fixed items. One null beside a non-null item clears only that axis's
  // fixed item.
  if (!ACol && !ARow) {
    ResetFixedCells();
    return;
  }
  Cols->FixedItem = ACol;
  Rows->FixedItem = ARow;
  IncludeState(gsLayoutChanged);
  IncludeState(gsDirty);
}

void TCustomVirtualGrid::ResetFixedCells() {
  Cols->FixedItem = nullptr;
  Rows->FixedItem = nullptr;
  IncludeState(gsLayoutChanged);
  IncludeState(gsDirty);
}

void TCustomVirtualGrid::ClearSelection() {
  Rows->ClearSelection();
  Cols->ClearSelection();
}

void TCustomVirtualGrid::SelectAll() {
  ClearSelection();
  // Every item of both axes is selected, so IsCellSelected reports every cell as selected.
  for (PVirtualAxisItem c = Cols->GetFirst(); c; c = TVirtualGridAxis::NextInOrder(c)) Cols->SelectItem(c, false);
  for (PVirtualAxisItem r = Rows->GetFirst(); r; r = TVirtualGridAxis::NextInOrder(r)) Rows->SelectItem(r, false);
}

void TCustomVirtualGrid::SelectCells(PVirtualAxisItem Row1, PVirtualAxisItem Col1, PVirtualAxisItem Col2,
                                     PVirtualAxisItem Row2) {
  ClearSelection();
  // Selection is kept per axis, so the selected cells form the rectangle of rows Row1..Row2 by
  // columns Col1..Col2.
  Cols->SelectRange(Col1, Col2, false);
  Rows->SelectRange(Row1, Row2, false);
}

bool TCustomVirtualGrid::IsCellSelected(PVirtualAxisItem ARow, PVirtualAxisItem ACol) const {
  if (!ARow || !ACol) return false;
  if (ARow->Has(asInSelection) && ACol->Has(asInSelection)) return true;
  // The whole-line flag on either item selects every cell of that row or column, whatever the
  // other axis holds.
  return ARow->Has(asWholeLine) || ACol->Has(asWholeLine);
}

TMergedCell* TCustomVirtualGrid::MergeCells(PVirtualAxisItem Col1, PVirtualAxisItem Col2, PVirtualAxisItem Row1,
                                            PVirtualAxisItem Row2) {
  if (!Col1 || !Col2 || !Row1 || !Row2) return nullptr;
  // The corners may come in either order. They are swapped so that Col1 and Row1 have the lower
  // AbsoluteIndex.
  if (Col1->AbsoluteIndex > Col2->AbsoluteIndex) std::swap(Col1, Col2);
  if (Row1->AbsoluteIndex > Row2->AbsoluteIndex) std::swap(Row1, Row2);
  // The area is computed in long long so that large ranges cannot overflow int. A 1×1 range gives
  // 1 and returns nullptr, while 1×2 gives 2 and is merged.
  const long long cells = static_cast<long long>(Col2->AbsoluteIndex - Col1->AbsoluteIndex + 1) *
                          (Row2->AbsoluteIndex - Row1->AbsoluteIndex + 1);
  if (cells < 2) return nullptr;
  auto owned = std::make_unique<TMergedCell>(this);
  TMergedCell* cell = owned.get();
  cell->FirstCol = Col1;
  cell->LastCol = Col2;
  cell->FirstRow = Row1;
  cell->LastRow = Row2;
  MergedCells.push_back(std::move(owned));
  // Walks every item in order between the bounds, hidden and collapsed items included, and points
  // each covered pair at the new cell. A pair already in another merged cell is overwritten in the
  // index. Each loop stops at Col2 or Row2, or when the axis runs out.
  for (PVirtualAxisItem r = Row1; r; r = TVirtualGridAxis::NextInOrder(r)) {
    for (PVirtualAxisItem c = Col1; c; c = TVirtualGridAxis::NextInOrder(c)) {
      FMergedIndex[TMergedIndexKey{c, r}] = cell;
      if (c == Col2) break;
    }
    if (r == Row2) break;
  }
  IncludeState(gsDirty);
  Invalidate();
  return cell;
}

TMergedCell* TCustomVirtualGrid::GetMergedCell(PVirtualAxisItem ARow, PVirtualAxisItem ACol) const {
  // Checking for an empty index skips the lookup in grids with no merges.
  if (!ARow || !ACol || FMergedIndex.empty()) return nullptr;
  auto it = FMergedIndex.find(TMergedIndexKey{ACol, ARow});
  return it == FMergedIndex.end() ? nullptr : it->second;
}

int TCustomVirtualGrid::GetMergedExtent(const TMergedCell* Cell, bool AlongCols) const {
  if (!Cell) return 0;
  PVirtualAxisItem first = AlongCols ? Cell->FirstCol : Cell->FirstRow;
  PVirtualAxisItem last = AlongCols ? Cell->LastCol : Cell->LastRow;
  // The result is the first item's size plus, for each shown item after it up to the last, that
  // item's size plus 1. Three shown columns of 80 give 80 + 81 + 81 = 242.
  int extent = first->Size;
  PVirtualAxisItem item = first;
  while (item->AbsoluteIndex < last->AbsoluteIndex) {
    item = TVirtualGridAxis::NextShown(item);
    if (!item) break;
    extent += item->Size + 1;
  }
  return extent;
}

void TCustomVirtualGrid::DoValueChanged(PVirtualAxisItem ARow, PVirtualAxisItem ACol, const QString& AValue) {
  // Without a handler the edited value is dropped.
  if (OnValueChanged) OnValueChanged(ARow, ACol, AValue);
}

void TCustomVirtualGrid::DoGetCellText(PVirtualAxisItem ARow, PVirtualAxisItem ACol, QString& CellText) const {
  // Without an OnGetCellText handler every cell reads "none ".
  if (OnGetCellText)
    OnGetCellText(ARow, ACol, CellText);
  else
    CellText = QStringLiteral("none ");
}

QString TCustomVirtualGrid::GetCellText(PVirtualAxisItem ARow, PVirtualAxisItem ACol) const {
  QString text;
  DoGetCellText(ARow, ACol, text);
  return text;
}

void TCustomVirtualGrid::DoCopyToClipBoard() {
  if (OnCopyToClipBoard) OnCopyToClipBoard();
}

void TCustomVirtualGrid::DoPasteFromClipBoard() {
  if (OnPasteFromClipBoard) OnPasteFromClipBoard();
}

void TCustomVirtualGrid::ClearMergedCells() {
  FMergedIndex.clear();
  MergedCells.clear();
}

void TCustomVirtualGrid::ItemAdded(TVirtualGridAxis* Axis, PVirtualAxisItem Item, PVirtualAxisItem /*Parent*/) {
  const bool rows = Axis == Rows;
  // For each merged cell whose range on this axis spans the new item's AbsoluteIndex, the item is
  // indexed against every item of the other axis's range, so the merged rectangle also covers the
  // new item.
  for (const auto& cell : MergedCells) {
    PVirtualAxisItem first = rows ? cell->FirstRow : cell->FirstCol;
    PVirtualAxisItem last = rows ? cell->LastRow : cell->LastCol;
    if (Item->AbsoluteIndex < first->AbsoluteIndex || Item->AbsoluteIndex > last->AbsoluteIndex) continue;
    PVirtualAxisItem otherFirst = rows ? cell->FirstCol : cell->FirstRow;
    PVirtualAxisItem otherLast = rows ? cell->LastCol : cell->LastRow;
    for (PVirtualAxisItem o = otherFirst; o; o = TVirtualGridAxis::NextInOrder(o)) {
      FMergedIndex[rows ? TMergedIndexKey{o, Item} : TMergedIndexKey{Item, o}] = cell.get();
      if (o == otherLast) break;
    }
  }
}

void TCustomVirtualGrid::ItemsRemoving(TVirtualGridAxis* Axis, PVirtualAxisItem Item) {
  const bool rows = Axis == Rows;
  // An item counts as gone when IsInSubtree places it under the removed Item.
  auto gone = [Item](PVirtualAxisItem p) { return p && TVirtualGridAxis::IsInSubtree(p, Item); };
  // Removing rows clears the column sort items, because ColSortItem is the row the columns are
  // sorted by, and removing columns clears the row sort items.
  if (rows) {
    if (gone(ColSortItem)) ColSortItem = nullptr;
    if (gone(PrevColSortItem)) PrevColSortItem = nullptr;
  } else {
    if (gone(RowSortItem)) RowSortItem = nullptr;
    if (gone(PrevRowSortItem)) PrevRowSortItem = nullptr;
  }
  if (MergedCells.empty()) return;
  // A merged cell whose bounds are freed cannot be drawn any more; index
  // entries keyed by freed items would match new items at the same address.
  std::erase_if(FMergedIndex, [&](const auto& entry) {
    // An index entry goes when its key item on this axis is gone or when its merged cell loses any
    // bound. This must run before the cells are freed in the next step, because the test reads
    // each entry's cell.
    PVirtualAxisItem key = rows ? entry.first.Row : entry.first.Col;
    TMergedCell* c = entry.second;
    return gone(key) || gone(c->FirstRow) || gone(c->LastRow) || gone(c->FirstCol) || gone(c->LastCol);
  });
  std::erase_if(MergedCells, [&](const std::unique_ptr<TMergedCell>& c) {
    return gone(c->FirstRow) || gone(c->LastRow) || gone(c->FirstCol) || gone(c->LastCol);
  });
}

void TCustomVirtualGrid::DropSortState(TVirtualGridAxis* Axis) {
  // Forgets the previous sort item and clears the current item's SortMark, but RowSortItem or
  // ColSortItem itself stays set.
  if (Axis == Rows) {
    PrevRowSortItem = nullptr;
    if (RowSortItem) RowSortItem->SortMark = 0;
  } else {
    PrevColSortItem = nullptr;
    if (ColSortItem) ColSortItem->SortMark = 0;
  }
}
