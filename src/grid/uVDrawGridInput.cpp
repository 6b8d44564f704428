// Keyboard and mouse handling of the drawing grid.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include "grid/uVDrawGrid.h"

namespace {

// Keys that leave a cell alone instead of opening its editor.
bool OpensEditor(int Key, Qt::KeyboardModifiers Mods, const QString& Text) {
  // Any held Ctrl, Alt or Meta returns false, so shortcuts such as Ctrl+C never start an edit;
  // Delete and Backspace return true with no text, and any other key returns true only when its
  // first character is printable.
  if (Mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  if (Key == Qt::Key_Delete || Key == Qt::Key_Backspace) return true;
  return !Text.isEmpty() && Text[0].isPrint();
}

// Both items must be non-null; they are ordered by AbsoluteIndex, and on a tie Earlier returns A
// and Later returns B.
PVirtualAxisItem Earlier(PVirtualAxisItem A, PVirtualAxisItem B) {
  return A->AbsoluteIndex <= B->AbsoluteIndex ? A : B;
}
PVirtualAxisItem Later(PVirtualAxisItem A, PVirtualAxisItem B) { return A->AbsoluteIndex <= B->AbsoluteIndex ? B : A; }

}  // namespace

// Only the three selecting states count; a column or row resize in progress is not a gesture here.
bool TVirtualDGrid::InGesture() const {
  return HasState(gsSelectingCells) || HasState(gsSelectingCols) || HasState(gsSelectingRows);
}

// Clears the selecting and sizing states together; gsEditing and the other states stay as they
// were.
void TVirtualDGrid::EndGestures() {
  for (TGridState s : {gsSelectingCells, gsSelectingCols, gsSelectingRows, gsSizingCol, gsSizingRow}) ExcludeState(s);
}

// Rebuilds the selection of the running gesture from the anchor to the given
// cell; merged cells at either end contribute their whole span.
void TVirtualDGrid::UpdateGestureSelection(PVirtualAxisItem ToRow, PVirtualAxisItem ToCol) {
  // The selection is left unchanged when either end of the rectangle is missing.
  if (!AnchorRow || !AnchorCol || !ToRow || !ToCol) return;
  PVirtualAxisItem r1 = Earlier(AnchorRow, ToRow), r2 = Later(AnchorRow, ToRow);
  PVirtualAxisItem c1 = Earlier(AnchorCol, ToCol), c2 = Later(AnchorCol, ToCol);
  // Only the merged cells at the two ends widen the rectangle: an anchor on row 3 of a merge over
  // rows 2..4, dragged to row 6, gives rows 2..6.
  for (TMergedCell* m : {GetMergedCell(AnchorRow, AnchorCol), GetMergedCell(ToRow, ToCol)}) {
    if (!m) continue;
    r1 = Earlier(r1, m->FirstRow);
    c1 = Earlier(c1, m->FirstCol);
    r2 = Later(r2, m->LastRow);
    c2 = Later(c2, m->LastCol);
  }
  // Root is the header item; a rectangle that reaches the header on an axis is not applied for a
  // gesture that needs that axis.
  const bool rowsOk = r1 != Rows->Root && r2 != Rows->Root;
  const bool colsOk = c1 != Cols->Root && c2 != Cols->Root;
  // The cell gesture needs both axes inside the data; column and row gestures clear the selection
  // and then select only their own axis range.
  if (HasState(gsSelectingCells) && rowsOk && colsOk) {
    SelectCells(r1, c1, c2, r2);
  } else if (HasState(gsSelectingCols) && colsOk) {
    ClearSelection();
    Cols->SelectRange(c1, c2, true);
  } else if (HasState(gsSelectingRows) && rowsOk) {
    ClearSelection();
    Rows->SelectRange(r1, r2, true);
  }
}

// Lines the item up with the scrolled area on the axis given by IsColumn; EnsureLayout is called
// first so that the first scroll item and the ranges are current.
void TVirtualDGrid::ScrollIntoView(PVirtualAxisItem Item, bool IsColumn) {
  TVirtualGridAxis* axis = IsColumn ? Cols : Rows;
  // Null items, the header Root and fixed items never scroll, so there is nothing to do for them.
  if (!Item || Item == axis->Root || (IsColumn ? IsFixedCol(Item) : IsFixedRow(Item))) return;
  EnsureLayout();
  // Returns 1 when the item ends inside the client area, 0 when it is cut by the far edge, and -1
  // when the walk from the first scroll item never meets it.
  auto fullyShown = [&]() {
    // Layout is refreshed on every call because the stepping loop below changes the scroll offset,
    // and with it the first scroll item.
    EnsureLayout();
    const TGridRect area = ScrollArea();
    // Positions follow GetCellRect: each item takes Size pixels plus one grid line, starting one
    // pixel past the area edge.
    int pos = (IsColumn ? area.Left : area.Top) + 1;
    const int edge = IsColumn ? ClientWidth() : ClientHeight();
    for (PVirtualAxisItem i = IsColumn ? FirstScrollCol() : FirstScrollRow(); i; i = TVirtualGridAxis::NextShown(i)) {
      if (!i->Has(asVisible)) continue;
      // Example: with area.Left 100, a first item of 50 starts at 101, the next starts at 152, and
      // a 60-pixel item there is fully shown when 212 <= ClientWidth.
      if (i == Item) return pos + i->Size <= edge ? 1 : 0;
      pos += i->Size + 1;
    }
    return -1;  // before the first scrollable item (or hidden)
  };
  int state = fullyShown();
  if (state == 1) return;
  PVirtualAxisItem first = IsColumn ? FirstScrollCol() : FirstScrollRow();
  // For an item before the first shown one, the offset is computed directly as the pixels of all
  // earlier visible items minus the fixed extent, so the item becomes the first scrolled one.
  if (state == -1 && (!first || Item->AbsoluteIndex < first->AbsoluteIndex)) {
    int offset = 0;
    for (PVirtualAxisItem i = axis->GetFirst(); i && i != Item; i = TVirtualGridAxis::NextShown(i))
      if (i->Has(asVisible)) offset += i->Size + 1;
    offset -= axis->GetFixedExtent();
    if (IsColumn)
      SetScrollX(ClampOffset(true, offset));
    else
      SetScrollY(ClampOffset(false, offset));
    return;
  }
  // Otherwise the grid scrolls forward one line at a time until the item is fully shown; the loop
  // stops when the offset stops changing at the end of the range, or after 100000 steps.
  for (int guard = 0; guard < 100000 && fullyShown() != 1; ++guard) {
    const int before = IsColumn ? ScrollX() : ScrollY();
    const int next = StepOffset(IsColumn, ssLineForward);
    if (next == before) break;
    if (IsColumn)
      SetScrollX(next);
    else
      SetScrollY(next);
  }
}

// cmNextCell moves right and wraps to the first column of the next row; when there is no next
// cell, focus goes to the next widget and the grid focus stays where it is.
void TVirtualDGrid::MoveTab() {
  const TCellTarget target = MoveCursor(cmNextCell, FocusedRow, FocusedCol);
  if (!target.Found) {
    focusNextChild();  // the last cell of the grid
    return;
  }
  FocusedRow = target.Row;
  FocusedCol = target.Col;
  // After a wrap the horizontal scroll is reset so the first column is on screen.
  if (target.Wrapped) SetScrollX(0);
}

// Returns false only when the running edit cannot be ended; in that case the focus and the
// selection stay as they are.
bool TVirtualDGrid::MoveFocus(int Key, bool Shift) {
  const bool horizontal = Key == Qt::Key_Left || Key == Qt::Key_Right;
  const bool forward = Key == Qt::Key_Right || Key == Qt::Key_Down;
  if (!TryEndEdit()) return false;
  // Shift with an arrow that crosses a running row or column gesture turns it into a cell gesture
  // anchored at the focused cell. Without that crossing the selection is cleared, and HandleKey
  // rebuilds it from the anchor while a gesture runs.
  const TGridState otherGesture = horizontal ? gsSelectingRows : gsSelectingCols;
  if (Shift && HasState(otherGesture)) {
    ExcludeState(otherGesture);
    IncludeState(gsSelectingCells);
    AnchorRow = FocusedRow;
    AnchorCol = FocusedCol;
  } else {
    ClearSelection();
  }
  const TCursorMove move = horizontal ? (forward ? cmRight : cmLeft) : (forward ? cmDown : cmUp);
  const TCellTarget target = MoveCursor(move, FocusedRow, FocusedCol);
  // At the edge of the axis no target is found and the focus stays where it is.
  if (target.Found) {
    FocusedRow = target.Row;
    FocusedCol = target.Col;
  }
  return true;
}

// Ctrl pages columns instead of rows. The target is taken from the first and last scroll items
// before scrolling, so EnsureLayout must run first.
void TVirtualDGrid::PageFocus(int Key, bool Ctrl) {
  const bool back = Key == Qt::Key_PageUp;
  EnsureLayout();
  const TCellTarget target = MoveCursor(
      Ctrl ? (back ? cmPageBackCols : cmPageForwardCols) : (back ? cmPageBack : cmPageForward), FocusedRow, FocusedCol);
  if (!target.Found) return;
  ScrollStep(Ctrl, back ? ssPageBack : ssPageForward);
  FocusedRow = target.Row;
  FocusedCol = target.Col;
}

void TVirtualDGrid::keyPressEvent(QKeyEvent* E) {
  // An ignored event goes on to the parent widget.
  if (!isVisible()) {  // a grid nobody sees changes nothing
    E->ignore();
    return;
  }
  E->accept();
  // Any key press hides the cell hint.
  HideHint();
  HandleKey(E->key(), E->modifiers(), E->text());
}

void TVirtualDGrid::HandleKey(int Key, Qt::KeyboardModifiers Mods, const QString& Text) {
  const bool shift = Mods & Qt::ShiftModifier;
  const bool ctrl = Mods & Qt::ControlModifier;
  // A missing focus falls back to the first visible column and row; on an empty axis it can still
  // be null.
  if (!FocusedCol || !FocusedRow) {
    if (!FocusedCol) FocusedCol = FirstVisibleItem(Cols);
    if (!FocusedRow) FocusedRow = FirstVisibleItem(Rows);
  }
  // The old focus is kept to decide, at the end, which axes scroll and whether OnFocusChanged
  // fires.
  const PVirtualAxisItem oldRow = FocusedRow, oldCol = FocusedCol;
  static const int editorKeys[] = {Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_End, Qt::Key_Home,
                                   Qt::Key_Left,   Qt::Key_Right,    Qt::Key_Up,  Qt::Key_Down};
  // With Ctrl held, navigation keys go to an editor that wants keys instead of moving the grid
  // focus.
  if (ctrl && HasState(gsEditing) && FEditor && FEditor->GetWantsKeys() &&
      std::find(std::begin(editorKeys), std::end(editorKeys), Key) != std::end(editorKeys)) {
    FEditor->ProcessMessage(TVGMessage{QEvent::KeyPress, Key, Mods, Text});
    return;
  }
  // Set after paging so both axes scroll even if the focused items did not change.
  bool jumped = false;
  switch (Key) {
    case Qt::Key_Escape:
    case Qt::Key_Cancel: CancelEdit(); break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      ClearSelection();
      if (TryEndEdit()) MoveTab();
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F2:
      // Not editing: StartEdit is called with false, and an End key press is kept in FPendingKey
      // with gsKeyPending set. While editing, Return or Enter (not F2) refocuses the edit cell,
      // scrolls its row in when the editor is hidden, and passes the key with the text "\r" to the
      // editor.
      if (!IsEditing()) {
        ClearSelection();
        if (StartEdit(FocusedRow, FocusedCol, false)) {
          FPendingKey = TVGMessage{QEvent::KeyPress, Qt::Key_End, Qt::NoModifier, QString()};
          IncludeState(gsKeyPending);
          update();
        }
      } else if (Key != Qt::Key_F2 && FEditor) {
        FocusedRow = EditRow;
        FocusedCol = EditCol;
        if (!FEditor->IsVisible()) ScrollIntoView(EditRow, false);
        FEditor->ProcessMessage(TVGMessage{QEvent::KeyPress, Key, Qt::NoModifier, QStringLiteral("\r")});
      }
      break;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: MoveFocus(Key, shift); break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      if (TryEndEdit()) {
        PageFocus(Key, ctrl);
        jumped = true;
      }
      break;
    case Qt::Key_Shift:
      // Shift alone starts a gesture anchored at the focused cell. Its kind follows the current
      // selection: only columns selected gives a column gesture, only rows a row gesture, and
      // anything else, including both, a cell gesture.
      if (!IsEditing() && !InGesture()) {
        AnchorRow = FocusedRow;
        AnchorCol = FocusedCol;
        const bool cols = Cols->SelectedCount() > 0, rows = Rows->SelectedCount() > 0;
        IncludeState(cols && !rows ? gsSelectingCols : (rows && !cols ? gsSelectingRows : gsSelectingCells));
      }
      break;
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta: break;
    case Qt::Key_Insert:
      // Ctrl+Insert copies only when something is selected; Shift+Insert pastes.
      if (ctrl && (Rows->SelectedCount() > 0 || Cols->SelectedCount() > 0))
        DoCopyToClipBoard();
      else if (shift)
        DoPasteFromClipBoard();
      break;
    default:
      if (ctrl && Key == Qt::Key_C) {  // the desktop's usual copy and paste keys
        if (Rows->SelectedCount() > 0 || Cols->SelectedCount() > 0) DoCopyToClipBoard();
        break;
      }
      if (ctrl && Key == Qt::Key_V) {
        DoPasteFromClipBoard();
        break;
      }
      // Delete with more than one selected cell and the focus inside the selection goes to
      // OnDelSelection; for example, 1 row times 2 columns is 2. Otherwise Delete falls through
      // and opens the editor.
      if (Key == Qt::Key_Delete && Rows->SelectedCount() * Cols->SelectedCount() > 1 &&
          TVirtualGridAxis::IsSelected(FocusedRow) && TVirtualGridAxis::IsSelected(FocusedCol) && OnDelSelection) {
        OnDelSelection();
        break;
      }
      if (!IsEditing() && OpensEditor(Key, Mods, Text)) {
        ClearSelection();
        // The key that opened the editor is kept in FPendingKey, with gsKeyPending set.
        if (StartEdit(FocusedRow, FocusedCol, true)) {
          FPendingKey = TVGMessage{QEvent::KeyPress, Key, Mods, Text};
          IncludeState(gsKeyPending);
        }
      }
      break;
  }
  // After any key except Shift, the running gesture is rebuilt from the anchor to the new focus.
  if (InGesture() && Key != Qt::Key_Shift) UpdateGestureSelection(FocusedRow, FocusedCol);
  // Each axis scrolls only when its focus moved or a page jump happened.
  if (FocusedRow != oldRow || jumped) ScrollIntoView(FocusedRow, false);
  if (FocusedCol != oldCol || jumped) ScrollIntoView(FocusedCol, true);
  update();
  if ((FocusedRow != oldRow || FocusedCol != oldCol) && OnFocusChanged) OnFocusChanged();
}

void TVirtualDGrid::keyReleaseEvent(QKeyEvent* E) {
  // A released Shift, or any key released without Shift held, ends the selecting gestures; sizing
  // states are not touched.
  if (!(E->modifiers() & Qt::ShiftModifier) || E->key() == Qt::Key_Shift) {
    ExcludeState(gsSelectingCells);
    ExcludeState(gsSelectingCols);
    ExcludeState(gsSelectingRows);
  }
  E->accept();
}

// --- mouse ---

void TVirtualDGrid::mousePressEvent(QMouseEvent* E) { MouseDown(E->button(), E->modifiers(), E->position().toPoint()); }

void TVirtualDGrid::MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, const QPoint& Pos) {
  // FLastPos is the base for the pixel deltas of a resize in mouseMoveEvent and is the position
  // that mouseReleaseEvent tests.
  FLastPos = FPressPos = Pos;
  HideHint();
  // ClickAt decides the action; Alt turns a border press into a resize.
  const TClickTarget click = ClickAt(Pos.x(), Pos.y(), Shift & Qt::AltModifier, Button == Qt::LeftButton);
  HotCol = click.Hit.Col;
  HotRow = click.Hit.Row;
  setFocus(Qt::MouseFocusReason);
  // When a press on another cell cannot end the edit, handling stops here, after the hot items and
  // keyboard focus have already been taken.
  if (HasState(gsEditing) && (click.Row != EditRow || click.Col != EditCol) && !TryEndEdit()) return;
  const PVirtualAxisItem oldRow = FocusedRow, oldCol = FocusedCol;
  EndGestures();
  IncludeState(gsDirty);
  // The hot items' states at press time are kept so the release can check asWholeLine as it was
  // then.
  FHotColStates = HotCol ? HotCol->States : 0;
  FHotRowStates = HotRow ? HotRow->States : 0;
  if (click.MovesFocus) {
    // The focus and anchor go to the merged cell's first cell when the click lands in a merge.
    FocusedRow = AnchorRow = click.Row;
    FocusedCol = AnchorCol = click.Col;
  }
  switch (click.Action) {
    case caSelectCells:
      IncludeState(gsSelectingCells);
      UpdateGestureSelection(HotRow, HotCol);
      break;
    case caSizeCol:
    case caSizeRow:
      AnchorRow = HotRow;
      AnchorCol = HotCol;
      // A press on a fixed-size item still becomes hot but sets no sizing state, so dragging does
      // nothing.
      if (!click.SizeLocked) IncludeState(click.Action == caSizeCol ? gsSizingCol : gsSizingRow);
      break;
    case caSelectCols:
      IncludeState(gsSelectingCols);
      // A column header press focuses the first visible row and selects columns from the anchor;
      // when there are no rows, only the clicked column is selected.
      FocusedRow = AnchorRow = click.HeaderFocus;
      UpdateGestureSelection(FocusedRow ? FocusedRow : Rows->Root, HotCol);
      if (!FocusedRow) {
        ClearSelection();
        Cols->SelectItem(HotCol, true);
      }
      break;
    case caSelectRows:
      IncludeState(gsSelectingRows);
      FocusedCol = AnchorCol = click.HeaderFocus;
      UpdateGestureSelection(HotRow, FocusedCol ? FocusedCol : Cols->Root);
      if (!FocusedCol) {
        ClearSelection();
        Rows->SelectItem(HotRow, true);
      }
      break;
    case caToggleRow:
      // The toggle handler runs before the expanded state flips.
      if (OnRowToggle) OnRowToggle(HotRow);
      Rows->SetExpanded(HotRow, !HotRow->Has(asExpanded));
      break;
    case caToggleCol:
      if (OnColToggle) OnColToggle(HotCol);
      Cols->SetExpanded(HotCol, !HotCol->Has(asExpanded));
      break;
    case caNone: break;
  }
  if (OnMouseDown) OnMouseDown(Button, Shift, Pos.x(), Pos.y());
  update();
  if ((FocusedRow != oldRow || FocusedCol != oldCol) && OnFocusChanged) OnFocusChanged();
}

