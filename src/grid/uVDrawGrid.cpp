/*
 * Implements the grid widget's life cycle, editing cycle, scroll bars and geometry updates.
 * Editing runs in two steps: StartEdit prepares an editor (gsEditPrepared), ActivateEditor after
 * the next paint shows and begins it, and TryEndEdit or CancelEdit close it. UpdateGeometries lays
 * out, syncs the bars and places the editor; it runs on resize, after scroll bar actions, from a
 * zero-delay timer set by Invalidate, and from a paint when LayoutPending finds a change not yet
 * applied.
 */
#include "grid/uVDrawGrid.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include "grid/uVGImages.h"

// Right and Bottom are edges, so Left 10 and Right 30 give width 20.
QRect ToQRect(const TGridRect& R) { return QRect(R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top); }

TVirtualDGrid::TVirtualDGrid(QWidget* Parent) : QWidget(Parent) {
  (void)GridUtilityImages();  // the image strip is built once, here
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  FVertBar = new QScrollBar(Qt::Vertical, this);
  FHorzBar = new QScrollBar(Qt::Horizontal, this);
  FVertBar->hide();
  FHorzBar->hide();
  FVertBar->setFocusPolicy(Qt::NoFocus);
  FHorzBar->setFocusPolicy(Qt::NoFocus);
  connect(FVertBar, &QScrollBar::actionTriggered, this, [this](int action) { ScrollBarAction(false, action); });
  connect(FHorzBar, &QScrollBar::actionTriggered, this, [this](int action) { ScrollBarAction(true, action); });
  SetClientSize(width(), height());
  // Application-wide focus changes are watched so that leaving the editor for another control ends
  // editing.
  connect(qApp, &QApplication::focusChanged, this,
          [this](QWidget* Old, QWidget* Now) { EditorFocusChanged(Old, Now); });
}

TVirtualDGrid::~TVirtualDGrid() { FEditor.reset(); }

void TVirtualDGrid::BeginBusy() { Busy.emplace(); }
void TVirtualDGrid::EndBusy() { Busy.reset(); }

void TVirtualDGrid::Clear() {
  TVDGridLayout::Clear();
  update();
}

void TVirtualDGrid::CancelEditing() {
  CancelEdit();
  FEditor.reset();
  EditRow = EditCol = nullptr;
  ExcludeState(gsEditPrepared);
  ExcludeState(gsEditing);
  ExcludeState(gsKeyPending);
}

void TVirtualDGrid::DoResized() {
  if (OnResized) OnResized();
}

void TVirtualDGrid::ResetPointer() { FLastPos = FPressPos = QPoint(0, 0); }

// --- editing cycle ---

bool TVirtualDGrid::StartEdit(PVirtualAxisItem Row, PVirtualAxisItem Col, bool AClear) {
  // Null and root items are refused; a merged cell is redirected to its first cell before the
  // editing check, so every part of it opens the same editor.
  if (!Row || !Col || Row == Rows->Root || Col == Cols->Root) return false;
  if (TMergedCell* merged = GetMergedCell(Row, Col)) {
    Row = merged->FirstRow;
    Col = merged->FirstCol;
  }
  if (IsEditing()) return false;
  const bool allowed = OnGetAllowEditing ? OnGetAllowEditing(Row, Col) : Editable;
  if (!allowed) return false;
  if (OnEdit) OnEdit(Row, Col);
  IncludeState(gsEditPrepared);
  EditRow = Row;
  EditCol = Col;
  // Without OnCreateEditor a default TVGCellEditLink is made; a host factory returning null undoes
  // the preparation and reports false.
  FEditor = OnCreateEditor ? OnCreateEditor(Row, Col) : std::make_shared<TVGCellEditLink>();
  if (!FEditor) {
    ExcludeState(gsEditPrepared);
    EditRow = EditCol = nullptr;
    return false;
  }
  FEditor->PrepareEdit(this, EditRow, EditCol, AClear);
  FEditor->SetBounds(ToQRect(GetCellRect(EditRow, EditCol)));
  // Both gsEditPrepared and gsEditing are set now; the editor is shown and begun only by
  // ActivateEditor after the next paint.
  IncludeState(gsEditing);
  UpdateEditorGeometry();
  update();
  return true;
}

bool TVirtualDGrid::TryEndEdit() {
  if (!HasState(gsEditing) || !FEditor) return true;
  // gsEditing is cleared during EndEdit, so a call that re-enters meanwhile returns at once; it is
  // restored when the editor refuses, leaving it open.
  ExcludeState(gsEditing);
  if (!FEditor->EndEdit()) {
    IncludeState(gsEditing);
    return false;
  }
  if (OnEdited) OnEdited(EditRow, EditCol);
  EditRow = EditCol = nullptr;
  ExcludeState(gsEditPrepared);
  ExcludeState(gsKeyPending);
  FEditor.reset();
  update();
  return true;
}

