/*
 * Shows the current school's card and its class list as two editable grids, with buttons to reload
 * from the store, save, and export either grid to a spreadsheet. Init has to run once after
 * construction: it creates both grids, and every other method uses them. Edits go through
 * TFieldCell into the domain objects, and each grid's history count colours its group box as saved
 * or unsaved. Reload and save both end in Settle, which empties the grid's history and
 * changed-cell set. IsModified and MayClose look at the objects themselves, not at the grids.
 */
#include "pages/wCommonPageFrame.h"

#include <algorithm>

#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include "catalogue/uObjsManager.h"
#include "catalogue/uPeriodsManager.h"
#include "catalogue/uProcessManager.h"
#include "catalogue/uStringRoutines.h"
#include "forms/uFieldCell.h"
#include "grid/uVGColors.h"
#include "grid/wGridFrame.h"
#include "platform/uAppGlobals.h"
#include "platform/uCodec.h"
#include "platform/uDialogs.h"
#include "platform/uErrors.h"
#include "platform/uLog.h"
#include "platform/uXml.h"
#include "store/uSchoolClasses.h"
#include "store/uTALVEXDB.h"

namespace {
// Names of the meta-classes the objects manager is asked for: the school, and its classes.
const QString kSchoolClass = QStringLiteral("objects.EduObject");
const QString kClassClass = QStringLiteral("objects.EduClass");

// nullptr when there is no objects manager or it knows no class of that name.
TMClass* MetaClass(const QString& name) { return App().ObjsManager ? App().ObjsManager->FindClass(name) : nullptr; }

QPushButton* NewButton(const char* name, const char* caption, const char* hint, QWidget* parent) {
  auto* button = new QPushButton(QString::fromUtf8(caption), parent);
  button->setObjectName(QLatin1String(name));
  button->setToolTip(QString::fromUtf8(hint));
  return button;
}

QGroupBox* NewBox(const char* name, const char* caption, QWidget* parent) {
  auto* box = new QGroupBox(QString::fromUtf8(caption), parent);
  box->setObjectName(QLatin1String(name));
  box->setAutoFillBackground(true);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(2, 2, 2, 2);
  return box;
}

// The grid goes into the box's layout and is shown before Init, because the page may already be
// visible.
TGridFrame* NewGrid(const char* name, QGroupBox* box) {
  auto* grid = new TGridFrame(box);
  grid->setObjectName(QLatin1String(name));
  box->layout()->addWidget(grid);
  grid->show();  // the page may already be on screen
  grid->Init();
  return grid;
}

std::unique_ptr<THeaderCell> Header(const QString& text) {
  auto cell = std::make_unique<THeaderCell>();
  cell->Value = text;
  return cell;
}
}  // namespace

// Only the buttons, the export menu and the boxes are built here; the grids are built in Init.
TCommonPageFrame::TCommonPageFrame(QWidget* parent) : TPageFrame(parent) {
  auto* dataBox = new QGroupBox(QStringLiteral("данные"), TopBand);
  auto* dataLayout = new QHBoxLayout(dataBox);
  btRefresh = NewButton("btRefresh", "Обновить", "Обновить данные по объектам из базы", dataBox);
  btStore = NewButton("btStore", "Сохранить", "Сохранить изменения в базу", dataBox);
  btToExcel = NewButton("btToExcel", "В Excel", "Экспорт данных в таблицу MS Excel", dataBox);
  ExcelMenu = new QMenu(btToExcel);
  miSCInfoToExcel = ExcelMenu->addAction(QStringLiteral("Экспорт карточки учебного заведения"));
  miSCInfoToExcel->setObjectName(QStringLiteral("miSCInfoToExcel"));
  miClassesInfoToExcel = ExcelMenu->addAction(QStringLiteral("Экспорт списка классов"));
  miClassesInfoToExcel->setObjectName(QStringLiteral("miClassesInfoToExcel"));
  btToExcel->setMenu(ExcelMenu);
  for (QPushButton* button : {btRefresh, btStore, btToExcel}) dataLayout->addWidget(button);
  TopBandLayout->addWidget(dataBox);
  TopBandLayout->addStretch();

  gbSchoolInfo = NewBox("gbSchoolInfo", "Информация об учебном заведении", ClientArea);
  gbClassesInfo = NewBox("gbClassesInfo", "Учебные классы", ClientArea);
  Splitter = new QSplitter(Qt::Horizontal, ClientArea);
  Splitter->addWidget(gbSchoolInfo);
  Splitter->addWidget(gbClassesInfo);
  Splitter->setStretchFactor(1, 1);
  Splitter->setSizes({500, 500});
  ClientLayout->addWidget(Splitter);

  connect(btRefresh, &QPushButton::clicked, this, &TCommonPageFrame::btRefreshClick);
  connect(btStore, &QPushButton::clicked, this, &TCommonPageFrame::btStoreClick);
  connect(miSCInfoToExcel, &QAction::triggered, this, &TCommonPageFrame::miSCInfoToExcelClick);
  connect(miClassesInfoToExcel, &QAction::triggered, this, &TCommonPageFrame::miClassesInfoToExcelClick);
}

