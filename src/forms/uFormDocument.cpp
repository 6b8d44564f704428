/*
 * Holds a form's value slots and their values without a view, keyed by row object, indicator,
 * period and data kind. BuildKeys or SetKeys decide the slots; SetKeys keeps one entry per
 * distinct key in FEntries, a map whose surviving nodes keep their address, and LoadValues or
 * ApplyStoredValues fill them from the store. Edits go through SetValue, which recomputes the
 * row's derived values. Save writes edited row attributes and modified entries in one store
 * transaction. SetContext must come before Load, since a key needs the period and the data kind,
 * and a slot without both gets no entry at all.
 */
#include "forms/uFormDocument.h"

#include <algorithm>

#include "catalogue/uCalcsManager.h"
#include "catalogue/uObjsManager.h"
#include "catalogue/uPeriodsManager.h"
#include "catalogue/uProcessManager.h"
#include "catalogue/uRefBookManager.h"
#include "exchange_formats/uExchangePackages.h"
#include "grid/uGridParser.h"
#include "platform/uAppGlobals.h"
#include "platform/uClock.h"
#include "platform/uCodec.h"
#include "platform/uDateTime.h"
#include "platform/uErrors.h"
#include "platform/uLog.h"
#include "platform/uResources.h"
#include "store/uTALVEXDB.h"

namespace {
// An attribute's value as the package writes it: numbers with a decimal
// comma, dates in the short form, codes as their number, objects by name.
QString FieldValueText(const TDFLD& field) {
  // A null field yields an empty text, so the package carries no default value for it.
  if (field.IsNull()) return QString();
  const QVariant& v = field.Value;
  // Date-times are cut to their date; types not listed fall back to QVariant::toString.
  switch (v.typeId()) {
    case QMetaType::Double: return ShortNumberText(v.toDouble());
    case QMetaType::QDateTime: return FormatShortDate(v.toDateTime().date());
    case QMetaType::QDate: return FormatShortDate(v.toDate());
    default: return v.toString();
  }
}

TPackageObject PackageObject(const TDObject& object) {
  // Attributes start empty and get one record per field, carrying both the package text and the
  // field's own display text.
  TPackageObject out{object.Name, object.MetaClass->ClassName, {}};
  for (const auto& field : object.Values)
    out.Attributes.push_back({field->Definition->Name, field->Definition->Caption, field->Definition->TypeText,
                              FieldValueText(*field), field->AsText()});
  return out;
}

// A set's digits stay as typed; numbers in the general form with a comma.
QString PackageValueText(const TFormValue& value) {
  // A text value is kept exactly as typed; any other value goes through FormatGeneralNumber.
  return value.IsText() ? value.AsText() : FormatGeneralNumber(value.AsNumber());
}

// The item of code 1 in the "datakind" book; null when there is no book manager or no such book,
// and then KeyOf fails for every key, so the document gets no entries.
TRBItem* DefaultDataKind() {
  TRBook* book = App().RBManager ? App().RBManager->FindBook(QStringLiteral("datakind")) : nullptr;
  return book ? book->ItemByCode(1) : nullptr;
}

// Linear search, so the vector keeps the order in which objects first appear.
void PushUnique(std::vector<TDObject*>& objects, TDObject* object) {
  if (std::find(objects.begin(), objects.end(), object) == objects.end()) objects.push_back(object);
}
}  // namespace

TFormDocument::TFormDocument(TFormItem* AFormItem, bool ReadDefinition)
    : FormItem(AFormItem), DataKind(DefaultDataKind()), FParser(std::make_unique<TGridParser>(nullptr)) {
  // Runs before any definition is read or any formula is evaluated, so FParser knows the
  // document's functions.
  RegisterParserFunctions();
  // Reads the definition only when asked and the item names a file; the resource is decoded from
  // windows-1251, and an error from Read leaves the constructor.
  if (ReadDefinition && FormItem && !FormItem->FileName.isEmpty())
    SetDefinition(TResolvedDefinition::Read(Win1251Decode(LoadTextResource(ResourceNameOf(FormItem->FileName)))));
}

