/*
 * Builds the results page, with a top band of button groups, a tab bar with one view per form of
 * the current process, and a splitter that holds the shown view and the summary panel. Each tab's
 * data carries its view pointer, and ShownTab records which view is visible so that a tab switch
 * can hide it. The period and class trees pop up under their buttons, and a choice in either goes
 * through ChangeContext. ChangeContext asks every view about unsaved values before any view
 * receives the new class and period. The summary panel follows the selected view only while
 * btSummary is checked, and a filter on the whole application closes the open panels when a click
 * lands outside them.
 */
#include "pages/wResultsPageFrame.h"

#include <QApplication>
#include <QChartView>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "catalogue/uObjsManager.h"
#include "catalogue/uPeriodsManager.h"
#include "catalogue/uProcessManager.h"
#include "forms/uFormProgress.h"
#include "forms/uGridValueCell.h"
#include "forms/wFormSummaryFrame.h"
#include "forms/wTALVEX_OBJLIST.h"
#include "forms/wTALVEX_TEACHER.h"
#include "grid/uVDrawGrid.h"
#include "pages/wClassesTreeFrame.h"
#include "pages/wFormPrinting.h"
#include "pages/wPeriodsTreeFrame.h"
#include "platform/uAppGlobals.h"
#include "platform/uDialogs.h"
#include "platform/uErrors.h"
#include "platform/uFocus.h"
#include "platform/uLog.h"
#include "store/uTALVEXDB.h"

using namespace Qt::Literals::StringLiterals;

