/*
 * Maps the row and column axes to pixels and back, and keeps the scroll state of the grid. Every
 * visible item takes Size pixels plus one grid line. The screen splits into a header strip, fixed
 * items, and a scrolled area whose pixel offset is ScrollX or ScrollY past the fixed extent. The
 * gsLayoutChanged and gsScrollChanged flags mark derived data as stale; EnsureLayout rebuilds it
 * in order (header offsets, then first and last scroll items, then scroll ranges) before HitTest,
 * GetCellRect and the cursor moves read it. The same class also handles sorting, expanding and
 * clearing item pointers on removal.
 */
#include "grid/uVDrawGridLayout.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace {
// Returned for cells not on screen: it lies left of and above the client area.
const TGridRect kInvisibleRect{-2, -2, -1, -1};

// Walks the shown, visible items from First; each takes positions
// 1 .. Size + 1.  Offset is the position inside the item found (0 .. Size).
PVirtualAxisItem WalkToPosition(PVirtualAxisItem First, int Pos, int& Offset) {
  // Example: sizes 20 and 30 give positions 1..21 and 22..52. Pos 21 finds the first item at
  // offset 20, which equals its Size and means the grid line after it; positions past the last
  // item give null.
  int start = 0;
  for (PVirtualAxisItem item = First; item; item = TVirtualGridAxis::NextShown(item)) {
    if (!item->Has(asVisible)) continue;
    if (Pos >= start + 1 && Pos <= start + item->Size + 1) {
      Offset = Pos - start - 1;
      return item;
    }
    start += item->Size + 1;
  }
  return nullptr;
}

// The last shown, visible item of an axis.
PVirtualAxisItem LastShownVisible(TVirtualGridAxis* Axis) {
  PVirtualAxisItem last = nullptr;
  for (PVirtualAxisItem item = Axis->GetFirst(); item; item = TVirtualGridAxis::NextShown(item))
    if (item->Has(asVisible)) last = item;
  return last;
}
}  // namespace

TVDGridLayout::TVDGridLayout() { FixedGridLines = TDrawLines{0, 0, 0, 2, true}; }

void TVDGridLayout::SetDisplayTopHeader(bool Value) {
  FDisplayTopHeader = Value;
  UpdateLayout();
}

void TVDGridLayout::SetDisplayLeftHeader(bool Value) {
  FDisplayLeftHeader = Value;
  UpdateLayout();
}

void TVDGridLayout::SetIndent(int Value) {
  FIndent = Value;
  UpdateLayout();
}

// Each call adds the tree area width and indent to the chosen column. UpdateLayout then sets
// FTreeAreaWidth to 0, so the tree is drawn inside that column.
void TVDGridLayout::SetMainColumn(int Position) {
  FMainColumn = Cols->GetItem(Position);
  if (FMainColumn) FMainColumn->Size += FTreeAreaWidth + FIndent;
  IncludeState(gsLayoutChanged);
  UpdateLayout();
}

void TVDGridLayout::SetMainRow(int Position) {
  FMainRow = Rows->GetItem(Position);
  if (FMainRow) FMainRow->Size += FTreeAreaHeight + FIndent;
  IncludeState(gsLayoutChanged);
  UpdateLayout();
}

void TVDGridLayout::SetClientSize(int Width, int Height) {
  FClientWidth = Width;
  FClientHeight = Height;
  IncludeState(gsLayoutChanged);
  UpdateLayout();
}

// No clamping here; callers pass ClampOffset results, and the first and last scroll items are
// recomputed later through gsScrollChanged.
void TVDGridLayout::SetScrollX(int Value) {
  FScrollX = Value;
  IncludeState(gsScrollChanged);
  IncludeState(gsDirty);
}

void TVDGridLayout::SetScrollY(int Value) {
  FScrollY = Value;
  IncludeState(gsScrollChanged);
  IncludeState(gsDirty);
}

// Example: 250 rows gives 3 digits, so 33 pixels, or 44 when columns have a compare handler; below
// 10 rows the width is 22.
int TVDGridLayout::RowNumberWidth() const {
  const int count = Rows->Root->TotalCount;
  if (count < 10) return 22;
  int chars = static_cast<int>(QString::number(count).size());
  if (Cols->OnCompareEvent) ++chars;  // room for a sort mark
  return 11 * chars;
}

