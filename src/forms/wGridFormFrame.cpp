/*
 * Hosts a grid frame inside a form view and passes the view's editing actions (undo, redo,
 * clipboard, spreadsheet export, clearing) on to it. The constructor stacks a hidden 41-pixel top
 * strip above the grid frame and keeps the frame's grid as VG. Initialize then sets the grid up
 * and makes row sorting compare cell texts naturally. UpdateLevelButtons keeps one small button
 * per row tree level in the strip, and each button expands the rows to its level and refocuses.
 */
#include "forms/wGridFormFrame.h"

#include <QFont>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include "catalogue/uStringRoutines.h"

TGridFormFrame::TGridFormFrame(QWidget* Parent) : TViewFormFrame(Parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  pTop = new QWidget(this);
  pTop->setObjectName(QStringLiteral("pTop"));
  pTop->setFixedHeight(41);
  pTop->hide();
  layout->addWidget(pTop);
  GridFrame = new TGridFrame(this);
  GridFrame->setObjectName(QStringLiteral("GridFrame"));
  layout->addWidget(GridFrame);
  VG = GridFrame->VirtualDGrid;
  VG->setObjectName(QStringLiteral("VG"));
  // The form views have no notes and no charts in their menu.
  GridFrame->miComent->setVisible(false);
  GridFrame->miChart->setVisible(false);
  GridFrame->miAddChart->setVisible(false);
  // The grid's earlier mouse-up handler is kept and called first; the notes item is hidden again
  // afterwards, so it stays hidden whatever that handler did on the click.
  auto mouseUp = VG->OnMouseUp;
  VG->OnMouseUp = [this, mouseUp](Qt::MouseButton b, Qt::KeyboardModifiers s, int x, int y) {
    if (mouseUp) mouseUp(b, s, x, y);
    GridFrame->miComent->setVisible(false);
  };
}

TGridFormFrame::~TGridFormFrame() = default;

void TGridFormFrame::Initialize() {
  SetupGrid();
  // Rows are ordered by NaturalCompare of the two rows' texts in the sort column.
  VG->Rows->OnCompareEvent = [this](TVirtualGridAxis*, PVirtualAxisItem a, PVirtualAxisItem b, PVirtualAxisItem col,
                                    int& result) {
    result = NaturalCompare(VG->GetCellText(a, col), VG->GetCellText(b, col));
  };
}

void TGridFormFrame::SetupGrid() {
  GridFrame->Init();
  VG->SetDisplayTopHeader(true);
  VG->SetDisplayLeftHeader(true);
  VG->SetIndent(10);
  VG->Editable = true;
  GridFrame->OnHistoryChange = [this] { HistoryChanged(); };
  // A fresh set-up starts with no merge rectangles left from an earlier definition.
  Merges.clear();
}

void TGridFormFrame::HistoryChanged() {
  if (OnHistoryChange) OnHistoryChange(this);
}

TBaseCellObject* TGridFormFrame::CellAt(PVirtualAxisItem Row, PVirtualAxisItem Col) const {
  return GridFrame->GetCell(Row, Col);
}

TBaseCellValue* TGridFormFrame::ValueAt(PVirtualAxisItem Row, PVirtualAxisItem Col) const {
  return GridFrame->GetValue(Row, Col);
}

TBaseCellObject* TGridFormFrame::EmptySlot(PVirtualAxisItem Row, PVirtualAxisItem Col) {
  // Whether the slot already existed is ignored: either way its value is set to none, so the
  // caller always gets an empty slot to fill.
  bool existed = false;
  TBaseCellObject* slot = CellStore()->GetOrCreateCell(Row, Col, existed);
  if (slot) CellStore()->SetCellValue(slot, nullptr);
  return slot;
}

QString TGridFormFrame::DisplayText(PVirtualAxisItem Row, PVirtualAxisItem Col) const {
  TBaseCellValue* v = ValueAt(Row, Col);
  return v ? v->GetDisplayText() : QString();
}

bool TGridFormFrame::IsModified() { return GridFrame->HasChanges(); }

// The cells and their kinds stay; only each value's text is emptied. The edit history is cleared
// afterwards.
void TGridFormFrame::ClearAllValues() {
  if (TDataManager* store = CellStore())
    store->ForEachCell([](TBaseCellObject* cell) {
      if (cell->Value) cell->Value->SetValue(QString());
    });
  VG->update();
  if (GridFrame->History) GridFrame->History->Clear();
}

void TGridFormFrame::ClearSelectedValues() {
  // Only cells that are selected, and whose editing the grid's check both exists and allows, get
  // an empty value through DoValueChanged.
  for (PVirtualAxisItem row = VG->Rows->GetFirst(); row; row = TVirtualGridAxis::NextInOrder(row))
    for (PVirtualAxisItem col = VG->Cols->GetFirst(); col; col = TVirtualGridAxis::NextInOrder(col))
      if (VG->IsCellSelected(row, col) && VG->OnGetAllowEditing && VG->OnGetAllowEditing(row, col))
        VG->DoValueChanged(row, col, QString());
  VG->update();
}

void TGridFormFrame::ClearGrid() { GridFrame->ClearTable(); }
void TGridFormFrame::Undo() { GridFrame->Undo(); }
void TGridFormFrame::Redo() { GridFrame->Redo(); }
void TGridFormFrame::CopyToClipboard() { GridFrame->CopyToClipboard(); }
void TGridFormFrame::PasteFromClipboard() { GridFrame->PasteFromClipboard(); }
void TGridFormFrame::ExportToExcel() { GridFrame->ExportToExcel(false); }

void TGridFormFrame::UpdateLevelButtons() {
  // One button per level: a tree two levels deep gives buttons 1 to 3. Surplus buttons are deleted
  // from the end, and new ones are numbered on from the current count.
  const int levels = VG->Rows->GetTreeDepth() + 1;
  while (static_cast<int>(LevelButtons.size()) > std::max(levels, 0)) {
    delete LevelButtons.back();
    LevelButtons.pop_back();
  }
  for (int n = static_cast<int>(LevelButtons.size()) + 1; n <= levels; ++n) {
    auto* button = new QToolButton(pTop);
    button->setObjectName(QStringLiteral("LevelButton%1").arg(n));
    button->setText(QString::number(n));
    QFont font = button->font();
    font.setPointSize(7);
    button->setFont(font);
    // Buttons are 14-pixel squares along the strip's bottom edge: button 3 sits at x 29, y 27.
    button->setGeometry((n - 1) * 14 + 1, 41 - 14, 14, 14);
    button->setToolTip(QStringLiteral("Раскрыть уровень ") + QString::number(n));
    connect(button, &QToolButton::clicked, this, [this, n] { LevelButtonClick(n); });
    LevelButtons.push_back(button);
  }
}

void TGridFormFrame::LevelButtonClick(int Level) {
  // The focused row, unless it is the root, is climbed up to its ancestor at the clicked level;
  // when there is none, focus goes to the first row.
  PVirtualAxisItem row = VG->FocusedRow == VG->Rows->Root ? nullptr : VG->FocusedRow;
  while (row && TVirtualGridAxis::GetLevel(row) > Level) row = row->Parent;
  VG->Rows->ExpandToLevel(Level - 1);
  if (!row) row = VG->Rows->GetFirst();
  if (row) VG->GoToItem(row, false);
  VG->update();
}
