/*
 * Runs the pupil form view on top of its form document: the grid's rows and value cells are what
 * is shown, while loading, derived values, saving and the data package go through Document.
 * Initialize or LoadDefinition builds the columns and binds the cells. SetContext asks about
 * unsaved values, then ApplyContext raises the dirty flags and Reload rebuilds rows or rereads
 * values only as those flags require. Pupil rows are the top-level rows after LastHeaderRow, and
 * after any change to them SyncRows and BindCells run so that the document's rows and the cells'
 * bindings match the grid.
 */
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
#include "exchange_formats/uExchangePackages.h"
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
#include "store/uTALVEXDB.h"

using namespace Qt::Literals::StringLiterals;

namespace {
// Opens the values query built by BuildValuesQuery.
const QString kXmlHeader = QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n");
}  // namespace

TTALVEX_QBASE::TTALVEX_QBASE(TFormItem* AFormItem, QWidget* Parent)
    : TObjsGridFormFrame(Parent), Document(AFormItem, false), FormItem(AFormItem) {
  // The tree popup's item clears the focused value cell through N3Click.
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
  // The grid's earlier value-changed handler, if any, runs first; then the edit is raised for the
  // cell when it is a value cell, and the row's derived values are recalculated.
  VG->OnValueChanged = [this, valueChanged](PVirtualAxisItem r, PVirtualAxisItem c, const QString& v) {
    if (valueChanged) valueChanged(r, c, v);
    if (TGridValueCell* cell = ValueCellAt(r, c)) RaiseValueEdited(cell);
    ValueChanged(r);
  };
}

// The question is asked only while the store exists. An exception is shown here instead of leaving
// the destructor, because a throwing destructor would end the program.
TTALVEX_QBASE::~TTALVEX_QBASE() {
  try {
    if (App().Store) AskSaveChanges();
  } catch (const std::exception& e) {
    ShowFailure(e, lcForms());
  }
}

// Pupils are cleared before the base set-up, so no rows of an earlier class are kept. Both dirty
// flags start false, so Reload has nothing to do until ApplyContext raises them.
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
  // The rows that exist right after the definition is loaded are header rows; the last of them
  // marks where PupilRows begins.
  LastHeaderRow = VG->Rows->Root->LastChild;
  TResolvedDefinition definition;
  // Each column is copied by value into the definition that the document keeps.
  for (const auto& column : Columns) definition.Columns.push_back(*column);
  Document.SetDefinition(definition);
  BindCells();  // the value cells of the title rows' objects
}

// Period is copied into the document on every call, so work done through Doc() uses the period
// last set by ApplyContext; direct uses of Document skip that step.
TFormDocument& TTALVEX_QBASE::Doc() {
  Document.Period = Period;
  return Document;
}

void TTALVEX_QBASE::BindCells() {
  TFormDocument& document = Doc();
  const std::vector<TGridValueCell*> cells = ValueCells();
  std::vector<TFormKey> keys;
  // A key is editable only when the cell can be edited and its indicator is not a derived value.
  // Cells without a full key get no key at all.
  for (TGridValueCell* cell : cells)
    if (HasFullKey(cell))
      keys.push_back({cell->Object, cell->Indicator, cell->CanEdit() && !document.IsDerived(cell->Indicator)});
  document.SetKeys(keys);
  // Cells without a full key are bound to nullptr, so only UnboundCellsModified tracks their
  // edits. Derived cells become read-only whatever CanEdit says.
  for (TGridValueCell* cell : cells) {
    cell->Bind(HasFullKey(cell) ? document.Entry(cell->Object, cell->Indicator) : nullptr);
    if (document.IsDerived(cell->Indicator)) cell->Editable = false;
  }
}

void TTALVEX_QBASE::SyncRows() {
  // The list is rebuilt in grid order. Rows with no object are skipped, so Document.Rows can be
  // shorter than PupilRows.
  Document.Rows.clear();
  for (PVirtualAxisItem row : PupilRows())
    if (TDObject* object = RowObject(row)) Document.Rows.push_back(object);
}