void TVirtualDGrid::CancelEdit() {
  if (!HasState(gsEditing) || !FEditor) return;
  // An editor refusing to cancel leaves everything open; unlike TryEndEdit the editor object is
  // kept, and CancelEditing resets it.
  if (!FEditor->CancelEdit()) return;
  if (OnEditCanceled) OnEditCanceled(EditRow, EditCol);
  EditRow = EditCol = nullptr;
  ExcludeState(gsEditPrepared);
  ExcludeState(gsEditing);
  ExcludeState(gsKeyPending);
  update();
}

void TVirtualDGrid::UpdateEditorGeometry() {
  if (!FEditor || !EditRow || !EditCol) {
    FEditCellVisible = false;
    return;
  }
  const TGridRect cell = GetDrawnCellRect(EditRow, EditCol);
  FEditCellVisible = false;
  // A cell of zero or negative width is not drawn, and the editor then stays hidden.
  if (cell.Right > cell.Left) {
    // An editor partly under the fixed rows or columns (or the headers) stays hidden.
    const TGridRect scroll = ScrollArea();
    const bool inScrollArea = !IsFixedRow(EditRow) && !IsFixedCol(EditCol);
    // The cell must start inside the data area and, in the scrolling part, at least
    // FixedLineOverlap past the scroll area's start; for fixed rows or columns only the data area
    // counts.
    FEditCellVisible = cell.Left >= DataLeft() && cell.Top >= DataTop() &&
                       (!inScrollArea ||
                        (cell.Left >= scroll.Left + FixedLineOverlap() && cell.Top >= scroll.Top + FixedLineOverlap()));
    FEditTextRect = CellTextRect(EditRow, EditCol, ToQRect(cell));
    TakeImage(nullptr, EditRow, EditCol, FEditTextRect);
  }
  if (HasState(gsEditPrepared)) return;  // placed when it begins, after the next paint
  FEditor->Show(FEditCellVisible);
  if (FEditCellVisible && FEditor->GetBounds() != FEditTextRect) FEditor->SetBounds(FEditTextRect);
}

void TVirtualDGrid::ActivateEditor() {
  if (!FEditor) return;
  if (HasState(gsEditPrepared)) {
    FEditor->Show(FEditCellVisible);
    if (FEditCellVisible) FEditor->SetBounds(FEditTextRect);
    ExcludeState(gsEditPrepared);
    IncludeState(gsEditing);
    FEditor->BeginEdit();
    if (!FEditCellVisible) FEditor->Show(false);
  }
  FEditor->ProcessMessage(TVGMessage{QEvent::UpdateRequest, 0, Qt::NoModifier, QString()});
  // A key typed while the editor was only prepared is replayed once, after the repaint message.
  if (HasState(gsKeyPending)) {
    ExcludeState(gsKeyPending);
    FEditor->ProcessMessage(FPendingKey);
  }
}

// --- window events ---

bool TVirtualDGrid::event(QEvent* E) {
  if (E->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(E);
    // Tab and Backtab go straight to keyPressEvent; QWidget::event would otherwise use them to
    // move the focus to the next widget.
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
      keyPressEvent(key);
      return true;
    }
  } else if (E->type() == QEvent::ToolTip) {
    ShowHint(static_cast<QHelpEvent*>(E)->pos());
    return true;
  }
  return QWidget::event(E);
}

void TVirtualDGrid::paintEvent(QPaintEvent* E) {
  // Safety net for changes made without notice: lay out only when something
  // is pending, never on every paint.
  if (LayoutPending()) UpdateGeometries();
  {
    QPainter p(this);
    PaintGrid(p, E->rect());
  }
  // Runs after the painter is closed, so a prepared editor begins once its cell has been drawn.
  ActivateEditor();
}

bool TVirtualDGrid::LayoutPending() const {
  // Pending when a layout or scroll state is set, the layout generation moved since the last
  // placing, or item sizes on screen changed without notice.
  return HasState(gsLayoutChanged) || HasState(gsScrollChanged) || LayoutGeneration() != FPlacedGeneration ||
         ScreenSizesSignature() != FScreenSignature;
}

void TVirtualDGrid::UpdateGeometries() {
  // Cleared first, so a timer already queued does nothing once this has run.
  FGeometriesScheduled = false;
  if (ScreenSizesSignature() != FScreenSignature) IncludeState(gsLayoutChanged);  // an item resized without notice
  SyncScrollBars();
  FScreenSignature = ScreenSizesSignature();
  UpdateEditorGeometry();
  FPlacedGeneration = LayoutGeneration();
}

void TVirtualDGrid::Invalidate() {
  ScheduleGeometries();
  update();
}

void TVirtualDGrid::ScheduleGeometries() {
  // Repeated Invalidate calls share one zero-delay run, which is skipped if UpdateGeometries
  // already ran or nothing is pending.
  if (FGeometriesScheduled) return;
  FGeometriesScheduled = true;
  QTimer::singleShot(0, this, [this] {
    if (FGeometriesScheduled && LayoutPending()) UpdateGeometries();
    FGeometriesScheduled = false;
  });
}

void TVirtualDGrid::resizeEvent(QResizeEvent*) {
  UpdateGeometries();
  update();
}

