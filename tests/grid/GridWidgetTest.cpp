// The drawing grid driven offscreen by key and mouse events.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <functional>
#include <set>

#include "GridTestUtil.h"
#include "platform/uErrors.h"

namespace {
QPlainTextEdit* EditorControl(TVirtualDGrid& g) {
  // Returns null when no editor is open, when the editor is not a TVGCellEditLink, or when its
  // control is not a QPlainTextEdit.
  auto link = std::dynamic_pointer_cast<TVGCellEditLink>(g.Editor());
  return link ? qobject_cast<QPlainTextEdit*>(link->EditControl()) : nullptr;
}
}  // namespace

TEST(GridWidget, TypingOpensEditorWithTheKey) {
  TGridBench b(4, 4);
  b.grid.FocusedRow = b.r[1];
  b.grid.FocusedCol = b.c[2];
  // A printable key on the focused cell starts an edit of that cell.
  SendKey(&b.grid, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
  // The assertions wait for Pump, because the editor control begins only after the next paint.
  Pump(&b.grid);
  ASSERT_TRUE(b.grid.IsEditing());
  EXPECT_EQ(b.grid.EditRow, b.r[1]);
  EXPECT_EQ(b.grid.EditCol, b.c[2]);
  QPlainTextEdit* edit = EditorControl(b.grid);
  ASSERT_NE(edit, nullptr);
  // Editor controls are named with the prefix VGEdit_.
  EXPECT_TRUE(edit->objectName().startsWith(QStringLiteral("VGEdit_")));
  EXPECT_TRUE(edit->isVisible());
  EXPECT_EQ(edit->toPlainText(), QStringLiteral("x"));  // typing over replaces the text
  // Enter in the editor stores the text and moves one row down.
  SendKey(edit, Qt::Key_Return);
  Pump(&b.grid);
  EXPECT_FALSE(b.grid.IsEditing());
  // texts holds the bench's cell texts. It changes only when the editor stores a value.
  EXPECT_EQ((b.texts[{b.r[1], b.c[2]}]), QStringLiteral("x"));
  EXPECT_EQ(b.grid.FocusedRow, b.r[2]);
  EXPECT_EQ(b.grid.FocusedCol, b.c[2]);
}

TEST(GridWidget, F2OpensWithTextAndCaretAtEnd) {
  TGridBench b(4, 4);
  b.grid.FocusedRow = b.r[0];
  b.grid.FocusedCol = b.c[1];
  SendKey(&b.grid, Qt::Key_F2);
  Pump(&b.grid);
  QPlainTextEdit* edit = EditorControl(b.grid);
  ASSERT_NE(edit, nullptr);
  // The bench's texts take the form r<row>c<col>, so this cell holds "r0c1". The caret is placed
  // after its 4 characters.
  EXPECT_EQ(edit->toPlainText(), QStringLiteral("r0c1"));
  EXPECT_EQ(edit->textCursor().position(), 4);
  // Typing appends; Tab inside the editor stores and moves right.
  SendKey(edit, Qt::Key_Z, Qt::NoModifier, QStringLiteral("z"));
  SendKey(edit, Qt::Key_Tab);
  Pump(&b.grid);
  // The typed z is appended to the full start text, and Tab stores the result before moving.
  EXPECT_EQ((b.texts[{b.r[0], b.c[1]}]), QStringLiteral("r0c1z"));
  EXPECT_EQ(b.grid.FocusedCol, b.c[2]);
}

TEST(GridWidget, EscRestoresTheCell) {
  TGridBench b(3, 3);
  b.grid.FocusedRow = b.r[2];
  b.grid.FocusedCol = b.c[0];
  int canceled = 0;
  // Counts the calls so the test can check that Esc cancels the edit exactly once.
  b.grid.OnEditCanceled = [&](PVirtualAxisItem, PVirtualAxisItem) { ++canceled; };
  SendKey(&b.grid, Qt::Key_Q, Qt::NoModifier, QStringLiteral("q"));
  Pump(&b.grid);
  QPlainTextEdit* edit = EditorControl(b.grid);
  ASSERT_NE(edit, nullptr);
  SendKey(edit, Qt::Key_Escape);
  Pump(&b.grid);
  EXPECT_FALSE(b.grid.IsEditing());
  EXPECT_EQ(canceled, 1);
  // The typed q never reaches the cell. The last store carries the start text, so the cell is
  // written back with its old value.
  EXPECT_EQ((b.texts[{b.r[2], b.c[0]}]), QStringLiteral("r2c0"));
  ASSERT_FALSE(b.stored.empty());
  EXPECT_EQ(std::get<2>(b.stored.back()), QStringLiteral("r2c0"));  // the start text stored back
}

TEST(GridWidget, TabWrapsToTheNextRow) {
  TGridBench b(3, 12, 400, 200);
  b.grid.FocusedRow = b.r[0];
  b.grid.FocusedCol = b.c[11];
  // The view is scrolled right so that the wrap must also bring the first column back into view.
  b.grid.SetScrollX(200);
  // Tab on the last column moves to column 0 of the next row and scrolls X back to 0.
  SendKey(&b.grid, Qt::Key_Tab);
  EXPECT_EQ(b.grid.FocusedRow, b.r[1]);
  EXPECT_EQ(b.grid.FocusedCol, b.c[0]);
  EXPECT_EQ(b.grid.ScrollX(), 0);
  SendKey(&b.grid, Qt::Key_Tab);
  EXPECT_EQ(b.grid.FocusedCol, b.c[1]);
}

TEST(GridWidget, MovementKeysAndScrolling) {
  TGridBench b(30, 3, 400, 200);
  b.grid.FocusedRow = b.r[0];
  b.grid.FocusedCol = b.c[0];
  int changes = 0;
  b.grid.OnFocusChanged = [&] { ++changes; };
  SendKey(&b.grid, Qt::Key_Left);  // never onto the root
  EXPECT_EQ(b.grid.FocusedCol, b.c[0]);
  // At the first row and column the moves are refused, and OnFocusChanged is not raised for a
  // focus that did not move.
  SendKey(&b.grid, Qt::Key_Up);
  EXPECT_EQ(b.grid.FocusedRow, b.r[0]);
  EXPECT_EQ(changes, 0);
  // Each Down raises one focus change, 12 in all. Row 12 is below the bottom of a 200-pixel view,
  // so the grid must scroll.
  for (int i = 0; i < 12; ++i) SendKey(&b.grid, Qt::Key_Down);
  EXPECT_EQ(b.grid.FocusedRow, b.r[12]);
  EXPECT_EQ(changes, 12);
  // EnsureLayout is needed so that GetCellRect reflects the new scroll position.
  b.grid.EnsureLayout();
  EXPECT_GT(b.grid.ScrollY(), 0);  // the focus stays in view
  const TGridRect rect = b.grid.GetCellRect(b.r[12], b.c[0]);
  // The focused row lies fully inside the client area, below its top edge.
  EXPECT_GT(rect.Top, 0);
  EXPECT_LE(rect.Bottom, b.grid.ClientHeight());
  SendKey(&b.grid, Qt::Key_Right, Qt::NoModifier);
  EXPECT_EQ(b.grid.FocusedCol, b.c[1]);
}

TEST(GridWidget, ShiftArrowsSelectARectangle) {
  TGridBench b(5, 5);
  b.grid.FocusedRow = b.r[1];
  b.grid.FocusedCol = b.c[1];
  // Shift is pressed as its own event before the shifted arrows, so the selection is anchored at
  // the focused cell (r1, c1).
  QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
  QApplication::sendEvent(&b.grid, &shift);
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::ShiftModifier);
  QApplication::sendEvent(&b.grid, &down);
  QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::ShiftModifier);
  QApplication::sendEvent(&b.grid, &right);
  // Down then Right extend the anchor to (r2, c2), a 2 by 2 rectangle, and r3 stays outside it.
  EXPECT_EQ(b.grid.Rows->SelectedCount(), 2);
  EXPECT_EQ(b.grid.Cols->SelectedCount(), 2);
  EXPECT_TRUE(b.grid.IsCellSelected(b.r[2], b.c[2]));
  EXPECT_FALSE(b.grid.IsCellSelected(b.r[3], b.c[2]));
  // After Shift is released, the next Down is a plain move.
  QKeyEvent up(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
  QApplication::sendEvent(&b.grid, &up);
  SendKey(&b.grid, Qt::Key_Down);
  EXPECT_EQ(b.grid.Rows->SelectedCount(), 0);  // a plain move clears the selection
}

