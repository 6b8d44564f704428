// Derived values, range checks and the class list's summary indicators of
// the question-base form.
#include "catalogue/uCalcsManager.h"
#include "catalogue/uObjsManager.h"
#include "catalogue/uPeriodsManager.h"
#include "catalogue/uRefBookManager.h"
#include "catalogue/uStringRoutines.h"
#include "forms/uGridValueCell.h"
#include "forms/wTALVEX_QBASE.h"
#include "grid/uGridParser.h"
#include "platform/uAppGlobals.h"
#include "platform/uDialogs.h"
#include "store/uTALVEXDB.h"

namespace {
const QString kTokenBreaks = QStringLiteral("\t\n\r ,-+/\\;:()[]{}|");

bool IsNullArg(const TExVariant& v) { return v.IsNull() || v.IsEmpty(); }
}  // namespace

void TTALVEX_QBASE::RegisterParserFunctions() {
  Parser->RegisterFunction(
      QStringLiteral("mathgroup"), 2, 2,
      [](const TVArray& args, TExVariant& result) {
        if (args.size() < 2 || IsNullArg(args[0]) || IsNullArg(args[1])) {
          result = TExVariant::Integer(0);
          return;
        }
        const double a = args[0].ToDouble();
        const double b = args[1].ToDouble();
        result = TExVariant::Integer(a < 7 ? (b < 4 ? 1 : 2) : (b < 4 ? 3 : 4));
      },
      this);
  Parser->RegisterFunction(
      QStringLiteral("sv"), 1, 1, [this](const TVArray& args, TExVariant& result) { FnSV(args, result); }, this);
  Parser->RegisterFunction(
      QStringLiteral("ev"), 1, 1,
      [](const TVArray& args, TExVariant& result) {
        const TExVariant& v = args.empty() ? TExVariant::Null() : args[0];
        if (v.IsNull() || args.empty())
          result = TExVariant::Integer(0);
        else if (v.Kind == TExVariant::vkString)
          result = TExVariant::Integer(v.Str.isEmpty() ? 0 : 1);
        else
          result = TExVariant::Integer(v.ToDouble() != 0 ? 1 : 0);
      },
      this);
}

// The score of the named task in the formula cell's row: through the score
// table of the row's variant when the task has one, its own value otherwise.
void TTALVEX_QBASE::FnSV(const TVArray& Args, TExVariant& Result) {
  Result = TExVariant::Integer(0);
  if (!FormulaCell || Args.empty()) return;
  const QString name = LowerCaseRu(Args[0].ToString());
  const PVirtualAxisItem row = static_cast<TBaseCellValue*>(FormulaCell)->Owner
                                   ? static_cast<TIndexCRKey*>(FormulaCell->Owner->Key())->Row
                                   : nullptr;
  auto cellOf = [&](const QString& indicator) -> TGridValueCell* {
    for (const auto& column : Columns)
      if (column->Indicator && column->Indicator->Name == indicator)
        if (TGridValueCell* cell = ValueCellAt(row, column->Item)) return cell;
    return nullptr;
  };
  TGridValueCell* named = cellOf(name);
  if (!named) return;
  const TFormValue& value = named->CellValue();
  TScoreItem* rule = App().CalcsManager ? App().CalcsManager->ScoreItemOf(name) : nullptr;
  if (rule) {
    int variant = -1;
    TGridValueCell* variantCell = cellOf(rule->VariantIndicator);
    if (variantCell && !value.IsEmpty()) {
      if (variantCell->CellValue().IsEmpty()) throw EExEvalError("the variant is not set");
      variant = static_cast<int>(variantCell->CellValue().AsNumber());
    }
    if (TScoreValues* table = rule->TableOf(variant)) {
      Result = TExVariant::Integer(table->ScoreOf(value.IsEmpty() ? QString() : named->GetText()));
      return;
    }
  }
  if (!value.IsEmpty()) Result = TExVariant::FromReal(value.AsNumber());
}

