#pragma once
// A form's data without a view: its rows (the pupils of a class, or the
// questions of the teacher's form), the value key of every cell, the values,
// their derived values and what of them is unsaved; it loads them from the
// store, saves them in one unit of work, builds the exchange package and adds
// and ends pupil relations.  It shows no dialog: what to tell the operator
// comes back as a TFormMessage.
//
// Built without a view (an overview of classes, printing):
//   TFormDocument document(formItem);   // reads the form's definition resource
//   document.SetContext(schoolClass, period);
//   document.Load();                    // pupils, value keys, values, derived values
//   document.Counts();                  // pupils with all, some or no values, values out of range
//   document.DisplayText(pupil, document.Columns[i]);
// The views (TTALVEX_QBASE and its descendants) hold one and bind their value
// cells to its entries instead of calling Load.
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "exchange_formats/uExchangeFormats.h"
#include "forms/uFormColumn.h"
#include "forms/uFormValue.h"
#include "forms/uFormValueText.h"
#include "store/uTALVEXDB.h"

class TCondition;
class TDObject;
class TFormItem;
class TGridParser;
class TPeriodRecord;
class TRBItem;
class TExVariant;

// Key of a loaded value: object, indicator, period and data kind, ordered
// by object identifier, indicator identifier, period key, data-kind code.
struct TDataIndexKey {
  int Object = 0;
  int Indicator = 0;
  int Period = 0;
  int DataKind = 0;
  auto operator<=>(const TDataIndexKey&) const = default;
};

// One value slot of a form: whose value of which indicator.  Entered: the
// operator types it (no derived value, no locked column).
struct TFormKey {
  TDObject* Object = nullptr;
  TDObject* Indicator = nullptr;
  bool Entered = true;
};

// What to tell the operator after an operation; nothing when Text is empty.
struct TFormMessage {
  enum class TKind { None, Information, Warning, Error };
  TKind Kind = TKind::None;
  QString Text;
  QString Caption;
  bool Failed() const { return Kind == TKind::Error; }
};

// How complete a form is for its rows: rows with every entered value, with
// some, with none; values outside the range of their indicator.
struct TFormCounts {
  int Complete = 0;
  int Partial = 0;
  int Empty = 0;
  int OutOfRange = 0;
  auto operator<=>(const TFormCounts&) const = default;
};

// Tells values outside the range of their indicator, looking each
// indicator's condition up by name once (a form has hundreds of values).
class TRangeCheck {
 public:
  bool OutOfRange(const TDObject* Indicator, const TFormValue& Value);

 private:
  std::map<const TDObject*, const TCondition*> Conditions;
};

class TFormDocument {
 public:
  // Reads the definition resource of a form item of the catalogue (an error
  // in it propagates); none for a document given its columns by a view.
  explicit TFormDocument(TFormItem* AFormItem = nullptr, bool ReadDefinition = true);
  ~TFormDocument();
  TFormDocument(const TFormDocument&) = delete;
  TFormDocument& operator=(const TFormDocument&) = delete;

  TFormItem* FormItem = nullptr;
  QString RelationName = QStringLiteral("is_student_of");
  TDObject* ClassObject = nullptr;
  TPeriodRecord* Period = nullptr;
  TRBItem* DataKind = nullptr;       // the data kind of every value (code 1)
  std::vector<TFormColumn> Columns;  // definition order
  std::vector<TDObject*> Questions;  // a form of questions: one value of the class each
  bool QuestionForm = false;
  std::vector<TDObject*> Pupils;  // the class's pupils as loaded
  std::vector<TDObject*> Rows;    // row objects in the order shown (pupils added since included)

  // Takes the definition's columns (and question rows).
  void SetDefinition(const TResolvedDefinition& Definition);
  void SetContext(TDObject* AClass, TPeriodRecord* APeriod);

  // ---- loading ----
  // Pupils, keys and values, as a view does it over several steps.
  void Load();
  // The pupils of the class at the start of the process period.
  void LoadPupils();
  // The keys of the rows' values: every pupil's value of every indicator
  // column, or the class's value of every question.
  void BuildKeys();
  // Takes the value slots of a view; entries of other keys go.
  void SetKeys(const std::vector<TFormKey>& AKeys);
  const std::vector<TFormKey>& Keys() const { return FKeys; }
  // Reads the rows' attributes and the stored values afresh (one query);
  // KeepEntered keeps what was entered and not saved.  Derived values follow;
  // none counts as modified.
  void LoadValues(bool KeepEntered = false);
  // Takes stored values read elsewhere (several forms of a class read at
  // once) as LoadValues takes its own: every entry afresh, derived values
  // recomputed (unless Recalculate is false: a count of what is stored needs
  // the stored derived values only), nothing modified.  Keys missing from
  // Stored are empty.  Stored is keyed by (indicator, object, period key,
  // data-kind code).
  void ApplyStoredValues(const std::map<std::tuple<int, int, int, int>, double>& Stored, bool Recalculate = true);
  // Marks the entries whose values have earlier values in the store.
  void MarkHistory();
  bool MarkHistoryOnLoad = true;