void TVDGridLayout::UpdateLayout() {
  // The tree area is depth times indent plus 5 unless a main column or row carries the tree, in
  // which case it is 0.
  FTreeAreaWidth = FMainColumn ? 0 : Rows->GetTreeDepth() * FIndent + 5;
  FTreeAreaHeight = FMainRow ? 0 : Cols->GetTreeDepth() * FIndent + 5;
  const int numberWidth = RowNumberWidth();
  // The layout is marked changed only when the row header width actually changes.
  if (Cols->Root->Size != numberWidth) {
    Cols->Root->Size = numberWidth;
    IncludeState(gsLayoutChanged);
    IncludeState(gsDirty);
    Invalidate();
  }
  FDataLeft = FTreeAreaWidth + (FDisplayLeftHeader ? Cols->Root->Size : 0);
  FDataTop = FTreeAreaHeight + (FDisplayTopHeader ? Rows->Root->Size : 0);
}

void TVDGridLayout::ComputeScrollItems() {
  int offset = 0;
  // The first scroll items sit at the scroll offset plus the fixed extent.
  FFirstScrollCol = Cols->GetItemAtPos(FScrollX + FFixedColsExtent, offset);
  FFirstScrollRow = Rows->GetItemAtPos(FScrollY + FFixedRowsExtent, offset);
  // Walks from first, adding Size + 1, and stops at the first item that crosses the edge, so the
  // last item may be only partly shown. Example: Left 100, width 300 and items of 80 reach 182,
  // 263 and 344, so the third item is last.
  auto last = [](PVirtualAxisItem first, int start, int edge) -> PVirtualAxisItem {
    PVirtualAxisItem found = nullptr;
    for (PVirtualAxisItem item = first; item; item = TVirtualGridAxis::NextShown(item)) {
      if (!item->Has(asVisible)) continue;
      found = item;
      start += item->Size + 1;
      if (start > edge) break;
    }
    return found;
  };
  const TGridRect area = ScrollArea();
  FLastScrollCol = last(FFirstScrollCol, area.Left + 1, FClientWidth);
  FLastScrollRow = last(FFirstScrollRow, area.Top + 1, FClientHeight);
}

void TVDGridLayout::UpdateVisibleItems() {
  // The generation rises on every call, even when nothing is stale.
  ++FLayoutGeneration;
  FFixedLineOverlap = FixedGridLines.Enabled ? FixedGridLines.Width - 1 : 0;
  if (HasState(gsLayoutChanged)) {
    // The +1 counts the grid line after the fixed items; a layout change clears both flags and
    // calls DoResized.
    FFixedColsExtent = Cols->GetFixedExtent() + 1;
    FFixedRowsExtent = Rows->GetFixedExtent() + 1;
    ComputeScrollItems();
    ExcludeState(gsLayoutChanged);
    ExcludeState(gsScrollChanged);
    DoResized();
  } else if (HasState(gsScrollChanged)) {
    ComputeScrollItems();
    ExcludeState(gsScrollChanged);
  }
}

int TVDGridLayout::ComputeTotalExtent(TVirtualGridAxis* Axis) const {
  PVirtualAxisItem start = Axis->FixedItem ? TVirtualGridAxis::NextShown(Axis->FixedItem) : Axis->GetFirst();
  int total = 0;
  PVirtualAxisItem last = nullptr;
  for (PVirtualAxisItem item = start; item; item = TVirtualGridAxis::NextShown(item)) {
    if (!item->Has(asVisible)) continue;
    total += item->Size + 1;
    last = item;
  }
  if (!last) last = LastShownVisible(Axis);
  // Twice the last item's size is added as slack. Example: three items of 20 give 63 + 40 = 103.
  // With no scrollable items, the axis's last visible item is used.
  return total + (last ? 2 * last->Size : 0);
}

int TVDGridLayout::ComputePositions(TVirtualGridAxis* Axis, int ScrollLength) const {
  PVirtualAxisItem start = Axis->FixedItem ? TVirtualGridAxis::NextShown(Axis->FixedItem) : Axis->GetFirst();
  std::vector<int> sizes;
  for (PVirtualAxisItem item = start; item; item = TVirtualGridAxis::NextShown(item))
    if (item->Has(asVisible)) sizes.push_back(item->Size + 1);
  int fit = 0;
  int sum = 0;
  // Counts how many trailing items fit in ScrollLength and returns how many do not. Example: sizes
  // 21, 21, 31 with length 50: 31 fits, 52 does not, so 3 - 1 = 2.
  for (auto it = sizes.rbegin(); it != sizes.rend(); ++it) {
    sum += *it;
    if (sum > ScrollLength) break;
    ++fit;
  }
  return std::max(0, static_cast<int>(sizes.size()) - fit);
}