bool TTALVEX_QBASE::IsFormulaColumn(const TGridColumn* Column) const {
  return Column->Indicator && App().CalcsManager && !App().CalcsManager->FormulaOf(Column->Indicator->Name).isEmpty();
}

double TTALVEX_QBASE::EvaluateFormula(TGridValueCell* Cell, const QString& Formula) {
  FormulaCell = Cell;
  Cell->Editable = false;
  const PVirtualAxisItem row = static_cast<TIndexCRKey*>(Cell->Owner->Key())->Row;
  const PVirtualAxisItem col = static_cast<TIndexCRKey*>(Cell->Owner->Key())->Col;
  const QStringList tokens = SplitByChars(Formula, kTokenBreaks);
  QString text = Formula;
  for (const auto& column : Columns) {
    if (!column->Indicator || !tokens.contains(column->Indicator->Name)) continue;
    QString cellText = DisplayText(row, column->Item);
    if (cellText.isEmpty()) cellText = QStringLiteral("0");
    text.replace(column->Indicator->Name, cellText, Qt::CaseInsensitive);
  }
  double result = 0;
  try {
    if (PExResult parsed = Parser->Parse(row, col, text)) result = parsed->Value().ToDouble();
  } catch (const std::exception&) {
    result = 0;
  }
  FormulaCell = nullptr;
  return result;
}

bool TTALVEX_QBASE::HasInputs(PVirtualAxisItem Row, const QString& Formula) const {
  for (const auto& column : Columns) {
    if (!column->Indicator || !Formula.contains(column->Indicator->Name, Qt::CaseInsensitive)) continue;
    if (TGridValueCell* cell = ValueCellAt(Row, column->Item); cell && !cell->CellValue().IsEmpty()) return true;
  }
  return false;
}

bool TTALVEX_QBASE::HasResults(PVirtualAxisItem Row) const {
  for (const auto& column : Columns) {
    if (!column->Indicator || IsFormulaColumn(column.get())) continue;
    if (TGridValueCell* cell = ValueCellAt(Row, column->Item); cell && !cell->CellValue().IsEmpty()) return true;
  }
  return false;
}

bool TTALVEX_QBASE::ScoresUnanswered(const QString& Formula) const {
  if (!App().CalcsManager) return false;
  for (const auto& column : Columns) {
    if (!column->Indicator || !Formula.contains(column->Indicator->Name, Qt::CaseInsensitive)) continue;
    if (TScoreItem* rule = App().CalcsManager->ScoreItemOf(column->Indicator->Name); rule && rule->TableOf(-1))
      return true;
  }
  return false;
}

TFormValue TTALVEX_QBASE::DerivedValue(TGridValueCell* Cell, const QString& Formula) {
  // Without any input there is nothing to derive from: the value stays
  // empty rather than a score of 0 for a pupil who did no work.  An
  // unanswered task may still score by the table of variant -1, once the
  // pupil has some result.
  const PVirtualAxisItem row = static_cast<TIndexCRKey*>(Cell->Owner->Key())->Row;
  if (!HasInputs(row, Formula) && !(ScoresUnanswered(Formula) && HasResults(row))) {
    Cell->Editable = false;
    return TFormValue::Cleared();
  }
  return TFormValue::Number(EvaluateFormula(Cell, Formula));
}

void TTALVEX_QBASE::RecalculateRow(PVirtualAxisItem Row) {
  if (!App().CalcsManager || !Row) return;
  // Derived values may feed each other in any column order: repeat until
  // nothing changes (a pass per level of nesting).
  for (int pass = 0; pass < 4; ++pass) {
    bool changed = false;
    for (const auto& column : Columns) {
      if (!IsFormulaColumn(column.get())) continue;
      TGridValueCell* cell = ValueCellAt(Row, column->Item);
      if (!cell) continue;
      const TFormValue before = cell->CellValue();
      cell->AssignValue(DerivedValue(cell, App().CalcsManager->FormulaOf(column->Indicator->Name)));
      if (!(before == cell->CellValue())) changed = true;
    }
    if (!changed) break;
  }
}

