#pragma once
#include <map>

#include "grid/uVGColors.h"
#include "grid/uVGridTypes.h"
#include "pages/wPageFrame.h"

class QAction;
class QGroupBox;
class QMenu;
class QPushButton;
class QSplitter;
class TDObject;
class TGridFrame;

// Colours of the group boxes ($00BBGGRR): edits not stored yet, or none.
constexpr TColor BoxUnsavedColor = 0x00AFD0F9;     // red F9, green D0, blue AF
constexpr TColor BoxSavedColor = 0x00C5FFD1;       // red D1, green FF, blue C5
constexpr TColor SchoolCaptionColor = 0x00FFC6C5;  // red C5, green C6, blue FF

// "Общие сведения": the current school's card and the list of its classes,
// both edited in place through field cells and stored on demand.
class TCommonPageFrame : public TPageFrame {
  Q_OBJECT
 public:
  explicit TCommonPageFrame(QWidget* parent = nullptr);

  QGroupBox* gbSchoolInfo;
  QGroupBox* gbClassesInfo;
  QSplitter* Splitter;
  TGridFrame* SchoolGrid = nullptr;
  TGridFrame* ClassesGrid = nullptr;
  std::map<PVirtualAxisItem, TDObject*> ClassRows;

  QPushButton* btRefresh;
  QPushButton* btStore;
  QPushButton* btToExcel;
  QMenu* ExcelMenu;
  QAction* miSCInfoToExcel;
  QAction* miClassesInfoToExcel;

  // Builds both grids; once, after the login.
  void Init();
  // Refills the class list from the store.
  void LoadClasses();

  void btRefreshClick();
  void btStoreClick();
  // The school or one of its classes holds an edit not stored yet.
  bool IsModified() const;
  // Stores the school and every class held; false, after the message, when
  // the store refuses.
  bool TryStore();
  // Before the program ends: unsaved edits are asked about, with "Отмена";
  // false when the operator stays (cancelled, or the save failed).
  bool MayClose();
  void miSCInfoToExcelClick();
  void miClassesInfoToExcelClick();

  // Values longer than their column (a full name, an address) wrap: the row
  // grows to show them, up to kMaxValueLines lines; the whole text is also
  // the cell's hint.  Run again after every change of the card.
  void FitSchoolRows();
  static constexpr int kMaxValueLines = 6;

 private:
  void BuildSchoolCard();
  void AddClassRow(TDObject* classObject);
  void ColourBox(QGroupBox* box, TGridFrame* grid);
  void Export(TGridFrame* grid);
  // Repaints the grid and forgets its edits.
  static void Settle(TGridFrame* grid);
};
