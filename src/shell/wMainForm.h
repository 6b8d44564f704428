#pragma once
#include <QWidget>
#include <memory>

#include "shell/uStartupSteps.h"

class TSchoolProgressForm;
class TDObject;
struct TFormProgress;
class QPushButton;
class QTabBar;
class QVBoxLayout;
class TCommonPageFrame;
class TExportDataPageFrame;
class TProcessManager;
class TProgressForm;
class TRDataManager;
class TResultsPageFrame;
class TTALVEXDB;

// The main window: hosts the three pages under a tab bar.  The constructor only
// builds widgets; Startup() runs the start-up sequence (process choice, store,
// then the login once the message loop runs).
class TMainForm : public QWidget {
  Q_OBJECT
 public:
  static const QString kBaseCaption;

  explicit TMainForm(QWidget* parent = nullptr);
  ~TMainForm() override;

  int SchoolYear = 0;
  QTabBar* tabsMain;
  QPushButton* btBackups;  // "Резервные копии"
  // The backup chosen in "Резервные копии", restored once the window is gone.
  QString PendingRestore;
  // The client of the central service, created by the login step.
  std::unique_ptr<TRDataManager> RequestManager;
  // The pages, built after the login.
  std::unique_ptr<TCommonPageFrame> CommonPage;
  std::unique_ptr<TResultsPageFrame> ResultsPage;
  std::unique_ptr<TExportDataPageFrame> ExportPage;
  // "Ход работы", made when first asked for.
  std::unique_ptr<TSchoolProgressForm> SchoolProgress;
  void ShowSchoolProgress();
  // The results page shows the class's form at its first problem.
  void GoToProblem(TDObject* schoolClass, const QString& formName, const TFormProgress& where);

  // Builds the pages once the operator has logged in as a school.  An error
  // is shown and skips the steps after it: false.
  bool CreatePages();

  // Not owned; nullptr restores the dialog.  Set before Startup().
  void SetProcessChooser(IProcessChooser* chooser);
  // Called once after a successful start-up, from the message loop.
  void SetLoginStep(TLoginStep step) { LoginStep = std::move(step); }

  // Runs the start-up; on failure shows the error and leaves the window
  // without pages.  Returns StartupCompleted().
  bool Startup();
  // True once every step of the start-up sequence has run.
  bool StartupCompleted() const { return StartupDone; }
  // Shows or hides the page carried by a tab; nothing when there is none.
  void ShowTabPage(int tabIndex, bool hide);
  // Opens "Резервные копии"; a backup chosen there closes the program.
  void btBackupsClick();

 protected:
  // The pages ask about their unsaved values while the window is still on
  // screen; "Отмена" or a failed save keeps the program open.
  void closeEvent(QCloseEvent* event) override;

 private:
  void RunStartupSteps();
  // The store; a local database the engine finds damaged may be replaced
  // by its newest backup when the operator agrees.
  void OpenStore();
  void WMStartLogin();
  void tabsMainTabSelecting(int index);
  // Hands the exchange page every form view of the results page, in tab order.
  void RegisterFormsForExchange();

  QVBoxLayout* PageArea;
  TDialogProcessChooser DialogChooser;
  IProcessChooser* ProcessChooser = &DialogChooser;
  TLoginStep LoginStep;
  std::unique_ptr<TProcessManager> ProcessManager;
  std::unique_ptr<TProgressForm> ProgressWindow;
  std::unique_ptr<TTALVEXDB> Store;
  int CurrentTab = 0;
  bool StartupDone = false;
};
