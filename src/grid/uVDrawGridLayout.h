#pragma once
#include <cstdint>

#include "grid/uVGrid.h"

// Fill and line styles of the drawing grid.  Colours are 32-bit BGR values
// ($00BBGGRR; a top byte $FF names a system colour).
struct TFillArea {
  uint32_t Color = 0x00FFFFFF;
  uint32_t BGColor = 0x00FFFFFF;
  int Style = 0;  // 0 solid, 1 clear
};

struct TDrawLines {
  uint32_t Color = 0;
  uint32_t BGColor = 0;
  int Style = 0;  // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 none
  int Width = 1;
  bool Enabled = false;
};

// What lies under a point of the client area.
enum THitCode : int {
  htNone = 0,
  htCell = 1,
  htColBorder = 2,
  htRowBorder = 3,
  htColHeader = 4,
  htRowHeader = 5,
  htRowToggle = 6,
  htColToggle = 7,
  htCorner = 8,
};

struct THitInfo {
  int Code = htNone;
  PVirtualAxisItem Row = nullptr;
  PVirtualAxisItem Col = nullptr;
  int RowOffset = 0;
  int ColOffset = 0;
};

enum TScrollStep { ssLineBack, ssLineForward, ssPageBack, ssPageForward, ssHome, ssEnd, ssThumb };

// Cursor moves of the keyboard: arrows, Tab, and a page back or forward
// along the rows (or, with Ctrl, the columns).
enum TCursorMove {
  cmLeft,
  cmRight,
  cmUp,
  cmDown,
  cmNextCell,
  cmPageBack,
  cmPageForward,
  cmPageBackCols,
  cmPageForwardCols
};

// Where a cursor move puts the focus.  Found is false when nothing lies that
// way (the focus stays); Wrapped tells that Tab went on to the next row.
struct TCellTarget {
  PVirtualAxisItem Row = nullptr;
  PVirtualAxisItem Col = nullptr;
  bool Found = false;
  bool Wrapped = false;
};

// What a mouse press does: start a cell, column or row selection gesture,
// start resizing a column or a row, or open/close a tree item.
enum TClickAction { caNone, caSelectCells, caSelectCols, caSelectRows, caSizeCol, caSizeRow, caToggleRow, caToggleCol };

// The decision for a press at a point, taken from the layout alone.
struct TClickTarget {
  THitInfo Hit;
  TClickAction Action = caNone;
  // The cell under the point (a merged cell's first cell); none over a header.
  PVirtualAxisItem Row = nullptr;
  PVirtualAxisItem Col = nullptr;
  // The focus and the anchor go to (Row, Col); not on a border drag or a tree button.
  bool MovesFocus = false;
  // A header press: the first visible item of the other axis takes the focus
  // (none when that axis is empty).
  PVirtualAxisItem HeaderFocus = nullptr;
  // caSizeCol/caSizeRow on an item of fixed size: the anchor moves, nothing is resized.
  bool SizeLocked = false;
};

// Shown, visible neighbours on an axis (none at either end).
PVirtualAxisItem NextVisibleItem(PVirtualAxisItem Item);
PVirtualAxisItem PrevVisibleItem(TVirtualGridAxis* Axis, PVirtualAxisItem Item);
PVirtualAxisItem FirstVisibleItem(TVirtualGridAxis* Axis);

// Geometry of the drawing grid without any window: tree areas, headers,
// fixed and scrollable areas, visible items, scroll limits, cell rectangles
// and hit testing.  The widget TVirtualDGrid feeds it the client size;
// tests call SetClientSize directly.
//
// Layout values are refreshed by EnsureLayout (the paint pass does the same
// through UpdateLayout/UpdateVisibleItems/UpdateScrollRanges).
class TVDGridLayout : public TCustomVirtualGrid {
 public:
  TVDGridLayout();

  // --- settings ---
  bool DisplayTopHeader() const { return FDisplayTopHeader; }
  void SetDisplayTopHeader(bool Value);
  bool DisplayLeftHeader() const { return FDisplayLeftHeader; }
  void SetDisplayLeftHeader(bool Value);
  int Indent() const { return FIndent; }
  void SetIndent(int Value);
  // 0-based position in the all-items order (-1 none); reading gives the
  // item's AbsoluteIndex or -1.  Setting widens the item by the tree area.
  int MainColumn() const { return FMainColumn ? FMainColumn->AbsoluteIndex : -1; }
  void SetMainColumn(int Position);
  int MainRow() const { return FMainRow ? FMainRow->AbsoluteIndex : -1; }
  void SetMainRow(int Position);
  PVirtualAxisItem MainColumnItem() const { return FMainColumn; }
  PVirtualAxisItem MainRowItem() const { return FMainRow; }
  TDrawLines FixedGridLines;

