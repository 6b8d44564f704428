/*
 * Hosts the data grid in a widget with a context menu, and connects the grid's paint, edit, text,
 * hint, mouse and clipboard events to handlers that read and write cell values held in a
 * TDataManager. Init must run before any cells exist, since it creates the store and the undo
 * history; until then GetCell returns nullptr. Edits pass through VirtualDGridValueChanged, which
 * records the old text in the history and the cell in ChangedCells; Undo and Redo swap a record's
 * text with the cell's present text. CurrentRow and CurrentCol, taken from the focused cell on
 * mouse events, anchor paste and search.
 */
#include "grid/wGridFrame.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QMenu>
#include <QVBoxLayout>

#include "catalogue/uStringRoutines.h"
#include "platform/uDesktop.h"

namespace {
// A cell text for the clipboard: control characters 9..13 become spaces.
QString ClipText(TBaseCellValue* Value) {
  if (!Value) return QString();
  QString text = Value->GetClipboardText();
  // Tab, line feed, vertical tab, form feed and carriage return would break the tab and CRLF
  // layout that CopyToClipboard builds.
  for (QChar& ch : text)
    if (ch.unicode() >= 9 && ch.unicode() <= 13) ch = u' ';
  return text;
}

std::vector<PVirtualAxisItem> ItemsBetween(PVirtualAxisItem First, PVirtualAxisItem Last) {
  std::vector<PVirtualAxisItem> items;
  // The ends are ordered by pre-order number, so a range selected bottom-up still walks forward. A
  // null Last runs to the end, and a null First gives an empty list.
  if (First && Last && Last->AbsoluteIndex < First->AbsoluteIndex) std::swap(First, Last);
  for (PVirtualAxisItem i = First; i; i = TVirtualGridAxis::NextInOrder(i)) {
    items.push_back(i);
    if (i == Last) break;
  }
  return items;
}
}  // namespace

TGridFrame::TGridFrame(QWidget* Parent) : QWidget(Parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  VirtualDGrid = new TVirtualDGrid(this);
  layout->addWidget(VirtualDGrid);
  TreePopupMenu = new QMenu(this);
  miCopy = TreePopupMenu->addAction(QStringLiteral("Копировать"));
  miPaste = TreePopupMenu->addAction(QStringLiteral("Вставить"));
  miComent = TreePopupMenu->addAction(QStringLiteral("Примечания"));
  // The notes item starts hidden and disabled; MouseUp later toggles only its visibility.
  miComent->setEnabled(false);
  miComent->setVisible(false);
  miChart = TreePopupMenu->addAction(QStringLiteral("Построить график"));
  miAddChart = TreePopupMenu->addAction(QStringLiteral("Добавить в график"));
  VirtualDGrid->setObjectName(QStringLiteral("VirtualDGrid"));
  TreePopupMenu->setObjectName(QStringLiteral("TreePopupMenu"));
  miCopy->setObjectName(QStringLiteral("miCopy"));
  miPaste->setObjectName(QStringLiteral("miPaste"));
  miComent->setObjectName(QStringLiteral("miComent"));
  miChart->setObjectName(QStringLiteral("miChart"));
  miAddChart->setObjectName(QStringLiteral("miAddChart"));
  // Copy and paste from the menu act on CurrentRow and CurrentCol, which the mouse handlers set.
  connect(miCopy, &QAction::triggered, this, [this] { CopyToClipboard(); });
  connect(miPaste, &QAction::triggered, this, [this] { PasteFromClipboard(); });

  TVirtualDGrid* g = VirtualDGrid;
  g->OnBeforeCellPaint = [this](QPainter& c, PVirtualAxisItem r, PVirtualAxisItem col, QRect& rect) {
    VirtualDGridBeforeCellPaint(c, r, col, rect);
  };
  g->OnCellTextPaint = [this](QPainter& c, QRect& rect, PVirtualAxisItem r, PVirtualAxisItem col) {
    VirtualDGridCellTextPaint(c, rect, r, col);
  };
  g->OnCreateEditor = [this](PVirtualAxisItem r, PVirtualAxisItem c) { return VirtualDGridCreateEditor(r, c); };
  g->OnGetAllowEditing = [this](PVirtualAxisItem r, PVirtualAxisItem c) { return VirtualDGridGetAllowEditing(r, c); };
  g->OnGetCellHint = [this](PVirtualAxisItem r, PVirtualAxisItem c, QString& t) { VirtualDGridGetCellHint(r, c, t); };
  g->OnGetCellText = [this](PVirtualAxisItem r, PVirtualAxisItem c, QString& t) { VirtualDGridGetCellText(r, c, t); };
  g->OnValueChanged = [this](PVirtualAxisItem r, PVirtualAxisItem c, const QString& v) {
    VirtualDGridValueChanged(r, c, v);
  };
  // Only column resizes refit text; the handler recomputes row heights.
  g->Cols->OnNewItemSize = [this](TVirtualGridAxis* a, PVirtualAxisItem i) { VirtualDGridNewColItemSize(a, i); };
  g->OnMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers s, int x, int y) {
    VirtualDGridMouseDown(b, s, x, y);
  };
  g->OnMouseUp = [this](Qt::MouseButton b, Qt::KeyboardModifiers s, int x, int y) { VirtualDGridMouseUp(b, s, x, y); };
  g->OnMouseWheel = [this](int d, Qt::KeyboardModifiers s) { return FormMouseWheel(d, s); };
  g->OnCopyToClipBoard = [this] { CopyToClipboard(); };
  g->OnPasteFromClipBoard = [this] {
    // From the keyboard the paste goes to the focused cell, which the keys
    // may have moved away from the last cell clicked.
    CurrentRow = VirtualDGrid->FocusedRow;
    CurrentCol = VirtualDGrid->FocusedCol;
    PasteFromClipboard();
  };
}