void TVDGridLayout::UpdateScrollRanges() {
  auto update = [this](TVirtualGridAxis* axis, TAxisScroll& s, int length) {
    s.TotalExtent = ComputeTotalExtent(axis);
    s.ScrollLength = length;
    PVirtualAxisItem last = LastShownVisible(axis);
    // The bar is judged against the extent without the slack that ComputeTotalExtent added.
    s.BarNeeded = s.ScrollLength < s.TotalExtent - 2 * (last ? last->Size : 0);
    s.Positions = ComputePositions(axis, s.ScrollLength);
  };
  // The other bar's state comes from the previous call, so a change in one bar shows up on the
  // next update.
  const bool vertShown = FVertScroll.BarNeeded;
  const bool horzShown = FHorzScroll.BarNeeded;
  update(Cols, FHorzScroll, FClientWidth - FDataLeft - Cols->GetFixedExtent() - 50 - (vertShown ? 32 : 0));
  update(Rows, FVertScroll, FClientHeight - FDataTop - Rows->GetFixedExtent() - 50 - (horzShown ? 128 : 0));
  // These maxima go negative when the content fits.
  FMaxScrollX = FHorzScroll.TotalExtent - FHorzScroll.ScrollLength;
  FMaxScrollY = FVertScroll.TotalExtent - FVertScroll.ScrollLength;
}

void TVDGridLayout::EnsureLayout(bool Force) {
  if (Force || HasState(gsLayoutChanged)) {
    UpdateLayout();
    // A forced update can leave gsLayoutChanged clear, so gsScrollChanged is set to make
    // UpdateVisibleItems still recompute the first and last items.
    if (!HasState(gsLayoutChanged)) IncludeState(gsScrollChanged);  // first/last items at least
    UpdateVisibleItems();
    // Runs last because it reads the data offsets and fixed extents computed above.
    UpdateScrollRanges();
  } else if (HasState(gsScrollChanged)) {
    UpdateVisibleItems();
  }
}

void TVDGridLayout::InvalidateLayout() {
  IncludeState(gsLayoutChanged);
  IncludeState(gsDirty);
  Invalidate();
}

uint64_t TVDGridLayout::ScreenSizesSignature() const {
  // A 64-bit FNV-1a-style hash that folds whole 32-bit values rather than bytes; equal sums mean
  // the shown sizes are very likely unchanged.
  uint64_t sum = 1469598103934665603ull;
  auto fold = [&sum](int Value) { sum = (sum ^ static_cast<uint32_t>(Value)) * 1099511628211ull; };
  auto foldRange = [&fold](PVirtualAxisItem First, PVirtualAxisItem Last) {
    for (PVirtualAxisItem item = First; item; item = TVirtualGridAxis::NextShown(item)) {
      // Hidden items fold -1, so hiding an item changes the sum even when sizes stay the same.
      fold(item->Has(asVisible) ? item->Size : -1);
      if (item == Last) break;
    }
  };
  fold(Rows->Root->Size);
  fold(Cols->Root->Size);
  if (Rows->FixedItem) foldRange(Rows->GetFirst(), Rows->FixedItem);
  if (Cols->FixedItem) foldRange(Cols->GetFirst(), Cols->FixedItem);
  foldRange(FFirstScrollRow, FLastScrollRow);
  foldRange(FFirstScrollCol, FLastScrollCol);
  return sum;
}

TClickTarget TVDGridLayout::ClickAt(int X, int Y, bool Alt, bool LeftButton) const {
  TClickTarget t;
  t.Hit = HitTest(X, Y);
  const THitInfo& hit = t.Hit;
  t.Row = hit.Row;
  t.Col = hit.Col;
  // A click in a merged cell targets its first cell.
  if (TMergedCell* m = GetMergedCell(t.Row, t.Col)) {
    t.Row = m->FirstRow;
    t.Col = m->FirstCol;
  }
  // A press resizes when Alt is held or when it lands on a border in the header strip.
  const bool resize =
      Alt || (hit.Code == htRowBorder && hit.Col == Cols->Root) || (hit.Code == htColBorder && hit.Row == Rows->Root);
  const bool toggle = hit.Code == htRowToggle || hit.Code == htColToggle;
  t.MovesFocus = !resize && !toggle && hit.Row && hit.Col;
  // Other buttons return with focus information only and the default action.
  if (!LeftButton) return t;
  const TClickAction cellGesture = hit.Row && hit.Col ? caSelectCells : caNone;
  switch (hit.Code) {
    case htCell: t.Action = cellGesture; break;
    case htColBorder:
      t.Action = resize ? caSizeCol : cellGesture;
      // A resize on a fixed-size item is reported as locked.
      t.SizeLocked = resize && hit.Col->Has(asFixedSize);
      break;
    case htRowBorder:
      t.Action = resize ? caSizeRow : cellGesture;
      t.SizeLocked = resize && hit.Row->Has(asFixedSize);
      break;
    case htColHeader:
      t.Action = caSelectCols;
      t.HeaderFocus = FirstVisibleItem(Rows);
      break;
    case htRowHeader:
      t.Action = caSelectRows;
      t.HeaderFocus = FirstVisibleItem(Cols);
      break;
    case htRowToggle: t.Action = caToggleRow; break;
    case htColToggle: t.Action = caToggleCol; break;
    default: break;
  }
  return t;
}

