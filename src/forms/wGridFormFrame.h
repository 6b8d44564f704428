#pragma once
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "forms/uFormDefinition.h"
#include "forms/wViewFormFrame.h"
#include "grid/wGridFrame.h"

class QToolButton;

// A form view on the drawing grid.  The grid, its cell store, the edit
// history, the set of changed cells, clipboard, undo/redo, spreadsheet export
// and row-height fitting are those of the grid frame it hosts; this view
// adds the form set-up, the merge list collected from a definition and the
// level buttons.
class TGridFormFrame : public TViewFormFrame {
  Q_OBJECT

 public:
  explicit TGridFormFrame(QWidget* Parent = nullptr);
  ~TGridFormFrame() override;

  TGridFrame* GridFrame = nullptr;  // owned as a child widget
  TVirtualDGrid* VG = nullptr;      // the grid frame's grid
  QWidget* pTop = nullptr;          // holds the level buttons; hidden in every form view
  std::vector<QToolButton*> LevelButtons;
  std::vector<TMergeRect> Merges;
  std::function<void(TGridFormFrame*)> OnHistoryChange;

  void Initialize() override;
  void ExportToExcel() override;
  bool IsModified() override;

  virtual void SetupGrid();
  virtual void LevelButtonClick(int Level);
  virtual void HistoryChanged();
  virtual void ClearAllValues();
  virtual void ClearSelectedValues();
  virtual void ClearGrid();
  virtual void Undo();
  virtual void Redo();
  virtual void UpdateLevelButtons();
  virtual void CopyToClipboard();
  virtual void PasteFromClipboard();
  virtual TBaseCellObject* CellAt(PVirtualAxisItem Row, PVirtualAxisItem Col) const;

  // The cell under the mouse at the last button press.
  PVirtualAxisItem ClickedRow() const { return GridFrame->CurrentRow; }
  PVirtualAxisItem ClickedCol() const { return GridFrame->CurrentCol; }
  TDataManager* CellStore() const { return GridFrame->CellStore.get(); }
  // The cell's value, or none for an empty slot.
  TBaseCellValue* ValueAt(PVirtualAxisItem Row, PVirtualAxisItem Col) const;
  // The cell slot, created when missing, emptied of its previous value.
  TBaseCellObject* EmptySlot(PVirtualAxisItem Row, PVirtualAxisItem Col);
  // Display text the grid shows for the cell (empty for an empty slot).
  QString DisplayText(PVirtualAxisItem Row, PVirtualAxisItem Col) const;
};
