// Derived values, range checks and the class list's summary indicators of
// the question-base form.
#include "catalogue/uCalcsManager.h"
#include "catalogue/uObjsManager.h"
#include "catalogue/uPeriodsManager.h"
#include "catalogue/uRefBookManager.h"
#include "forms/uGridValueCell.h"
#include "forms/wTALVEX_QBASE.h"
#include "platform/uAppGlobals.h"
#include "platform/uDialogs.h"
#include "store/uTALVEXDB.h"

// The view's side of derived values: the document computes them, the cells
// bound to its entries show them.
double TTALVEX_QBASE::EvaluateFormula(TGridValueCell* Cell, const QString& Formula) {
  // The cell is made read-only before the evaluation, so a cell that shows a formula's value is
  // not left open to typing.
  Cell->Editable = false;
  return Doc().EvaluateFormula(Cell->Object, Formula);
}

bool TTALVEX_QBASE::HasInputs(PVirtualAxisItem Row, const QString& Formula) {
  return Doc().HasInputs(RowObject(Row), Formula);
}

bool TTALVEX_QBASE::HasResults(PVirtualAxisItem Row) { return Doc().HasResults(RowObject(Row)); }

bool TTALVEX_QBASE::ScoresUnanswered(const QString& Formula) { return Document.ScoresUnanswered(Formula); }

TFormValue TTALVEX_QBASE::DerivedValue(TGridValueCell* Cell, const QString& Formula) {
  // As in EvaluateFormula, the cell is made read-only first.
  Cell->Editable = false;
  return Doc().DerivedValue(Cell->Object, Formula);
}

void TTALVEX_QBASE::RecalculateRow(PVirtualAxisItem Row) {
  // A null row is ignored.
  if (Row) Doc().RecalculateRow(RowObject(Row));
}

void TTALVEX_QBASE::RecalculateAll() { Doc().RecalculateAll(); }

void TTALVEX_QBASE::VGCellTextPaint(QPainter& Canvas, QRect& Rect, PVirtualAxisItem Row, PVirtualAxisItem Col) {
  // Each paint of a bound cell asks the document to recalculate that one value, so what is drawn
  // follows its inputs; unbound cells are painted as they stand.
  if (TGridValueCell* cell = ValueCellAt(Row, Col); cell && cell->IsBound())
    Doc().Recalculate(cell->Object, cell->Indicator);
  GridFrame->VirtualDGridCellTextPaint(Canvas, Rect, Row, Col);
}

void TTALVEX_QBASE::RaiseValueEdited(TGridValueCell* Cell) {
  if (OnValueEdited) OnValueEdited(this, Cell);
}

void TTALVEX_QBASE::ValueChanged(PVirtualAxisItem Row) {
  RecalculateRow(Row);
  VG->update();
  emit ValuesChanged();
}

void TTALVEX_QBASE::VGEdited(PVirtualAxisItem Row, PVirtualAxisItem Col) {
  TGridValueCell* cell = ValueCellAt(Row, Col);
  if (!cell) return;
  // With no indicator or no condition manager there is no range check.
  TCondition* condition =
      cell->Indicator && App().ConditionManager ? App().ConditionManager->ConditionOf(cell->Indicator->Name) : nullptr;
  const TFormValue& value = cell->CellValue();
  // An empty value passes. A number outside the condition brings a warning and is replaced by the
  // condition's Fit of it, and the fitted value is the one that is raised and recalculated.
  if (condition && !value.IsEmpty() && !condition->Test(value.AsNumber())) {
    Dialogs().Message(OutOfRangeMessage(*condition), QStringLiteral("Внимание!"), TMsgButtons::Ok, TMsgKind::Warning);
    cell->AssignValue(TFormValue::Number(condition->Fit(value.AsNumber())));
  }
  RaiseValueEdited(cell);
  ValueChanged(Row);
}