TFormDocument::~TFormDocument() = default;

void TFormDocument::SetDefinition(const TResolvedDefinition& Definition) {
  Columns = Definition.Columns;
  Questions = Definition.Questions;
  QuestionForm = Definition.HasQuestionRows;
  FColumnTypes.clear();
  // FColumnTypes is rebuilt alongside Columns, so index i of one matches index i of the other;
  // DisplayText relies on this.
  for (const TFormColumn& column : Columns) FColumnTypes.push_back(TValueType::Of(column.Indicator));
}

// Only stores the pointers; keys and entries built for the old period stay until BuildKeys or
// SetKeys runs again.
void TFormDocument::SetContext(TDObject* AClass, TPeriodRecord* APeriod) {
  ClassObject = AClass;
  Period = APeriod;
}

// ---- loading ------------------------------------------------------------------

void TFormDocument::Load() {
  // A question form has no pupils to load; its rows come from Questions in BuildKeys.
  if (!QuestionForm) LoadPupils();
  // Keys come before values because LoadValues asks the store only for the indicators and objects
  // of FKeys.
  BuildKeys();
  LoadValues();
}

void TFormDocument::LoadPupils() {
  // Cleared first, so without a store, a class or a valid period start the form has no pupils.
  Pupils.clear();
  TTALVEXDB* store = App().Store;
  const QDate membersOn = store ? store->ProcessPeriodStart() : QDate();
  if (ClassObject && membersOn.isValid()) Pupils = store->GetRelated(RelationName, ClassObject, membersOn);
  // Rows is reset to the loaded pupils, which drops pupils added since the last load.
  Rows = Pupils;
}

void TFormDocument::BuildKeys() {
  std::vector<TFormKey> keys;
  if (QuestionForm) {
    // One key per question, owned by the class object and always entered.
    for (TDObject* question : Questions) keys.push_back({ClassObject, question, true});
  } else {
    // Which columns the operator fills, worked out once for all rows.
    std::vector<bool> entered;
    for (const TFormColumn& column : Columns) entered.push_back(IsEntered(column));
    keys.reserve(Rows.size() * Columns.size());
    // One key per row and indicator column: 25 pupils and 8 indicator columns give up to 200 keys.
    for (TDObject* object : Rows)
      for (size_t i = 0; i < Columns.size(); ++i)
        if (Columns[i].Indicator && !object->FieldByName(Columns[i].Name))
          keys.push_back({object, Columns[i].Indicator, entered[i]});
  }
  SetKeys(keys);
}

void TFormDocument::SetKeys(const std::vector<TFormKey>& AKeys) {
  std::vector<TFormKey> kept;
  std::vector<TDataIndexKey> wanted;
  kept.reserve(AKeys.size());
  wanted.reserve(AKeys.size());
  for (const TFormKey& key : AKeys) {
    TDataIndexKey index;
    // A key without object, indicator, period or data kind is dropped here and gets no entry.
    if (!KeyOf(key.Object, key.Indicator, index)) continue;
    kept.push_back(key);
    wanted.push_back(index);
  }
  // A sorted list, not a set: a form has hundreds of keys per class.
  std::sort(wanted.begin(), wanted.end());
  // Duplicates are adjacent only after the sort; for input A, B, A the kept list becomes A, B.
  if (std::adjacent_find(wanted.begin(), wanted.end()) != wanted.end()) {
    // A key given twice keeps its first place.
    std::set<TDataIndexKey> seen;
    std::erase_if(kept, [&](const TFormKey& key) {
      TDataIndexKey index;
      // Cannot fail here, since every kept key already passed KeyOf above.
      KeyOf(key.Object, key.Indicator, index);
      return !seen.insert(index).second;
    });
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
  }
  // Entries that stay keep their address: the cells bound to them stay valid.
  for (auto it = FEntries.begin(); it != FEntries.end();)
    it = std::binary_search(wanted.begin(), wanted.end(), it->first) ? std::next(it) : FEntries.erase(it);
  auto hint = FEntries.begin();
  // Both wanted and the map are sorted, so the slot after the last insertion is the right hint;
  // try_emplace leaves existing entries untouched.
  for (const TDataIndexKey& index : wanted) hint = std::next(FEntries.try_emplace(hint, index));
  FKeys = std::move(kept);
}