TGridFrame::~TGridFrame() {
  // ChangedCells points at the store's cells, so it is emptied before the store is cleared.
  ChangedCells.clear();
  if (CellStore) CellStore->Clear();
}

void TGridFrame::Init() {
  miChart->setVisible(false);
  miAddChart->setVisible(false);
  // The store is created here rather than in the constructor; before Init, painting, paste and
  // GetCell see no cells.
  CellStore = std::make_unique<TDataManager>(VirtualDGrid);
  TVirtualDGrid* g = VirtualDGrid;
  g->VertGridLines = g->HorizGridLines = TDrawLines{0x00C0C0C0, 0x00FFFFFF, 0, 1, true};
  g->FixedGridLines.Color = 0x00808080;
  g->FixedGridLines.Enabled = true;
  g->FlatHeaders = true;
  g->HeadersStyle.Color = clBtnFace;
  g->HeadersStyle.BGColor = 0x00808080;
  QFont font = g->font();
  font.setPointSize(10);
  g->setFont(font);
  g->FocusedRow = g->FocusedCol = nullptr;
  History = std::make_unique<TGridHistory>();
  History->OnChange = [this] {
    if (OnHistoryChange) OnHistoryChange();
  };
  // Fires once so that listeners see the fresh, empty history.
  if (OnHistoryChange) OnHistoryChange();
  ChangedCells.clear();
}

TBaseCellObject* TGridFrame::GetCell(PVirtualAxisItem ARow, PVirtualAxisItem ACol) const {
  return CellStore ? CellStore->GetCell(ARow, ACol) : nullptr;
}

TBaseCellValue* TGridFrame::GetValue(PVirtualAxisItem ARow, PVirtualAxisItem ACol) const {
  TBaseCellObject* cell = GetCell(ARow, ACol);
  return cell ? cell->Value.get() : nullptr;
}

TBaseCellValue* TGridFrame::SetCellValue(PVirtualAxisItem ARow, PVirtualAxisItem ACol,
                                         std::unique_ptr<TBaseCellValue> Value) {
  if (!CellStore) return nullptr;
  bool existed = false;
  TBaseCellObject* cell = CellStore->GetOrCreateCell(ARow, ACol, existed);
  // The cell is reused when present and created otherwise; the returned pointer is the stored
  // value, since Value has been moved in.
  if (!cell) return nullptr;
  CellStore->SetCellValue(cell, std::move(Value));
  return cell->Value.get();
}

void TGridFrame::ClearTable() {
  // Grid items go first, then the cell records; ChangedCells is emptied before the cells it points
  // to are cleared.
  VirtualDGrid->Clear();
  ChangedCells.clear();
  if (CellStore) CellStore->Clear();
}

// --- handlers ---

void TGridFrame::VirtualDGridBeforeCellPaint(QPainter& Canvas, PVirtualAxisItem ARow, PVirtualAxisItem ACol,
                                             QRect& CellRect) {
  if (TBaseCellValue* v = GetValue(ARow, ACol))
    v->PaintBackground(Canvas, CellRect);
  else
    Canvas.fillRect(CellRect, ToQColor(EmptyCellColor));
}

