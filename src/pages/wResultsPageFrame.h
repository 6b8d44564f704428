#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "pages/wPageFrame.h"

class QGroupBox;
class QAction;
class QLabel;
class QPushButton;
class QSplitter;
class QTabBar;
class QToolButton;
class QVBoxLayout;
class TClassesTreeFrame;
class TDObject;
class TFormSummaryFrame;
class TFormItem;
class TObjectsTreeFrame;
class TPeriodRecord;
class TPeriodsTreeFrame;
class TPrintJob;
class TTALVEX_QBASE;
struct TFormProgress;

// "Образовательные результаты": one view per form of the current process, each
// on its own tab, all working on the same class and period.  The data buttons
// act on the view of the selected tab, the record buttons on the class list.
// "Сводка" beside the tabs opens the summary of the selected tab's form in a
// panel on the right; it follows the tab, the class, the period and the
// values as they are entered.
class TResultsPageFrame : public TPageFrame {
  Q_OBJECT
 public:
  explicit TResultsPageFrame(QWidget* parent = nullptr);
  ~TResultsPageFrame() override;

  TDObject* CurrentClass = nullptr;
  TPeriodRecord* CurrentPeriod = nullptr;
  TPeriodsTreeFrame* PeriodTree = nullptr;
  TClassesTreeFrame* ClassTree = nullptr;

  QGroupBox* pDataTools;
  QPushButton* btRefresh;
  QPushButton* btStore;
  QPushButton* btToExcel;
  QPushButton* btCheckFill;  // "Проверить заполнение" of the shown form
  QGroupBox* pParams;
  QPushButton* btSelectPeriod;
  QPushButton* btSelectClass;
  QPushButton* btProgress;  // "Ход работы"
  // Bound by the main window: opens the school's overview.
  std::function<void()> OnShowProgress;
  QLabel* selInfoClass;
  QLabel* selInfoPeriod;
  QGroupBox* pObjectsOps;
  QPushButton* btAddObject;
  QPushButton* btDelObject;
  QLabel* lProcess;
  QWidget* pMain;
  QTabBar* tabsMain;
  QToolButton* btSummary;  // checkable: the summary panel is open
  // "Печать": the shown form in a print preview; its menu has the same, the
  // blank form, the summary's charts and the form as a PDF file.
  QToolButton* btPrint;
  QAction* acPrintForm;
  QAction* acPrintBlank;
  QAction* acPrintSummary;
  QAction* acSavePdf;
  QSplitter* spMain;  // the shown view | the summary
  TFormSummaryFrame* FormSummary;

  // Once, after the page is created: the trees, the views, the process's period.
  void Init();
  // Every view, in tab order, gets the current class and period, once each
  // was asked about its unsaved values.  A save that fails stops it before
  // any view changes: false.  A view that fails to load does not stop the
  // others; the failures are shown once at the end.
  bool ReloadViews();
  // Before the program ends: every view with unsaved values asks, with
  // "Отмена"; false when the operator stays (cancelled, or a save failed).
  bool MayClose();
  // Every view compares its rows with the pupils of its class.
  void CheckClassLists();
  // The class panel lists the school's classes as the store now holds them,
  // keeping the chosen class when it is still there.
  void RefreshClassTree();

  void OnPeriodSelected(TObjectsTreeFrame* sender);
  void OnClassSelected(TObjectsTreeFrame* sender);

  void btRefreshClick();
  void btStoreClick();
  void btToExcelClick();
  // What the shown form lacks, in one message.
  void btCheckFillClick();
  void btProgressClick();
  // Shows the class's form with its first problem focused (the class is
  // chosen first, asking about unsaved values as a choice of class does);
  // false when the class could not be chosen or the form is not there.
  bool ShowProblem(TDObject* classObject, const QString& formName, const TFormProgress& where);
  void btAddObjectClick();
  void btDelObjectClick();
  void btSelectClassClick();
  void btSelectPeriodClick();
  void selInfoClassDblClick();
  void selInfoPeriodDblClick();
  void tabsMainTabSelecting(int index);
  // Opens or closes the summary panel; a closed panel follows no view.
  void btSummaryToggled(bool open);
  // The print preview of the shown form, its blank or the summary's charts
  // (modal; returns when the preview is closed).
  void btPrintClick();
  void acPrintBlankClick();
  void acPrintSummaryClick();
  // The shown form as a PDF file, named by the operator.
  void acSavePdfClick();
  // The summary's charts of the shown form on one page.
  std::unique_ptr<TPrintJob> SummaryPrint();
  // A press anywhere on the page closes the open panels it falls outside of.
  void FrameMouseActivate(const QPoint& position);

  // The view a tab carries; nullptr when there is none.
  TTALVEX_QBASE* ViewOfTab(int index) const;
  TTALVEX_QBASE* SelectedView() const;
  // The form item a view shows.
  TFormItem* FormItemOfTab(int index) const;
  // The class list view ("talv_01"); nullptr when the process has none.
  TTALVEX_QBASE* ClassListView = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildViews();
  // The views are asked about their unsaved values, then take the class and
  // period; false (and nothing changed) when one of them must stay.
  bool ChangeContext(TDObject* classObject, TPeriodRecord* period);
  // Runs one view's operation; an error is shown to the operator.
  template <typename Operation>
  void OnSelectedView(Operation operation);
  void UpdateObjectsOps();
  // Drops a deleted pupil's rows from every view but one.
  void ForgetPupil(const TDObject* gone, TTALVEX_QBASE* except);
  void EnablePanels();
  void ShowChosenClass(TDObject* classObject);
  // The open summary shows the selected view as it now stands.
  void FollowSelectedView();
  // Shows a job in the print preview until the operator closes it.
  void Preview(TPrintJob& Job);

  std::vector<TTALVEX_QBASE*> Views;  // tab order; owned here, released last first
  QVBoxLayout* ViewArea;
  int ShownTab = -1;
  bool SummaryPlaced = false;  // the split was set when the summary first opened
};