bool TVDGridLayout::IsFixedRow(PVirtualAxisItem Row) const {
  // An item is fixed when its AbsoluteIndex is at or before the fixed item's.
  return Rows->FixedItem && Row && Rows->FixedItem->AbsoluteIndex >= Row->AbsoluteIndex;
}

bool TVDGridLayout::IsFixedCol(PVirtualAxisItem Col) const {
  return Cols->FixedItem && Col && Cols->FixedItem->AbsoluteIndex >= Col->AbsoluteIndex;
}

PVirtualAxisItem TVDGridLayout::FirstNonFixed(TVirtualGridAxis* Axis) const {
  return Axis->FixedItem ? TVirtualGridAxis::NextInOrder(Axis->FixedItem) : Axis->GetFirst();
}

// The area is pulled back by the fixed line overlap so the wide fixed grid line covers the first
// scrolled pixels.
TGridRect TVDGridLayout::ScrollArea() const {
  return {FDataLeft + FFixedColsExtent - FFixedLineOverlap, FDataTop + FFixedRowsExtent - FFixedLineOverlap,
          FClientWidth, FClientHeight};
}

TGridRect TVDGridLayout::FixedColsArea() const {
  return {FDataLeft, ScrollArea().Top, FDataLeft + FFixedColsExtent, FClientHeight};
}

TGridRect TVDGridLayout::FixedRowsArea() const {
  return {ScrollArea().Left, FDataTop, FClientWidth, FDataTop + FFixedRowsExtent};
}

TGridRect TVDGridLayout::CornerArea() const {
  return {FDataLeft, FDataTop, FDataLeft + FFixedColsExtent, FDataTop + FFixedRowsExtent};
}

void TVDGridLayout::RefreshLayout() const {
  // const is cast away so queries can bring stale layout up to date lazily.
  if (HasState(gsLayoutChanged) || HasState(gsScrollChanged)) const_cast<TVDGridLayout*>(this)->EnsureLayout();
}

// Picks one of four areas by whether each axis is fixed, together with the item to start walking
// from on each axis.
TVDGridLayout::TAreaStart TVDGridLayout::AreaOf(PVirtualAxisItem Row, PVirtualAxisItem Col) const {
  const bool rowFixed = IsFixedRow(Row);
  const bool colFixed = IsFixedCol(Col);
  if (!rowFixed && !colFixed) return {ScrollArea(), FFirstScrollRow, FFirstScrollCol};
  if (colFixed && !rowFixed) return {FixedColsArea(), FFirstScrollRow, Cols->GetFirst()};
  if (rowFixed && !colFixed) return {FixedRowsArea(), Rows->GetFirst(), FFirstScrollCol};
  return {CornerArea(), Rows->GetFirst(), Cols->GetFirst()};
}

TGridRect TVDGridLayout::GetCellRect(PVirtualAxisItem Row, PVirtualAxisItem Col) const {
  if (!Row || !Col || Row == Rows->Root || Col == Cols->Root) return kInvisibleRect;
  RefreshLayout();
  const TAreaStart a = AreaOf(Row, Col);
  int y = a.Area.Top + 1;
  // Rows and then columns are walked from the area start, adding Size + 1 each and stopping at the
  // area edge; the result spans x .. x + Size.
  for (PVirtualAxisItem r = a.FirstRow; r && y < a.Area.Bottom; r = TVirtualGridAxis::NextShown(r)) {
    if (!r->Has(asVisible)) continue;
    if (r == Row) {
      int x = a.Area.Left + 1;
      for (PVirtualAxisItem c = a.FirstCol; c && x < a.Area.Right; c = TVirtualGridAxis::NextShown(c)) {
        if (!c->Has(asVisible)) continue;
        if (c == Col) return {x, y, x + Col->Size, y + Row->Size};
        x += c->Size + 1;
      }
      return kInvisibleRect;
    }
    y += r->Size + 1;
  }
  return kInvisibleRect;
}