void TGridFrame::VirtualDGridCellTextPaint(QPainter& Canvas, QRect& ARect, PVirtualAxisItem ARow,
                                           PVirtualAxisItem ACol) {
  if (TBaseCellValue* v = GetValue(ARow, ACol)) v->PaintText(Canvas, ARect);
}

PVGCellEditLink TGridFrame::VirtualDGridCreateEditor(PVirtualAxisItem ARow, PVirtualAxisItem ACol) {
  TBaseCellValue* v = GetValue(ARow, ACol);
  // A cell without a value gets no editor.
  if (!v) return nullptr;
  PVGCellEditLink editor = v->CreateEditor();
  return editor ? editor : std::make_shared<TVGCellEditLink>();  // a value without an editor of its own
}

bool TGridFrame::VirtualDGridGetAllowEditing(PVirtualAxisItem ARow, PVirtualAxisItem ACol) {
  TBaseCellValue* v = GetValue(ARow, ACol);
  return v && v->IsEditable();
}

void TGridFrame::VirtualDGridGetCellHint(PVirtualAxisItem ARow, PVirtualAxisItem ACol, QString& HintText) {
  TBaseCellValue* v = GetValue(ARow, ACol);
  HintText = v ? v->GetHint() : QString();
}

void TGridFrame::VirtualDGridGetCellText(PVirtualAxisItem ARow, PVirtualAxisItem ACol, QString& CellText) {
  TBaseCellValue* v = GetValue(ARow, ACol);
  CellText = v ? v->GetDisplayText() : QString();
}

void TGridFrame::VirtualDGridValueChanged(PVirtualAxisItem ARow, PVirtualAxisItem ACol, const QString& AValue) {
  TBaseCellObject* cell = GetCell(ARow, ACol);
  if (!cell || !cell->Value) return;
  const QString old = cell->Value->GetValue();
  // An unchanged value adds no history record.
  if (old == AValue) return;
  // The old text is saved before SetValue overwrites it; ChangedCells is a set, so a cell edited
  // twice appears only once.
  if (History) History->Add(ARow, ACol, old);
  cell->Value->SetValue(AValue);
  ChangedCells.insert(cell);
}

int TGridFrame::CountLines(const QString& Text, int Width, const QFontMetrics& Metrics) {
  static const QString breaks = QStringLiteral("\t\n\r )+,-./:;\\]|}") + QChar(0);
  // Estimates wrapped lines. Each segment up to and including a break character is measured and
  // added to a running width; when the sum reaches Width, a new line starts and the sum restarts
  // at that segment. With Width 50, segments of 30 and 25 give 2 lines. Break characters are
  // matched only among ASCII codes, NUL included.
  int lines = 1;
  int sum = 0;
  qsizetype start = 0;
  qsizetype i = 0;
  while (i < Text.size()) {
    const QChar ch = Text[i];
    if (ch.unicode() < 128 && breaks.contains(ch)) {
      const int w = Metrics.horizontalAdvance(Text.mid(start, i - start + 1));
      sum += w;
      if (sum >= Width) {
        ++lines;
        sum = w;
      }
      start = i + 1;
      i += 2;  // the character right after a break character is never a break
      continue;
    }
    ++i;
  }
  return lines;  // text after the last break character is not measured
}