bool TTALVEX_QBASE::UnboundCellsModified() const {
  for (TGridValueCell* cell : ValueCells())
    if (!cell->IsBound() && cell->IsModified()) return true;
  return false;
}

// ---- rows -------------------------------------------------------------------

std::vector<PVirtualAxisItem> TTALVEX_QBASE::PupilRows() const {
  std::vector<PVirtualAxisItem> rows;
  // With no header row recorded, every top-level row counts. Example: header rows A and B followed
  // by pupils P1 and P2 give LastHeaderRow = B and rows [P1, P2].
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
  // AskSaveChanges is called without Cancel, so Stay here means the save failed and the old class
  // and period stay. NotSaved discards only when the context really changes; for the same class
  // and period the unsaved entries stay on screen.
  const TUnsavedAnswer answer = AskSaveChanges();
  if (answer == TUnsavedAnswer::Stay) return;
  if (answer == TUnsavedAnswer::NotSaved && ContextDiffers(AClass, APeriod)) DiscardChanges();
  ApplyContext(AClass, APeriod);
}

bool TTALVEX_QBASE::ContextDiffers(const TDObject* AClass, const TPeriodRecord* APeriod) const {
  return AClass != ClassObject || APeriod != Period;
}

void TTALVEX_QBASE::ApplyContext(TDObject* AClass, TPeriodRecord* APeriod) {
  // ValuesDirty is only raised here, never cleared, so a pending value reload survives repeated
  // calls. RowsDirty rises only for a new class; a new period alone rereads the values into the
  // same rows.
  ValuesDirty = ValuesDirty || ContextDiffers(AClass, APeriod);
  Period = APeriod;
  ContextObject = AClass;
  if (AClass != ClassObject) {
    ClassObject = AClass;
    RowsDirty = true;
  }
  Reload(false);
}

void TTALVEX_QBASE::Reload(bool Force) {
  // A hidden view defers the work: the dirty flags stay set until a later Reload while visible, or
  // one with Force.
  if (!isVisible() && !Force) return;
  const TWaitCursor wait;
  // Rows rebuilt for the same class and period (a pupil came or went):
  // the stored values are read again and what was entered stays.
  const bool keepEntered = RowsDirty && !ValuesDirty;
  // ValuesDirty is forced on so the values are read after the rows. Example: RowsDirty = true and
  // ValuesDirty = false give keepEntered = true, so the values are read with KeepEntered.
  if (keepEntered) ValuesDirty = true;
  if (RowsDirty) RebuildRows();
  if (ValuesDirty) {
    LoadStoredValues(keepEntered);
    ValuesDirty = false;
  }
  VG->update();
}

void TTALVEX_QBASE::RebuildRows() {
  // The old pupil rows go before the document loads the pupils again. SyncRows and BindCells run
  // after the sort, so the document's row order and the bindings match the sorted grid.
  for (PVirtualAxisItem row : PupilRows()) RemoveObjectRow(row);
  Doc().LoadPupils();
  for (TDObject* pupil : Pupils) FillObjectRow(pupil, AddObjectRow(VG->Rows->Root, pupil));
  VG->Cols->SetItemSize(VG->Cols->GetItem(2), 200);
  VG->SortRows(VG->Cols->GetItem(0), 1);
  SyncRows();
  BindCells();
  RowsDirty = false;
}

void TTALVEX_QBASE::CheckMembers() {
  // This only marks the rows for the next Reload; nothing is rebuilt here.
  if (Document.MembersDiffer()) RowsDirty = true;
}

// ---- values -----------------------------------------------------------------

std::vector<TGridValueCell*> TTALVEX_QBASE::ValueCells() const {
  std::vector<TGridValueCell*> cells;
  // Every row is walked in order, header rows included, so the cells of the title rows' objects
  // are counted too.
  for (PVirtualAxisItem row = VG->Rows->GetFirst(); row; row = TVirtualGridAxis::NextInOrder(row))
    for (const auto& column : Columns)
      if (TGridValueCell* cell = ValueCellAt(row, column->Item)) cells.push_back(cell);
  return cells;
}