bool TFormDocument::KeyOf(const TDObject* Object, const TDObject* Indicator, TDataIndexKey& Key) const {
  if (!Object || !Indicator || !Period || !DataKind) return false;
  // The fields are in object, indicator, period, data kind order; the stored-value tuples used
  // elsewhere put the indicator first.
  Key = {Object->Id, Indicator->Id, Period->Key, DataKind->Code};
  return true;
}

std::vector<TDObject*> TFormDocument::KeyObjects() const {
  std::vector<TDObject*> objects;
  // Distinct key objects in the order of their first key.
  for (const TFormKey& key : FKeys) PushUnique(objects, key.Object);
  return objects;
}

void TFormDocument::LoadValues(bool KeepEntered) {
  TTALVEXDB* store = App().Store;
  TObjsManager* objects = App().ObjsManager;
  // Without a store or object manager nothing is read and the entries stay as they were.
  if (!store || !objects) return;
  // What was entered and not saved stays (rows rebuilt for the same class
  // and period: a pupil came or went).
  std::vector<std::pair<TDFLD*, QVariant>> keptFields;
  std::map<TDataIndexKey, TFormValue> keptValues;
  if (KeepEntered) {
    // Only the attributes of columns this form lets edit are kept, because ModifiedRowObjects
    // counts only those.
    for (TDObject* object : ModifiedRowObjects())
      for (const auto& field : object->Values)
        if (field->Modified) keptFields.emplace_back(field.get(), field->Value);
    for (const auto& [index, entry] : FEntries)
      if (entry.Modified) keptValues[index] = entry.Value;
  }
  // The attributes of the form's own pupils are read afresh (another form may
  // have changed them); reading those of every pupil of the database would
  // make a form's load grow with the size of the school.
  TMClass* pupilClass = objects->FindClass(QStringLiteral("objects.EduStudent"));
  // Every attribute of the pupil class is requested, but only for this form's pupils.
  if (pupilClass && objects->OnLoadAttributes && !Pupils.empty()) {
    std::vector<int> ids;
    for (TDObject* pupil : Pupils) ids.push_back(pupil->Id);
    QStringList names;
    for (const auto& field : pupilClass->Header.Fields) names << field->Name;
    objects->OnLoadAttributes(pupilClass, ids, names);
  }
  // Without keys, period or data kind the entries are left as they were, and kept values are not
  // put back.
  if (FKeys.empty() || !Period || !DataKind) return;
  std::vector<int> indicatorIds, objectIds;
  for (const TFormKey& key : FKeys) {
    if (std::find(indicatorIds.begin(), indicatorIds.end(), key.Indicator->Id) == indicatorIds.end())
      indicatorIds.push_back(key.Indicator->Id);
    if (std::find(objectIds.begin(), objectIds.end(), key.Object->Id) == objectIds.end())
      objectIds.push_back(key.Object->Id);
  }
  // The query covers every listed indicator for every listed object, so it may return values of
  // pairs that have no entry; ApplyStoredValues looks up only the entries' own keys.
  ApplyStoredValues(store->IndicatorValues(indicatorIds, objectIds, Period->Key, {DataKind->Code}));
  // History marks are set from the stored state before the kept edits are put back.
  if (MarkHistoryOnLoad) MarkHistory();
  // Typed attribute values overwrite what OnLoadAttributes just read.
  for (auto& [field, value] : keptFields) field->SetValue(value);
  for (const auto& [index, value] : keptValues) {
    auto found = FEntries.find(index);
    if (found == FEntries.end()) continue;  // a pupil who left the class
    AssignFormValue(found->second, value);
    // Put-back values count as unsaved again, so IsModified and SaveBatch still see them.
    found->second.Modified = true;
  }
}

