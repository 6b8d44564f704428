#include "forms/wTALVEX_QBASE.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <algorithm>
#include <map>

#include "catalogue/uCalcsManager.h"
#include "catalogue/uObjsManager.h"
#include "catalogue/uPeriodsManager.h"
#include "catalogue/uProcessManager.h"
#include "catalogue/uRefBookManager.h"
#include "forms/uGridValueCell.h"
#include "forms/wBusyWait.h"
#include "grid/uGridParser.h"
#include "platform/uAppGlobals.h"
#include "platform/uClock.h"
#include "platform/uCodec.h"
#include "platform/uDateTime.h"
#include "platform/uDialogs.h"
#include "platform/uErrors.h"
#include "platform/uLog.h"
#include "platform/uWaitCursor.h"
#include "platform/uXml.h"
#include "store/uExchangePackages.h"
#include "store/uTALVEXDB.h"

namespace {
const QString kXmlHeader = QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n");

// An attribute's value as the package writes it: numbers with a decimal
// comma, dates in the short form, codes as their number, objects by name.
QString FieldValueText(const TDFLD& field) {
  if (field.IsNull()) return QString();
  const QVariant& v = field.Value;
  switch (v.typeId()) {
    case QMetaType::Double: return ShortNumberText(v.toDouble());
    case QMetaType::QDateTime: return FormatShortDate(v.toDateTime().date());
    case QMetaType::QDate: return FormatShortDate(v.toDate());
    default: return v.toString();
  }
}

TPackageObject PackageObject(const TDObject& object) {
  TPackageObject out{object.Name, object.MetaClass->ClassName, {}};
  for (const auto& field : object.Values)
    out.Attributes.push_back({field->Definition->Name, field->Definition->Caption, field->Definition->TypeText,
                              FieldValueText(*field), field->AsText()});
  return out;
}

// A set's digits stay as typed; numbers in the general form with a comma.
QString ValueText(const TFormValue& value) {
  return value.IsText() ? value.AsText() : FormatGeneralNumber(value.AsNumber());
}

TRBook* DataKinds() { return App().RBManager ? App().RBManager->FindBook(QStringLiteral("datakind")) : nullptr; }
}  // namespace

TTALVEX_QBASE::TTALVEX_QBASE(TFormItem* AFormItem, QWidget* Parent) : TObjsGridFormFrame(Parent), FormItem(AFormItem) {
  Parser = std::make_unique<TGridParser>(VG);
  RegisterParserFunctions();
  N3 = GridFrame->TreePopupMenu->addAction(QStringLiteral("Сбросить значение"));
  connect(N3, &QAction::triggered, this, [this] { N3Click(); });
  AddValueHistoryItem();
  VG->OnEdited = [this](PVirtualAxisItem r, PVirtualAxisItem c) { VGEdited(r, c); };
  VG->OnCellTextPaint = [this](QPainter& p, QRect& rect, PVirtualAxisItem r, PVirtualAxisItem c) {
    VGCellTextPaint(p, rect, r, c);
  };
  // Paste, clearing, undo and redo reach the cells through the value-changed
  // path; derived values of the row follow at once.
  // The summary indicators of the class list follow a pasted value as they
  // follow a typed one.
  auto valueChanged = VG->OnValueChanged;
  VG->OnValueChanged = [this, valueChanged](PVirtualAxisItem r, PVirtualAxisItem c, const QString& v) {
    if (valueChanged) valueChanged(r, c, v);
    if (TGridValueCell* cell = ValueCellAt(r, c)) RaiseValueEdited(cell);
    ValueChanged(r);
  };
}

TTALVEX_QBASE::~TTALVEX_QBASE() {
  try {
    if (App().Store) AskSaveChanges();
  } catch (const std::exception& e) {
    ShowFailure(e, lcForms());
  }
}

void TTALVEX_QBASE::Initialize() {
  Pupils.clear();
  RelationName = QStringLiteral("is_student_of");
  TObjsGridFormFrame::Initialize();
  VG->SetDisplayLeftHeader(true);
  ValuesDirty = false;
  RowsDirty = false;
  // A form of the catalogue carries its definition as a resource; a view
  // made without one is given its definition by the caller.
  if (FormItem && !FormItem->FileName.isEmpty()) LoadDefinition(DefinitionText(*FormItem));
}

void TTALVEX_QBASE::LoadDefinition(const QString& Text) {
  TObjsGridFormFrame::LoadDefinition(Text);
  LastHeaderRow = VG->Rows->Root->LastChild;
}

// ---- rows -------------------------------------------------------------------