void TGridFrame::VirtualDGridNewColItemSize(TVirtualGridAxis* /*AAxis*/, PVirtualAxisItem AItem) {
  // Columns 16 wide or narrower are left alone.
  if (!AItem || AItem->Size <= 16) return;
  TVirtualDGrid* g = VirtualDGrid;
  const QFontMetrics metrics(g->font());
  const int lineHeight = metrics.height();
  auto displayText = [this](PVirtualAxisItem r, PVirtualAxisItem c) {
    TBaseCellValue* v = GetValue(r, c);
    return v ? v->GetDisplayText() : QString();
  };
  auto needed = [&](PVirtualAxisItem row, PVirtualAxisItem col, TMergedCell* m) {
    int width = col->Size;
    if (col == g->MainColumnItem()) {
      // In the tree column the text starts after the level indent plus 5; if that leaves no width,
      // the full column width is used.
      width = col->Size - TVirtualGridAxis::GetLevel(row) * g->Indent() - 5;
      if (width <= 0) width = col->Size;
    }
    QString text;
    if (m) {
      // A merged cell shows its top-left cell's text across its drawn width, or across
      // GetMergedExtent when the drawn rectangle is under 10 wide.
      text = displayText(m->FirstRow, m->FirstCol);
      width = m->DrawRect.Width();
      if (width < 10) width = g->GetMergedExtent(m, true);
    } else {
      text = displayText(row, col);
    }
    // For example, 3 lines at lineHeight 16 need 50.
    return CountLines(text, width, metrics) * lineHeight + 2;
  };
  for (PVirtualAxisItem row = g->Rows->GetFirst(); row; row = TVirtualGridAxis::NextInOrder(row)) {
    TMergedCell* own = g->GetMergedCell(row, AItem);
    int height = needed(row, AItem, own);
    // Other columns are consulted only when the resized column needs less than the row has. The
    // row then takes the tallest need, so it can shrink as well as grow.
    if (height < row->Size) {
      std::set<TMergedCell*> seen;
      if (own) seen.insert(own);
      for (PVirtualAxisItem col = g->Cols->GetFirst(); col; col = TVirtualGridAxis::NextInOrder(col)) {
        // Columns of size 0 and the resized column itself are skipped.
        if (col == AItem || col->Size == 0) continue;
        TMergedCell* m = g->GetMergedCell(row, col);
        if (m) {
          // A merged cell counts once, at its first column, and only when it spans a single row.
          if (seen.count(m) || m->FirstRow != m->LastRow || col != m->FirstCol) continue;
          seen.insert(m);
        }
        height = std::max(height, needed(row, col, m));
      }
    }
    // Row sizes are assigned directly rather than through SetItemSize, so no size handler runs; a
    // single InvalidateLayout follows the loop.
    row->Size = height;
  }
  g->InvalidateLayout();
}

void TGridFrame::VirtualDGridMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers, int, int) {
  TVirtualDGrid* g = VirtualDGrid;
  CurrentRow = g->FocusedRow;
  CurrentCol = g->FocusedCol;
  // Only a right click on a cell with both a row and a column changes the selection.
  if (Button != Qt::RightButton || !CurrentRow || !CurrentCol) return;
  // A right click inside the selection keeps it, so the menu's Copy acts on the whole selection.
  if (g->IsCellSelected(CurrentRow, CurrentCol)) return;
  g->ClearSelection();
  // Clicking a row header (the column root) selects the whole row, and clicking a column header
  // (the row root) selects the whole column; a root item itself is never selected.
  if (CurrentRow != g->Rows->Root) g->Rows->SelectItem(CurrentRow, CurrentCol == g->Cols->Root);
  if (CurrentCol != g->Cols->Root) g->Cols->SelectItem(CurrentCol, CurrentRow == g->Rows->Root);
  g->update();
}

void TGridFrame::VirtualDGridMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers, int X, int Y) {
  TVirtualDGrid* g = VirtualDGrid;
  CurrentRow = g->FocusedRow;
  CurrentCol = g->FocusedCol;
  if (Button != Qt::RightButton) return;
  // repaint draws immediately, so the selection made in MouseDown shows before the menu opens.
  g->repaint();
  // The notes item appears only for TCellValue cells, and it stays disabled.
  miComent->setVisible(dynamic_cast<TCellValue*>(GetValue(CurrentRow, CurrentCol)) != nullptr);
  TreePopupMenu->popup(g->mapToGlobal(QPoint(X, Y)));
}

bool TGridFrame::FormMouseWheel(int WheelDelta, Qt::KeyboardModifiers Shift) {
  TVirtualDGrid* g = VirtualDGrid;
  // The layout is brought up to date so that MaxScrollX and MaxScrollY are current.
  g->EnsureLayout();
  if (Shift & Qt::ControlModifier) {
    // Ctrl scrolls horizontally by WheelDelta/12, which is 10 for a 120 notch; otherwise the view
    // scrolls vertically by WheelDelta divided by the default row size.
    const int d = WheelDelta / 12;
    int s = g->ScrollX() - d;
    // The bounds are tested against s - d, one step further on. ScrollX 15 with d 10 gives s 5 and
    // s - d of -5, so s becomes 0. Scrolling the other way from 85 with a maximum of 100 gives s
    // 95 and s - d of 105, which exceeds 90, so s becomes 100. A negative maximum pins s to 0.
    if (s - d < 0 || g->MaxScrollX() < 0)
      s = 0;
    else if (s - d > g->MaxScrollX() + d)
      s = g->MaxScrollX();
    g->SetScrollX(s);
  } else {
    const int d = WheelDelta / std::max(1, g->Rows->DefaultItemSize);
    int s = g->ScrollY() - d;
    if (s - d < 0 || g->MaxScrollY() < 0)
      s = 0;
    else if (s - d > g->MaxScrollY() + d)
      s = g->MaxScrollY();
    g->SetScrollY(s);
  }
  g->update();
  // The wheel event is always reported as handled.
  return true;
}