namespace {
// This form name marks the class-list view among the objlist forms, and it becomes ClassListView.
const QString kClassListForm = QStringLiteral("talv_01");
// This Kind value produces a TTALVEX_OBJLIST view; any other kind produces a TTALVEX_TEACHER view.
const QString kObjListKind = QStringLiteral("objlist");

// The button never takes keyboard focus, so a click leaves the keys with the widget that had them;
// a null hint leaves it without a tooltip.
QPushButton* NewButton(const char* name, const char* caption, QWidget* parent, const char* hint = nullptr) {
  auto* button = new QPushButton(QString::fromUtf8(caption), parent);
  button->setObjectName(QLatin1String(name));
  if (hint) button->setToolTip(QString::fromUtf8(hint));
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

QGroupBox* NewGroup(const char* name, const char* caption, QWidget* parent) {
  auto* group = new QGroupBox(QString::fromUtf8(caption), parent);
  group->setObjectName(QLatin1String(name));
  return group;
}

// Building the layout with the group as its parent installs the layout on that group.
QHBoxLayout* RowLayout(QWidget* group) {
  auto* layout = new QHBoxLayout(group);
  layout->setContentsMargins(4, 2, 4, 2);
  layout->setSpacing(4);
  return layout;
}

void PaintBlue(QLabel* label, const QString& text) {
  label->setText(text);
  label->setStyleSheet(QStringLiteral("color: blue;"));
}
}  // namespace

// TopBand, TopBandLayout, ClientArea and ClientLayout are inherited from TPageFrame; the widgets
// built here are only laid out, and Init later adds the trees and the views.
TResultsPageFrame::TResultsPageFrame(QWidget* parent) : TPageFrame(parent) {
  pDataTools = NewGroup("pDataTools", "данные", TopBand);
  btRefresh = NewButton("btRefresh", "Обновить", pDataTools, "Обновить данные по объектам из базы");
  btStore = NewButton("btStore", "Сохранить", pDataTools, "Сохранить изменения в базу");
  btToExcel = NewButton("btToExcel", "В Excel", pDataTools, "Экспорт данных в таблицу MS Excel");
  QHBoxLayout* dataRow = RowLayout(pDataTools);
  for (QPushButton* button : {btRefresh, btStore, btToExcel}) dataRow->addWidget(button);
  // The data buttons stay disabled until EnablePanels runs, which happens once a context is
  // applied or the class lists are checked.
  pDataTools->setEnabled(false);

  pParams = NewGroup("pParams", "параметры ", TopBand);
  btSelectPeriod = NewButton("btSelectPeriod", "Период", pParams);
  btSelectClass = NewButton("btSelectClass", "Класс", pParams);
  QHBoxLayout* params = RowLayout(pParams);
  params->addWidget(btSelectPeriod);
  params->addWidget(btSelectClass);

  auto* chosen = NewGroup("pSelected", "выбранные параметры", TopBand);
  auto* chosenLayout = new QGridLayout(chosen);
  chosenLayout->setContentsMargins(4, 2, 4, 2);
  chosenLayout->setVerticalSpacing(0);
  selInfoClass = new QLabel(QStringLiteral("Учебный класс не выбран"), chosen);
  selInfoClass->setObjectName(QStringLiteral("selInfoClass"));
  selInfoPeriod = new QLabel(QStringLiteral("Период не выбран"), chosen);
  selInfoPeriod->setObjectName(QStringLiteral("selInfoPeriod"));
  chosenLayout->addWidget(new QLabel(QStringLiteral("Учебный класс:"), chosen), 0, 0);
  chosenLayout->addWidget(selInfoClass, 1, 0);
  chosenLayout->addWidget(new QLabel(QStringLiteral("Период оценки:"), chosen), 0, 1);
  chosenLayout->addWidget(selInfoPeriod, 1, 1);
  // The filter lets eventFilter turn a double click on either label into reopening its panel.
  for (QLabel* label : {selInfoClass, selInfoPeriod}) label->installEventFilter(this);

  pObjectsOps = NewGroup("pObjectsOps", "записи (объекты)", TopBand);
  btAddObject = NewButton("btAddObject", "Добавить", pObjectsOps);
  btDelObject = NewButton("btDelObject", "Удалить", pObjectsOps);
  QHBoxLayout* records = RowLayout(pObjectsOps);
  records->addWidget(btAddObject);
  records->addWidget(btDelObject);

  auto* process = NewGroup("pProcess", "процедура", TopBand);
  lProcess = new QLabel(process);
  lProcess->setObjectName(QStringLiteral("lProcess"));
  lProcess->setAlignment(Qt::AlignCenter);
  lProcess->setWordWrap(true);
  RowLayout(process)->addWidget(lProcess);

  for (QWidget* group : {static_cast<QWidget*>(pDataTools), static_cast<QWidget*>(pParams),
                         static_cast<QWidget*>(chosen), static_cast<QWidget*>(pObjectsOps)})
    TopBandLayout->addWidget(group);
  // The process caption gets stretch 1, so it takes whatever width the other groups leave.
  TopBandLayout->addWidget(process, 1);

  pMain = new QWidget(ClientArea);
  pMain->setObjectName(QStringLiteral("pMain"));
  // The tabs and views stay disabled until EnablePanels, as the data tools do.
  pMain->setEnabled(false);
  auto* mainLayout = new QVBoxLayout(pMain);
  mainLayout->setContentsMargins(0, 0, 0, 0);
  mainLayout->setSpacing(0);
  tabsMain = new QTabBar(pMain);
  tabsMain->setObjectName(QStringLiteral("tabsMain"));
  tabsMain->setTabsClosable(false);
  tabsMain->setExpanding(false);
  btSummary = new QToolButton(pMain);
  btSummary->setObjectName(QStringLiteral("btSummary"));
  btSummary->setText(QStringLiteral("Сводка"));
  btSummary->setToolTip(QStringLiteral("Сводка по классу в выбранной форме"));
  btSummary->setCheckable(true);
  btSummary->setFocusPolicy(Qt::NoFocus);
  btPrint = new QToolButton(pMain);
  btPrint->setObjectName(QStringLiteral("btPrint"));
  btPrint->setText(QStringLiteral("Печать"));
  btPrint->setToolTip(QStringLiteral("Печать выбранной формы"));
  btPrint->setFocusPolicy(Qt::NoFocus);
  // With this mode, the main part of the button runs btPrintClick and its arrow opens the menu.
  btPrint->setPopupMode(QToolButton::MenuButtonPopup);
  auto* printMenu = new QMenu(btPrint);
  printMenu->setObjectName(QStringLiteral("mnPrint"));
  acPrintForm = printMenu->addAction(QStringLiteral("Печать"));
  acPrintForm->setObjectName(QStringLiteral("acPrintForm"));
  acPrintBlank = printMenu->addAction(QStringLiteral("Пустой бланк"));
  acPrintBlank->setObjectName(QStringLiteral("acPrintBlank"));
  acPrintSummary = printMenu->addAction(QStringLiteral("Сводка"));
  acPrintSummary->setObjectName(QStringLiteral("acPrintSummary"));
  acSavePdf = printMenu->addAction(QStringLiteral("Сохранить в PDF"));
  acSavePdf->setObjectName(QStringLiteral("acSavePdf"));
  btPrint->setMenu(printMenu);
  connect(btPrint, &QToolButton::clicked, this, [this] { btPrintClick(); });
  connect(acPrintForm, &QAction::triggered, this, [this] { btPrintClick(); });
  connect(acPrintBlank, &QAction::triggered, this, [this] { acPrintBlankClick(); });
  connect(acPrintSummary, &QAction::triggered, this, [this] { acPrintSummaryClick(); });
  connect(acSavePdf, &QAction::triggered, this, [this] { acSavePdfClick(); });
  auto* tabRow = new QHBoxLayout;
  tabRow->setContentsMargins(0, 0, 4, 0);
  // Beside the tabs: the top band has no room left on a small screen.  With
  // only a period chosen, the exchange page opens the overview.
  btCheckFill = NewButton("btCheckFill", "Проверить заполнение", pMain,
                          "Ученики без результатов и значения вне диапазона в этой форме");
  btProgress = NewButton("btProgress", "Ход работы", pMain, "Заполнение и отправка форм всех классов за период");
  tabRow->addWidget(tabsMain, 1);
  tabRow->addWidget(btCheckFill);
  tabRow->addWidget(btProgress);
  tabRow->addWidget(btPrint);
  tabRow->addWidget(btSummary);
  mainLayout->addLayout(tabRow);
  spMain = new QSplitter(Qt::Horizontal, pMain);
  spMain->setObjectName(QStringLiteral("spMain"));
  // Neither side of the splitter can be dragged down to zero width.
  spMain->setChildrenCollapsible(false);
  auto* viewHost = new QWidget(spMain);
  ViewArea = new QVBoxLayout(viewHost);
  ViewArea->setContentsMargins(0, 0, 0, 0);
  FormSummary = new TFormSummaryFrame(spMain);
  FormSummary->setObjectName(QStringLiteral("FormSummary"));
  FormSummary->setMinimumWidth(320);
  // The summary stays hidden until btSummary is toggled on.
  FormSummary->hide();
  spMain->addWidget(viewHost);
  spMain->addWidget(FormSummary);
  // On resize, the view and the summary share extra width in a 3:2 ratio.
  spMain->setStretchFactor(0, 3);
  spMain->setStretchFactor(1, 2);
  mainLayout->addWidget(spMain, 1);
  ClientLayout->addWidget(pMain);

  connect(btRefresh, &QPushButton::clicked, this, &TResultsPageFrame::btRefreshClick);
  connect(btStore, &QPushButton::clicked, this, &TResultsPageFrame::btStoreClick);
  connect(btToExcel, &QPushButton::clicked, this, &TResultsPageFrame::btToExcelClick);
  connect(btCheckFill, &QPushButton::clicked, this, &TResultsPageFrame::btCheckFillClick);
  connect(btProgress, &QPushButton::clicked, this, &TResultsPageFrame::btProgressClick);
  connect(btAddObject, &QPushButton::clicked, this, &TResultsPageFrame::btAddObjectClick);
  connect(btDelObject, &QPushButton::clicked, this, &TResultsPageFrame::btDelObjectClick);
  connect(btSelectClass, &QPushButton::clicked, this, &TResultsPageFrame::btSelectClassClick);
  connect(btSelectPeriod, &QPushButton::clicked, this, &TResultsPageFrame::btSelectPeriodClick);
  // Tab changes go through tabsMainTabSelecting, except while BuildViews blocks the signals.
  connect(tabsMain, &QTabBar::currentChanged, this, &TResultsPageFrame::tabsMainTabSelecting);
  connect(btSummary, &QToolButton::toggled, this, &TResultsPageFrame::btSummaryToggled);
}

TResultsPageFrame::~TResultsPageFrame() {
  // The summary is detached first, so it holds no view while the views are deleted.
  FormSummary->SetView(nullptr);
  // Each view asks about its unsaved values as it goes, last tab first.
  for (auto view = Views.rbegin(); view != Views.rend(); ++view) delete *view;
  Views.clear();
  // ClassListView pointed at one of the views just deleted.
  ClassListView = nullptr;
  // Deleting a child removes it from this parent, so the base destructor does not delete it again.
  delete PeriodTree;
  delete ClassTree;
}

// Init runs once after construction; the trees and views it builds are what every later handler
// relies on.
void TResultsPageFrame::Init() {
  CurrentClass = nullptr;
  CurrentPeriod = nullptr;
  // The process manager or its current process may be absent, and then no period is preselected
  // and no views are built.
  const TProcessItem* process = App().ProcessManager ? App().ProcessManager->CurrentProcess : nullptr;

  PeriodTree = new TPeriodsTreeFrame(this);
  PeriodTree->setObjectName(QStringLiteral("PeriodTree"));
  PeriodTree->Periods = App().Store ? App().Store->Periods.get() : nullptr;
  PeriodTree->FillSeasons();
  PeriodTree->hide();
  // The panel sits under the band at the x of its button, in this page's coordinates.
  PeriodTree->move(pParams->x() + btSelectPeriod->x(), kBandHeight);
  // The process's period is marked as current in the tree, so SelectedPeriod returns it when
  // OnPeriodSelected runs at the end of Init.
  if (process)
    if (QTreeWidgetItem* node = PeriodTree->FindPeriodNode(process->Period)) {
      PeriodTree->ObjectsTree->setCurrentItem(node);
      PeriodTree->ObjectsTreeFocusChanged(node);
    }
  // OnSelect is bound after the preselection, so that preselection triggers no handler;
  // OnPeriodSelected is called explicitly once the views exist.
  PeriodTree->OnSelect = [this](TObjectsTreeFrame* sender) { OnPeriodSelected(sender); };
  PeriodTree->OnClose = nullptr;

  ClassTree = new TClassesTreeFrame(this);
  ClassTree->setObjectName(QStringLiteral("ClassTree"));
  ClassTree->Clear();
  ClassTree->hide();
  ClassTree->move(pParams->x() + btSelectClass->x(), kBandHeight);
  ClassTree->OnSelect = [this](TObjectsTreeFrame* sender) { OnClassSelected(sender); };
  ClassTree->OnClose = nullptr;

  // The views must exist before the period is applied. With no class chosen yet, OnPeriodSelected
  // only shows and stores the period and does not call ChangeContext.
  BuildViews();
  OnPeriodSelected(PeriodTree);
  // A press anywhere on the page, whichever child takes it, may close a panel.
  qApp->installEventFilter(this);
}

// One view is built per form of the current process, in the process's order, and each gets a tab
// whose data points back to it.
void TResultsPageFrame::BuildViews() {
  const TProcessItem* process = App().ProcessManager ? App().ProcessManager->CurrentProcess : nullptr;
  // Without a process there are no tabs, and ShownTab stays -1.
  if (!process) return;
  lProcess->setText(process->Caption);
  const QSignalBlocker quiet(tabsMain);  // the first view is shown below, not through the switch rules
  for (const auto& item : process->Forms) {
    TTALVEX_QBASE* view = nullptr;
    if (item->Kind == kObjListKind)
      view = new TTALVEX_OBJLIST(item.get(), pMain);
    else
      view = new TTALVEX_TEACHER(item.get(), pMain);
    Views.push_back(view);
    const int tab = tabsMain->addTab(item->Caption);
    // Only objlist views that come after the class list are linked to it. For forms [talv_01, B
    // (objlist), C (other kind)], B is linked, C is not, and an objlist form placed before talv_01
    // finds ClassListView null.
    if (item->Kind == kObjListKind) {
      if (item->Name == kClassListForm)
        ClassListView = view;
      else if (TTALVEX_QBASE* classList = ClassListView) {
        view->OnValueEdited = [classList](TTALVEX_QBASE* sender, TGridValueCell* cell) {
          classList->DependsHandler(sender, cell);
        };
        view->SummaryView = classList;  // its summaries are saved with this form from the first save on
      }
    }
    view->setObjectName(item->Name);
    ViewArea->addWidget(view);
    // Only the first tab's view starts visible, which matches ShownTab = 0 below.
    view->setVisible(tab == 0);
    view->Initialize();
    // The raw pointer stored here is what ViewOfTab reads back.
    tabsMain->setTabData(tab, QVariant::fromValue(static_cast<void*>(view)));
  }
  // Signals are still blocked, so tabsMainTabSelecting does not run, and ShownTab is set by hand
  // to match the visible view.
  tabsMain->setCurrentIndex(0);
  ShownTab = Views.empty() ? -1 : 0;
  UpdateObjectsOps();
}

// An index out of range, including -1 for an empty bar or for ShownTab before any view exists,
// gives nullptr.
TTALVEX_QBASE* TResultsPageFrame::ViewOfTab(int index) const {
  if (index < 0 || index >= tabsMain->count()) return nullptr;
  return static_cast<TTALVEX_QBASE*>(tabsMain->tabData(index).value<void*>());
}

TTALVEX_QBASE* TResultsPageFrame::SelectedView() const { return ViewOfTab(tabsMain->currentIndex()); }

TFormItem* TResultsPageFrame::FormItemOfTab(int index) const {
  TTALVEX_QBASE* view = ViewOfTab(index);
  return view ? view->FormItem : nullptr;
}

void TResultsPageFrame::EnablePanels() {
  pMain->setEnabled(true);
  pDataTools->setEnabled(true);
}

// With the same class and period, ContextDiffers decides whether a view's declined values are
// discarded.
bool TResultsPageFrame::ReloadViews() { return ChangeContext(CurrentClass, CurrentPeriod); }

// ChangeContext works in two passes: it first asks each view about unsaved values, and only when
// none answers Stay does it store the class and period and apply them to each tab's view.
bool TResultsPageFrame::ChangeContext(TDObject* classObject, TPeriodRecord* period) {
  std::vector<TTALVEX_QBASE*> declined;
  for (TTALVEX_QBASE* view : Views) {
    // The answer starts as Stay, so a view whose AskSaveChanges throws stops the change once its
    // error has been shown.
    TUnsavedAnswer answer = TUnsavedAnswer::Stay;
    try {
      answer = view->AskSaveChanges();
    } catch (const std::exception& error) {
      ShowFailure(error, lcPages());
    }
    // Returning here leaves CurrentClass and CurrentPeriod as they were.
    if (answer == TUnsavedAnswer::Stay) return false;
    if (answer == TUnsavedAnswer::NotSaved) declined.push_back(view);
  }
  CurrentClass = classObject;
  CurrentPeriod = period;
  EnablePanels();
  QStringList failures;
  // The loop walks the tabs rather than Views, so each failure can be labelled with its tab's
  // text.
  for (int tab = 0; tab < tabsMain->count(); ++tab) {
    TTALVEX_QBASE* view = ViewOfTab(tab);
    if (!view) continue;
    try {
      // Values the operator chose not to save go with the class or period they belong to.
      const bool discard = std::find(declined.begin(), declined.end(), view) != declined.end();
      if (discard && view->ContextDiffers(classObject, period)) view->DiscardChanges();
      view->ApplyContext(classObject, period);
    } catch (const std::exception& error) {
      // The other views still get the class and period.
      failures << tabsMain->tabText(tab) + u": "_s + OperatorText(error, lcPages());
    }
  }
  // An open summary recomputes against the new class and period.
  FollowSelectedView();
  // All failures are shown together, one line per tab.
  if (!failures.isEmpty()) ShowError(failures.join(u'\n'));
  return true;
}

// No exception is caught here; one thrown by AskSaveChanges goes to the caller.
bool TResultsPageFrame::MayClose() {
  std::vector<TTALVEX_QBASE*> declined;
  for (TTALVEX_QBASE* view : Views) {
    const TUnsavedAnswer answer = view->AskSaveChanges(true);
    // A Stay returns before any view discards, so declined values are kept as they were.
    if (answer == TUnsavedAnswer::Stay) return false;
    if (answer == TUnsavedAnswer::NotSaved) declined.push_back(view);
  }
  // Answered: nothing is asked again as the views are released.
  for (TTALVEX_QBASE* view : declined) view->DiscardChanges(false);
  return true;
}

void TResultsPageFrame::CheckClassLists() {
  EnablePanels();
  for (TTALVEX_QBASE* view : Views) view->CheckMembers();
}

// Until a class is chosen, a new period is only shown and stored, and no view is asked anything.
void TResultsPageFrame::OnPeriodSelected(TObjectsTreeFrame*) {
  TPeriodRecord* period = PeriodTree ? PeriodTree->SelectedPeriod() : nullptr;
  if (!period) return;
  if (CurrentClass && !ChangeContext(CurrentClass, period)) {
    // ChangeContext refused the change, so the tree goes back to the period still in use.
    PeriodTree->Reselect(CurrentPeriod);  // the views stay on what they show
    return;
  }
  PaintBlue(selInfoPeriod, period->Caption);
  CurrentPeriod = period;
}

// This mirrors OnPeriodSelected: until a period is chosen, the class is only shown.
void TResultsPageFrame::OnClassSelected(TObjectsTreeFrame*) {
  TDObject* classObject = ClassTree ? ClassTree->SelectedClass() : nullptr;
  if (!classObject) return;
  if (CurrentPeriod && !ChangeContext(classObject, CurrentPeriod)) {
    ClassTree->Reselect(CurrentClass);
    return;
  }
  ShowChosenClass(classObject);
}

// The label shows the class's code and caption fields in blue.
void TResultsPageFrame::ShowChosenClass(TDObject* classObject) {
  PaintBlue(selInfoClass, classObject->Text(QStringLiteral("code")) + u"\" ("_s +
                              classObject->Text(QStringLiteral("caption")) + u")"_s);
  CurrentClass = classObject;
}

void TResultsPageFrame::btCheckFillClick() {
  TTALVEX_QBASE* view = SelectedView();
  if (!view) return;
  OnSelectedView([&] {
    // The progress is computed from the shown view's current values; errors from it or from the
    // message go through OnSelectedView.
    const TFormProgress progress = ProgressOf(*view);
    ShowInfo(ProblemLine(tabsMain->tabText(tabsMain->currentIndex()), progress),
             QStringLiteral("Проверить заполнение"));
  });
}

void TResultsPageFrame::btProgressClick() {
  // The click does nothing until the main window binds OnShowProgress.
  if (OnShowProgress) OnSelectedView([this] { OnShowProgress(); });
}

// ShowProblem returns false only when there is no class or period, when the class change is
// refused, or when the form is not found. A cell that is not found still returns true, with the
// tab shown.
bool TResultsPageFrame::ShowProblem(TDObject* classObject, const QString& formName, const TFormProgress& where) {
  if (!classObject || !CurrentPeriod) return false;
  if (classObject != CurrentClass) {
    // Changing the class asks about unsaved values exactly as a choice in the class tree does.
    if (!ChangeContext(classObject, CurrentPeriod)) return false;
    ShowChosenClass(classObject);
    if (ClassTree) ClassTree->Reselect(classObject);
  }
  int tab = 0;
  while (tab < tabsMain->count() && !(FormItemOfTab(tab) && FormItemOfTab(tab)->Name == formName)) ++tab;
  if (tab == tabsMain->count()) return false;
  // Signals are live here, so tabsMainTabSelecting hides the old view, shows this one and reloads
  // it.
  tabsMain->setCurrentIndex(tab);
  TTALVEX_QBASE* view = ViewOfTab(tab);
  // A FirstProblemObject of 0 names no cell, so only the tab is switched.
  if (!view || where.FirstProblemObject == 0) return true;
  std::vector<PVirtualAxisItem> rows = view->PupilRows();
  // A questionnaire view is searched by its question rows instead of its pupil rows.
  if (auto* questionnaire = qobject_cast<TTALVEX_TEACHER*>(view)) rows = questionnaire->QuestionRows;
  for (PVirtualAxisItem row : rows)
    for (const auto& column : view->Columns) {
      TGridValueCell* cell = view->ValueCellAt(row, column->Item);
      // The cell must hold both an object and an indicator, and it must match the problem's object
      // id and indicator name.
      if (!cell || !cell->Object || !cell->Indicator || cell->Object->Id != where.FirstProblemObject ||
          cell->Indicator->Name != where.FirstProblemIndicator)
        continue;
      view->VG->FocusedRow = row;
      view->VG->FocusedCol = column->Item;
      // Exactly one cell is selected, and the grid takes the keys so the operator can type into
      // it.
      view->VG->SelectCells(row, column->Item, column->Item, row);
      view->VG->setFocus();
      view->VG->update();
      return true;
    }
  return true;
}

// Only std::exception is caught, and its message is shown to the operator.
template <typename Operation>
void TResultsPageFrame::OnSelectedView(Operation operation) {
  try {
    operation();
  } catch (const std::exception& error) {
    ShowFailure(error, lcPages());
  }
}

void TResultsPageFrame::btRefreshClick() {
  if (TTALVEX_QBASE* view = SelectedView()) OnSelectedView([view] { view->LoadValues(); });
}

void TResultsPageFrame::btStoreClick() {
  if (TTALVEX_QBASE* view = SelectedView()) OnSelectedView([view] { view->Save(); });
}

void TResultsPageFrame::btToExcelClick() {
  if (TTALVEX_QBASE* view = SelectedView()) OnSelectedView([view] { view->ExportToExcel(); });
}

// The pupil is added through the first tab's view, whichever tab is current; UpdateObjectsOps
// shows these buttons only on the class-list tab.
void TResultsPageFrame::btAddObjectClick() {
  if (TTALVEX_QBASE* view = ViewOfTab(0)) OnSelectedView([view] { view->AddPupil(); });
  FollowSelectedView();
}

void TResultsPageFrame::btDelObjectClick() {
  TTALVEX_QBASE* list = ViewOfTab(0);
  if (!list) return;
  // The focused row counts only when it is one of the pupil rows, so a focus on any other row
  // deletes nobody from the other forms.
  const PVirtualAxisItem row = list->VG->FocusedRow;
  const std::vector<PVirtualAxisItem> rows = list->PupilRows();
  TDObject* pupil = std::find(rows.begin(), rows.end(), row) != rows.end() ? list->RowObject(row) : nullptr;
  // The id is read before DeletePupil, and it is looked up afterwards to see whether the object
  // survived.
  const int pupilId = pupil ? pupil->Id : 0;
  OnSelectedView([list] { list->DeletePupil(); });
  // A pupil who belongs to no other class is deleted with its object: the
  // other forms still show it and must let go of it before anything reads it.
  if (pupil && App().ObjsManager && !App().ObjsManager->FindObjectById(pupilId)) ForgetPupil(pupil, list);
  FollowSelectedView();
}

// The view passed as except is skipped; it is the one that already removed the pupil.
void TResultsPageFrame::ForgetPupil(const TDObject* gone, TTALVEX_QBASE* except) {
  for (TTALVEX_QBASE* view : Views) {
    if (view == except) continue;
    view->ForgetPupil(gone);
  }
}

void TResultsPageFrame::RefreshClassTree() {
  // The tree is rebuilt only when it reports itself stale.
  if (!ClassTree || !ClassTree->IsStale()) return;
  TDObject* remembered = ClassTree->SelectedClass();
  // The handler is moved out so that reselecting the remembered class does not run OnClassSelected
  // and ChangeContext.
  auto handler = std::move(ClassTree->OnSelect);
  ClassTree->OnSelect = nullptr;  // keeping the choice is not a new choice
  ClassTree->Clear();
  if (remembered) ClassTree->SelectClass(remembered);
  ClassTree->OnSelect = std::move(handler);
}

void TResultsPageFrame::btSelectClassClick() {
  if (!ClassTree) return;
  // The list is brought up to date before the panel is shown.
  RefreshClassTree();
  ClassTree->show();
  ClassTree->raise();
}

void TResultsPageFrame::btSelectPeriodClick() {
  if (!PeriodTree) return;
  PeriodTree->show();
  PeriodTree->raise();
}

void TResultsPageFrame::selInfoClassDblClick() { btSelectClassClick(); }

void TResultsPageFrame::selInfoPeriodDblClick() {
  // A period double click respects the button's enabled state; a class double click does not check
  // it.
  if (btSelectPeriod->isEnabled()) btSelectPeriodClick();
}

void TResultsPageFrame::tabsMainTabSelecting(int index) {
  // Without a first view there is nothing to switch.
  if (!ViewOfTab(0)) return;
  // ShownTab is used here because currentIndex already points at the new tab.
  if (TTALVEX_QBASE* shown = ViewOfTab(ShownTab)) shown->hide();
  ShownTab = index;
  // Entering the first tab makes every view compare its rows with the class's pupils.
  if (index == 0) CheckClassLists();
  if (TTALVEX_QBASE* view = ViewOfTab(index)) {
    view->show();
    FocusShownArea(view);  // the keys go to the form now shown, not to the one hidden
    // Reload(false) runs through OnSelectedView, so a failed reload is reported and the tab is
    // still shown.
    OnSelectedView([view] { view->Reload(false); });
  }
  FollowSelectedView();
  UpdateObjectsOps();
}

void TResultsPageFrame::btSummaryToggled(bool open) {
  FormSummary->setVisible(open);
  // The split is set once. A width of 1000 gives 600 for the view and 400 for the summary, and
  // later openings keep the operator's split.
  if (open && !SummaryPlaced) {
    // At first the form keeps three fifths of the width; later the operator's split stays.
    const int width = spMain->width();
    spMain->setSizes({width * 3 / 5, width - width * 3 / 5});
    SummaryPlaced = true;
  }
  FollowSelectedView();
}

void TResultsPageFrame::FollowSelectedView() {
  // A closed panel is not recomputed on every edit.
  FormSummary->SetView(btSummary->isChecked() ? SelectedView() : nullptr);
}

void TResultsPageFrame::UpdateObjectsOps() {
  // Pupils are added and removed on the class list only.
  pObjectsOps->setVisible(ClassListView && ViewOfTab(tabsMain->currentIndex()) == ClassListView);
}

// The position is in this page's coordinates; the trees are children of this page, so their
// geometry uses the same coordinates.
void TResultsPageFrame::FrameMouseActivate(const QPoint& position) {
  for (TObjectsTreeFrame* panel :
       {static_cast<TObjectsTreeFrame*>(PeriodTree), static_cast<TObjectsTreeFrame*>(ClassTree)})
    if (panel && panel->isVisible() && !panel->geometry().contains(position)) panel->ClosePanel();
}

bool TResultsPageFrame::eventFilter(QObject* watched, QEvent* event) {
  // The filter is installed on the whole application, so only presses on this page or its
  // descendants close panels.
  if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
    auto* widget = static_cast<QWidget*>(watched);
    if (widget == this || isAncestorOf(widget))
      FrameMouseActivate(mapFromGlobal(static_cast<QMouseEvent*>(event)->globalPosition().toPoint()));
  }
  if (event->type() == QEvent::MouseButtonDblClick) {
    if (watched == selInfoClass) selInfoClassDblClick();
    if (watched == selInfoPeriod) selInfoPeriodDblClick();
  }
  // Every event still goes on to TPageFrame::eventFilter, whose result is returned.
  return TPageFrame::eventFilter(watched, event);
}

