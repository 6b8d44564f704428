#pragma once
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "exchange_formats/uExchangeFormats.h"
#include "forms/uFormDocument.h"
#include "forms/uFormValue.h"
#include "forms/wObjsGridFormFrame.h"

class TGridParser;
class TGridValueCell;
class TExVariant;
class TValueHistoryForm;
struct TValueHistoryLine;
struct TIndicatorWrite;

// What became of a form's unsaved values when the operator was asked about
// them: nothing was unsaved, they were saved, the operator chose not to save
// them, or the change that asked must not happen (the save failed, or the
// operator cancelled).
enum class TUnsavedAnswer { Nothing, Saved, NotSaved, Stay };

// The working view of a pupil form: one row per pupil of the chosen class,
// one column per indicator.  Its value cells are bound to the entries of its
// form document, which loads, derives, saves and packages the values; the
// view checks ranges after an edit, shows the document's messages and keeps
// the class list's summary indicator up to date.
class TTALVEX_QBASE : public TObjsGridFormFrame {
  Q_OBJECT

 public:
  explicit TTALVEX_QBASE(TFormItem* AFormItem, QWidget* Parent = nullptr);
  ~TTALVEX_QBASE() override;

  // The form's data: rows, value entries, derived values, saving, the package.
  TFormDocument Document;
  std::vector<TDObject*>& Pupils = Document.Pupils;  // the pupils loaded as rows
  TDObject*& ClassObject = Document.ClassObject;
  // Raised with (this view, value cell) after a value was changed by the
  // operator or loaded.
  std::function<void(TTALVEX_QBASE*, TGridValueCell*)> OnValueEdited;
  TFormItem* FormItem;
  bool ValuesDirty = false;
  bool RowsDirty = false;
  QString& RelationName = Document.RelationName;
  PVirtualAxisItem LastHeaderRow = nullptr;

  virtual bool ConfirmDelete(TDObject* /*Object*/) { return true; }
  // Asks whether to save the unsaved values (with "Отмена" when MayCancel)
  // and saves them on "Да".
  TUnsavedAnswer AskSaveChanges(bool MayCancel = false);
  // The question about unsaved values; the pupil forms name themselves.
  virtual QString UnsavedQuestion() const;
  // Forgets the unsaved values the operator chose not to save: their cells
  // and the rows' attributes count as stored; with ReadStored the edited
  // attributes are read back from the store.
  void DiscardChanges(bool ReadStored = true);
  virtual void Reload(bool Force);
  // Something entered here differs from what is stored: a value or an
  // attribute of a row's object (a pupil added a moment ago included).
  bool IsModified() override;
  // "1" when the pupil's row holds a value in one of the indicators named, cleared otherwise.
  virtual TFormValue DependentValue(TDObject* Object, const QStringList& Indicators);

  // Sets the view up and, for a form item of the catalogue, loads its
  // definition resource (an error in it propagates to the caller).
  void Initialize() override;
  void LoadDefinition(const QString& Text) override;
  // Asks about unsaved values, then takes the class and period; a failed
  // save keeps the view as it was.
  void SetContext(TDObject* AClass, TPeriodRecord* APeriod) override;
  // Takes the class and period once the view has been asked about its values.
  void ApplyContext(TDObject* AClass, TPeriodRecord* APeriod);
  bool ContextDiffers(const TDObject* AClass, const TPeriodRecord* APeriod) const;
  QString BuildValuesQuery() override;
  QString BuildDataPackage() override;
  void LoadValues() override;
  // Reads the stored values into the document (KeepEntered: what was entered
  // and not saved stays).
  void LoadStoredValues(bool KeepEntered);
  // Binds every value cell with a full key to the document's entry of it.
  void BindCells();
  // Writes every modified attribute and value in one transaction (the
  // document's save); on failure shows the error, keeps the cells modified
  // and answers false.
  virtual bool TrySave();
  void Save() override { TrySave(); }