  // --- cells the widget tracks (the host may set the focus directly) ---
  PVirtualAxisItem FocusedCol = nullptr;
  PVirtualAxisItem FocusedRow = nullptr;
  PVirtualAxisItem HotCol = nullptr;
  PVirtualAxisItem HotRow = nullptr;
  PVirtualAxisItem AnchorCol = nullptr;
  PVirtualAxisItem AnchorRow = nullptr;
  PVirtualAxisItem EditCol = nullptr;
  PVirtualAxisItem EditRow = nullptr;

  // --- computed layout (refreshed by EnsureLayout) ---
  struct TAxisScroll {
    int TotalExtent = 0;
    int ScrollLength = 0;
    bool BarNeeded = false;
    int Positions = 0;  // scroll positions (items that can start the page)
  };
  int TreeAreaWidth() const { return FTreeAreaWidth; }
  int TreeAreaHeight() const { return FTreeAreaHeight; }
  int DataLeft() const { return FDataLeft; }
  int DataTop() const { return FDataTop; }
  int FixedColsExtent() const { return FFixedColsExtent; }
  int FixedRowsExtent() const { return FFixedRowsExtent; }
  int FixedLineOverlap() const { return FFixedLineOverlap; }
  PVirtualAxisItem FirstScrollCol() const { return FFirstScrollCol; }
  PVirtualAxisItem FirstScrollRow() const { return FFirstScrollRow; }
  PVirtualAxisItem LastScrollCol() const { return FLastScrollCol; }
  PVirtualAxisItem LastScrollRow() const { return FLastScrollRow; }
  const TAxisScroll& HorzScroll() const { return FHorzScroll; }  // columns
  const TAxisScroll& VertScroll() const { return FVertScroll; }  // rows
  int MaxScrollX() const { return FMaxScrollX; }
  int MaxScrollY() const { return FMaxScrollY; }

  int ClientWidth() const { return FClientWidth; }
  int ClientHeight() const { return FClientHeight; }
  void SetClientSize(int Width, int Height);

  int ScrollX() const { return FScrollX; }
  int ScrollY() const { return FScrollY; }
  void SetScrollX(int Value);
  void SetScrollY(int Value);

  void UpdateLayout();
  void UpdateVisibleItems();
  void UpdateScrollRanges();
  // Runs whichever of the three above the grid states ask for (all of them
  // when forced).
  void EnsureLayout(bool Force = false);
  // For hosts that write item sizes or other axis fields directly: the next
  // layout step recomputes everything.
  void InvalidateLayout();
  // Sizes of the items on screen (headers, fixed and shown scrollable items)
  // folded into one number; taken after each layout so the widget can notice
  // an item resized without notice at the cost of a walk over the screen.
  uint64_t ScreenSizesSignature() const;
  // Counts the passes that recomputed the visible items, whoever ran them
  // (a query lays out on its own), so the widget can tell that its scroll
  // bars and editor need placing again.
  uint64_t LayoutGeneration() const { return FLayoutGeneration; }

  // Width of the row-number column for the current row count.
  int RowNumberWidth() const;
  bool IsFixedRow(PVirtualAxisItem Row) const;
  bool IsFixedCol(PVirtualAxisItem Col) const;
  // First item after the fixed area (the first item without one).
  PVirtualAxisItem FirstNonFixed(TVirtualGridAxis* Axis) const;

  TGridRect ScrollArea() const;
  TGridRect FixedColsArea() const;
  TGridRect FixedRowsArea() const;
  TGridRect CornerArea() const;