std::vector<PVirtualAxisItem> TTALVEX_QBASE::PupilRows() const {
  std::vector<PVirtualAxisItem> rows;
  PVirtualAxisItem row = LastHeaderRow ? LastHeaderRow->NextSibling : VG->Rows->Root->FirstChild;
  for (; row; row = row->NextSibling) rows.push_back(row);
  return rows;
}

PVirtualAxisItem TTALVEX_QBASE::RowOfObject(TDObject* Object) const {
  if (!Object) return nullptr;
  for (PVirtualAxisItem row : PupilRows())
    if (RowObject(row) == Object) return row;
  return nullptr;
}

void TTALVEX_QBASE::SetContext(TDObject* AClass, TPeriodRecord* APeriod) {
  const TUnsavedAnswer answer = AskSaveChanges();
  if (answer == TUnsavedAnswer::Stay) return;
  if (answer == TUnsavedAnswer::NotSaved && ContextDiffers(AClass, APeriod)) DiscardChanges();
  ApplyContext(AClass, APeriod);
}

bool TTALVEX_QBASE::ContextDiffers(const TDObject* AClass, const TPeriodRecord* APeriod) const {
  return AClass != ClassObject || APeriod != Period;
}

void TTALVEX_QBASE::ApplyContext(TDObject* AClass, TPeriodRecord* APeriod) {
  ValuesDirty = ValuesDirty || ContextDiffers(AClass, APeriod);
  Period = APeriod;
  ContextObject = AClass;
  if (AClass != ClassObject) {
    ClassObject = AClass;
    RowsDirty = true;
  }
  Reload(false);
}

namespace {
// What the operator entered and has not saved, kept while the rows are built
// again for the same class and period.
struct TUnsavedEntries {
  struct TCellEntry {
    TDObject* Object;
    PVirtualAxisItem Column;
    TFormValue Value;
  };
  std::vector<TCellEntry> Cells;
  std::vector<std::pair<TDFLD*, QVariant>> Fields;
};
}  // namespace

void TTALVEX_QBASE::Reload(bool Force) {
  if (!isVisible() && !Force) return;
  const TWaitCursor wait;
  {
    TUnsavedEntries kept;
    if (RowsDirty && !ValuesDirty) {
      // Rows rebuilt for the same class and period (a pupil came or went):
      // the stored values are read again and what was entered stays.
      for (TDObject* object : ModifiedRowObjects())
        for (const auto& field : object->Values)
          if (field->Modified) kept.Fields.emplace_back(field.get(), field->Value);
      for (PVirtualAxisItem row : PupilRows())
        for (const auto& column : Columns)
          if (TGridValueCell* cell = ValueCellAt(row, column->Item); cell && cell->IsModified() && RowObject(row))
            kept.Cells.push_back({RowObject(row), column->Item, cell->CellValue()});
      ValuesDirty = true;
    }
    if (RowsDirty) RebuildRows();
    if (ValuesDirty) {
      LoadValues();
      ValuesDirty = false;
    }
    for (auto& [field, value] : kept.Fields) field->SetValue(value);
    for (const auto& entry : kept.Cells) {
      const PVirtualAxisItem row = RowOfObject(entry.Object);  // none for a pupil who left the class
      TGridValueCell* cell = row ? ValueCellAt(row, entry.Column) : nullptr;
      if (!cell) continue;
      cell->AssignValue(entry.Value);
      cell->SetModified(true);
      RaiseValueEdited(cell);
    }
  }
  VG->update();
}

void TTALVEX_QBASE::RebuildRows() {
  for (PVirtualAxisItem row : PupilRows()) RemoveObjectRow(row);
  Pupils.clear();
  TTALVEXDB* store = App().Store;
  TProcessItem* process = App().ProcessManager ? App().ProcessManager->CurrentProcess : nullptr;
  TPeriodRecord* processPeriod = store && process ? store->Periods->FindById(process->Period) : nullptr;
  if (store && ClassObject && processPeriod) {
    for (TDObject* pupil : store->GetRelated(RelationName, ClassObject, processPeriod->StartDate)) {
      FillObjectRow(pupil, AddObjectRow(VG->Rows->Root, pupil));
      Pupils.push_back(pupil);
    }
  }
  VG->Cols->SetItemSize(VG->Cols->GetItem(2), 200);
  VG->SortRows(VG->Cols->GetItem(0), 1);
  RowsDirty = false;
}