TGridValueCell* TTALVEX_QBASE::ValueCellAt(PVirtualAxisItem Row, PVirtualAxisItem Col) const {
  // Null when the grid holds no value at that place, or one of another type.
  return dynamic_cast<TGridValueCell*>(ValueAt(Row, Col));
}

bool TTALVEX_QBASE::HasFullKey(const TGridValueCell* Cell) const {
  // All four parts are required. Without a period no cell has a full key, so none is bound or
  // queried.
  return Cell->Indicator && Cell->Object && Cell->DataKind && Period;
}

QString TTALVEX_QBASE::BuildValuesQuery() {
  // The query lists the attribute columns, then the loaded pupils by name, then one item for each
  // fully keyed cell with indicator, object, period id and data-kind code.
  QString out = kXmlHeader + QStringLiteral("<root>\n\t<query>\n\t\t<objects>\n\t\t\t<attributes>");
  for (const auto& column : Columns)
    if (column->AttrDef)
      out +=
          u"\n\t\t\t\t<a name=\""_s + column->AttrDef->Name + u"\" type=\""_s + column->AttrDef->TypeText + u"\"/>"_s;
  out += QStringLiteral("\n\t\t\t</attributes>\n\t\t\t<items>");
  for (TDObject* pupil : Pupils) out += u"\n\t\t\t\t<i name=\""_s + pupil->Name + u"\"/>"_s;
  out += QStringLiteral("\n\t\t\t</items>\n\t\t</objects>\n\t\t<indsdata>");
  for (TGridValueCell* cell : ValueCells())
    if (HasFullKey(cell))
      out += u"\n\t\t\t<item i=\""_s + cell->Indicator->Name + u"\" o=\""_s + cell->Object->Name + u"\" p=\""_s +
             Period->Id + u"\" dk=\""_s + QString::number(cell->DataKind->Code) + u"\"/>"_s;
  out += QStringLiteral("\n\t\t</indsdata>\n\t</query>\n</root>");
  return out;
}

void TTALVEX_QBASE::LoadValues() { LoadStoredValues(false); }

void TTALVEX_QBASE::LoadStoredValues(bool KeepEntered) {
  // Without a store or an objects manager nothing is read, and the cells keep what they show.
  if (!App().Store || !App().ObjsManager) return;
  BindCells();
  Document.LoadValues(KeepEntered);
  // With no keys, for instance when there is no period, the cells are left as they are and
  // ValuesChanged is not emitted.
  if (Document.Keys().empty()) return;
  for (TGridValueCell* cell : ValueCells()) {
    // Unbound cells are blanked and unmarked. Bound cells that hold a value or an unsaved entry
    // are raised through OnValueEdited, so a following summary view catches up.
    if (!cell->IsBound()) {
      cell->AssignValue(TFormValue::Absent());
      cell->SetModified(false);
    } else if (!cell->CellValue().IsEmpty() || cell->IsModified()) {
      RaiseValueEdited(cell);
    }
  }
  ShowHistoryMarks();
  if (SummaryView) SummaryView->FollowValues(this);
  VG->update();
  emit ValuesChanged();
}

bool TTALVEX_QBASE::IsModified() {
  // Rows are synced first, so a pupil added since the last sync is counted.
  SyncRows();
  return Document.IsModified() || UnboundCellsModified();
}

QString TTALVEX_QBASE::UnsavedQuestion() const {
  return QStringLiteral("В форме имеются несохраненные данные.\nВыполнить их сохранение?");
}

TUnsavedAnswer TTALVEX_QBASE::AskSaveChanges(bool MayCancel) {
  VG->TryEndEdit();  // the text being typed is entered too
  if (!IsModified()) return TUnsavedAnswer::Nothing;
  // Without MayCancel only Yes and No are offered. A Yes whose save fails answers Stay, so the
  // caller keeps its state.
  const TMsgResult answer =
      Dialogs().Message(UnsavedQuestion(), QStringLiteral("Внимание"),
                        MayCancel ? TMsgButtons::YesNoCancel : TMsgButtons::YesNo, TMsgKind::Question);
  if (answer == TMsgResult::Yes) return TrySave() ? TUnsavedAnswer::Saved : TUnsavedAnswer::Stay;
  // Cancel counts only when it was offered; every other answer is NotSaved.
  if (answer == TMsgResult::Cancel && MayCancel) return TUnsavedAnswer::Stay;
  return TUnsavedAnswer::NotSaved;
}