void TTALVEX_QBASE::N3Click() {
  PVirtualAxisItem row = VG->FocusedRow;
  PVirtualAxisItem col = VG->FocusedCol;
  TGridValueCell* cell = ValueCellAt(row, col);
  if (!cell) return;
  // Clearing counts as an edit: it is raised, and the row's derived values follow.
  cell->AssignValue(TFormValue::Cleared());
  RaiseValueEdited(cell);
  ValueChanged(row);
}

TFormValue TTALVEX_QBASE::DependentValue(TDObject* Object, const QStringList& Indicators) {
  return Doc().DependentValue(Object, Indicators);
}

void TTALVEX_QBASE::DependsHandler(TTALVEX_QBASE* Sender, TGridValueCell* Cell) {
  if (!Sender || !Cell || !Cell->Indicator || !App().CalcsManager) return;
  const QString dependent = App().CalcsManager->DependentOf(Cell->Indicator->Name);
  if (dependent.isEmpty()) return;
  // This runs on the summary view with the sender's edited cell. An edit with a dependent
  // indicator makes this view the sender's SummaryView, so the sender's saves also carry these
  // summaries.
  if (Sender != this) Sender->SummaryView = this;
  const QStringList* inputs = App().CalcsManager->DependsOf(dependent);
  PVirtualAxisItem row = RowOfObject(Cell->Object);
  // A pupil not shown here, or a dependent indicator without inputs, leaves the cells unchanged.
  if (!row || !inputs) return;
  for (const auto& column : Columns) {
    TGridValueCell* target = ValueCellAt(row, column->Item);
    // Only the first column of the dependent indicator is followed.
    if (target && target->Indicator && target->Indicator->Name == dependent) {
      Follow(target, Sender->DependentValue(Cell->Object, *inputs));
      break;
    }
  }
  VG->update();
}

void TTALVEX_QBASE::Follow(TGridValueCell* Target, const TFormValue& Value) {
  // The operator's own entry in the summary stays one; a value that only
  // follows another form is saved with that form.
  const bool entered = Target->IsModified();
  // Example: a summary cell the operator modified stays modified after it follows. An unmodified
  // cell takes the value but is not marked, so the sender saves it instead of this view.
  Target->AssignValue(Value);
  if (!entered) Target->SetModified(false);
}

std::vector<TGridColumn*> TTALVEX_QBASE::SummaryColumnsOf(const TTALVEX_QBASE* Sender) const {
  std::vector<TGridColumn*> summaries;
  TCalcsManager* calcs = App().CalcsManager;
  // A view never summarizes itself.
  if (!calcs || !Sender || Sender == this) return summaries;
  for (const auto& column : Columns) {
    const QStringList* inputs = column->Indicator ? calcs->DependsOf(column->Indicator->Name) : nullptr;
    if (!inputs) continue;
    for (const auto& input : Sender->Columns)
      if (input->Indicator && inputs->contains(input->Indicator->Name)) {
        summaries.push_back(column.get());
        break;
      }
  }
  return summaries;
}

std::vector<TIndicatorWrite> TTALVEX_QBASE::SummaryWrites(const TFormDocument& Sender,
                                                          const std::vector<TDObject*>& Objects) {
  return Doc().FollowerWrites(Sender, Objects);
}

void TTALVEX_QBASE::FollowValues(TTALVEX_QBASE* Sender) {
  // Views of different classes do not follow each other, and rows follow only for pupils that the
  // sender also shows.
  if (!Sender || Sender->ClassObject != ClassObject) return;
  for (const TGridColumn* column : SummaryColumnsOf(Sender)) {
    const QStringList* inputs = App().CalcsManager->DependsOf(column->Indicator->Name);
    for (PVirtualAxisItem row : PupilRows()) {
      TDObject* object = RowObject(row);
      TGridValueCell* cell = ValueCellAt(row, column->Item);
      if (cell && object && Sender->RowOfObject(object)) Follow(cell, Sender->DependentValue(object, *inputs));
    }
  }
  VG->update();
}