void TFormDocument::ApplyStoredValues(const std::map<std::tuple<int, int, int, int>, double>& Stored,
                                      bool Recalculate) {
  for (auto& [index, entry] : FEntries) {
    // Each entry is reset to a default, which also clears Modified and HasHistory; a key missing
    // from Stored keeps the default value.
    entry = TFormEntry{};
    auto found = Stored.find({index.Indicator, index.Object, index.Period, index.DataKind});
    if (found != Stored.end()) entry.Value = TFormValue::Number(found->second);
  }
  if (!Recalculate) return;
  // Derived values recomputed from what is stored are no edit of the
  // operator's (they differ when stored without them, as an archive may).
  RecalculateAll();
  // Only derived entries need clearing; entered ones were reset above and RecalculateAll does not
  // touch them.
  for (const TFormKey& key : FKeys)
    if (IsDerived(key.Indicator))
      if (TFormEntry* entry = Entry(key.Object, key.Indicator)) entry->Modified = false;
}

void TFormDocument::MarkHistory() {
  TTALVEXDB* store = App().Store;
  if (!store || !Period) return;
  std::vector<int> objects;
  for (TDObject* pupil : Pupils) objects.push_back(pupil->Id);
  std::set<TIndicatorKey> keys;
  try {
    // Only the pupils' identifiers are passed, so a form without pupils asks with an empty list.
    keys = store->IndicatorKeysWithHistory(objects, Period->Key);
  } catch (const std::exception&) {
    LogSwallowed(lcForms(), "reading which values have history");
    // The marks keep their former state when the query fails.
    return;  // the marks are a convenience; the values are loaded all the same
  }
  for (auto& [index, entry] : FEntries)
    entry.HasHistory = keys.count({index.Indicator, index.Object, index.Period, index.DataKind}) > 0;
}

// ---- values -------------------------------------------------------------------

TFormEntry* TFormDocument::Entry(const TDObject* Object, const TDObject* Indicator) {
  // Only the document's current period and data kind are looked up; a null object or indicator
  // gives null.
  TDataIndexKey index;
  if (!KeyOf(Object, Indicator, index)) return nullptr;
  auto found = FEntries.find(index);
  return found == FEntries.end() ? nullptr : &found->second;
}

const TFormEntry* TFormDocument::Entry(const TDObject* Object, const TDObject* Indicator) const {
  // The non-const overload changes nothing, so casting away const here is only a lookup.
  return const_cast<TFormDocument*>(this)->Entry(Object, Indicator);
}

TFormValue TFormDocument::Value(const TDObject* Object, const TDObject* Indicator) const {
  const TFormEntry* entry = Entry(Object, Indicator);
  // A slot without an entry reads as Absent, not as Cleared.
  return entry ? entry->Value : TFormValue::Absent();
}

void TFormDocument::SetValue(TDObject* Object, const TDObject* Indicator, const TFormValue& Value) {
  TFormEntry* entry = Entry(Object, Indicator);
  // Edits of slots that have no entry are ignored.
  if (!entry) return;
  AssignFormValue(*entry, Value);
  // Recalculating the row keeps its derived values in step with the edit.
  RecalculateRow(Object);
}

QString TFormDocument::DisplayText(const TDObject* Object, const TFormColumn& Column) const {
  // An attribute of the object wins over any indicator value, matching the slots BuildKeys leaves
  // out.
  if (Object)
    if (const TDFLD* field = Object->FieldByName(Column.Name)) return field->AsText();
  if (!Column.Indicator) return QString();
  // The column's position in Columns selects its cached type; when that position is out of range
  // the type is computed from the indicator instead.
  const auto at = static_cast<size_t>(&Column - Columns.data());
  const TValueType type = at < FColumnTypes.size() ? FColumnTypes[at] : TValueType::Of(Column.Indicator);
  // Codes are shown only when the column asks for them and is not locked.
  return type.DisplayText(Value(Object, Column.Indicator), Column.ShowCodes && !Column.Locked);
}