void TTALVEX_QBASE::DiscardChanges(bool ReadStored) {
  SyncRows();
  Document.DiscardChanges(ReadStored);
  for (TGridValueCell* cell : ValueCells()) cell->SetModified(false);
  ValuesDirty = true;  // what is shown is no longer what is stored
  VG->update();
}

bool TTALVEX_QBASE::TrySave() {
  TTALVEXDB* store = App().Store;
  if (!store) return false;
  VG->TryEndEdit();
  TFormDocument& document = Doc();
  SyncRows();
  // All derived values are recalculated before the save, so the stored results match their inputs.
  // The SummaryView's writes for the modified objects go into the same Save call.
  document.RecalculateAll();
  // The class list's summaries that follow these values are stored with them.
  std::vector<TIndicatorWrite> followers;
  if (SummaryView) followers = SummaryView->SummaryWrites(document, document.ModifiedValueObjects());
  TFormMessage message;
  {
    // The busy wait lasts only for the save; its scope ends before any error is shown.
    const TBusyWait busy(this, store);
    message = document.Save(followers);
  }
  if (message.Failed()) {
    // A failure with empty text shows nothing, yet still answers false.
    if (!message.Text.isEmpty()) ShowError(message.Text);
    VG->update();
    return false;
  }
  ShowHistoryMarks();
  VG->update();
  return true;
}

// ---- package ----------------------------------------------------------------

TFormDataPackage TTALVEX_QBASE::DataPackage() {
  // Rows are synced first, so the package follows the grid's current rows.
  SyncRows();
  return Doc().DataPackage();
}

QString TTALVEX_QBASE::BuildDataPackage() { return FormDataPackageText(DataPackage()); }

// ---- pupils -----------------------------------------------------------------

void TTALVEX_QBASE::AddPupil() {
  TDObject* pupil = Doc().AddPupil();
  // Null from the document means no pupil was added; the grid stays as it is.
  if (!pupil) return;
  FillObjectRow(pupil, AddObjectRow(VG->Rows->Root, pupil));
  SyncRows();
  BindCells();
  VG->update();
}

void TTALVEX_QBASE::DeletePupil() {
  PVirtualAxisItem row = VG->FocusedRow;
  const std::vector<PVirtualAxisItem> rows = PupilRows();
  // Only a focused pupil row counts; a header row, or no focus at all, gets the warning.
  TDObject* pupil = std::find(rows.begin(), rows.end(), row) != rows.end() ? RowObject(row) : nullptr;
  if (!pupil) {
    Dialogs().Message(QStringLiteral("Выделите запись, которую необходимо удалить"), QStringLiteral("Внимание!"),
                      TMsgButtons::Ok, TMsgKind::Warning);
    VG->update();
    return;
  }
  // Without a store, a confirmed deletion does nothing.
  if (ConfirmDelete(pupil) && App().Store) {
    // EndPupil answers whether the pupil object itself is also to be deleted.
    const bool deleteObject = Doc().EndPupil(pupil);
    // The row's cells point into the pupil's record: they go before the object.
    RemoveObjectRow(row);
    SyncRows();
    BindCells();
    if (deleteObject) TFormDocument::DeletePupilObject(pupil);
  }
  VG->update();
}

void TTALVEX_QBASE::ForgetPupil(const TDObject* Gone) {
  // Every occurrence of Gone is dropped from Pupils.
  Pupils.erase(std::remove(Pupils.begin(), Pupils.end(), Gone), Pupils.end());
  // A copy of RowObjects is walked, so removing rows does not disturb the iteration.
  for (const auto& [row, object] : std::map<PVirtualAxisItem, TDObject*>(RowObjects))
    if (object == Gone) RemoveObjectRow(row);
  SyncRows();
  BindCells();
  VG->update();
}