  virtual void CheckMembers();
  void AddPupil();
  void DeletePupil();
  // Lets go of a pupil deleted through another form: its row and values go.
  void ForgetPupil(const TDObject* Gone);
  // Runs on the class list: the summary indicator that depends on the
  // edited cell's indicator follows the sender's row of that pupil.
  void DependsHandler(TTALVEX_QBASE* Sender, TGridValueCell* Cell);
  // The form whose summary cells follow this one's values (the class list,
  // known from its first summary); its followed values are saved with ours.
  QPointer<TTALVEX_QBASE> SummaryView;
  // Writes of the summaries that follow Sender's values for the objects given,
  // whether this view has read their rows or not; a summary cell the operator
  // modified here is saved by this view.
  std::vector<TIndicatorWrite> SummaryWrites(const TFormDocument& Sender, const std::vector<TDObject*>& Objects);
  // Every summary that follows Sender's values, recomputed from them.
  void FollowValues(TTALVEX_QBASE* Sender);
  // The package as data (BuildDataPackage writes it as text).
  TFormDataPackage DataPackage();

  // --- grid events and menu ---
  void VGEdited(PVirtualAxisItem Row, PVirtualAxisItem Col);
  void VGCellTextPaint(QPainter& Canvas, QRect& Rect, PVirtualAxisItem Row, PVirtualAxisItem Col);
  void N3Click();  // "Сбросить значение"
  QAction* N3 = nullptr;

  // --- the history of a value ---
  // "История значения": the focused value cell's earlier values in a list
  // (opened window-modal, returned for tests); none for other cells.
  TValueHistoryForm* miValueHistoryClick();
  QAction* miValueHistory = nullptr;
  std::vector<TValueHistoryLine> ValueHistory(TGridValueCell* Cell);
  // Puts an earlier value back as an edit: undoable, modified, saved with the form.
  void PutBackValue(PVirtualAxisItem Row, PVirtualAxisItem Col, const TFormValue& Value);
  // Marks the value cells whose values have earlier values in the store.
  void MarkCellsWithHistory();
  // Copies the document's history marks to the cells.
  void ShowHistoryMarks();

  // --- derived values ---
  double EvaluateFormula(TGridValueCell* Cell, const QString& Formula);
  // The formula's value, or cleared when none of the cells it names holds a value.
  TFormValue DerivedValue(TGridValueCell* Cell, const QString& Formula);
  bool HasInputs(PVirtualAxisItem Row, const QString& Formula);
  // Some value of the row was entered (a cell that is no derived value).
  bool HasResults(PVirtualAxisItem Row);
  // The formula scores an indicator that has a score table for variant -1,
  // the table of an unanswered task.
  bool ScoresUnanswered(const QString& Formula);
  // Recomputes every derived value of the row from its inputs.
  void RecalculateRow(PVirtualAxisItem Row);
  void RecalculateAll();

  // Value cells of the form, row by row in grid order, columns in order.
  std::vector<TGridValueCell*> ValueCells() const;
  TGridValueCell* ValueCellAt(PVirtualAxisItem Row, PVirtualAxisItem Col) const;
  // Pupil rows: the top-level rows after the header rows.
  std::vector<PVirtualAxisItem> PupilRows() const;
  PVirtualAxisItem RowOfObject(TDObject* Object) const;

 signals:
  // Values changed in the cells: loaded, entered, pasted, undone, recomputed.
  void ValuesChanged();

 protected:
  // The key a cell is saved and loaded under is complete.
  bool HasFullKey(const TGridValueCell* Cell) const;
  void RaiseValueEdited(TGridValueCell* Cell);
  void ValueChanged(PVirtualAxisItem Row);

 private:
  void AddValueHistoryItem();
  void RebuildRows();
  // The document's row objects in the order of the grid's rows.
  void SyncRows();
  // The document with the view's period.
  TFormDocument& Doc();
  // Value cells without a document entry (no period, no object) that were edited.
  bool UnboundCellsModified() const;
  // The summary column's cell in the row of Object takes Value; a value that
  // follows another form is no edit of this one.
  void Follow(TGridValueCell* Target, const TFormValue& Value);
  // The indicators of the summary columns that follow one of Sender's columns.
  std::vector<TGridColumn*> SummaryColumnsOf(const TTALVEX_QBASE* Sender) const;
  bool IsFormulaColumn(const TGridColumn* Column) const { return Document.IsDerived(Column->Indicator); }
};