TFormValue TFormDocument::DependentValue(const TDObject* Object, const QStringList& Indicators) const {
  // With indicators "a" and "b", "a" empty and "b" holding 3, the result is Number(1); with both
  // empty it is Cleared.
  if (!Object || Indicators.isEmpty()) return TFormValue::Cleared();
  for (const TFormColumn& column : Columns)
    if (column.Indicator && Indicators.contains(column.Indicator->Name) && !Value(Object, column.Indicator).IsEmpty())
      return TFormValue::Number(1);
  return TFormValue::Cleared();
}

// ---- unsaved changes ----------------------------------------------------------

std::vector<TDObject*> TFormDocument::ModifiedRowObjects() const {
  // Only attributes this form lets the operator edit count: a name typed on
  // the class list is that form's change, not one of every form showing it.
  std::vector<TDObject*> objects;
  for (TDObject* object : Rows) {
    // Skips null rows and rows already listed.
    if (!object || std::find(objects.begin(), objects.end(), object) != objects.end()) continue;
    for (const TFormColumn& column : Columns) {
      // Locked columns and columns without an attribute definition do not count as edits.
      if (!column.AttrDef || column.Locked) continue;
      if (const TDFLD* field = object->FieldByName(column.AttrDef->Name); field && field->Modified) {
        objects.push_back(object);
        break;
      }
    }
  }
  return objects;
}

bool TFormDocument::IsModified() const {
  if (!ModifiedRowObjects().empty()) return true;
  // Either an edited row attribute or any modified entry counts.
  return std::any_of(FEntries.begin(), FEntries.end(), [](const auto& item) { return item.second.Modified; });
}

std::vector<TDObject*> TFormDocument::ModifiedValueObjects() const {
  std::vector<TDObject*> objects;
  // Objects in the order of their first modified key.
  for (const TFormKey& key : FKeys)
    if (const TFormEntry* entry = Entry(key.Object, key.Indicator); entry && entry->Modified)
      PushUnique(objects, key.Object);
  return objects;
}

void TFormDocument::DiscardChanges(bool ReadStored) {
  for (TDObject* object : ModifiedRowObjects()) {
    if (ReadStored) {
      // Reading back discards typed attributes; without it only the flags are cleared and the
      // typed values stay shown.
      object->ResetValues(false);
      object->ReloadFromStore();
    } else {
      object->SetModified(false);
    }
  }
  // Entry values stay as they are; only their flags are cleared.
  for (auto& [index, entry] : FEntries) entry.Modified = false;
}

// ---- saving and sending -------------------------------------------------------

std::vector<TIndicatorWrite> TFormDocument::SaveBatch() const {
  std::vector<TIndicatorWrite> batch;
  for (const TFormKey& key : FKeys) {
    // An entry exists only when KeyOf succeeds, so Period and DataKind are set whenever this loop
    // writes.
    const TFormEntry* entry = Entry(key.Object, key.Indicator);
    if (!entry || !entry->Modified) continue;
    batch.push_back({key.Indicator->Id, key.Object->Id, Period->Key, DataKind->Code,
                     entry->Value.IsEmpty() ? 0.0 : entry->Value.AsNumber(), entry->Value.IsEmpty()});
  }
  return batch;
}