void TVirtualDGrid::mouseMoveEvent(QMouseEvent* E) {
  const QPoint pos = E->position().toPoint();
  // The hint hides once the pointer leaves the rectangle it may stay in.
  HintPointerMoved(pos);
  THitInfo hit = HitTest(pos.x(), pos.y());
  const PVirtualAxisItem oldRow = FocusedRow, oldCol = FocusedCol;
  const bool leftHeld = E->buttons() & Qt::LeftButton;
  const bool alt = E->modifiers() & Qt::AltModifier;
  Qt::CursorShape cursor = Qt::ArrowCursor;
  if (InGesture() && leftHeld) {
    // Near the edges of the scrollable area the grid scrolls one line.
    const TGridRect area = ScrollArea();
    // While dragging within 8 pixels of the right edge on the last scroll column, the grid scrolls
    // one column and the target moves to the next column, so the selection grows on each move
    // event.
    if (hit.Col && hit.Col == LastScrollCol() && pos.x() > ClientWidth() - 8) {
      ScrollStep(true, ssLineForward);
      if (PVirtualAxisItem n = NextVisibleItem(hit.Col)) hit.Col = n;
    } else if (hit.Col && hit.Col == FirstScrollCol() && pos.x() < area.Left + 8 && ScrollX() > 0) {
      ScrollStep(true, ssLineBack);
      if (PVirtualAxisItem p = PrevVisibleItem(Cols, hit.Col)) hit.Col = p;
    }
    if (hit.Row && hit.Row == LastScrollRow() && pos.y() > ClientHeight() - 8) {
      ScrollStep(false, ssLineForward);
      if (PVirtualAxisItem n = NextVisibleItem(hit.Row)) hit.Row = n;
    } else if (hit.Row && hit.Row == FirstScrollRow() && pos.y() < area.Top + 8 && ScrollY() > 0) {
      ScrollStep(false, ssLineBack);
      if (PVirtualAxisItem p = PrevVisibleItem(Rows, hit.Row)) hit.Row = p;
    }
    // Over a header the gesture keeps the last data item of that axis.
    PVirtualAxisItem row = (hit.Row && hit.Row != Rows->Root) ? hit.Row : HotRow;
    PVirtualAxisItem col = (hit.Col && hit.Col != Cols->Root) ? hit.Col : HotCol;
    // A column gesture keeps the focused row and a row gesture keeps the focused column, so the
    // rectangle spans only its own axis.
    if (HasState(gsSelectingCols)) row = FocusedRow;
    if (HasState(gsSelectingRows)) col = FocusedCol;
    // Without an item, the anchor is used, so the rectangle collapses to the anchor on that axis.
    UpdateGestureSelection(row ? row : AnchorRow, col ? col : AnchorCol);
    if (HasState(gsSelectingCols)) {
      if (col && col != Cols->Root) FocusedCol = col;
    } else if (HasState(gsSelectingRows)) {
      if (row && row != Rows->Root) FocusedRow = row;
    } else if (row && col && row != Rows->Root && col != Cols->Root) {
      FocusedRow = row;
      FocusedCol = col;
    }
    // The hot items follow the gesture target rather than the header under the pointer.
    hit.Row = row;
    hit.Col = col;
  } else if ((HasState(gsSizingCol) || HasState(gsSizingRow)) && leftHeld) {
    if (HasState(gsSizingCol) && AnchorCol) {
      // The size follows the pointer delta since the last move: size 80 with the pointer moving
      // from 300 to 312 gives 92, and it never drops below 0.
      Cols->SetItemSize(AnchorCol, std::max(0, AnchorCol->Size + pos.x() - FLastPos.x()));
      cursor = Qt::SplitHCursor;
    } else if (AnchorRow) {
      Rows->SetItemSize(AnchorRow, std::max(0, AnchorRow->Size + pos.y() - FLastPos.y()));
      cursor = Qt::SplitVCursor;
    }
  } else if (hit.Code == htColBorder && (alt || hit.Row == Rows->Root) && !hit.Col->Has(asFixedSize)) {
    cursor = Qt::SplitHCursor;
  } else if (hit.Code == htRowBorder && (alt || hit.Col == Cols->Root) && !hit.Row->Has(asFixedSize)) {
    cursor = Qt::SplitVCursor;
  }
  setCursor(cursor);
  HotRow = hit.Row;
  HotCol = hit.Col;
  FLastPos = pos;
  // The grid repaints only when gsDirty is set.
  if (HasState(gsDirty)) update();
  if ((FocusedRow != oldRow || FocusedCol != oldCol) && OnFocusChanged) OnFocusChanged();
}