void TTALVEX_QBASE::CheckMembers() {
  if (!App().Store || !ClassObject) return;
  const std::vector<TDObject*> members = App().Store->GetRelated(RelationName, ClassObject);
  bool differ = members.size() != Pupils.size();
  for (TDObject* member : members)
    if (std::find(Pupils.begin(), Pupils.end(), member) == Pupils.end()) differ = true;
  if (differ) RowsDirty = true;
}

// ---- values -----------------------------------------------------------------

std::vector<TGridValueCell*> TTALVEX_QBASE::ValueCells() const {
  std::vector<TGridValueCell*> cells;
  for (PVirtualAxisItem row = VG->Rows->GetFirst(); row; row = TVirtualGridAxis::NextInOrder(row))
    for (const auto& column : Columns)
      if (TGridValueCell* cell = ValueCellAt(row, column->Item)) cells.push_back(cell);
  return cells;
}

TGridValueCell* TTALVEX_QBASE::ValueCellAt(PVirtualAxisItem Row, PVirtualAxisItem Col) const {
  return dynamic_cast<TGridValueCell*>(ValueAt(Row, Col));
}

bool TTALVEX_QBASE::HasFullKey(const TGridValueCell* Cell) const {
  return Cell->Indicator && Cell->Object && Cell->DataKind && Period;
}

QString TTALVEX_QBASE::BuildValuesQuery() {
  QString out = kXmlHeader + QStringLiteral("<root>\n\t<query>\n\t\t<objects>\n\t\t\t<attributes>");
  for (const auto& column : Columns)
    if (column->AttrDef)
      out += "\n\t\t\t\t<a name=\"" + column->AttrDef->Name + "\" type=\"" + column->AttrDef->TypeText + "\"/>";
  out += QStringLiteral("\n\t\t\t</attributes>\n\t\t\t<items>");
  for (TDObject* pupil : Pupils) out += "\n\t\t\t\t<i name=\"" + pupil->Name + "\"/>";
  out += QStringLiteral("\n\t\t\t</items>\n\t\t</objects>\n\t\t<indsdata>");
  for (TGridValueCell* cell : ValueCells())
    if (HasFullKey(cell))
      out += "\n\t\t\t<item i=\"" + cell->Indicator->Name + "\" o=\"" + cell->Object->Name + "\" p=\"" + Period->Id +
             "\" dk=\"" + QString::number(cell->DataKind->Code) + "\"/>";
  out += QStringLiteral("\n\t\t</indsdata>\n\t</query>\n</root>");
  return out;
}

void TTALVEX_QBASE::LoadValues() {
  TTALVEXDB* store = App().Store;
  TObjsManager* objects = App().ObjsManager;
  if (!store || !objects) return;
  // The attributes of the form's own pupils are read afresh (another form may
  // have changed them); reading those of every pupil of the database would
  // make a form's load grow with the size of the school.
  TMClass* pupils = objects->FindClass(QStringLiteral("objects.EduStudent"));
  if (pupils && objects->OnLoadAttributes && !Pupils.empty()) {
    std::vector<int> ids;
    for (TDObject* pupil : Pupils) ids.push_back(pupil->Id);
    QStringList names;
    for (const auto& field : pupils->Header.Fields) names << field->Name;
    objects->OnLoadAttributes(pupils, ids, names);
  }
  const QString answer = store->QueryIndicators(BuildValuesQuery());
  if (answer.isEmpty()) return;
  const std::vector<TGridValueCell*> cells = ValueCells();
  for (TGridValueCell* cell : cells) {
    cell->AssignValue(TFormValue::Absent());
    cell->SetModified(false);
  }
  std::map<TDataIndexKey, double> loaded;
  const auto doc = TXmlDocument::Parse(Win1251Encode(answer));
  const TRBook* kinds = DataKinds();
  for (const TXmlElement& item : doc->Root().Children("item")) {
    const TDObject* indicator = objects->FindObjectByName(item.Attribute("i"));
    const TDObject* object = objects->FindObjectByName(item.Attribute("o"));
    const TPeriodRecord* period = store->Periods->FindById(item.Attribute("p"));
    const TRBItem* kind = kinds ? kinds->ItemByCode(item.Attribute("dk").toInt()) : nullptr;
    if (!indicator || !object || !period || !kind) continue;
    bool ok = false;
    const double value = QString(item.Attribute("v")).replace(',', '.').toDouble(&ok);
    if (ok) loaded[{object->Id, indicator->Id, period->Key, kind->Code}] = value;
  }
  for (TGridValueCell* cell : cells) {
    if (!HasFullKey(cell)) continue;
    auto found = loaded.find({cell->Object->Id, cell->Indicator->Id, Period->Key, cell->DataKind->Code});
    if (found == loaded.end()) continue;
    cell->AssignValue(TFormValue::Number(found->second));
    cell->SetModified(false);
    RaiseValueEdited(cell);
  }
  MarkCellsWithHistory();
  // Derived values recomputed from what is stored are no edit of the
  // operator's (they differ when stored without them, as an archive may).
  RecalculateAll();
  if (TCalcsManager* calcs = App().CalcsManager)
    for (TGridValueCell* cell : cells)
      if (cell->Indicator && !calcs->FormulaOf(cell->Indicator->Name).isEmpty()) cell->SetModified(false);
  if (SummaryView) SummaryView->FollowValues(this);
  VG->update();
  emit ValuesChanged();
}