void TResultsPageFrame::Preview(TPrintJob& Job) {
  TPrintPreview preview = PrintPreview(Job, this);
  // exec is modal, so the preview and its job live until the dialog closes.
  preview.Dialog->exec();
}

void TResultsPageFrame::btPrintClick() {
  // The second argument false prints the filled form, and acPrintBlankClick passes true for the
  // blank.
  if (TTALVEX_QBASE* view = SelectedView()) Preview(*ViewPrint(*view, false));
}

void TResultsPageFrame::acPrintBlankClick() {
  if (TTALVEX_QBASE* view = SelectedView()) Preview(*ViewPrint(*view, true));
}

void TResultsPageFrame::acPrintSummaryClick() {
  if (std::unique_ptr<TPrintJob> job = SummaryPrint()) Preview(*job);
  // SummaryPrint attached the summary to the view; a panel that is closed is detached again once
  // the preview returns.
  if (!btSummary->isChecked()) FormSummary->SetView(nullptr);
}

void TResultsPageFrame::acSavePdfClick() {
  TTALVEX_QBASE* view = SelectedView();
  if (!view) return;
  SaveJobAsPdf(*ViewPrint(*view, false), ViewPrintHeading(*view).School);
}

// SummaryPrint returns null when there is no selected view; otherwise the summary is refreshed for
// that view, and the charts it is not hiding are captured for one page.
std::unique_ptr<TPrintJob> TResultsPageFrame::SummaryPrint() {
  TTALVEX_QBASE* view = SelectedView();
  if (!view) return nullptr;
  // A closed panel follows no view: it follows this one while the page is
  // drawn, until the caller lets it go.
  FormSummary->SetView(view);
  FormSummary->Refresh();
  std::vector<QChartView*> charts;
  // A hidden chart is left off the page, and the list of chart pointers is copied into the paint
  // callback.
  for (QChartView* chart : {FormSummary->chShares, FormSummary->chMeans, FormSummary->chLevels})
    if (!chart->isHidden()) charts.push_back(chart);
  TPrintHeading heading = ViewPrintHeading(*view);
  // The job is titled with the form and the class name from the view's print heading.
  return std::make_unique<TPicturePrint>(
      u"Сводка: "_s + heading.Form + u", "_s + heading.ClassName, heading,
      [charts](QPainter& painter, const QRectF& target) { PaintCharts(painter, target, charts); });
}
