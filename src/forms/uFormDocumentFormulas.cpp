// Derived values of a form document: an indicator with a formula takes the
// formula's value over the other values of its row; a summary of the class
// list follows the values it sums up in another form.
#include <algorithm>

#include "catalogue/uCalcsManager.h"
#include "catalogue/uObjsManager.h"
#include "catalogue/uPeriodsManager.h"
#include "catalogue/uRefBookManager.h"
#include "catalogue/uStringRoutines.h"
#include "forms/uFormDocument.h"
#include "grid/uGridParser.h"
#include "platform/uAppGlobals.h"

namespace {
const QString kTokenBreaks = QStringLiteral("\t\n\r ,-+/\\;:()[]{}|");

bool IsNullArg(const TExVariant& v) { return v.IsNull() || v.IsEmpty(); }
}  // namespace

void TFormDocument::RegisterParserFunctions() {
  FParser->RegisterFunction(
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
  FParser->RegisterFunction(
      QStringLiteral("sv"), 1, 1, [this](const TVArray& args, TExVariant& result) { FnSV(args, result); }, this);
  FParser->RegisterFunction(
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

const TFormColumn* TFormDocument::ColumnOfIndicator(const QString& Name) const {
  for (const TFormColumn& column : Columns)
    if (column.Indicator && column.Indicator->Name == Name) return &column;
  return nullptr;
}

// The score of the named task in the formula's row: through the score table
// of the row's variant when the task has one, its own value otherwise.
void TFormDocument::FnSV(const TVArray& Args, TExVariant& Result) {
  Result = TExVariant::Integer(0);
  if (!FFormulaObject || Args.empty()) return;
  const QString name = LowerCaseRu(Args[0].ToString());
  const TFormColumn* named = ColumnOfIndicator(name);
  const TFormEntry* entry = named ? Entry(FFormulaObject, named->Indicator) : nullptr;
  if (!entry) return;
  const TFormValue& value = entry->Value;
  TScoreItem* rule = App().CalcsManager ? App().CalcsManager->ScoreItemOf(name) : nullptr;
  if (rule) {
    int variant = -1;
    const TFormColumn* variantColumn = ColumnOfIndicator(rule->VariantIndicator);
    const TFormEntry* variantEntry = variantColumn ? Entry(FFormulaObject, variantColumn->Indicator) : nullptr;
    if (variantEntry && !value.IsEmpty()) {
      if (variantEntry->Value.IsEmpty()) throw EExEvalError("the variant is not set");
      variant = static_cast<int>(variantEntry->Value.AsNumber());
    }
    if (TScoreValues* table = rule->TableOf(variant)) {
      Result = TExVariant::Integer(table->ScoreOf(TValueType::PlainText(value)));
      return;
    }
  }
  if (!value.IsEmpty()) Result = TExVariant::FromReal(value.AsNumber());
}

QString TFormDocument::FormulaOf(const TDObject* Indicator) const {
  return Indicator && App().CalcsManager ? App().CalcsManager->FormulaOf(Indicator->Name) : QString();
}

double TFormDocument::EvaluateFormula(TDObject* Object, const QString& Formula) {
  // The names of the row's indicators give way to the texts their cells show.
  const QStringList tokens = SplitByChars(Formula, kTokenBreaks);
  QString text = Formula;
  for (size_t i = 0; i < Columns.size(); ++i) {
    const TFormColumn& column = Columns[i];
    if (!column.Indicator || !tokens.contains(column.Indicator->Name)) continue;
    // The value's text straight away: a paint computes every formula cell.
    const TValueType type = i < FColumnTypes.size() ? FColumnTypes[i] : TValueType::Of(column.Indicator);
    QString cellText = type.DisplayText(Value(Object, column.Indicator), column.ShowCodes && !column.Locked);
    if (cellText.isEmpty()) cellText = QStringLiteral("0");
    text.replace(column.Indicator->Name, cellText, Qt::CaseInsensitive);
  }
  FFormulaObject = Object;
  double result = 0;
  try {
    if (PExResult parsed = FParser->Parse(nullptr, nullptr, text)) result = parsed->Value().ToDouble();
  } catch (const std::exception&) {
    result = 0;
  }
  FFormulaObject = nullptr;
  return result;
}

bool TFormDocument::HasInputs(const TDObject* Object, const QString& Formula) const {
  for (const TFormColumn& column : Columns) {
    if (!column.Indicator || !Formula.contains(column.Indicator->Name, Qt::CaseInsensitive)) continue;
    if (!Value(Object, column.Indicator).IsEmpty()) return true;
  }
  return false;
}

bool TFormDocument::HasResults(const TDObject* Object) const {
  for (const TFormColumn& column : Columns) {
    if (!column.Indicator || IsDerived(column.Indicator)) continue;
    if (!Value(Object, column.Indicator).IsEmpty()) return true;
  }
  return false;
}

bool TFormDocument::ScoresUnanswered(const QString& Formula) const {
  if (!App().CalcsManager) return false;
  for (const TFormColumn& column : Columns) {
    if (!column.Indicator || !Formula.contains(column.Indicator->Name, Qt::CaseInsensitive)) continue;
    if (TScoreItem* rule = App().CalcsManager->ScoreItemOf(column.Indicator->Name); rule && rule->TableOf(-1))
      return true;
  }
  return false;
}

TFormValue TFormDocument::DerivedValue(TDObject* Object, const QString& Formula) {
  // Without any input there is nothing to derive from: the value stays
  // empty rather than a score of 0 for a pupil who did no work.  An
  // unanswered task may still score by the table of variant -1, once the
  // pupil has some result.
  if (!HasInputs(Object, Formula) && !(ScoresUnanswered(Formula) && HasResults(Object))) return TFormValue::Cleared();
  return TFormValue::Number(EvaluateFormula(Object, Formula));
}

void TFormDocument::Recalculate(TDObject* Object, const TDObject* Indicator) {
  const QString formula = FormulaOf(Indicator);
  if (formula.isEmpty()) return;
  if (TFormEntry* entry = Entry(Object, Indicator)) AssignFormValue(*entry, DerivedValue(Object, formula));
}

void TFormDocument::RecalculateRow(TDObject* Object) {
  if (!App().CalcsManager || !Object) return;
  // Derived values may feed each other in any column order: repeat until
  // nothing changes (a pass per level of nesting).
  for (int pass = 0; pass < 4; ++pass) {
    bool changed = false;
    for (const TFormColumn& column : Columns) {
      const QString formula = FormulaOf(column.Indicator);
      if (formula.isEmpty()) continue;
      TFormEntry* entry = Entry(Object, column.Indicator);
      if (!entry) continue;
      const TFormValue before = entry->Value;
      AssignFormValue(*entry, DerivedValue(Object, formula));
      if (!(before == entry->Value)) changed = true;
    }
    if (!changed) break;
  }
}

void TFormDocument::RecalculateAll() {
  if (!App().CalcsManager) return;
  if (std::none_of(Columns.begin(), Columns.end(), [this](const TFormColumn& c) { return IsDerived(c.Indicator); }))
    return;
  for (TDObject* object : KeyObjects()) RecalculateRow(object);
}

// ---- summaries ------------------------------------------------------------------

std::vector<TIndicatorWrite> TFormDocument::FollowerWrites(const TFormDocument& Sender,
                                                           const std::vector<TDObject*>& Objects) const {
  std::vector<TIndicatorWrite> writes;
  TCalcsManager* calcs = App().CalcsManager;
  if (!calcs || &Sender == this || !Sender.Period || !DataKind) return writes;
  const auto summarises = [&Sender](const QStringList& inputs) {
    return std::any_of(Sender.Columns.begin(), Sender.Columns.end(), [&inputs](const TFormColumn& column) {
      return column.Indicator && inputs.contains(column.Indicator->Name);
    });
  };
  for (const TFormColumn& column : Columns) {
    const QStringList* inputs = column.Indicator ? calcs->DependsOf(column.Indicator->Name) : nullptr;
    if (!inputs || !summarises(*inputs)) continue;
    for (TDObject* object : Objects) {
      if (!object || std::find(Sender.Rows.begin(), Sender.Rows.end(), object) == Sender.Rows.end()) continue;
      const TFormEntry* own = Period == Sender.Period ? Entry(object, column.Indicator) : nullptr;
      if (own && own->Modified) continue;  // an entry of its own is saved here
      const TFormValue value = Sender.DependentValue(object, *inputs);
      writes.push_back({column.Indicator->Id, object->Id, Sender.Period->Key, DataKind->Code,
                        value.IsEmpty() ? 0.0 : value.AsNumber(), value.IsEmpty()});
    }
  }
  return writes;
}