void TVirtualDGrid::mouseReleaseEvent(QMouseEvent* E) {
  // The hit test uses the last move position, not the position of the release event.
  const THitInfo hit = HitTest(FLastPos.x(), FLastPos.y());
  if (E->button() == Qt::LeftButton) {
    if (HasState(gsSizingCol) && AnchorCol) {
      bool any = false;
      // Other selected whole-line columns take the anchor's new size. The loop walks a copy of the
      // selection.
      for (PVirtualAxisItem c : std::vector<PVirtualAxisItem>(Cols->Selection)) {
        if (c == AnchorCol || !c->Has(asWholeLine)) continue;
        Cols->SetItemSize(c, AnchorCol->Size);
        any = true;
      }
      // With no selection, SetItemSize is applied to the anchor again with its own size.
      if (!any && Cols->SelectedCount() == 0) Cols->SetItemSize(AnchorCol, AnchorCol->Size);
      IncludeState(gsLayoutChanged);
    }
    if (HasState(gsSizingRow) && AnchorRow) {
      for (PVirtualAxisItem r : std::vector<PVirtualAxisItem>(Rows->Selection))
        if (r != AnchorRow && r->Has(asWholeLine)) Rows->SetItemSize(r, AnchorRow->Size);
      IncludeState(gsLayoutChanged);
    }
    // A release on a column header with a compare handler behaves as follows. A column other than
    // the sort item only becomes the sort item, and the row order is saved before the first sort.
    // Releasing on the current sort item, pressed while whole-line, cycles its mode by (mark + 1)
    // % 3, so 2 gives 0.
    if (hit.Code == htColHeader && hit.Col && Rows->OnCompareEvent) {
      if (hit.Col != RowSortItem) {
        if (!RowSortItem && !PrevRowSortItem) Rows->SaveOrder();
        if (RowSortItem && RowSortItem->SortMark != 0) PrevRowSortItem = RowSortItem;
        RowSortItem = hit.Col;
      } else if (FHotColStates & asWholeLine) {
        if (PrevRowSortItem && PrevRowSortItem != hit.Col) PrevRowSortItem->SortMark = 0;
        SortRows(hit.Col, (hit.Col->SortMark + 1) % 3);
      }
    }
  }
  EndGestures();
  // Anchors are cleared so the next gesture starts fresh.
  AnchorRow = AnchorCol = nullptr;
  if (OnMouseUp) OnMouseUp(E->button(), E->modifiers(), FLastPos.x(), FLastPos.y());
  update();
}

void TVirtualDGrid::mouseDoubleClickEvent(QMouseEvent* E) {
  // MouseDown runs again. On a cell, a Return key is posted so the editor opens through HandleKey
  // after this event is done; a double click on the corner selects all.
  MouseDown(E->button(), E->modifiers(), E->position().toPoint());
  const THitInfo hit = HitTest(FLastPos.x(), FLastPos.y());
  if (hit.Code == htCell) {
    QCoreApplication::postEvent(this, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
  } else if (hit.Code == htCorner) {
    SelectAll();
  } else if ((hit.Code == htColBorder || hit.Code == htRowBorder) && GetMergedCell(hit.Row, hit.Col)) {
    TMergedCell* m = GetMergedCell(hit.Row, hit.Col);
    if (StartEdit(m->FirstRow, m->FirstCol, false)) {
      FPendingKey = TVGMessage{QEvent::KeyPress, Qt::Key_End, Qt::NoModifier, QString()};
      IncludeState(gsKeyPending);
    }
  }
  if (OnDblClick) OnDblClick();
  update();
}
