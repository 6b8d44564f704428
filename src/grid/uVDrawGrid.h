#pragma once
#include <QWidget>
#include <climits>
#include <functional>
#include <optional>
#include <vector>

#include "grid/uVDrawGridLayout.h"
#include "grid/uVGCellEditLink.h"
#include "grid/uVGColors.h"
#include "grid/uVGImages.h"
#include "platform/uWaitCursor.h"

class QScrollBar;
class QHelpEvent;
class TGridHint;

QRect ToQRect(const TGridRect& R);

// The visible grid control.  It paints the model (TCustomVirtualGrid) with
// the geometry of TVDGridLayout, answers keys and mouse gestures (focus,
// selection, resizing, expanding, sorting by header clicks) and runs the
// editing cycle with IVGCellEditLink editors.  It holds no cell contents:
// texts, hints, editability, editors and cell painting come from the host
// through the events below (all optional).
//
// Typical host set-up:
//   grid->Rows->AddChild(grid->Rows->Root) ... grid->MergeCells(...);
//   grid->OnGetCellText = [](ARow, ACol, QString& text) { ... };
//   grid->OnValueChanged = [](ARow, ACol, const QString& value) { ... };
class TVirtualDGrid : public QWidget, public TVDGridLayout {
  Q_OBJECT

 public:
  explicit TVirtualDGrid(QWidget* Parent = nullptr);
  ~TVirtualDGrid() override;

  // --- appearance ---
  bool FlatHeaders = false;
  TFillArea BackGround{0x00FFFFFF, 0x00FFFFFF, 0};
  TFillArea HeadersStyle{clBtnFace, 0x00808080, 0};
  TFillArea SelectionStyle{0x00F0CAA6, 0x00F0CAA6, 0};
  TDrawLines VertGridLines{0x00C0C0C0, 0x00FFFFFF, 0, 1, false};
  TDrawLines HorizGridLines{0x00C0C0C0, 0x00FFFFFF, 0, 1, false};
  TDrawLines VertTreeLines{0x00808080, 0, 0, 1, true};
  TDrawLines HorizTreeLines{0x00808080, 0, 0, 1, true};
  bool Editable = true;

  // --- events (the axes' OnNewItemSize are the row/column size events) ---
  std::function<PVGCellEditLink(PVirtualAxisItem ARow, PVirtualAxisItem ACol)> OnCreateEditor;
  std::function<bool(PVirtualAxisItem ARow, PVirtualAxisItem ACol)> OnGetAllowEditing;
  std::function<void(PVirtualAxisItem ARow, PVirtualAxisItem ACol)> OnEdit;
  std::function<void(PVirtualAxisItem ARow, PVirtualAxisItem ACol)> OnEdited;
  std::function<void(PVirtualAxisItem ARow, PVirtualAxisItem ACol)> OnEditCanceled;
  std::function<void(QPainter& ACanvas, QRect& ARect, PVirtualAxisItem ARow, PVirtualAxisItem ACol)> OnCellPaint;
  std::function<void(QPainter& TargetCanvas, PVirtualAxisItem ARow, PVirtualAxisItem ACol, QRect& CellRect)>
      OnBeforeCellPaint;
  std::function<void(QPainter& ACanvas, QRect& ARect, PVirtualAxisItem ARow, PVirtualAxisItem ACol)> OnCellTextPaint;
  // An image index (-1 none) and the list to take it from.
  std::function<int(QRect& ARect, PVirtualAxisItem ARow, PVirtualAxisItem ACol, const TVGImageList*& IL)> OnImage;
  std::function<void(PVirtualAxisItem ARow, PVirtualAxisItem ACol, QString& HintText)> OnGetCellHint;
  std::function<void(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)> OnMouseDown;
  std::function<void(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)> OnMouseUp;
  TNotifyEvent OnDblClick;
  TNotifyEvent OnFocusChanged;
  TNotifyEvent OnDelSelection;
  TNotifyEvent OnResized;
  std::function<void(PVirtualAxisItem AItem)> OnRowToggle;
  std::function<void(PVirtualAxisItem AItem)> OnColToggle;
  // Answers true when the host handled the wheel itself (the grid frames do).
  std::function<bool(int WheelDelta, Qt::KeyboardModifiers Shift)> OnMouseWheel;

  // --- editing cycle ---
  // Opens an editor on the cell (a covering merged cell's first cell);
  // true when an editor was prepared.
  bool StartEdit(PVirtualAxisItem Row, PVirtualAxisItem Col, bool AClear);
  // True when no editor is open afterwards.
  bool TryEndEdit();
  void CancelEdit();
  bool IsEditing() const { return HasState(gsEditing) || HasState(gsEditPrepared); }
  PVGCellEditLink Editor() const { return FEditor; }
  bool EditCellVisible() const { return FEditCellVisible; }

  void Clear() override;
  void Invalidate() override;
  void BeginBusy() override;
  void EndBusy() override;

  // Paints the grid with the given painter, the rows and columns that meet
  // Region (the whole grid when Region is empty); a merged cell that meets
  // it is painted whole, clipped.  The layout must be current.
  void PaintGrid(QPainter& P, const QRect& Region = QRect());
  // The update-geometries step: layout, visible items, scroll bar ranges and
  // positions, the open editor's place.  Run when the model, the geometry,
  // the scroll position or the edited cell changed; a change reported by the
  // model runs it from the event loop, and the paint event only when a
  // change is still pending.
  void UpdateGeometries();
  // Sends a key to the grid as if typed (the editor posts its moves this way).
  void HandleKey(int Key, Qt::KeyboardModifiers Modifiers, const QString& Text);

