#include "forms/uFormProgress.h"

#include "catalogue/uCalcsManager.h"
#include "catalogue/uObjsManager.h"
#include "forms/uGridValueCell.h"
#include "forms/wTALVEX_QBASE.h"
#include "forms/wTALVEX_TEACHER.h"
#include "platform/uAppGlobals.h"

using namespace Qt::Literals::StringLiterals;

QString CountText(int count, const QString& one, const QString& few, const QString& many) {
  const int lastTwo = count % 100;
  const int last = count % 10;
  const QString& noun = (lastTwo >= 11 && lastTwo <= 14) ? many : last == 1 ? one : (last >= 2 && last <= 4) ? few : many;
  return QString::number(count) + u' ' + noun;
}

QString ProblemsText(const TFormProgress& progress) {
  QStringList parts;
  const auto pupils = [](int count) { return CountText(count, u"ученик"_s, u"ученика"_s, u"учеников"_s); };
  if (progress.ClassForm) {
    if (progress.Empty > 0) parts << u"анкета не заполнена"_s;
    if (progress.Partial > 0) parts << u"анкета заполнена не полностью"_s;
  } else {
    if (progress.Empty > 0) parts << pupils(progress.Empty) + u" без результатов"_s;
    if (progress.Partial > 0) parts << pupils(progress.Partial) + u" с неполными результатами"_s;
  }
  if (progress.OutOfRange > 0)
    parts << CountText(progress.OutOfRange, u"значение"_s, u"значения"_s, u"значений"_s) + u" вне диапазона"_s;
  if (progress.Unsaved) parts << u"есть несохранённые изменения"_s;
  return parts.join(u", "_s);
}

QString ProblemLine(const QString& caption, const TFormProgress& progress) {
  const QString problems = ProblemsText(progress);
  return caption + u": "_s + (problems.isEmpty() ? u"заполнена полностью"_s : problems);
}

namespace {
// Derived scores follow from a formula, summaries from other forms: neither is the operator's to enter.
bool IsDerived(const TDObject* indicator) {
  const TCalcsManager* calcs = App().CalcsManager;
  return calcs && (!calcs->FormulaOf(indicator->Name).isEmpty() || calcs->DependsOf(indicator->Name));
}

bool OutOfRange(const TGridValueCell& cell) {
  const TFormValue& value = cell.CellValue();
  if (value.IsEmpty() || !cell.Indicator || !App().ConditionManager) return false;
  const TCondition* condition = App().ConditionManager->ConditionOf(cell.Indicator->Name);
  return condition && !condition->Test(value.AsNumber());
}

// The values to enter in one row: how many, how many hold a value, and the
// first that is empty or out of range.
struct TRowCount {
  int Inputs = 0;
  int Filled = 0;
  int OutOfRange = 0;
  QString FirstProblem;
};

TRowCount CountRow(const TTALVEX_QBASE& view, PVirtualAxisItem row) {
  TRowCount count;
  for (const auto& column : view.Columns) {
    const TGridValueCell* cell = view.ValueCellAt(row, column->Item);
    if (!cell || !cell->Indicator) continue;
    const bool outside = OutOfRange(*cell);
    if (outside) ++count.OutOfRange;
    if (IsDerived(cell->Indicator)) continue;
    ++count.Inputs;
    const bool empty = cell->CellValue().IsEmpty();
    if (!empty) ++count.Filled;
    if (count.FirstProblem.isEmpty() && (outside || empty)) count.FirstProblem = cell->Indicator->Name;
  }
  return count;
}

void AddUnit(TFormProgress& progress, const TRowCount& count) {
  if (count.Filled == count.Inputs)
    ++progress.Complete;
  else if (count.Filled == 0)
    ++progress.Empty;
  else
    ++progress.Partial;
}
}  // namespace

TFormProgress ProgressOf(TTALVEX_QBASE& view) {
  TFormProgress progress;
  progress.Unsaved = view.IsModified();
  if (auto* questionnaire = qobject_cast<TTALVEX_TEACHER*>(&view)) {
    // One questionnaire of the class: its questions together make one unit.
    progress.ClassForm = true;
    TRowCount all;
    for (PVirtualAxisItem row : questionnaire->QuestionRows) {
      const TRowCount count = CountRow(view, row);
      all.Inputs += count.Inputs;
      all.Filled += count.Filled;
      all.OutOfRange += count.OutOfRange;
      if (all.FirstProblem.isEmpty()) all.FirstProblem = count.FirstProblem;
    }
    progress.OutOfRange = all.OutOfRange;
    if (all.Inputs == 0) return progress;
    AddUnit(progress, all);
    if (!all.FirstProblem.isEmpty() && view.ClassObject) {
      progress.FirstProblemObject = view.ClassObject->Id;
      progress.FirstProblemIndicator = all.FirstProblem;
    }
    return progress;
  }
  for (PVirtualAxisItem row : view.PupilRows()) {
    const TRowCount count = CountRow(view, row);
    progress.OutOfRange += count.OutOfRange;
    if (count.Inputs == 0) continue;  // a row without values to enter is no pupil's result
    AddUnit(progress, count);
    const TDObject* pupil = view.RowObject(row);
    if (pupil && !count.FirstProblem.isEmpty() && progress.FirstProblemObject == 0) {
      progress.FirstProblemObject = pupil->Id;
      progress.FirstProblemIndicator = count.FirstProblem;
    }
  }
  return progress;
}