bool TGridFrame::FindNext(const QString& Text) {
  TVirtualDGrid* g = VirtualDGrid;
  // Search needs text and a real column, and it looks only in CurrentCol.
  if (Text.isEmpty() || !CurrentCol || CurrentCol == g->Cols->Root) return false;
  const QString wanted = LowerCaseRu(Text);
  PVirtualAxisItem row =
      (!CurrentRow || CurrentRow == g->Rows->Root) ? g->Rows->GetFirst() : TVirtualGridAxis::NextInOrder(CurrentRow);
  for (; row; row = TVirtualGridAxis::NextInOrder(row)) {
    TBaseCellValue* v = GetValue(row, CurrentCol);
    // Case-insensitive substring match on the display text, with both sides lowered by
    // LowerCaseRu.
    if (!v || !LowerCaseRu(v->GetDisplayText()).contains(wanted)) continue;
    CurrentRow = row;
    g->FocusedCol = CurrentCol;
    g->GoToItem(row, false);
    return true;
  }
  return false;
}

// --- history ---

void TGridFrame::ApplyHistoryRecord(TGridHistoryRecord* R) {
  TBaseCellValue* v = GetValue(R->Row, R->Col);
  const QString present = v ? v->GetValue() : QString();
  // The record's text is written through the grid, and the text it replaced goes back into the
  // record, so one record serves both Undo and Redo by swapping.
  VirtualDGrid->DoValueChanged(R->Row, R->Col, R->Text);
  R->Text = present;
}

void TGridFrame::Undo() {
  if (!History) return;
  // The record is applied between Lock and Unlock, before stepping back.
  History->Lock();
  if (TGridHistoryRecord* r = History->GetCurrent()) {
    ApplyHistoryRecord(r);
    History->StepBack();
  }
  History->Unlock();
  VirtualDGrid->update();
}

void TGridFrame::Redo() {
  if (!History) return;
  History->Lock();
  const int before = History->Current;
  // Redo steps first and applies the record it lands on; at the end of the history Current does
  // not move and nothing is applied.
  History->StepForward();
  if (History->Current != before)
    if (TGridHistoryRecord* r = History->GetCurrent()) ApplyHistoryRecord(r);
  History->Unlock();
  VirtualDGrid->update();
}

void TGridFrame::ClearValues() {
  ChangedCells.clear();
  if (CellStore)
    CellStore->ForEachCell([](TBaseCellObject* cell) {
      // Only TCellValue values are emptied; other value kinds keep their contents.
      if (auto* v = dynamic_cast<TCellValue*>(cell->Value.get())) v->SetValue(QString());
    });
  VirtualDGrid->update();
  // Undo records hold texts from before the clear, so the history is dropped as well.
  if (History) History->Clear();
}

// --- clipboard ---

void TGridFrame::CopyToClipboard() {
  TVirtualDGrid* g = VirtualDGrid;
  QStringList lines;
  auto lineOf = [&](PVirtualAxisItem row, const std::vector<PVirtualAxisItem>& cols) {
    QStringList cells;
    for (PVirtualAxisItem c : cols) cells << ClipText(GetValue(row, c));
    return cells.join(u'\t');
  };
  const std::vector<PVirtualAxisItem>& selectedCols = g->Cols->Selection;
  // With no rows selected, every row is copied, limited to the selected columns in selection
  // order; with neither rows nor columns selected, each line is empty.
  if (g->Rows->SelectedCount() == 0) {
    for (PVirtualAxisItem row = g->Rows->GetFirst(); row; row = TVirtualGridAxis::NextInOrder(row))
      lines << lineOf(row, selectedCols);
  } else {
    std::vector<PVirtualAxisItem> allCols;
    for (PVirtualAxisItem c = g->Cols->GetFirst(); c; c = TVirtualGridAxis::NextInOrder(c)) allCols.push_back(c);
    // Selected rows are copied in selection order, and a whole-line row takes every column.
    for (PVirtualAxisItem row : g->Rows->Selection)
      lines << lineOf(row, row->Has(asWholeLine) ? allCols : selectedCols);
  }
  // Cells are tab-separated and lines CRLF-separated, with no trailing line break.
  CopyTextToClipboard(lines.join(QStringLiteral("\r\n")));
}