std::vector<TDObject*> TTALVEX_QBASE::ModifiedRowObjects() const {
  // Only attributes this form lets the operator edit count: a name typed on
  // the class list is that form's change, not one of every form showing it.
  std::vector<TDObject*> objects;
  for (PVirtualAxisItem row : PupilRows()) {
    TDObject* object = RowObject(row);
    if (!object || std::find(objects.begin(), objects.end(), object) != objects.end()) continue;
    for (const auto& column : Columns) {
      if (!column->AttrDef || column->Locked) continue;
      if (const TDFLD* field = object->FieldByName(column->AttrDef->Name); field && field->Modified) {
        objects.push_back(object);
        break;
      }
    }
  }
  return objects;
}

bool TTALVEX_QBASE::IsModified() {
  if (!ModifiedRowObjects().empty()) return true;
  for (TGridValueCell* cell : ValueCells())
    if (cell->IsModified()) return true;
  return false;
}

QString TTALVEX_QBASE::UnsavedQuestion() const {
  return QStringLiteral("В форме имеются несохраненные данные.\nВыполнить их сохранение?");
}

TUnsavedAnswer TTALVEX_QBASE::AskSaveChanges(bool MayCancel) {
  VG->TryEndEdit();  // the text being typed is entered too
  if (!IsModified()) return TUnsavedAnswer::Nothing;
  const TMsgResult answer =
      Dialogs().Message(UnsavedQuestion(), QStringLiteral("Внимание"),
                        MayCancel ? TMsgButtons::YesNoCancel : TMsgButtons::YesNo, TMsgKind::Question);
  if (answer == TMsgResult::Yes) return TrySave() ? TUnsavedAnswer::Saved : TUnsavedAnswer::Stay;
  if (answer == TMsgResult::Cancel && MayCancel) return TUnsavedAnswer::Stay;
  return TUnsavedAnswer::NotSaved;
}

void TTALVEX_QBASE::DiscardChanges(bool ReadStored) {
  for (TDObject* object : ModifiedRowObjects()) {
    if (ReadStored) {
      object->ResetValues(false);
      object->ReloadFromStore();
    } else {
      object->SetModified(false);
    }
  }
  for (TGridValueCell* cell : ValueCells()) cell->SetModified(false);
  ValuesDirty = true;  // what is shown is no longer what is stored
  VG->update();
}

bool TTALVEX_QBASE::TrySave() {
  TTALVEXDB* store = App().Store;
  if (!store) return false;
  VG->TryEndEdit();
  RecalculateAll();
  // Every edited row object is written, whichever form it was edited in.
  std::vector<TDObject*> changedObjects;
  for (PVirtualAxisItem row : PupilRows())
    if (TDObject* object = RowObject(row); object && object->IsModified()) changedObjects.push_back(object);
  // Attribute flags as they were, to put back when the store refuses the save.
  std::vector<std::pair<TDFLD*, bool>> fieldFlags;
  for (TDObject* object : changedObjects)
    for (const auto& field : object->Values) fieldFlags.emplace_back(field.get(), field->Modified);
  std::vector<TGridValueCell*> saved;
  std::vector<TIndicatorWrite> batch;
  for (TGridValueCell* cell : ValueCells()) {
    if (!cell->IsModified() || !HasFullKey(cell)) continue;  // without a period the cell stays modified
    const TFormValue& value = cell->CellValue();
    batch.push_back({cell->Indicator->Id, cell->Object->Id, Period->Key, cell->DataKind->Code,
                     value.IsEmpty() ? 0.0 : value.AsNumber(), value.IsEmpty()});
    saved.push_back(cell);
  }
  // The class list's summaries that follow these values are stored with them.
  if (SummaryView) {
    std::vector<TDObject*> objects;
    for (TGridValueCell* cell : saved)
      if (std::find(objects.begin(), objects.end(), cell->Object) == objects.end()) objects.push_back(cell->Object);
    for (const TIndicatorWrite& write : SummaryView->SummaryWrites(this, objects)) batch.push_back(write);
  }
  // Objects in the order of their keys, as the values: two seats saving the same pupils never deadlock.
  std::sort(changedObjects.begin(), changedObjects.end(), [](TDObject* a, TDObject* b) { return a->Id < b->Id; });
  try {
    // One unit of work: the attributes and values of this save are stored
    // all together or not at all.  A rerun (a conflict with another seat)
    // starts again from the attribute flags as they were.
    const QDateTime now = Clock().Now();
    const TBusyWait busy(this, store);
    store->InTransaction([&] {
      for (auto& [field, flag] : fieldFlags) field->Modified = flag;
      for (TDObject* object : changedObjects)
        if (App().ObjsManager && App().ObjsManager->OnStoreObject) App().ObjsManager->OnStoreObject(object);
      store->SetIndicatorValues(batch, now);
    });
  } catch (const std::exception& e) {
    for (auto& [field, flag] : fieldFlags) field->Modified = flag;
    ShowFailure(e, lcForms());
    VG->update();
    return false;
  }
  for (TGridValueCell* cell : saved) cell->SetModified(false);
  MarkCellsWithHistory();
  VG->update();
  return true;
}