void TCommonPageFrame::Init() {
  SchoolGrid = NewGrid("GF_GFC", gbSchoolInfo);
  // A change is recorded before the cell takes its new text: the rows are
  // fitted once an edit ends, and after any other change (paste, undo) once
  // the change is complete.
  SchoolGrid->OnHistoryChange = [this] {
    ColourBox(gbSchoolInfo, SchoolGrid);
    QTimer::singleShot(0, this, [this] { FitSchoolRows(); });
  };
  // The grid's existing edit handler is kept and called first, then the card rows are fitted to
  // the committed text.
  auto edited = SchoolGrid->VirtualDGrid->OnEdited;
  SchoolGrid->VirtualDGrid->OnEdited = [this, edited](PVirtualAxisItem row, PVirtualAxisItem column) {
    if (edited) edited(row, column);
    FitSchoolRows();
  };
  BuildSchoolCard();
  FitSchoolRows();

  ClassesGrid = NewGrid("GF_GFT", gbClassesInfo);
  ClassesGrid->OnHistoryChange = [this] { ColourBox(gbClassesInfo, ClassesGrid); };
  // Rows sort by the displayed text of the sort column through NaturalCompare; a cell with no
  // value sorts as empty text.
  ClassesGrid->VirtualDGrid->Rows->OnCompareEvent = [this](TVirtualGridAxis*, PVirtualAxisItem a, PVirtualAxisItem b,
                                                           PVirtualAxisItem column, int& result) {
    const TBaseCellValue* left = ClassesGrid->GetValue(a, column);
    const TBaseCellValue* right = ClassesGrid->GetValue(b, column);
    result = NaturalCompare(left ? left->GetDisplayText() : QString(), right ? right->GetDisplayText() : QString());
  };
  LoadClasses();

  // The school box keeps 500 pixels and the classes box gets the rest, at least 100: a 1200-pixel
  // splitter gives {500, 700}, a 550-pixel one {500, 100}.
  Splitter->setSizes({500, std::max(100, Splitter->width() - 500)});
  ColourBox(gbSchoolInfo, SchoolGrid);
  ColourBox(gbClassesInfo, ClassesGrid);
}

// Builds a two-column card: a header row, then one row per display header of the school meta-class
// with its caption and, when the school has that field, an editable field cell. Without the
// meta-class or a current school the grid stays empty.
void TCommonPageFrame::BuildSchoolCard() {
  TMClass* schools = MetaClass(kSchoolClass);
  TDObject* school = App().CurrentSchool;
  if (!schools || !school) return;
  TVirtualDGrid* g = SchoolGrid->VirtualDGrid;
  PVirtualAxisItem captions = g->Cols->AddChild(g->Cols->Root);
  PVirtualAxisItem values = g->Cols->AddChild(g->Cols->Root);
  g->Cols->SetItemSize(captions, 200);
  g->Cols->SetItemSize(values, 250);
  PVirtualAxisItem top = g->Rows->AddChild(g->Rows->Root);
  SchoolGrid->SetCellValue(top, captions, Header(QStringLiteral("Наименование параметра")));
  SchoolGrid->SetCellValue(top, values, Header(QStringLiteral("Значение параметра")));
  g->Rows->SetItemSize(top, 2 * g->Rows->DefaultItemSize);  // room for a wrapped heading
  g->SetFixedCells(captions, top);
  for (const TViewHeaderItem& header : schools->DisplayHeaders) {
    PVirtualAxisItem row = g->Rows->AddChild(g->Rows->Root);
    auto caption = std::make_unique<TCaptionCell>();
    caption->Value = header.Caption;
    caption->Interior->Color = caption->Interior->BGColor = SchoolCaptionColor;
    SchoolGrid->SetCellValue(row, captions, std::move(caption));
    if (TDFLD* field = school->FieldByName(header.AttributeName))
      SchoolGrid->SetCellValue(row, values, std::make_unique<TFieldCell>(nullptr, field));
  }
  // The history is cleared so that building the card cannot be undone and the box starts in the
  // saved colour.
  SchoolGrid->History->Clear();
}