TEST(GridWidget, DeleteOnSelectionRaisesEventElseEdits) {
  TGridBench b(4, 4);
  int deletes = 0;
  b.grid.OnDelSelection = [&] { ++deletes; };
  // A 2 by 2 selection counts as a selection for Delete, so OnDelSelection runs and no editor
  // opens.
  b.grid.SelectCells(b.r[0], b.c[0], b.c[1], b.r[1]);
  b.grid.FocusedRow = b.r[1];
  b.grid.FocusedCol = b.c[1];
  SendKey(&b.grid, Qt::Key_Delete);
  EXPECT_EQ(deletes, 1);
  EXPECT_FALSE(b.grid.IsEditing());
  b.grid.SelectCells(b.r[1], b.c[1], b.c[1], b.r[1]);  // one cell: opens an empty editor
  SendKey(&b.grid, Qt::Key_Delete);
  Pump(&b.grid);
  // A single selected cell is treated as no selection: the event is not raised again, and the
  // editor opens empty.
  EXPECT_EQ(deletes, 1);
  ASSERT_TRUE(b.grid.IsEditing());
  EXPECT_EQ(EditorControl(b.grid)->toPlainText(), QString());
}

TEST(GridWidget, NotEditableGridOpensNoEditor) {
  TGridBench b(2, 2);
  b.grid.FocusedRow = b.r[0];
  b.grid.FocusedCol = b.c[0];
  // The handler refuses editing for row r0 only. Keys on r0 open nothing, and after moving to r1
  // the same key starts an edit.
  b.grid.OnGetAllowEditing = [&](PVirtualAxisItem row, PVirtualAxisItem) { return row != b.r[0]; };
  SendKey(&b.grid, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  EXPECT_FALSE(b.grid.IsEditing());
  SendKey(&b.grid, Qt::Key_Down);
  SendKey(&b.grid, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  EXPECT_TRUE(b.grid.IsEditing());
}

TEST(GridWidget, HeaderClicksSelectThenCycleTheSort) {
  TGridBench b(4, 3);
  // The compare handler reads these keys through Data. order lists the keys of the top-level rows
  // in their present order.
  std::vector<int> keys = {2, 0, 3, 1};
  for (int i = 0; i < 4; ++i) b.r[i]->Data = &keys[i];
  b.grid.Rows->OnCompareEvent = [](TVirtualGridAxis*, PVirtualAxisItem x, PVirtualAxisItem y, PVirtualAxisItem,
                                   int& res) { res = *static_cast<int*>(x->Data) - *static_cast<int*>(y->Data); };
  auto order = [&] {
    std::vector<int> out;
    for (PVirtualAxisItem p = b.grid.Rows->GetFirst(); p; p = p->NextSibling)
      out.push_back(*static_cast<int*>(p->Data));
    return out;
  };
  b.grid.EnsureLayout();
  const TGridRect cell = b.grid.GetCellRect(b.r[0], b.c[1]);
  // The point is horizontally centred on column c[1] and 5 pixels above the data area, which the
  // hit test confirms is the column header.
  const QPoint header((cell.Left + cell.Right) / 2, b.grid.DataTop() - 5);
  ASSERT_EQ(b.grid.HitTest(header.x(), header.y()).Code, htColHeader);

  // The first click selects the whole column and leaves the focus on r0 without sorting.
  Click(&b.grid, header);
  EXPECT_TRUE(b.c[1]->Has(asWholeLine));
  EXPECT_EQ(b.grid.FocusedRow, b.r[0]);
  EXPECT_EQ(b.c[1]->SortMark, 0);
  EXPECT_EQ(order(), (std::vector<int>{2, 0, 3, 1}));
  // Each further click cycles SortMark from 1 (ascending) to 2 (descending) to 0. Mark 0 brings
  // back the unsorted order even though the test never calls SaveOrder.
  Click(&b.grid, header);
  EXPECT_EQ(b.c[1]->SortMark, 1);
  EXPECT_EQ(order(), (std::vector<int>{0, 1, 2, 3}));
  Click(&b.grid, header);
  EXPECT_EQ(b.c[1]->SortMark, 2);
  EXPECT_EQ(order(), (std::vector<int>{3, 2, 1, 0}));
  Click(&b.grid, header);
  EXPECT_EQ(b.c[1]->SortMark, 0);
  EXPECT_EQ(order(), (std::vector<int>{2, 0, 3, 1}));  // the unsorted order is back
}

TEST(GridWidget, BorderDragResizesEverySelectedColumnOnRelease) {
  TGridBench b(3, 4);
  b.grid.Cols->SelectItem(b.c[1], true);
  b.grid.Cols->SelectItem(b.c[2], true);
  b.grid.EnsureLayout();
  const TGridRect cell = b.grid.GetCellRect(b.r[0], b.c[1]);
  // The hit test must report a border rather than a header, or the drag below would select instead
  // of resizing.
  const QPoint border(cell.Right, b.grid.DataTop() - 5);  // the grid line after the column, in the header
  ASSERT_EQ(b.grid.HitTest(border.x(), border.y()).Code, htColBorder);
  SendMouse(&b.grid, QEvent::MouseButtonPress, border);
  SendMouse(&b.grid, QEvent::MouseMove, border + QPoint(30, 0));
  // While dragging, only the grabbed column follows the pointer: 80 + 30 = 110.
  EXPECT_EQ(b.c[1]->Size, 110);
  EXPECT_EQ(b.c[2]->Size, 80);  // others follow only on release
  // On release every selected column takes the new size. The unselected c[3] stays at 80.
  SendMouse(&b.grid, QEvent::MouseButtonRelease, border + QPoint(30, 0));
  EXPECT_EQ(b.c[1]->Size, 110);
  EXPECT_EQ(b.c[2]->Size, 110);
  EXPECT_EQ(b.c[3]->Size, 80);
  b.c[3]->States |= asFixedSize;  // a fixed-size column ignores the gesture
  const TGridRect c3 = b.grid.GetCellRect(b.r[0], b.c[3]);
  const QPoint border3(c3.Right, b.grid.DataTop() - 5);
  SendMouse(&b.grid, QEvent::MouseButtonPress, border3);
  SendMouse(&b.grid, QEvent::MouseMove, border3 + QPoint(20, 0));
  SendMouse(&b.grid, QEvent::MouseButtonRelease, border3 + QPoint(20, 0));
  // With asFixedSize set, a full press, move and release leaves c[3] at its size.
  EXPECT_EQ(b.c[3]->Size, 80);
}

TEST(GridWidget, DragSelectsCellsAndRowHeaderSelectsRows) {
  TGridBench b(5, 4);
  b.grid.EnsureLayout();
  SendMouse(&b.grid, QEvent::MouseButtonPress, CellCentre(b.grid, b.r[1], b.c[0]));
  SendMouse(&b.grid, QEvent::MouseMove, CellCentre(b.grid, b.r[3], b.c[2]));
  SendMouse(&b.grid, QEvent::MouseButtonRelease, CellCentre(b.grid, b.r[3], b.c[2]));
  // The drag from (r1, c0) to (r3, c2) selects a 3 by 3 block, and the focus ends at the release
  // cell.
  EXPECT_EQ(b.grid.Rows->SelectedCount(), 3);
  EXPECT_EQ(b.grid.Cols->SelectedCount(), 3);
  EXPECT_EQ(b.grid.FocusedRow, b.r[3]);
  EXPECT_TRUE(b.grid.IsCellSelected(b.r[2], b.c[1]));
  const TGridRect cell = b.grid.GetCellRect(b.r[2], b.c[0]);
  // A point 5 pixels left of the data area is in the row header. Clicking it selects r2 as a whole
  // line, clears the column selection, and puts the focus in the first column.
  Click(&b.grid, QPoint(b.grid.DataLeft() - 5, (cell.Top + cell.Bottom) / 2));
  EXPECT_TRUE(b.r[2]->Has(asWholeLine));
  EXPECT_EQ(b.grid.Cols->SelectedCount(), 0);
  EXPECT_EQ(b.grid.FocusedCol, b.c[0]);
  // A whole-line row marks every cell in it, including the last column.
  EXPECT_TRUE(b.grid.IsCellSelected(b.r[2], b.c[3]));
}

TEST(GridWidget, DoubleClicks) {
  TGridBench b(3, 3);
  b.grid.EnsureLayout();
  int dbl = 0;
  b.grid.OnDblClick = [&] { ++dbl; };
  // A double-click in the corner above and left of the data area raises OnDblClick and selects all
  // 3 rows.
  SendMouse(&b.grid, QEvent::MouseButtonDblClick, QPoint(b.grid.DataLeft() - 3, b.grid.DataTop() - 3));
  EXPECT_EQ(dbl, 1);
  EXPECT_EQ(b.grid.Rows->SelectedCount(), 3);  // the corner selects all
  // The release ends the gesture, so the next double-click starts clean.
  SendMouse(&b.grid, QEvent::MouseButtonRelease, QPoint(b.grid.DataLeft() - 3, b.grid.DataTop() - 3));
  const QPoint cell = CellCentre(b.grid, b.r[1], b.c[1]);
  SendMouse(&b.grid, QEvent::MouseButtonDblClick, cell);
  SendMouse(&b.grid, QEvent::MouseButtonRelease, cell);
  Pump(&b.grid);
  // The cell double-click posts Enter, which opens the editor with the cell's stored text "r1c1".
  ASSERT_TRUE(b.grid.IsEditing());  // Enter was posted to the grid
  EXPECT_EQ(EditorControl(b.grid)->toPlainText(), QStringLiteral("r1c1"));
}

TEST(GridWidget, TreeButtonToggles) {
  TGridBench b(2, 2);
  // Adding a child gives r0 a tree button, and the child starts expanded into view.
  PVirtualAxisItem child = b.grid.Rows->AddChild(b.r[0]);
  b.grid.EnsureLayout();
  PVirtualAxisItem toggled = nullptr;
  b.grid.OnRowToggle = [&](PVirtualAxisItem i) { toggled = i; };
  const TGridRect cell = b.grid.GetCellRect(b.r[0], b.c[0]);
  // x = 8 is inside the first column at the left edge, where r0's tree button is hit.
  Click(&b.grid, QPoint(8, (cell.Top + cell.Bottom) / 2));
  EXPECT_EQ(toggled, b.r[0]);
  EXPECT_FALSE(b.r[0]->Has(asExpanded));
  // A row hidden by collapsing gets the rectangle {-2, -2, -1, -1} instead of a place on screen.
  EXPECT_EQ(b.grid.GetCellRect(child, b.c[0]), (TGridRect{-2, -2, -1, -1}));
}

TEST(GridWidget, MergedCellPaintedOnceWithItsFirstCell) {
  TGridBench b(3, 4);
  TMergedCell* m = b.grid.MergeCells(b.c[1], b.c[3], b.r[0], b.r[0]);
  std::map<std::pair<PVirtualAxisItem, PVirtualAxisItem>, int> painted;
  b.grid.OnCellTextPaint = [&](QPainter&, QRect&, PVirtualAxisItem row, PVirtualAxisItem col) {
    ++painted[{row, col}];
  };
  // The first paint is thrown away so that the counts cover only the render below.
  Pump(&b.grid);
  painted.clear();
  QImage image(b.grid.size(), QImage::Format_RGB32);
  b.grid.render(&image);
  // The merged text is painted once, at its first cell (r0, c1). The cells it covers get no paint
  // of their own, while row r1 paints normally.
  EXPECT_EQ((painted[{b.r[0], b.c[1]}]), 1);
  EXPECT_EQ((painted.count({b.r[0], b.c[2]})), 0u);
  EXPECT_EQ((painted.count({b.r[0], b.c[3]})), 0u);
  EXPECT_EQ((painted[{b.r[1], b.c[2]}]), 1);
  const TGridRect first = b.grid.GetCellRect(b.r[0], b.c[1]);
  const TGridRect last = b.grid.GetCellRect(b.r[0], b.c[3]);
  // DrawRect runs from the first cell's top-left to the last cell's bottom-right.
  EXPECT_EQ(m->DrawRect, (TGridRect{first.Left, first.Top, last.Right, last.Bottom}));
  EXPECT_EQ(m->PaintBounds.Left, 2147483647);  // reset after the pass
}

TEST(GridWidget, NoTextHandlerShowsNoneAndNumbers) {
  TVirtualDGrid grid;
  grid.Rows->AddChild(grid.Rows->Root);
  grid.Cols->AddChild(grid.Cols->Root);
  // With no text handler the drawn text is "none ". The pixel count below checks that it is
  // painted, not only returned.
  EXPECT_EQ(grid.GetCellText(grid.Rows->GetFirst(), grid.Cols->GetFirst()), QStringLiteral("none "));
  grid.resize(200, 100);
  QImage image(grid.size(), QImage::Format_RGB32);
  grid.render(&image);
  // Some dark text pixels inside the first cell.
  grid.EnsureLayout();
  const QRect cell = ToQRect(grid.GetCellRect(grid.Rows->GetFirst(), grid.Cols->GetFirst()));
  int dark = 0;
  // A gray level under 100 counts as text. More than 10 such pixels rule out an empty cell.
  for (int y = cell.top(); y <= cell.bottom(); ++y)
    for (int x = cell.left(); x <= cell.right(); ++x)
      if (qGray(image.pixel(x, y)) < 100) ++dark;
  EXPECT_GT(dark, 10);
}

TEST(GridWidget, PageKeysMoveByAPage) {
  TGridBench b(60, 3, 400, 300);
  b.grid.FocusedRow = b.r[0];
  b.grid.FocusedCol = b.c[0];
  b.grid.EnsureLayout();
  // LastScrollRow is taken before the key, while the view is at the top.
  PVirtualAxisItem last = b.grid.LastScrollRow();
  SendKey(&b.grid, Qt::Key_PageDown);
  // PageDown moves the focus to the shown row just after the last scrolled row and scrolls so the
  // focus is visible.
  EXPECT_EQ(b.grid.FocusedRow, TVirtualGridAxis::NextShown(last));
  EXPECT_GT(b.grid.ScrollY(), 0);
  b.grid.EnsureLayout();
  const TGridRect rect = b.grid.GetCellRect(b.grid.FocusedRow, b.c[0]);
  EXPECT_GE(rect.Top, b.grid.DataTop());  // the focused row is on screen
  // Together the two PageUps bring the view back to the top and the focus back to the first row.
  SendKey(&b.grid, Qt::Key_PageUp);
  SendKey(&b.grid, Qt::Key_PageUp);
  EXPECT_EQ(b.grid.ScrollY(), 0);
  EXPECT_EQ(b.grid.FocusedRow, b.r[0]);
}

TEST(GridWidget, ScrollBarsFollowTheContent) {
  TGridBench b(60, 3, 400, 300);
  QScrollBar* vertical = nullptr;
  for (QScrollBar* bar : b.grid.findChildren<QScrollBar*>())
    if (bar->orientation() == Qt::Vertical) vertical = bar;
  ASSERT_NE(vertical, nullptr);
  // 60 rows do not fit 300 pixels, so the vertical bar shows and takes width from the client area.
  EXPECT_TRUE(vertical->isVisible());
  EXPECT_LT(b.grid.ClientWidth(), 400);  // the bar takes room from the client area
  vertical->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  // One line step scrolls by 20 pixels, the row default size.
  EXPECT_EQ(b.grid.ScrollY(), 20);
  vertical->triggerAction(QAbstractSlider::SliderToMaximum);
  // The maximum scroll is the total extent less the visible length.
  EXPECT_EQ(b.grid.ScrollY(), b.grid.VertScroll().TotalExtent - b.grid.VertScroll().ScrollLength);
  Pump(&b.grid);
  // After the event loop runs, the bar's value matches the grid's position for the vertical axis
  // (false).
  EXPECT_EQ(vertical->value(), b.grid.ScrollBarPosition(false));
  TGridBench small(2, 2, 400, 300);
  // A 2 by 2 grid fits the window, so neither bar is shown.
  for (QScrollBar* bar : small.grid.findChildren<QScrollBar*>()) EXPECT_FALSE(bar->isVisible());
}

TEST(GridWidget, HintShowsTheCellTextOnTheHintColour) {
  TGridBench b(3, 3);
  b.grid.OnGetCellHint = [&](PVirtualAxisItem r, PVirtualAxisItem c, QString& t) {
    // Only (r1, c1) has a hint; every other cell gets an empty text.
    t = (r == b.r[1] && c == b.c[1]) ? QStringLiteral("подсказка") : QString();
  };
  auto help = [&](QPoint at) {
    // A ToolTip help event at the point is what asks the grid for a hint. The label is then looked
    // up by its object name.
    QHelpEvent e(QEvent::ToolTip, at, b.grid.mapToGlobal(at));
    QApplication::sendEvent(&b.grid, &e);
    return b.grid.findChild<QLabel*>(QStringLiteral("VGHint"));
  };
  EXPECT_EQ(help(CellCentre(b.grid, b.r[0], b.c[0])), nullptr);  // an empty text shows no hint
  const QPoint at = CellCentre(b.grid, b.r[1], b.c[1]);
  QLabel* hint = help(at);
  ASSERT_NE(hint, nullptr);
  EXPECT_TRUE(hint->isVisible());
  EXPECT_EQ(hint->text(), QStringLiteral("подсказка"));
  // The hint is placed 10 pixels right of and 10 pixels above the pointer in global coordinates.
  EXPECT_EQ(hint->pos(), b.grid.mapToGlobal(at) + QPoint(10, -10));
  // Most of the window is the hint colour $00F0FFFF (red FF, green FF, blue F0).
  const QImage image = hint->grab().toImage();
  int hintColoured = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) hintColoured += QColor(image.pixel(x, y)) == QColor(0xFF, 0xFF, 0xF0);
  EXPECT_GT(hintColoured, image.width() * image.height() / 2);
  // The pointer may move 10 pixels sideways and down the row; beyond, the hint goes.
  SendMouse(&b.grid, QEvent::MouseMove, at + QPoint(9, 5));
  EXPECT_TRUE(hint->isVisible());
  SendMouse(&b.grid, QEvent::MouseMove, at + QPoint(11, 5));
  EXPECT_FALSE(hint->isVisible());
  help(at);
  EXPECT_TRUE(hint->isVisible());
  SendMouse(&b.grid, QEvent::MouseMove, at + QPoint(0, -1));  // above the hint position
  EXPECT_FALSE(hint->isVisible());
  help(at);
  // A key press also hides a shown hint.
  SendKey(&b.grid, Qt::Key_Down);
  EXPECT_FALSE(hint->isVisible());
  help(at);
  // A help event on a cell with an empty hint hides the label that is already shown.
  help(CellCentre(b.grid, b.r[0], b.c[0]));
  EXPECT_FALSE(hint->isVisible());
}

TEST(GridWidget, PaintingARegionPaintsTheCellsItMeetsAndTheSamePixels) {
  TGridBench b(12, 6);
  std::set<std::pair<PVirtualAxisItem, PVirtualAxisItem>> painted;
  b.grid.OnCellTextPaint = [&](QPainter&, QRect&, PVirtualAxisItem row, PVirtualAxisItem col) {
    painted.insert({row, col});
  };
  Pump(&b.grid);
  QImage full(b.grid.size(), QImage::Format_RGB32);
  // The full render is the reference that each partial render is compared with.
  b.grid.render(&full);
  const QRect cell = ToQRect(b.grid.GetCellRect(b.r[2], b.c[1]));
  const struct {
    const char* name;
    QRect region;
  } cases[] = {
      {"one cell", cell},
      {"a band across two rows", QRect(0, cell.top() + 5, b.grid.width(), cell.height())},
      {"a corner of four cells", QRect(cell.right() - 2, cell.bottom() - 2, 6, 6)},
      {"the whole grid", b.grid.rect()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    painted.clear();
    QImage part(b.grid.size(), QImage::Format_RGB32);
    // Filling with magenta makes any pixel inside the region that the partial paint missed differ
    // from the reference.
    part.fill(Qt::magenta);
    // Offsetting to the region's own top-left keeps the region's pixels at the same coordinates as
    // in the full image.
    b.grid.render(&part, c.region.topLeft(), QRegion(c.region));
    std::set<std::pair<PVirtualAxisItem, PVirtualAxisItem>> expected;
    for (PVirtualAxisItem row : b.r)
      for (PVirtualAxisItem col : b.c) {
        const TGridRect r = b.grid.GetCellRect(row, col);
        // A cell reaches over its grid line, one pixel past its right and bottom.
        if (r.Left >= 0 && QRect(r.Left, r.Top, r.Right - r.Left + 1, r.Bottom - r.Top + 1).intersects(c.region))
          expected.insert({row, col});
      }
    // Exactly the cells the region meets get text painted: none are missing and none are extra.
    EXPECT_EQ(painted, expected);
    int differing = 0;
    for (int y = c.region.top(); y <= c.region.bottom(); ++y)
      for (int x = c.region.left(); x <= c.region.right(); ++x)
        if (part.pixel(x, y) != full.pixel(x, y)) ++differing;
    EXPECT_EQ(differing, 0);
  }
}

TEST(GridWidget, PaintLaysOutOnlyAfterAChange) {
  TGridBench b(60, 4, 400, 300);
  int layouts = 0;
  // OnResized counts layout passes, one per call.
  b.grid.OnResized = [&] { ++layouts; };
  QImage image(b.grid.size(), QImage::Format_RGB32);
  const int extentBefore = b.grid.HorzScroll().TotalExtent;
  const struct {
    const char* name;
    std::function<void()> change;
    int layouts;
  } cases[] = {
      {"nothing changed", [] {}, 0},
      {"scrolled by one row", [&] { b.grid.ScrollStep(false, ssLineForward); }, 0},
      {"a shown column resized without notice", [&] { b.c[0]->Size += 30; }, 1},
      {"a row added", [&] { b.grid.Rows->AddChild(b.grid.Rows->Root); }, 1},
      {"an off-screen row invalidated",
       [&] {
         b.r[59]->Size = 40;
         b.grid.InvalidateLayout();
       },
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    layouts = 0;
    c.change();
    // The render runs twice, so a layout that repeats on the second paint would be counted.
    b.grid.render(&image);
    b.grid.render(&image);
    EXPECT_EQ(layouts, c.layouts);
  }
  // The unnoticed 30-pixel resize was still laid out, and the single line step left ScrollY at 20.
  EXPECT_EQ(b.grid.HorzScroll().TotalExtent, extentBefore + 30);  // the unnoticed resize was laid out
  EXPECT_EQ(b.grid.ScrollY(), 20);
}

// Merged cells and an open editor no longer force a full repaint: a region
// gets the same pixels as a full paint, a merged cell it meets is drawn whole
// (clipped), and the editor keeps its place whatever part is repainted.
TEST(GridWidget, RegionPaintWithMergedCellsAndAnOpenEditor) {
  TGridBench b(30, 8, 600, 300);
  // Grid lines are turned on so the region pixel comparisons also cover line pixels.
  b.grid.VertGridLines.Enabled = b.grid.HorizGridLines.Enabled = true;
  // The first column and the rows through r1 are fixed.
  b.grid.SetFixedCells(b.c[0], b.r[1]);
  TMergedCell* title = b.grid.MergeCells(b.c[1], b.c[4], b.r[0], b.r[0]);  // in the fixed rows
  TMergedCell* block = b.grid.MergeCells(b.c[2], b.c[3], b.r[4], b.r[7]);  // rows 4..7 of the scrolled part
  b.grid.ScrollStep(false, ssLineForward);                                 // row 2 goes under the fixed rows
  b.grid.ScrollStep(false, ssLineForward);
  b.grid.ScrollStep(false, ssLineForward);  // row 4, the block's first row, is off screen
  // The third argument is false here, and the open lambda below uses the same call to start the
  // editor.
  ASSERT_TRUE(b.grid.StartEdit(b.r[12], b.c[5], false));
  Pump(&b.grid);
  auto link = std::dynamic_pointer_cast<TVGCellEditLink>(b.grid.Editor());
  ASSERT_TRUE(link && link->EditControl());
  QWidget* editor = link->EditControl();
  const QRect editorPlace = editor->geometry();
  ASSERT_TRUE(editor->isVisible());

  std::map<TMergedCell*, int> mergedPainted;
  b.grid.OnCellTextPaint = [&](QPainter&, QRect&, PVirtualAxisItem row, PVirtualAxisItem col) {
    if (TMergedCell* m = b.grid.GetMergedCell(row, col)) ++mergedPainted[m];
  };
  QImage full(b.grid.size(), QImage::Format_RGB32);
  b.grid.render(&full);
  // The full paint gives the reference DrawRects. Each partial paint must leave them unchanged.
  const TGridRect titleRect = title->DrawRect, blockRect = block->DrawRect;
  EXPECT_EQ(titleRect, b.grid.GetDrawnCellRect(b.r[0], b.c[1]));
  EXPECT_EQ(blockRect, b.grid.GetDrawnCellRect(b.r[4], b.c[2]));
  // Row 4 is under the fixed rows, so the block's drawn rectangle starts at row 5, its first row
  // on screen.
  EXPECT_EQ(blockRect.Top, b.grid.GetCellRect(b.r[5], b.c[2]).Top);  // the part on screen
  EXPECT_EQ(blockRect.Bottom, b.grid.GetCellRect(b.r[7], b.c[2]).Bottom);

  // Two single-cell regions: the block's bottom-right cell and the title's last cell.
  const QRect lastBlockCell = ToQRect(b.grid.GetCellRect(b.r[7], b.c[3]));
  const QRect titleEnd = ToQRect(b.grid.GetCellRect(b.r[0], b.c[4]));
  const struct {
    const char* name;
    QRect region;
    int titlePaints, blockPaints;
  } cases[] = {
      {"the block's last cell", lastBlockCell, 0, 1},
      {"the title's last cell", titleEnd, 1, 0},
      {"a row band below the block", QRect(0, lastBlockCell.bottom() + 30, b.grid.width(), 25), 0, 0},
      {"the edited cell", editorPlace.adjusted(-3, -3, 3, 3), 0, 0},
      {"the whole grid", b.grid.rect(), 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mergedPainted.clear();
    QImage part(b.grid.size(), QImage::Format_RGB32);
    part.fill(Qt::magenta);
    b.grid.render(&part, c.region.topLeft(), QRegion(c.region));
    // operator[] inserts a 0 for a merged cell that was not painted, so an absent paint compares
    // as 0.
    EXPECT_EQ(mergedPainted[title], c.titlePaints);
    EXPECT_EQ(mergedPainted[block], c.blockPaints);
    if (c.titlePaints) {
      EXPECT_EQ(title->DrawRect, titleRect);  // whole, not the part in the region
    }
    if (c.blockPaints) {
      EXPECT_EQ(block->DrawRect, blockRect);
    }
    int differing = 0;
    for (int y = c.region.top(); y <= c.region.bottom(); ++y)
      for (int x = c.region.left(); x <= c.region.right(); ++x)
        if (part.pixel(x, y) != full.pixel(x, y)) ++differing;
    EXPECT_EQ(differing, 0);
    // However much is repainted, the editor stays visible and keeps its geometry.
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->geometry(), editorPlace);
  }
}

// The editor is placed by the update-geometries step when the scroll
// position, the sizes or the edited cell's place change; no paint is needed.
TEST(GridWidget, EditorPlacedByUpdateGeometriesWithoutPainting) {
  TGridBench b(40, 8, 600, 300);
  b.grid.SetFixedCells(b.c[0], b.r[0]);
  b.grid.MergeCells(b.c[2], b.c[3], b.r[6], b.r[7]);
  QWidget* editor = nullptr;
  auto open = [&](PVirtualAxisItem row, PVirtualAxisItem col) {
    // Each case starts from an unscrolled grid with no editor, so that the earlier cases do not
    // shift the expected places.
    b.grid.CancelEdit();
    b.grid.ScrollStep(false, ssHome);
    b.grid.ScrollStep(true, ssHome);
    b.grid.UpdateGeometries();
    EXPECT_TRUE(b.grid.StartEdit(row, col, false));
    Pump(&b.grid);  // the editor begins after the next paint
    auto link = std::dynamic_pointer_cast<TVGCellEditLink>(b.grid.Editor());
    editor = link ? link->EditControl() : nullptr;
  };
  const struct {
    const char* name;
    PVirtualAxisItem row, col;
    std::function<void()> change;
    bool visible;
  } cases[] = {
      {"scrolled down by one row", b.r[5], b.c[4], [&] { b.grid.ScrollStep(false, ssLineForward); }, true},
      {"scrolled right by one column", b.r[5], b.c[4], [&] { b.grid.ScrollStep(true, ssLineForward); }, true},
      {"a column before it widened", b.r[5], b.c[4],
       [&] {
         b.c[2]->Size += 25;
         b.grid.InvalidateLayout();
       },
       true},
      {"a row above it resized without notice", b.r[5], b.c[4], [&] { b.r[2]->Size += 13; }, true},
      {"a merged cell scrolled by one row", b.r[6], b.c[2], [&] { b.grid.ScrollStep(false, ssLineForward); }, true},
      {"scrolled under the fixed row", b.r[1], b.c[4], [&] { b.grid.ScrollStep(false, ssLineForward); }, false},
      {"scrolled off the screen", b.r[2], b.c[4],
       [&] {
         for (int i = 0; i < 5; ++i) b.grid.ScrollStep(false, ssLineForward);
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    open(c.row, c.col);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->isVisible());
    // Before any change, the editor covers exactly the drawn rectangle of its cell.
    EXPECT_EQ(editor->geometry(), ToQRect(b.grid.GetDrawnCellRect(c.row, c.col)));
    const QRect before = editor->geometry();
    c.change();
    // UpdateGeometries alone must move or hide the editor. No paint happens between the change and
    // the checks.
    b.grid.UpdateGeometries();  // no paint between the change and the checks
    EXPECT_EQ(editor->isVisible(), c.visible);
    if (c.visible) {
      // Every visible case moves the editor, which shows the change reached it.
      EXPECT_NE(editor->geometry(), before);
      EXPECT_EQ(editor->geometry(), ToQRect(b.grid.GetDrawnCellRect(c.row, c.col)));
    }
  }
  // Scrolled back, the editor shows again at its cell.
  b.grid.ScrollStep(false, ssHome);
  b.grid.UpdateGeometries();
  EXPECT_TRUE(editor->isVisible());
  EXPECT_EQ(editor->geometry(), ToQRect(b.grid.GetDrawnCellRect(b.r[2], b.c[4])));
}

// A change the model reports (here a scroll step) is laid out from the event
// loop, before any paint: the scroll bar and the open editor follow even in
// a grid that is not painted (hidden).
TEST(GridWidget, ModelChangesUpdateGeometriesFromTheEventLoop) {
  TGridBench b(60, 4, 400, 300);
  ASSERT_TRUE(b.grid.StartEdit(b.r[6], b.c[1], false));
  Pump(&b.grid);
  auto link = std::dynamic_pointer_cast<TVGCellEditLink>(b.grid.Editor());
  ASSERT_TRUE(link && link->EditControl());
  QWidget* editor = link->EditControl();
  QScrollBar* vertical = nullptr;  // the grid's own, not the editor's
  // Only direct children are searched, so the editor's own scroll bars are skipped.
  for (QScrollBar* bar : b.grid.findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly))
    if (bar->orientation() == Qt::Vertical) vertical = bar;
  ASSERT_NE(vertical, nullptr);
  const QRect before = editor->geometry();
  // Hiding the grid rules out paints, so any placement must come from the event loop.
  b.grid.hide();
  int paints = 0;
  b.grid.OnCellTextPaint = [&](QPainter&, QRect&, PVirtualAxisItem, PVirtualAxisItem) { ++paints; };
  b.grid.ScrollStep(false, ssLineForward);
  b.grid.ScrollStep(false, ssLineForward);
  EXPECT_EQ(editor->geometry(), before);  // nothing placed yet
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  EXPECT_EQ(paints, 0);
  // After two line steps the bar's value is 2.
  EXPECT_EQ(vertical->value(), 2);
  // The editor moves up 42 pixels: two rows of 20 plus one grid-line pixel each.
  EXPECT_EQ(editor->geometry(), before.translated(0, -42));
  EXPECT_EQ(editor->geometry(), ToQRect(b.grid.GetDrawnCellRect(b.r[6], b.c[1])));
}

// A sort shows the wait cursor; a compare handler that fails must not leave
// it behind.
TEST(GridWidget, TheWaitCursorOfASortGoesWhenTheCompareThrows) {
  TGridBench b(3, 2);
  b.grid.Rows->OnCompareEvent = [](TVirtualGridAxis*, PVirtualAxisItem, PVirtualAxisItem, PVirtualAxisItem, int&) {
    // The assertion checks that the wait cursor is already set while the compare runs. The throw
    // then leaves the sort by an exception.
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    throw EAppError(QStringLiteral("сбой сравнения"));
  };
  // The exception passes out of SortItems unchanged.
  EXPECT_THROW(b.grid.Rows->SortItems(nullptr, b.c[1], 1), EAppError);
  // The override cursor is gone even though the sort ended by an exception.
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