void TVirtualDGrid::focusOutEvent(QFocusEvent* E) {
  QWidget* now = QApplication::focusWidget();
  // Editing ends only when the focus went outside the grid and its children; focus moving into the
  // editor keeps it open.
  if (!now || !isAncestorOf(now)) TryEndEdit();
  QWidget::focusOutEvent(E);
}

// The editor is part of the grid: the focus going from it to another control
// of the window is the grid losing the focus, and the edited text is stored.
// A message box or a popup (another window) leaves the editor open.
void TVirtualDGrid::EditorFocusChanged(QWidget* Old, QWidget* Now) {
  // Acts only while editing, when the focus leaves a child of the grid for a widget outside it in
  // the same window.
  if (!HasState(gsEditing) || !Old || !Now || Old == this || !isAncestorOf(Old)) return;
  if (Now == this || isAncestorOf(Now) || Now->window() != window()) return;
  if (!TryEndEdit() && FEditor) FEditor->BeginEdit();  // refused: the editor keeps the focus
}

void TVirtualDGrid::leaveEvent(QEvent* E) {
  HideHint();
  QWidget::leaveEvent(E);
}

void TVirtualDGrid::hideEvent(QHideEvent* E) {
  HideHint();
  QWidget::hideEvent(E);
}

void TVirtualDGrid::wheelEvent(QWheelEvent* E) {
  const int delta = E->angleDelta().y();
  E->accept();
  HideHint();
  if (OnMouseWheel && OnMouseWheel(delta, E->modifiers())) {
    update();
    return;
  }
  if (delta != 0) WheelScroll(delta < 0);
}

// --- scroll bars ---

void TVirtualDGrid::SyncScrollBars() {
  if (FSyncingBars) return;
  FSyncingBars = true;
  // Showing one bar shrinks the client area, which may make the other bar needed, so a second pass
  // lays out again; the loop stops once the bars' visibility matches what the layout asks.
  for (int pass = 0; pass < 2; ++pass) {
    const int w = width() - (FVertBar->isVisibleTo(this) ? FVertBar->sizeHint().width() : 0);
    const int h = height() - (FHorzBar->isVisibleTo(this) ? FHorzBar->sizeHint().height() : 0);
    if (w != ClientWidth() || h != ClientHeight()) SetClientSize(w, h);
    EnsureLayout(pass > 0);  // a scroll bar shown or hidden changes the ranges
    const bool vert = VertScroll().BarNeeded, horz = HorzScroll().BarNeeded;
    if (vert == FVertBar->isVisibleTo(this) && horz == FHorzBar->isVisibleTo(this)) break;
    FVertBar->setVisible(vert);
    FHorzBar->setVisible(horz);
  }
  const int vw = FVertBar->sizeHint().width(), hh = FHorzBar->sizeHint().height();
  FVertBar->setGeometry(width() - vw, 0, vw, ClientHeight());
  FHorzBar->setGeometry(0, height() - hh, ClientWidth(), hh);
  {
    const QSignalBlocker b1(FVertBar), b2(FHorzBar);
    // The range is Positions + 2; the page step is the span of scroll items on screen, at least 1,
    // so first index 10 and last 30 give 20.
    FVertBar->setRange(0, VertScroll().Positions + 2);
    FVertBar->setValue(ScrollBarPosition(false));
    FVertBar->setPageStep(std::max(1, (LastScrollRow() && FirstScrollRow())
                                          ? LastScrollRow()->AbsoluteIndex - FirstScrollRow()->AbsoluteIndex
                                          : 1));
    FHorzBar->setRange(0, HorzScroll().Positions + 2);
    FHorzBar->setValue(ScrollBarPosition(true));
    FHorzBar->setPageStep(std::max(1, (LastScrollCol() && FirstScrollCol())
                                          ? LastScrollCol()->AbsoluteIndex - FirstScrollCol()->AbsoluteIndex
                                          : 1));
  }
  FSyncingBars = false;
}

void TVirtualDGrid::ScrollBarAction(bool IsColumn, int Action) {
  QScrollBar* bar = IsColumn ? FHorzBar : FVertBar;
  TVirtualGridAxis* axis = IsColumn ? Cols : Rows;
  switch (Action) {
    case QAbstractSlider::SliderSingleStepAdd: ScrollStep(IsColumn, ssLineForward); break;
    case QAbstractSlider::SliderSingleStepSub: ScrollStep(IsColumn, ssLineBack); break;
    case QAbstractSlider::SliderPageStepAdd: ScrollStep(IsColumn, ssPageForward); break;
    case QAbstractSlider::SliderPageStepSub: ScrollStep(IsColumn, ssPageBack); break;
    case QAbstractSlider::SliderToMinimum: ScrollStep(IsColumn, ssHome); break;
    case QAbstractSlider::SliderToMaximum: ScrollStep(IsColumn, ssEnd); break;
    case QAbstractSlider::SliderMove: {
      // The thumb counts scrollable items; the offset counts from the first item.
      ScrollStep(IsColumn, ssThumb, bar->sliderPosition() + FixedCount(axis));
      break;
    }
    default: break;
  }
  UpdateGeometries();
  update();
}