TGridRect TVDGridLayout::GetDrawnCellRect(PVirtualAxisItem Row, PVirtualAxisItem Col) const {
  if (!Row || !Col || Row == Rows->Root || Col == Cols->Root) return kInvisibleRect;
  const TMergedCell* m = GetMergedCell(Row, Col);
  if (!m) return GetCellRect(Row, Col);
  RefreshLayout();
  // The items on screen that belong to the merged cell, joined along one axis.
  auto span = [](PVirtualAxisItem First, int Start, int Edge, auto&& Inside, int& From, int& To) {
    From = INT_MAX;
    To = INT_MIN;
    for (PVirtualAxisItem item = First; item && Start < Edge; item = TVirtualGridAxis::NextShown(item)) {
      if (!item->Has(asVisible)) continue;
      if (Inside(item)) {
        From = std::min(From, Start);
        To = std::max(To, Start + item->Size);
      }
      Start += item->Size + 1;
    }
    return From <= To;
  };
  // The walk starts from the area of the merge's first cell, whichever cell was asked for.
  const TAreaStart a = AreaOf(m->FirstRow, m->FirstCol);
  TGridRect r;
  const bool rows = span(
      a.FirstRow, a.Area.Top + 1, a.Area.Bottom,
      [&](PVirtualAxisItem item) { return GetMergedCell(item, m->FirstCol) == m; }, r.Top, r.Bottom);
  const bool cols = span(
      a.FirstCol, a.Area.Left + 1, a.Area.Right,
      [&](PVirtualAxisItem item) { return GetMergedCell(m->FirstRow, item) == m; }, r.Left, r.Right);
  return rows && cols ? r : kInvisibleRect;
}

THitInfo TVDGridLayout::HitTest(int X, int Y) const {
  RefreshLayout();
  THitInfo hit;
  // Coordinates are taken relative to the data start. In the header strip the offset is counted
  // into the header: with Root size 40, xr -5 gives 35.
  const int xr = X - FDataLeft;
  if (xr < 1) {
    hit.Col = Cols->Root;
    hit.ColOffset = Cols->Root->Size + xr;
  } else if (xr <= FFixedColsExtent) {
    hit.Col = WalkToPosition(Cols->GetFirst(), xr, hit.ColOffset);
  } else {
    // In the scrolled range the position is rebased past the fixed extent and shifted by the line
    // overlap that ScrollArea removed.
    hit.Col = WalkToPosition(FFirstScrollCol, xr - FFixedColsExtent + FFixedLineOverlap, hit.ColOffset);
  }
  const int yr = Y - FDataTop;
  if (yr < 1) {
    hit.Row = Rows->Root;
    hit.RowOffset = Rows->Root->Size + yr;
  } else if (yr <= FFixedRowsExtent) {
    hit.Row = WalkToPosition(Rows->GetFirst(), yr, hit.RowOffset);
  } else {
    hit.Row = WalkToPosition(FFirstScrollRow, yr - FFixedRowsExtent + FFixedLineOverlap, hit.RowOffset);
  }
  const bool rowIsHeader = !hit.Row || hit.Row == Rows->Root;
  const bool colIsHeader = !hit.Col || hit.Col == Cols->Root;
  if (hit.Col == Cols->Root && hit.Row == Rows->Root) {
    hit.Code = htCorner;
  } else if (!colIsHeader && rowIsHeader) {
    // Border codes cover the last offsets before an item's end (Size - offset < 3). A negative
    // position beyond the header size lies in the tree area, where it means a toggle when no main
    // row or column carries the tree.
    if (hit.Col->Size - hit.ColOffset < 3)
      hit.Code = htColBorder;
    else if (!FMainRow && yr + Rows->Root->Size < 0)
      hit.Code = htColToggle;
    else
      hit.Code = htColHeader;
  } else if (!rowIsHeader && colIsHeader) {
    if (hit.Row->Size - hit.RowOffset < 3)
      hit.Code = htRowBorder;
    else if (!FMainColumn && xr + Cols->Root->Size < 0)
      hit.Code = htRowToggle;
    else
      hit.Code = htRowHeader;
  } else if (!rowIsHeader && !colIsHeader) {
    if (hit.Col->Size - hit.ColOffset < 3) {
      hit.Code = htColBorder;
    } else if (hit.Row->Size - hit.RowOffset < 3) {
      hit.Code = htRowBorder;
    } else {
      hit.Code = htCell;
      // In the main column, offsets within level times indent are the tree toggle area of the row.
      if (hit.Col == FMainColumn && hit.ColOffset <= TVirtualGridAxis::GetLevel(hit.Row) * FIndent)
        hit.Code = htRowToggle;
      if (hit.Row == FMainRow && hit.RowOffset <= TVirtualGridAxis::GetLevel(hit.Col) * FIndent) hit.Code = htColToggle;
    }
  }
  return hit;
}

// Counts fixed items too, which GoToItem subtracts.
int TVDGridLayout::SumBefore(TVirtualGridAxis* Axis, PVirtualAxisItem Item) const {
  int sum = 0;
  for (PVirtualAxisItem item = Axis->GetFirst(); item && item != Item; item = TVirtualGridAxis::NextShown(item))
    if (item->Has(asVisible)) sum += item->Size + 1;
  return sum;
}