  // ---- values ----
  // The entry of a full key (object, indicator, the document's period and
  // data kind); none for another key.
  TFormEntry* Entry(const TDObject* Object, const TDObject* Indicator);
  const TFormEntry* Entry(const TDObject* Object, const TDObject* Indicator) const;
  TFormValue Value(const TDObject* Object, const TDObject* Indicator) const;
  // An edit: the value taken, the row's derived values recomputed.
  void SetValue(TDObject* Object, const TDObject* Indicator, const TFormValue& Value);
  // The text a cell of the column shows for the row object.
  QString DisplayText(const TDObject* Object, const TFormColumn& Column) const;
  // "1" when the object's row holds a value of one of the indicators named, cleared otherwise.
  TFormValue DependentValue(const TDObject* Object, const QStringList& Indicators) const;
  // The writes of this form's summaries (the class list's) that follow
  // Sender's values of the objects given, in Sender's period: a summary of
  // one of Sender's indicators becomes Sender's DependentValue for each of
  // Sender's row objects among them, whether this form has read that row or
  // not.  A summary modified here (the operator's own entry) is left to this
  // form's save.
  std::vector<TIndicatorWrite> FollowerWrites(const TFormDocument& Sender, const std::vector<TDObject*>& Objects) const;

  // ---- derived values ----
  QString FormulaOf(const TDObject* Indicator) const;
  bool IsDerived(const TDObject* Indicator) const { return !FormulaOf(Indicator).isEmpty(); }
  // The operator fills the column's values in (they count for how far a row is filled).
  bool IsEntered(const TFormColumn& Column) const {
    return Column.Indicator && !Column.Locked && !IsDerived(Column.Indicator);
  }
  double EvaluateFormula(TDObject* Object, const QString& Formula);
  // The formula's value, or cleared when none of the values it names is set.
  TFormValue DerivedValue(TDObject* Object, const QString& Formula);
  bool HasInputs(const TDObject* Object, const QString& Formula) const;
  // Some value of the row was entered (one that is no derived value).
  bool HasResults(const TDObject* Object) const;
  // The formula scores an indicator that has a score table for variant -1.
  bool ScoresUnanswered(const QString& Formula) const;
  // Recomputes one derived value, or every derived value of the row.
  void Recalculate(TDObject* Object, const TDObject* Indicator);
  void RecalculateRow(TDObject* Object);
  void RecalculateAll();

  // ---- unsaved changes ----
  // Row objects with an edited attribute of a column this form lets edit.
  std::vector<TDObject*> ModifiedRowObjects() const;
  bool IsModified() const;
  // Objects with modified values.
  std::vector<TDObject*> ModifiedValueObjects() const;
  // Forgets the unsaved changes (ReadStored: the attributes read back).
  void DiscardChanges(bool ReadStored);

  // ---- saving and sending ----
  // The writes of the modified values in key order.
  std::vector<TIndicatorWrite> SaveBatch() const;
  // Writes every edited row object and every modified value, with the
  // Followers' writes, in one transaction; on failure nothing is stored,
  // everything stays modified and the message says why.
  TFormMessage Save(const std::vector<TIndicatorWrite>& Followers = {});
  // The exchange package of the class's form (derived values recomputed first).
  TFormDataPackage DataPackage();

  // ---- pupils ----
  // A new pupil stored and related to the class from the school year start.
  TDObject* AddPupil();
  // Ends the pupil's relation to the class; true when the pupil belongs
  // nowhere else any more and its object is to be deleted (DeletePupilObject,
  // once nothing shows it).
  bool EndPupil(TDObject* Pupil);
  static void DeletePupilObject(TDObject* Pupil);
  // The store's members differ from the pupils loaded.
  bool MembersDiffer() const;

  // ---- overview ----
  TFormCounts Counts() const;

 private:
  std::vector<TFormKey> FKeys;
  std::map<TDataIndexKey, TFormEntry> FEntries;
  std::vector<TValueType> FColumnTypes;  // per column
  std::unique_ptr<TGridParser> FParser;
  TDObject* FFormulaObject = nullptr;  // the row whose formula is being evaluated

  bool KeyOf(const TDObject* Object, const TDObject* Indicator, TDataIndexKey& Key) const;
  const TFormColumn* ColumnOfIndicator(const QString& Name) const;
  void RegisterParserFunctions();
  void FnSV(const std::vector<TExVariant>& Args, TExVariant& Result);
  std::vector<TDObject*> KeyObjects() const;
};