void TCommonPageFrame::FitSchoolRows() {
  TVirtualDGrid* g = SchoolGrid ? SchoolGrid->VirtualDGrid : nullptr;
  // The value column is the second top-level column; without it there is nothing to fit.
  PVirtualAxisItem values = g && g->Cols->GetFirst() ? g->Cols->GetFirst()->NextSibling : nullptr;
  if (!values) return;
  // A 250-pixel column leaves 244 pixels for text; the width never drops below 20.
  const int textWidth = std::max(20, values->Size - 6);  // the grid draws text 3 pixels in from each side
  bool changed = false;
  for (PVirtualAxisItem row = g->Rows->GetFirst(); row; row = row->NextSibling) {
    auto* cell = dynamic_cast<TFieldCell*>(SchoolGrid->GetValue(row, values));
    if (!cell) continue;
    const QString text = cell->GetDisplayText();
    const QFontMetrics metrics(cell->Interior->MakeFont());
    // Wrapping into a very tall rectangle gives the height of all lines; divided by the line
    // spacing that is the line count. With 14-pixel spacing, a text that wraps to 42 pixels counts
    // 3 lines.
    const int lines = text.isEmpty()
                          ? 1
                          : metrics.boundingRect(QRect(0, 0, textWidth, 1 << 20), Qt::TextWordWrap, text).height() /
                                std::max(1, metrics.lineSpacing());
    // At most kMaxValueLines lines set the height; longer text is cut off in the cell and shown
    // whole in the hint.
    const int shown = std::clamp(lines, 1, kMaxValueLines);
    // Three lines at 14 pixels give 3*14+6 = 48, or the default height if that is larger; one line
    // always gets the default height.
    const int size =
        lines <= 1 ? g->Rows->DefaultItemSize : std::max(g->Rows->DefaultItemSize, shown * metrics.lineSpacing() + 6);
    cell->Hint = lines > 1 ? text : QString();
    if (row->Size != size) {
      g->Rows->SetItemSize(row, size);
      changed = true;
    }
  }
  // The grid is repainted only when a row height actually changed.
  if (changed) g->update();
}

// When CorrectClass returns true, the class is stored at once, before its row is shown.
void TCommonPageFrame::AddClassRow(TDObject* classObject) {
  if (CorrectClass(*classObject)) classObject->Store();
  TVirtualDGrid* g = ClassesGrid->VirtualDGrid;
  PVirtualAxisItem row = g->Rows->AddChild(g->Rows->Root);
  PVirtualAxisItem column = g->Cols->GetFirst();
  // Display headers are matched to columns by position, so they must be in the order LoadClasses
  // created the columns. The meta-class is not checked here; LoadClasses checks it before calling.
  for (const TViewHeaderItem& header : MetaClass(kClassClass)->DisplayHeaders) {
    if (!column) break;
    if (TDFLD* field = classObject->FieldByName(header.AttributeName)) {
      auto cell = std::make_unique<TFieldCell>(nullptr, field);
      // A class's code is shown but cannot be edited in the grid.
      if (header.AttributeName == QLatin1String("code")) cell->Editable = false;
      ClassesGrid->SetCellValue(row, column, std::move(cell));
    }
    column = column->NextSibling;
  }
  // ClassRows maps each grid row back to the class it shows.
  ClassRows[row] = classObject;
}

// Rebuilds the class list: it clears the table and the row map, adds one column per display header
// under a fixed header row, then one row per class related to the school on the first day of the
// process's period.
void TCommonPageFrame::LoadClasses() {
  ClassesGrid->ClearTable();
  ClassRows.clear();
  TMClass* classes = MetaClass(kClassClass);
  if (!classes) return;
  TVirtualDGrid* g = ClassesGrid->VirtualDGrid;
  PVirtualAxisItem top = g->Rows->AddChild(g->Rows->Root);
  for (const TViewHeaderItem& header : classes->DisplayHeaders) {
    PVirtualAxisItem column = g->Cols->AddChild(g->Cols->Root);
    g->Cols->SetItemSize(column, header.Width);
    ClassesGrid->SetCellValue(top, column, Header(header.Caption));
  }
  g->SetFixedCells(nullptr, top);

  if (TTALVEXDB* store = App().Store; store && App().CurrentSchool)
    for (TDObject* classObject : store->SchoolClasses(App().CurrentSchool, store->ProcessPeriodStart()))
      AddClassRow(classObject);
  // Sorting starts at the first class row, so the header stays on top, and is skipped when there
  // are no classes.
  if (top->NextSibling) g->Rows->SortItems(top->NextSibling, g->Cols->GetFirst(), 1);
  // Loading the rows is not an undoable change; the history starts empty.
  ClassesGrid->History->Clear();
  g->Invalidate();
}