TFormMessage TFormDocument::Save(const std::vector<TIndicatorWrite>& Followers) {
  TTALVEXDB* store = App().Store;
  // An Error with no text: the caller treats it as failed but has nothing to show.
  if (!store) return {TFormMessage::TKind::Error, QString(), QString()};  // nothing to save to, nothing to say
  // Recalculating first puts the derived values into the batch with the edits they follow.
  RecalculateAll();
  // Every edited row object is written, whichever form it was edited in.
  std::vector<TDObject*> changedObjects;
  // Any modified attribute counts here, unlike ModifiedRowObjects, which limits itself to this
  // form's editable columns.
  for (TDObject* object : Rows)
    if (object && object->IsModified()) PushUnique(changedObjects, object);
  // Attribute flags as they were, to put back when the store refuses the save.
  std::vector<std::pair<TDFLD*, bool>> fieldFlags;
  for (TDObject* object : changedObjects)
    for (const auto& field : object->Values) fieldFlags.emplace_back(field.get(), field->Modified);
  std::vector<TIndicatorWrite> batch = SaveBatch();
  batch.insert(batch.end(), Followers.begin(), Followers.end());
  // Collected before the transaction; their flags are cleared only once it succeeds.
  std::vector<TFormEntry*> saved;  // the entries of the batch
  for (const TFormKey& key : FKeys)
    if (TFormEntry* entry = Entry(key.Object, key.Indicator); entry && entry->Modified) saved.push_back(entry);
  // Objects in the order of their keys, as the values: two seats saving the same pupils never deadlock.
  std::sort(changedObjects.begin(), changedObjects.end(), [](TDObject* a, TDObject* b) { return a->Id < b->Id; });
  try {
    // One unit of work: the attributes and values of this save are stored
    // all together or not at all.  A rerun (a conflict with another seat)
    // starts again from the attribute flags as they were.
    const QDateTime now = Clock().Now();
    store->InTransaction([&] {
      for (auto& [field, flag] : fieldFlags) field->Modified = flag;
      for (TDObject* object : changedObjects)
        if (App().ObjsManager && App().ObjsManager->OnStoreObject) App().ObjsManager->OnStoreObject(object);
      store->SetIndicatorValues(batch, now);
    });
  } catch (const std::exception& e) {
    // After a failure the attribute flags are put back, and the entries stay modified because the
    // loop below is skipped.
    for (auto& [field, flag] : fieldFlags) field->Modified = flag;
    return {TFormMessage::TKind::Error, OperatorText(e, lcForms()), QString()};
  }
  for (TFormEntry* entry : saved) entry->Modified = false;
  // A successful save creates earlier values, so the history marks are read again.
  MarkHistory();
  // A default message has kind None and no text.
  return {};
}

TFormDataPackage TFormDocument::DataPackage() {
  RecalculateAll();
  TFormDataPackage package;
  TProcessItem* process = App().ProcessManager ? App().ProcessManager->CurrentProcess : nullptr;
  package.ProcessId = process ? process->Id : QString();
  package.FormId = FormItem ? FormItem->Name : QString();
  package.ObjectId = ClassObject ? ClassObject->Name : QString();
  package.PeriodId = Period ? Period->Id : QString();
  // The class object comes first, then the row pupils in shown order; pupils added since the last
  // load are in Rows but not in Pupils and are left out.
  if (ClassObject) package.Objects.push_back(PackageObject(*ClassObject));
  for (TDObject* pupil : Rows)
    if (pupil && std::find(Pupils.begin(), Pupils.end(), pupil) != Pupils.end())
      package.Objects.push_back(PackageObject(*pupil));
  for (const TFormKey& key : FKeys)
    if (const TFormEntry* entry = Entry(key.Object, key.Indicator); entry && !entry->Value.IsEmpty())
      package.Values.push_back(
          {key.Indicator->Name, key.Object->Name, Period->Id, DataKind->Code, PackageValueText(entry->Value)});
  package.Relations = FormRelations(package.Objects, RelationName);
  return package;
}

// ---- pupils -------------------------------------------------------------------

TDObject* TFormDocument::AddPupil() {
  TObjsManager* objects = App().ObjsManager;
  TTALVEXDB* store = App().Store;
  // Needs an object manager, a store and a class; otherwise nothing is created.
  if (!objects || !store || !ClassObject) return nullptr;
  TDObject* pupil = objects->NewObjectWithGuid(objects->FindClass(QStringLiteral("objects.EduStudent")));
  if (!pupil) return nullptr;
  if (objects->OnStoreObject) objects->OnStoreObject(pupil);
  store->AddRelation(RelationName, pupil, ClassObject, store->SchoolYearStart);
  // Appended to Rows only, so Counts and DataPackage ignore the new pupil until the pupils are
  // loaded again.
  Rows.push_back(pupil);
  return pupil;
}