bool TVDGridLayout::GoToItem(PVirtualAxisItem Item, bool IsColumn) {
  TVirtualGridAxis* axis = IsColumn ? Cols : Rows;
  if (!Item || Item == axis->Root) return false;
  if (IsColumn) {
    FocusedCol = HotCol = Item;
  } else {
    FocusedRow = HotRow = Item;
  }
  // Collapsed ancestors are expanded so the item can be shown at all.
  for (PVirtualAxisItem p = Item->Parent; p && p != axis->Root; p = p->Parent) p->States |= asExpanded;
  IncludeState(gsLayoutChanged);
  EnsureLayout();
  int offset = SumBefore(axis, Item) - (axis->FixedItem ? axis->GetFixedExtent() : 0);
  const int limit = IsColumn ? FHorzScroll.TotalExtent - FHorzScroll.ScrollLength : FMaxScrollY;
  // The offset is clamped to 0 .. limit, and a negative limit (content fits) gives 0.
  if (offset < 0 || limit < 0)
    offset = 0;
  else
    offset = std::min(offset, limit);
  if (IsColumn)
    SetScrollX(offset);
  else
    SetScrollY(offset);
  Invalidate();
  return true;
}

int TVDGridLayout::ClampOffset(bool IsColumn, int Offset) const {
  const TAxisScroll& s = IsColumn ? FHorzScroll : FVertScroll;
  // The upper bound is applied first, so a negative maximum still ends at 0.
  Offset = std::min(Offset, s.TotalExtent - s.ScrollLength);
  return std::max(Offset, 0);
}

int TVDGridLayout::StepOffset(bool IsColumn, TScrollStep Step, int Thumb) {
  EnsureLayout();
  TVirtualGridAxis* axis = IsColumn ? Cols : Rows;
  const TAxisScroll& s = IsColumn ? FHorzScroll : FVertScroll;
  const int fixed = axis->GetFixedExtent();
  int offset = IsColumn ? FScrollX : FScrollY;
  int r = 0;
  switch (Step) {
    case ssLineBack: {
      // r is the offset inside the item at the scroll edge; r == Size means the edge sits on the
      // grid line, so a whole item is stepped back.
      PVirtualAxisItem item = axis->GetItemAtPos(fixed + offset, r);
      const int gap = IsColumn ? 1 : 10;
      if (item && r == item->Size)
        offset -= item->Size + gap;
      else
        offset -= (item ? r : 0) + gap;
      break;
    }
    case ssLineForward: {
      PVirtualAxisItem item = axis->GetItemAtPos(fixed + offset, r);
      // On a grid line the scroll advances by the next item plus its line; otherwise it advances
      // to the item's end, so size 20 at r 5 moves 15.
      if (item && r == item->Size) {
        int r2 = 0;
        PVirtualAxisItem next = axis->GetItemAtPos(fixed + offset + 2, r2);
        offset += next ? next->Size + 1 : 0;
      } else if (item) {
        offset += item->Size - r;
      }
      break;
    }
    case ssPageBack: {
      // Rows with nothing found a page back go to 0; columns step back the full length regardless.
      PVirtualAxisItem item = axis->GetItemAtPos(fixed + offset - s.ScrollLength, r);
      if (item || IsColumn)
        offset = offset - s.ScrollLength - (item ? r : 0) - 1;
      else
        offset = 0;
      break;
    }
    case ssPageForward: {
      PVirtualAxisItem item = axis->GetItemAtPos(fixed + offset + s.ScrollLength, r);
      if (item) {
        offset = offset + s.ScrollLength - r;
      } else {
        offset += s.ScrollLength;
        // For rows, an overshoot past the total extent is pulled back by one and a half lengths
        // before clamping.
        if (!IsColumn && offset > s.TotalExtent) offset = s.TotalExtent - (3 * s.ScrollLength) / 2;
      }
      break;
    }
    case ssHome: offset = 0; break;
    case ssEnd: offset = s.TotalExtent - s.ScrollLength; break;
    case ssThumb: {
      int sum = 0;
      int n = 0;
      // Thumb counts visible items from the start, fixed ones included, hence the fixed extent is
      // subtracted.
      for (PVirtualAxisItem item = axis->GetFirst(); item && n < Thumb; item = TVirtualGridAxis::NextShown(item)) {
        if (!item->Has(asVisible)) continue;
        sum += item->Size + 1;
        ++n;
      }
      offset = sum - fixed;
      break;
    }
  }
  return ClampOffset(IsColumn, offset);
}

void TVDGridLayout::ScrollStep(bool IsColumn, TScrollStep Step, int Thumb) {
  const int offset = StepOffset(IsColumn, Step, Thumb);
  if (IsColumn)
    SetScrollX(offset);
  else
    SetScrollY(offset);
  Invalidate();
}