void TCommonPageFrame::ColourBox(QGroupBox* box, TGridFrame* grid) {
  // Any record in the grid's history counts as unsaved; a missing grid or history counts as saved.
  const bool unsaved = grid && grid->History && grid->History->Count() > 0;
  QPalette palette = box->palette();
  palette.setColor(QPalette::Window, ToQColor(unsaved ? BoxUnsavedColor : BoxSavedColor));
  box->setPalette(palette);
}

// Used once the objects match the store: the changed-cell set and the history are emptied, so the
// box goes back to the saved colour.
void TCommonPageFrame::Settle(TGridFrame* grid) {
  grid->VirtualDGrid->Invalidate();
  grid->ChangedCells.clear();
  grid->History->Clear();
}

void TCommonPageFrame::btRefreshClick() {
  // Ending any open edit first commits its text, so the reload below does not leave a pending
  // editor value.
  SchoolGrid->VirtualDGrid->TryEndEdit();
  ClassesGrid->VirtualDGrid->TryEndEdit();
  try {
    if (TDObject* school = App().CurrentSchool) {
      school->ResetValues(false);
      school->ReloadFromStore();
    }
    Settle(SchoolGrid);
    FitSchoolRows();
    if (TMClass* classes = MetaClass(kClassClass)) {
      // The reload only sets attributes that have a stored row; an edit of one
      // that was never stored would survive it without this reset.
      for (TDObject* classObject : classes->Objects()) classObject->ResetValues(false);
      classes->LoadAllAttributes();
    }
    Settle(ClassesGrid);
  } catch (const std::exception& error) {
    // The grids show what the objects now hold; a later refresh reads them again.
    SchoolGrid->VirtualDGrid->Invalidate();
    ClassesGrid->VirtualDGrid->Invalidate();
    ShowFailure(error, lcPages());
  }
}

void TCommonPageFrame::btStoreClick() { TryStore(); }

// Saves the school and then every class in memory. Returns false after showing the error; the
// school grid is already settled when only a class fails to save.
bool TCommonPageFrame::TryStore() {
  SchoolGrid->VirtualDGrid->TryEndEdit();
  ClassesGrid->VirtualDGrid->TryEndEdit();
  try {
    if (TDObject* school = App().CurrentSchool) school->Store();
    Settle(SchoolGrid);
    // Every class held in memory, not only the listed ones.
    if (TMClass* classes = MetaClass(kClassClass))
      for (TDObject* classObject : classes->Objects()) classObject->Store();
    Settle(ClassesGrid);
  } catch (const std::exception& error) {
    ShowFailure(error, lcPages());
    return false;
  }
  return true;
}

// Reads the modified flags of the objects, so a change made outside the grids also counts.
bool TCommonPageFrame::IsModified() const {
  if (App().CurrentSchool && App().CurrentSchool->IsModified()) return true;
  if (TMClass* classes = MetaClass(kClassClass))
    for (TDObject* classObject : classes->Objects())
      if (classObject->IsModified()) return true;
  return false;
}

bool TCommonPageFrame::MayClose() {
  SchoolGrid->VirtualDGrid->TryEndEdit();
  ClassesGrid->VirtualDGrid->TryEndEdit();
  if (!IsModified()) return true;
  const TMsgResult answer = Dialogs().Message(
      QStringLiteral("В карточке учебного заведения или в списке классов имеются несохраненные данные.\n"
                     "Выполнить их сохранение?"),
      QStringLiteral("Внимание"), TMsgButtons::YesNoCancel, TMsgKind::Question);
  // Yes closes only when the save succeeds, No closes without saving, and Cancel keeps the page
  // open.
  if (answer == TMsgResult::Yes) return TryStore();
  return answer == TMsgResult::No;
}

void TCommonPageFrame::Export(TGridFrame* grid) {
  try {
    // Exports every row and column, hidden ones included; an export failure is shown to the
    // operator instead of propagating.
    grid->ExportToExcel(false);
  } catch (const std::exception& error) {
    ShowFailure(error, lcPages());
  }
}

void TCommonPageFrame::miSCInfoToExcelClick() { Export(SchoolGrid); }

void TCommonPageFrame::miClassesInfoToExcelClick() { Export(ClassesGrid); }