bool TFormDocument::EndPupil(TDObject* Pupil) {
  TTALVEXDB* store = App().Store;
  if (!store || !Pupil) return false;
  store->EndRelation(RelationName, Pupil, ClassObject, QDate(), QDate());
  // The pupil's entries and keys remain until the keys are set again.
  Pupils.erase(std::remove(Pupils.begin(), Pupils.end(), Pupil), Pupils.end());
  Rows.erase(std::remove(Rows.begin(), Rows.end(), Pupil), Rows.end());
  const QDate today = Clock().Today();
  // True only when no other relation of the pupil holds today.
  return !store->HasOtherRelation(RelationName, Pupil, ClassObject, today, today);
}

void TFormDocument::DeletePupilObject(TDObject* Pupil) {
  // Deletion goes through the object's own meta class.
  if (Pupil) Pupil->MetaClass->DeleteObject(Pupil);
}

bool TFormDocument::MembersDiffer() const {
  if (!App().Store || !ClassObject) return false;
  // Asked without a date, unlike LoadPupils, which asks at the start of the process period.
  const std::vector<TDObject*> members = App().Store->GetRelated(RelationName, ClassObject);
  // Pupils {1, 2} against members {2, 3}: same size, but member 3 is missing, so they differ.
  if (members.size() != Pupils.size()) return true;
  for (TDObject* member : members)
    if (std::find(Pupils.begin(), Pupils.end(), member) == Pupils.end()) return true;
  return false;
}

// ---- overview -----------------------------------------------------------------

TFormCounts TFormDocument::Counts() const {
  TFormCounts counts;
  TRangeCheck ranges;
  // One pass over the keys: each row object's entered and filled values, in
  // the order the objects first appear.
  struct TTally {
    int Entered = 0, Filled = 0;
  };
  std::vector<std::pair<const TDObject*, TTally>> tallies;
  std::map<const TDObject*, size_t> at;
  for (const TFormKey& key : FKeys) {
    // In a pupil form, keys of rows that are not loaded pupils, such as added ones, are not
    // counted.
    if (!QuestionForm && std::find(Pupils.begin(), Pupils.end(), key.Object) == Pupils.end()) continue;
    // The tally's position is fixed at the object's first key, so rows are tallied in
    // first-appearance order.
    const auto [found, added] = at.try_emplace(key.Object, tallies.size());
    if (added) tallies.push_back({key.Object, {}});
    TTally& tally = tallies[found->second].second;
    const TFormValue value = Value(key.Object, key.Indicator);
    // Every key's value is range-checked, including derived and locked ones.
    if (ranges.OutOfRange(key.Indicator, value)) ++counts.OutOfRange;
    if (!key.Entered) continue;
    ++tally.Entered;
    if (!value.IsEmpty()) ++tally.Filled;
  }
  for (const auto& [object, tally] : tallies) {
    // A row with no entered keys is counted as neither complete, partial nor empty.
    if (tally.Entered == 0) continue;
    // A pupil with 4 entered keys and 2 filled counts as Partial.
    if (tally.Filled == tally.Entered)
      ++counts.Complete;
    else if (tally.Filled > 0)
      ++counts.Partial;
    else
      ++counts.Empty;
  }
  return counts;
}

bool TRangeCheck::OutOfRange(const TDObject* Indicator, const TFormValue& Value) {
  if (Value.IsEmpty() || !Indicator || !App().ConditionManager) return false;
  // An indicator without a condition is cached as null, so it is looked up once and is never out
  // of range.
  auto [found, added] = Conditions.try_emplace(Indicator, nullptr);
  if (added) found->second = App().ConditionManager->ConditionOf(Indicator->Name);
  // A value fails when the condition's Test rejects it as a number.
  return found->second && !found->second->Test(Value.AsNumber());
}