void TVDGridLayout::WheelScroll(bool TowardsUser) {
  EnsureLayout();
  int r = 0;
  PVirtualAxisItem item = Rows->GetItemAtPos(Rows->GetFixedExtent() + FScrollY, r);
  int offset = FScrollY;
  // Each notch moves by the size of the row at the top edge, or back by 20 when no row is found
  // there.
  if (TowardsUser)
    offset += item ? item->Size : 0;
  else
    offset -= item ? item->Size : 20;
  SetScrollY(ClampOffset(false, offset));
  Invalidate();
}

int TVDGridLayout::FixedCount(TVirtualGridAxis* Axis) const {
  if (!Axis->FixedItem) return 0;
  int n = 0;
  for (PVirtualAxisItem item = Axis->GetFirst(); item; item = TVirtualGridAxis::NextShown(item)) {
    if (item->Has(asVisible)) ++n;
    // The fixed item itself is counted when visible.
    if (item == Axis->FixedItem) break;
  }
  return n;
}

int TVDGridLayout::ScrollBarPosition(bool IsColumn) const {
  // Scrollable items before the first one shown.
  TVirtualGridAxis* axis = IsColumn ? Cols : Rows;
  PVirtualAxisItem first = IsColumn ? FFirstScrollCol : FFirstScrollRow;
  // This count is compared against the Positions range that ComputePositions gives.
  PVirtualAxisItem start = axis->FixedItem ? TVirtualGridAxis::NextShown(axis->FixedItem) : axis->GetFirst();
  int n = 0;
  for (PVirtualAxisItem item = start; item && item != first; item = TVirtualGridAxis::NextShown(item))
    if (item->Has(asVisible)) ++n;
  return n;
}

void TVDGridLayout::SortRows(PVirtualAxisItem ColItem, int Mode) {
  if (!Rows->OnCompareEvent || !ColItem) return;
  // The original row order is saved before the first sort only; a previous sort column is
  // remembered only if it carried a mark.
  if (!RowSortItem && !PrevRowSortItem) Rows->SaveOrder();
  if (RowSortItem && RowSortItem->SortMark != 0) PrevRowSortItem = RowSortItem;
  RowSortItem = ColItem;
  if (PrevRowSortItem && PrevRowSortItem != ColItem) PrevRowSortItem->SortMark = 0;
  ColItem->SortMark = static_cast<uint8_t>(Mode);
  // Only rows after the fixed ones are sorted, and the view returns to the top.
  PVirtualAxisItem start = FirstNonFixed(Rows);
  if (start) Rows->SortItems(start, ColItem, Mode);
  SetScrollY(0);
  IncludeState(gsLayoutChanged);
  Invalidate();
}

void TVDGridLayout::SetExpandedAll(PVirtualAxisItem Item, bool Expanded) {
  for (; Item; Item = Item->NextSibling) {
    // Only items with children change state, recursively through all their descendants.
    if (!Item->FirstChild) continue;
    if (Expanded)
      Item->States |= asExpanded;
    else
      Item->States &= ~asExpanded;
    SetExpandedAll(Item->FirstChild, Expanded);
  }
}

void TVDGridLayout::CollapseAll(PVirtualAxisItem Item) {
  // Null or Root means the whole row axis from its first item.
  SetExpandedAll(Item && Item != Rows->Root ? Item : Rows->GetFirst(), false);
  IncludeState(gsLayoutChanged);
  Invalidate();
}

void TVDGridLayout::ExpandAll(PVirtualAxisItem Item) {
  SetExpandedAll(Item && Item != Rows->Root ? Item : Rows->GetFirst(), true);
  IncludeState(gsLayoutChanged);
  Invalidate();
}

void TVDGridLayout::Clear() {
  // Editing and every item pointer are cleared before the items are deleted; the header sizes are
  // set again afterwards.
  CancelEditing();
  ClearMergedCells();
  ResetFixedCells();
  ClearSelection();
  HotCol = HotRow = FocusedCol = FocusedRow = nullptr;
  AnchorCol = AnchorRow = EditCol = EditRow = nullptr;
  FScrollX = FScrollY = 0;
  ResetPointer();
  Rows->DeleteItem(Rows->Root);
  Cols->DeleteItem(Cols->Root);
  FMainColumn = FMainRow = nullptr;
  UpdateScrollRanges();
  Rows->Root->Size = 20;
  Cols->Root->Size = 80;
  RowSortItem = PrevRowSortItem = ColSortItem = PrevColSortItem = nullptr;
  IncludeState(gsLayoutChanged);
  IncludeState(gsScrollChanged);
  Invalidate();
}