 protected:
  bool event(QEvent* E) override;
  void paintEvent(QPaintEvent* E) override;
  void resizeEvent(QResizeEvent* E) override;
  void keyPressEvent(QKeyEvent* E) override;
  void keyReleaseEvent(QKeyEvent* E) override;
  void mousePressEvent(QMouseEvent* E) override;
  void mouseMoveEvent(QMouseEvent* E) override;
  void mouseReleaseEvent(QMouseEvent* E) override;
  void mouseDoubleClickEvent(QMouseEvent* E) override;
  void wheelEvent(QWheelEvent* E) override;
  void focusOutEvent(QFocusEvent* E) override;
  void leaveEvent(QEvent* E) override;
  void hideEvent(QHideEvent* E) override;

  void CancelEditing() override;
  void DoResized() override;
  void ResetPointer() override;

 private:
  std::optional<TWaitCursor> Busy;  // between BeginBusy and EndBusy
  QScrollBar* FVertBar = nullptr;
  QScrollBar* FHorzBar = nullptr;
  bool FSyncingBars = false;
  uint64_t FScreenSignature = 0;   // ScreenSizesSignature() after the last layout
  uint64_t FPlacedGeneration = 0;  // LayoutGeneration() the bars and the editor were placed for
  bool FGeometriesScheduled = false;
  PVGCellEditLink FEditor;
  TVGMessage FPendingKey;
  bool FEditCellVisible = false;
  QRect FEditTextRect;
  QPoint FLastPos;
  QPoint FPressPos;
  uint8_t FHotColStates = 0;
  uint8_t FHotRowStates = 0;
  std::vector<TMergedCell*> FPaintMerged;
  TGridHint* FHint = nullptr;  // made at the first hint

  // input helpers (uVDrawGridInput.cpp)
  void MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, const QPoint& Pos);
  void UpdateGestureSelection(PVirtualAxisItem ToRow, PVirtualAxisItem ToCol);
  void ScrollIntoView(PVirtualAxisItem Item, bool IsColumn);
  bool MoveFocus(int Key, bool Shift);
  void MoveTab();
  void PageFocus(int Key, bool Ctrl);
  bool InGesture() const;
  void EndGestures();
  // The focus went from Old to Now; ends editing when it left the editor
  // for another control of the window.
  void EditorFocusChanged(QWidget* Old, QWidget* Now);

  // hint window (uVDrawGridHint.cpp)
  void ShowHint(const QPoint& Pos);
  void HideHint();
  // Hides the hint once the pointer leaves the rectangle it may rest in.
  void HintPointerMoved(const QPoint& Pos);

  // painting helpers (uVDrawGridPaint.cpp)
  struct TLine {
    PVirtualAxisItem Item;
    int Start;
  };
  // Lines [First, Last) of a line list.
  struct TSpan {
    size_t First;
    size_t Last;
  };
  // Shown, visible items from First laid out from Start up to Edge.
  std::vector<TLine> LinesOf(PVirtualAxisItem First, int Start, int Edge) const;
  // The lines that meet the band [From, To).
  static TSpan BandOf(const std::vector<TLine>& Lines, int From, int To);
  TGridRect MergedBounds(const TMergedCell* M, const std::vector<TLine>& RowLines, size_t I,
                         const std::vector<TLine>& ColLines, size_t J) const;
  bool LayoutPending() const;
  void PaintArea(QPainter& P, const TGridRect& Area, const std::vector<TLine>& RowLines, TSpan RowBand,
                 const std::vector<TLine>& ColLines, TSpan ColBand);
  void PaintCell(QPainter& P, PVirtualAxisItem Row, PVirtualAxisItem Col, const TGridRect& Rect);
  // The cell's rectangle less the tree indent of the main column or row.
  QRect CellTextRect(PVirtualAxisItem Row, PVirtualAxisItem Col, const QRect& CellRect) const;
  void TakeImage(QPainter* P, PVirtualAxisItem Row, PVirtualAxisItem Col, QRect& TextRect) const;
  void PaintRowHeaders(QPainter& P, const std::vector<TLine>& RowLines, TSpan Band, const TGridRect& Clip);
  void PaintColHeaders(QPainter& P, const std::vector<TLine>& ColLines, TSpan Band, const TGridRect& Clip);
  void PaintHeaderCell(QPainter& P, const QRect& R, PVirtualAxisItem Item);
  void PaintTreeLines(QPainter& P, PVirtualAxisItem Item, const QRect& R, bool Vertical);
  void PaintCorner(QPainter& P);
  void PaintFixedLines(QPainter& P);
  // Places the open editor over its cell's text rectangle, or hides it when
  // the cell is off screen or under the fixed lines (part of UpdateGeometries).
  void UpdateEditorGeometry();
  // After a paint: a prepared editor begins, the editor repaints and takes a
  // key typed before it opened.
  void ActivateEditor();
  // Geometry changed through the model: update it before the next paint.
  void ScheduleGeometries();
  void SyncScrollBars();
  void ScrollBarAction(bool IsColumn, int Action);
};