void TTALVEX_QBASE::RecalculateAll() {
  if (!App().CalcsManager) return;
  bool any = false;
  for (const auto& column : Columns) any = any || IsFormulaColumn(column.get());
  if (!any) return;
  for (PVirtualAxisItem row = VG->Rows->GetFirst(); row; row = TVirtualGridAxis::NextInOrder(row)) RecalculateRow(row);
}

void TTALVEX_QBASE::VGCellTextPaint(QPainter& Canvas, QRect& Rect, PVirtualAxisItem Row, PVirtualAxisItem Col) {
  if (TGridValueCell* cell = ValueCellAt(Row, Col); cell && cell->Indicator && App().CalcsManager) {
    const QString formula = App().CalcsManager->FormulaOf(cell->Indicator->Name);
    if (!formula.isEmpty()) cell->AssignValue(DerivedValue(cell, formula));
  }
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
  TCondition* condition =
      cell->Indicator && App().ConditionManager ? App().ConditionManager->ConditionOf(cell->Indicator->Name) : nullptr;
  const TFormValue& value = cell->CellValue();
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
  cell->AssignValue(TFormValue::Cleared());
  RaiseValueEdited(cell);
  ValueChanged(row);
}

TFormValue TTALVEX_QBASE::DependentValue(TDObject* Object, const QStringList& Indicators) {
  if (!Object || Indicators.isEmpty()) return TFormValue::Cleared();
  PVirtualAxisItem row = RowOfObject(Object);
  if (!row) return TFormValue::Cleared();
  for (const auto& column : Columns) {
    TGridValueCell* cell = ValueCellAt(row, column->Item);
    if (cell && cell->Indicator && Indicators.contains(cell->Indicator->Name) && !cell->CellValue().IsEmpty())
      return TFormValue::Number(1);
  }
  return TFormValue::Cleared();
}

void TTALVEX_QBASE::DependsHandler(TTALVEX_QBASE* Sender, TGridValueCell* Cell) {
  if (!Sender || !Cell || !Cell->Indicator || !App().CalcsManager) return;
  const QString dependent = App().CalcsManager->DependentOf(Cell->Indicator->Name);
  if (dependent.isEmpty()) return;
  if (Sender != this) Sender->SummaryView = this;
  const QStringList* inputs = App().CalcsManager->DependsOf(dependent);
  PVirtualAxisItem row = RowOfObject(Cell->Object);
  if (!row || !inputs) return;
  for (const auto& column : Columns) {
    TGridValueCell* target = ValueCellAt(row, column->Item);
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
  Target->AssignValue(Value);
  if (!entered) Target->SetModified(false);
}

std::vector<TGridColumn*> TTALVEX_QBASE::SummaryColumnsOf(const TTALVEX_QBASE* Sender) const {
  std::vector<TGridColumn*> summaries;
  TCalcsManager* calcs = App().CalcsManager;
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

std::vector<TIndicatorWrite> TTALVEX_QBASE::SummaryWrites(const TTALVEX_QBASE* Sender,
                                                          const std::vector<TDObject*>& Objects) {
  std::vector<TIndicatorWrite> writes;
  if (!Sender || Sender->ClassObject != ClassObject || Sender->Period != Period) return writes;
  for (const TGridColumn* column : SummaryColumnsOf(Sender))
    for (TDObject* object : Objects) {
      const PVirtualAxisItem row = RowOfObject(object);
      TGridValueCell* cell = row ? ValueCellAt(row, column->Item) : nullptr;
      if (!cell || cell->IsModified() || !HasFullKey(cell)) continue;  // an entry of its own is saved here
      const TFormValue& value = cell->CellValue();
      writes.push_back({cell->Indicator->Id, cell->Object->Id, Period->Key, cell->DataKind->Code,
                        value.IsEmpty() ? 0.0 : value.AsNumber(), value.IsEmpty()});
    }
  return writes;
}

void TTALVEX_QBASE::FollowValues(TTALVEX_QBASE* Sender) {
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