  // (-2, -2, -1, -1) when either item is none or the cell is not on screen.
  // Both lay out first when a change is pending (see RefreshLayout).
  TGridRect GetCellRect(PVirtualAxisItem Row, PVirtualAxisItem Col) const;
  // Where a cell is drawn: for a merged cell its parts on screen joined, in
  // the area of its first cell; else GetCellRect.  The open editor goes there.
  TGridRect GetDrawnCellRect(PVirtualAxisItem Row, PVirtualAxisItem Col) const;
  THitInfo HitTest(int X, int Y) const;
  // The cell a cursor move leads to from (Row, Col), from the layout alone:
  // arrows step over a merged cell and from a header onto the first item;
  // Tab goes to the next column after a merged cell, else to the first
  // column of the next row; a page move goes by the items on screen (the
  // layout must be current for it).
  TCellTarget MoveCursor(TCursorMove Move, PVirtualAxisItem Row, PVirtualAxisItem Col) const;

  // What a press at (X, Y) does; Alt turns a press on a cell border into a
  // resize; only the left button starts a gesture or toggles.
  TClickTarget ClickAt(int X, int Y, bool Alt, bool LeftButton) const;

  // Focuses the item, expands its ancestors and scrolls it to the start of
  // the scrollable area (within the limits).
  bool GoToItem(PVirtualAxisItem Item, bool IsColumn);

  // New offset for a scroll bar command (clamped); ScrollStep applies it.
  int StepOffset(bool IsColumn, TScrollStep Step, int Thumb = 0);
  void ScrollStep(bool IsColumn, TScrollStep Step, int Thumb = 0);
  // Mouse wheel on the grid: rows only.
  void WheelScroll(bool TowardsUser);
  // Scroll bar position: scrollable items before the first one shown
  // (ssThumb takes FixedCount + that position).
  int ScrollBarPosition(bool IsColumn) const;
  // Shown items of the fixed area.
  int FixedCount(TVirtualGridAxis* Axis) const;

  void SortRows(PVirtualAxisItem ColItem, int Mode);
  void CollapseAll(PVirtualAxisItem Item);
  void ExpandAll(PVirtualAxisItem Item);
  // Drops the table: editing, merged cells, fixed cells, selection, focus,
  // scroll offsets, every item, sort state.
  virtual void Clear();

  void ItemsRemoving(TVirtualGridAxis* Axis, PVirtualAxisItem Item) override;

 protected:
  virtual void CancelEditing() {}
  virtual void DoResized() {}
  virtual void ResetPointer() {}
  int ClampOffset(bool IsColumn, int Offset) const;

 private:
  bool FDisplayTopHeader = true;
  bool FDisplayLeftHeader = true;
  int FIndent = 15;
  PVirtualAxisItem FMainColumn = nullptr;
  PVirtualAxisItem FMainRow = nullptr;
  int FClientWidth = 0;
  int FClientHeight = 0;
  int FScrollX = 0;
  int FScrollY = 0;
  int FTreeAreaWidth = 0;
  int FTreeAreaHeight = 0;
  int FDataLeft = 0;
  int FDataTop = 0;
  int FFixedColsExtent = 1;
  int FFixedRowsExtent = 1;
  int FFixedLineOverlap = 0;
  PVirtualAxisItem FFirstScrollCol = nullptr;
  PVirtualAxisItem FFirstScrollRow = nullptr;
  PVirtualAxisItem FLastScrollCol = nullptr;
  PVirtualAxisItem FLastScrollRow = nullptr;
  TAxisScroll FHorzScroll;
  TAxisScroll FVertScroll;
  int FMaxScrollX = 0;
  int FMaxScrollY = 0;
  uint64_t FLayoutGeneration = 0;

  // The area a cell lies in (scrollable, fixed rows, fixed columns or the
  // corner) and the first row and column laid out there.
  struct TAreaStart {
    TGridRect Area;
    PVirtualAxisItem FirstRow = nullptr;
    PVirtualAxisItem FirstCol = nullptr;
  };
  TAreaStart AreaOf(PVirtualAxisItem Row, PVirtualAxisItem Col) const;
  // The computed layout is a cache of the axes and the client size: bringing
  // it up to date changes no answer a caller could see except to correct it,
  // so the read-only queries may run the pending layout step.
  void RefreshLayout() const;
  void ComputeScrollItems();
  int ComputeTotalExtent(TVirtualGridAxis* Axis) const;
  int ComputePositions(TVirtualGridAxis* Axis, int ScrollLength) const;
  int SumBefore(TVirtualGridAxis* Axis, PVirtualAxisItem Item) const;
  void SetExpandedAll(PVirtualAxisItem Item, bool Expanded);
};