// ---- package ----------------------------------------------------------------

TFormDataPackage TTALVEX_QBASE::DataPackage() {
  RecalculateAll();
  TFormDataPackage package;
  TProcessItem* process = App().ProcessManager ? App().ProcessManager->CurrentProcess : nullptr;
  package.ProcessId = process ? process->Id : QString();
  package.FormId = FormItem ? FormItem->Name : QString();
  package.ObjectId = ClassObject ? ClassObject->Name : QString();
  package.PeriodId = Period ? Period->Id : QString();
  if (ClassObject) package.Objects.push_back(PackageObject(*ClassObject));
  for (PVirtualAxisItem row : PupilRows())
    if (TDObject* pupil = RowObject(row); pupil && std::find(Pupils.begin(), Pupils.end(), pupil) != Pupils.end())
      package.Objects.push_back(PackageObject(*pupil));
  for (TGridValueCell* cell : ValueCells())
    if (HasFullKey(cell) && !cell->CellValue().IsEmpty())
      package.Values.push_back(
          {cell->Indicator->Name, cell->Object->Name, Period->Id, cell->DataKind->Code, ValueText(cell->CellValue())});
  package.Relations = FormRelations(package.Objects, RelationName);
  return package;
}

QString TTALVEX_QBASE::BuildDataPackage() { return FormDataPackageText(DataPackage()); }

// ---- pupils -----------------------------------------------------------------

void TTALVEX_QBASE::AddPupil() {
  TObjsManager* objects = App().ObjsManager;
  TTALVEXDB* store = App().Store;
  if (!objects || !store || !ClassObject) return;
  TDObject* pupil = objects->NewObjectWithGuid(objects->FindClass(QStringLiteral("objects.EduStudent")));
  if (!pupil) return;
  if (objects->OnStoreObject) objects->OnStoreObject(pupil);
  FillObjectRow(pupil, AddObjectRow(VG->Rows->Root, pupil));
  store->AddRelation(RelationName, pupil, ClassObject, store->SchoolYearStart);
  VG->update();
}

void TTALVEX_QBASE::DeletePupil() {
  PVirtualAxisItem row = VG->FocusedRow;
  const std::vector<PVirtualAxisItem> rows = PupilRows();
  TDObject* pupil = std::find(rows.begin(), rows.end(), row) != rows.end() ? RowObject(row) : nullptr;
  if (!pupil) {
    Dialogs().Message(QStringLiteral("Выделите запись, которую необходимо удалить"), QStringLiteral("Внимание!"),
                      TMsgButtons::Ok, TMsgKind::Warning);
    VG->update();
    return;
  }
  if (ConfirmDelete(pupil)) {
    TTALVEXDB* store = App().Store;
    Pupils.erase(std::remove(Pupils.begin(), Pupils.end(), pupil), Pupils.end());
    store->EndRelation(RelationName, pupil, ClassObject, QDate(), QDate());
    QApplication::processEvents();
    const QDate today = Clock().Today();
    const bool elsewhere = store->HasOtherRelation(RelationName, pupil, ClassObject, today, today);
    // The row's cells point into the pupil's record: they go before the object.
    RemoveObjectRow(row);
    if (!elsewhere) pupil->MetaClass->DeleteObject(pupil);
  }
  VG->update();
}