void TGridFrame::PasteFromClipboard() {
  TVirtualDGrid* g = VirtualDGrid;
  // Paste needs a current cell, which the mouse handlers or the keyboard paste handler set.
  if (!CurrentRow || !CurrentCol) return;
  QString text = ClipboardText();
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));  // the desktop's clipboard ends lines with LF
  const bool endsWithBreak = text.endsWith(u'\n');
  // A final line break is dropped so that it adds no empty line; it is remembered to stop
  // repetition below.
  if (endsWithBreak) text.chop(1);
  const QStringList lines = text.split(u'\n');
  auto write = [&](PVirtualAxisItem row, PVirtualAxisItem col, const QString& value) {
    // Only cells the grid's edit callback allows are written; the rest are skipped silently.
    if (g->OnGetAllowEditing && g->OnGetAllowEditing(row, col)) g->DoValueChanged(row, col, value);
  };
  TVirtualGridAxis* rows = g->Rows;
  TVirtualGridAxis* cols = g->Cols;
  // Without any selection (the keys clear it) the block goes to the current
  // cell too: filling would overwrite the whole table.
  const bool nothingSelected = rows->SelectedCount() == 0 && cols->SelectedCount() == 0;
  const bool singleCell =
      nothingSelected || (rows->SelectedCount() == 1 && cols->SelectedCount() == 1 &&
                          !rows->GetSelected(0)->Has(asWholeLine) && !cols->GetSelected(0)->Has(asWholeLine));
  if (singleCell) {
    // A header as the current cell maps to the first item.
    PVirtualAxisItem row = CurrentRow == rows->Root ? rows->GetFirst() : CurrentRow;
    PVirtualAxisItem firstCol = CurrentCol == cols->Root ? cols->GetFirst() : CurrentCol;
    // The block is laid out from the current cell in pre-order and cut off at the last row or
    // column.
    for (const QString& line : lines) {
      if (!row) break;
      PVirtualAxisItem col = firstCol;
      for (const QString& value : line.split(u'\t')) {
        if (!col) break;
        write(row, col, value);
        col = TVirtualGridAxis::NextInOrder(col);
      }
      row = TVirtualGridAxis::NextInOrder(row);
    }
  } else {
    const bool firstRowWhole = rows->SelectedCount() > 0 && rows->GetSelected(0)->Has(asWholeLine);
    const bool firstColWhole = cols->SelectedCount() > 0 && cols->GetSelected(0)->Has(asWholeLine);
    // Columns span from the first to the last selected column, including unselected ones between
    // them; all columns are used when none are selected or the first selected row is a whole line.
    // Rows follow the same rule.
    const std::vector<PVirtualAxisItem> targetCols =
        (cols->SelectedCount() == 0 || firstRowWhole)
            ? ItemsBetween(cols->GetFirst(), nullptr)
            : ItemsBetween(cols->GetSelected(0), cols->GetSelected(cols->SelectedCount() - 1));
    const std::vector<PVirtualAxisItem> targetRows =
        (rows->SelectedCount() == 0 || firstColWhole)
            ? ItemsBetween(rows->GetFirst(), nullptr)
            : ItemsBetween(rows->GetSelected(0), rows->GetSelected(rows->SelectedCount() - 1));
    size_t li = 0;
    for (PVirtualAxisItem row : targetRows) {
      if (li >= static_cast<size_t>(lines.size())) {
        if (endsWithBreak) break;
        li = 0;
      }
      const QStringList values = lines[static_cast<qsizetype>(li)].split(u'\t');
      size_t vi = 0;
      for (PVirtualAxisItem col : targetCols) {
        // Values within a line always repeat across the columns; an empty line still splits into
        // one empty value.
        if (vi >= static_cast<size_t>(values.size())) vi = 0;
        write(row, col, values[static_cast<qsizetype>(vi)]);
        ++vi;
      }
      ++li;
    }
  }
  g->update();
}