void TVDGridLayout::ItemsRemoving(TVirtualGridAxis* Axis, PVirtualAxisItem Item) {
  // After the base call, each pointer into the removed subtree is nulled so that none is left
  // pointing at deleted items.
  TCustomVirtualGrid::ItemsRemoving(Axis, Item);
  auto drop = [Item](PVirtualAxisItem& p) {
    if (p && TVirtualGridAxis::IsInSubtree(p, Item)) p = nullptr;
  };
  if (Axis == Rows) {
    for (PVirtualAxisItem* p :
         {&FocusedRow, &HotRow, &AnchorRow, &EditRow, &FFirstScrollRow, &FLastScrollRow, &FMainRow})
      drop(*p);
  } else {
    for (PVirtualAxisItem* p :
         {&FocusedCol, &HotCol, &AnchorCol, &EditCol, &FFirstScrollCol, &FLastScrollCol, &FMainColumn})
      drop(*p);
  }
  IncludeState(gsLayoutChanged);
}

PVirtualAxisItem NextVisibleItem(PVirtualAxisItem Item) {
  for (PVirtualAxisItem n = TVirtualGridAxis::NextShown(Item); n; n = TVirtualGridAxis::NextShown(n))
    if (n->Has(asVisible)) return n;
  return nullptr;
}

PVirtualAxisItem PrevVisibleItem(TVirtualGridAxis* Axis, PVirtualAxisItem Item) {
  // Skips items without asVisible; it stops with null at the start of the axis or when
  // GetPrevVisible returns the same item.
  if (Item == Axis->Root) return nullptr;
  for (;;) {
    PVirtualAxisItem p = Axis->GetPrevVisible(Item);
    if (!p || p == Item) return nullptr;
    if (p->Has(asVisible)) return p;
    Item = p;
  }
}

PVirtualAxisItem FirstVisibleItem(TVirtualGridAxis* Axis) {
  PVirtualAxisItem first = Axis->GetFirst();
  if (first && !first->Has(asVisible)) first = NextVisibleItem(first);
  return first;
}

TCellTarget TVDGridLayout::MoveCursor(TCursorMove Move, PVirtualAxisItem Row, PVirtualAxisItem Col) const {
  TCellTarget target{Row, Col, false, false};
  const TMergedCell* merged = GetMergedCell(Row, Col);
  // Returns a copy of the target with Found set.
  const auto found = [&target](PVirtualAxisItem row, PVirtualAxisItem col) {
    target.Row = row;
    target.Col = col;
    target.Found = true;
    return target;
  };
  switch (Move) {
    case cmLeft:
    case cmRight:
    case cmUp:
    case cmDown: {
      const bool horizontal = Move == cmLeft || Move == cmRight;
      const bool forward = Move == cmRight || Move == cmDown;
      TVirtualGridAxis* axis = horizontal ? Cols : Rows;
      PVirtualAxisItem from = horizontal ? Col : Row;
      // A move starts from the far edge of a merge in the direction of travel, so it leaves the
      // whole merged cell.
      if (merged)
        from = forward ? (horizontal ? merged->LastCol : merged->LastRow)
                       : (horizontal ? merged->FirstCol : merged->FirstRow);
      PVirtualAxisItem to =
          forward ? (from == axis->Root ? FirstVisibleItem(axis) : NextVisibleItem(from)) : PrevVisibleItem(axis, from);
      if (!to) return target;
      return horizontal ? found(Row, to) : found(to, Col);
    }
    case cmNextCell: {
      if (PVirtualAxisItem next = NextVisibleItem(merged ? merged->LastCol : Col)) return found(Row, next);
      PVirtualAxisItem nextRow = Row ? NextVisibleItem(Row) : nullptr;
      if (!nextRow) return target;
      target.Wrapped = true;
      return found(nextRow, FirstVisibleItem(Cols));
    }
    case cmPageBack:
    case cmPageForward:
    case cmPageBackCols:
    case cmPageForwardCols: {
      const bool isCol = Move == cmPageBackCols || Move == cmPageForwardCols;
      TVirtualGridAxis* axis = isCol ? Cols : Rows;
      PVirtualAxisItem first = isCol ? FFirstScrollCol : FFirstScrollRow;
      PVirtualAxisItem last = isCol ? FLastScrollCol : FLastScrollRow;
      if (!first || !last) return target;
      PVirtualAxisItem to = nullptr;
      if (Move == cmPageBack || Move == cmPageBackCols) {
        int page = 0;  // the items on screen before the last one
        // Page back moves by the number of items on screen before the last one: with rows 10 to 14
        // shown, it moves 4 rows back from 10 to 6.
        for (PVirtualAxisItem i = first; i && i != last; i = NextVisibleItem(i)) ++page;
        to = first;
        for (int k = 0; k < page; ++k) {
          PVirtualAxisItem p = PrevVisibleItem(axis, to);
          if (!p) break;
          to = p;
        }
      } else {
        // Page forward goes to the item after the last shown one, or stays on the last when there
        // is none.
        PVirtualAxisItem next = NextVisibleItem(last);
        to = next ? next : last;
      }
      return isCol ? found(Row, to) : found(to, Col);
    }
  }
  return target;
}
