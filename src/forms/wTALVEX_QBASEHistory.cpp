// The history of a value: the earlier values of a cell from the store's
// history rows, listed newest first; putting one back is an ordinary edit.
#include <QMenu>

#include "catalogue/uObjsManager.h"
#include "catalogue/uPeriodsManager.h"
#include "catalogue/uRefBookManager.h"
#include "forms/uGridValueCell.h"
#include "forms/wTALVEX_QBASE.h"
#include "forms/wValueHistoryForm.h"
#include "platform/uAppGlobals.h"
#include "platform/uDateTime.h"
#include "platform/uDialogs.h"
#include "platform/uErrors.h"
#include "platform/uLog.h"
#include "store/uTALVEXDB.h"

namespace {
// The text a cell shows for a value it does not hold.
QString ShownAs(TGridValueCell* Cell, const TFormValue& Value) {
  // Swaps the given value into the cell, reads the display text, then puts the held value back. A
  // historic value is therefore formatted exactly as the cell formats a live one.
  const TFormValue held = Cell->CellValue();
  Cell->RestoreValue(Value);
  QString shown = Cell->GetDisplayText();
  Cell->RestoreValue(held);
  return shown;
}
}  // namespace

// Adds the value-history command to the grid's tree popup menu, and a click opens the history of
// the focused cell. Each time the menu is about to show, the command is enabled only when the
// focused position holds a value cell.
void TTALVEX_QBASE::AddValueHistoryItem() {
  miValueHistory = GridFrame->TreePopupMenu->addAction(QStringLiteral("История значения"));
  miValueHistory->setObjectName(QStringLiteral("miValueHistory"));
  connect(miValueHistory, &QAction::triggered, this, [this] { miValueHistoryClick(); });
  // Only a value cell has a history to show.
  connect(GridFrame->TreePopupMenu, &QMenu::aboutToShow, this,
          [this] { miValueHistory->setEnabled(ValueCellAt(VG->FocusedRow, VG->FocusedCol) != nullptr); });
}

// The document's entries must be marked before ShowHistoryMarks copies those marks onto the grid
// cells.
void TTALVEX_QBASE::MarkCellsWithHistory() {
  Doc().MarkHistory();
  ShowHistoryMarks();
}

void TTALVEX_QBASE::ShowHistoryMarks() {
  // An unbound cell, or one with no document entry, gets HasHistory false, so a mark left over
  // from an earlier pass is cleared.
  for (TGridValueCell* cell : ValueCells()) {
    const TFormEntry* entry = cell->IsBound() ? Document.Entry(cell->Object, cell->Indicator) : nullptr;
    cell->HasHistory = entry && entry->HasHistory;
  }
}

// Makes one line per history row for the cell's indicator, object, the form's period and the
// cell's data kind. A missing store, a null cell or a cell without a full key gives an empty list
// rather than an error.
std::vector<TValueHistoryLine> TTALVEX_QBASE::ValueHistory(TGridValueCell* Cell) {
  std::vector<TValueHistoryLine> lines;
  TTALVEXDB* store = App().Store;
  if (!store || !Cell || !HasFullKey(Cell)) return lines;
  for (const TIndicatorHistoryRow& row :
       store->IndicatorHistory(Cell->Indicator->Id, Cell->Object->Id, Period->Key, Cell->DataKind->Code)) {
    // A null history row becomes a cleared value, so putting that line back assigns a cleared
    // value.
    const TFormValue value = row.IsNull ? TFormValue::Cleared() : TFormValue::Number(row.Value);
    lines.push_back({value, ShownAs(Cell, value), FormatMoment(row.Entered), FormatMoment(row.Replaced)});
  }
  return lines;
}

// Returns the opened history dialog. It returns null when the focus is not on a value cell or when
// reading the history threw; a thrown error is shown to the operator instead of propagating.
TValueHistoryForm* TTALVEX_QBASE::miValueHistoryClick() {
  // The position is captured rather than the cell. Putting back later looks the cell up again and
  // does nothing if no editable value cell is there by then.
  PVirtualAxisItem row = VG->FocusedRow;
  PVirtualAxisItem col = VG->FocusedCol;
  TGridValueCell* cell = ValueCellAt(row, col);
  if (!cell) return nullptr;
  std::vector<TValueHistoryLine> lines;
  try {
    lines = ValueHistory(cell);
  } catch (const std::exception& e) {
    ShowFailure(e, lcForms());
    return nullptr;
  }
  // The title is the object caption, then ": " and the column caption, falling back to the
  // indicator's caption and then its name. For example, object "A" with an empty column caption
  // and indicator caption "B" gives "A: B".
  QString title = cell->Object ? cell->Object->Text(QStringLiteral("caption")) : QString();
  const TGridColumn* column = ColumnOf(col);
  QString what = column ? column->Caption : QString();
  if (what.isEmpty() && cell->Indicator) what = cell->Indicator->Text(QStringLiteral("caption"));
  if (what.isEmpty() && cell->Indicator) what = cell->Indicator->Name;
  if (!what.isEmpty()) title += (title.isEmpty() ? QString() : QStringLiteral(": ")) + what;
  if (lines.empty()) title += QStringLiteral("\nРанее введенных значений нет.");
  auto* form = new TValueHistoryForm(title, std::move(lines), this);
  // The dialog deletes itself when it closes, so the returned pointer must not be kept past that.
  form->setAttribute(Qt::WA_DeleteOnClose);
  form->OnPutBack = [this, row, col](const TValueHistoryLine& line) { PutBackValue(row, col, line.Value); };
  form->open();
  return form;
}

// Assigns a history value the way a typed edit would be handled. It records the previous text for
// undo and marks the cell changed, but only when the text or the modified state actually changes.
void TTALVEX_QBASE::PutBackValue(PVirtualAxisItem Row, PVirtualAxisItem Col, const TFormValue& Value) {
  TGridValueCell* cell = ValueCellAt(Row, Col);
  if (!cell || !cell->CanEdit()) return;
  // Any open edit is ended first, so the text recorded for undo is the committed one.
  VG->TryEndEdit();
  // As an edit: the grid's history keeps the present text for undo, and the
  // cell counts among the changed ones.
  const QString before = cell->GetText();
  const bool wasModified = cell->IsModified();
  cell->AssignValue(Value);
  // Putting back the value the cell already shows leaves no undo step and no changed mark.
  if (cell->GetText() == before && cell->IsModified() == wasModified) return;
  GridFrame->History->Add(Row, Col, before);
  GridFrame->ChangedCells.insert(GridFrame->GetCell(Row, Col));
  VGEdited(Row, Col);
  VG->update();
}
