/*
 * Builds the main window, runs its start-up and owns the objects a session uses. Startup goes
 * through these steps in order: it loads the process catalogue, lets the chooser pick a process
 * and school year, shows the progress window, opens the store (offering a restore when a local
 * database is damaged), and queues the login step for the message loop. The login step calls
 * CreatePages. Each page is also stored as its tab's data, and ShowTabPage, GoToProblem and tab
 * switching all find pages that way. The destructor frees in a fixed order and clears each App()
 * global before freeing its object.
 */
#include "shell/wMainForm.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

#include "catalogue/uPeriodsManager.h"
#include "catalogue/uProcessManager.h"
#include "exchange/uServManager.h"
#include "exchange/wExportDataPageFrame.h"
#include "exchange/wSchoolProgressForm.h"
#include "forms/wTALVEX_QBASE.h"
#include "pages/wClassesTreeFrame.h"
#include "pages/wCommonPageFrame.h"
#include "pages/wProgressBox.h"
#include "pages/wResultsPageFrame.h"
#include "platform/uAppGlobals.h"
#include "platform/uDialogs.h"
#include "platform/uErrors.h"
#include "platform/uFocus.h"
#include "platform/uLog.h"
#include "platform/uResources.h"
#include "shell/uBackupCommands.h"
#include "shell/wBackupsForm.h"
#include "store/uBackups.h"
#include "store/uNewDataBase.h"
#include "store/uTALVEXDB.h"

using namespace Qt::Literals::StringLiterals;

const QString TMainForm::kBaseCaption = QStringLiteral("ТАЛВЕКС — результаты диагностики учащихся");

TMainForm::TMainForm(QWidget* parent) : QWidget(parent) {
  setWindowTitle(kBaseCaption);
  setFont(QFont(QStringLiteral("Tahoma"), 8));
  resize(1024, 700);

  tabsMain = new QTabBar(this);
  tabsMain->setObjectName(QStringLiteral("tabsMain"));
  tabsMain->setTabsClosable(false);
  tabsMain->setExpanding(false);
  for (const char* caption : {"Общие сведения", "Образовательные результаты", "Обмен данными / Выгрузка результатов"})
    tabsMain->addTab(QString::fromUtf8(caption));
  // The first tab is made current before the slot is connected, so building the window never calls
  // tabsMainTabSelecting while there are no pages.
  tabsMain->setCurrentIndex(0);
  connect(tabsMain, &QTabBar::currentChanged, this, &TMainForm::tabsMainTabSelecting);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  btBackups = new QPushButton(QStringLiteral("Резервные копии"), this);
  btBackups->setObjectName(QStringLiteral("btBackups"));
  btBackups->setFlat(true);
  connect(btBackups, &QPushButton::clicked, this, &TMainForm::btBackupsClick);
  auto* top = new QHBoxLayout();
  top->setContentsMargins(0, 0, 4, 0);
  top->addWidget(tabsMain);
  top->addStretch();
  top->addWidget(btBackups);
  layout->addLayout(top);
  // The pages fill the client area below the tab bar, one visible at a time.
  auto* pageHost = new QWidget(this);
  PageArea = new QVBoxLayout(pageHost);
  PageArea->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(pageHost, 1);
}

// SchoolProgress is released first because its Build and OnOpen callbacks use the results page,
// the export page and the store.
TMainForm::~TMainForm() {
  // The pages, the request manager, the store (with the definitions it published and the
  // school object), then the catalogue, then the progress window; each clears
  // its global.
  // The results page's views ask about their unsaved values while the store is still open.
  SchoolProgress.reset();
  CommonPage.reset();
  ResultsPage.reset();
  ExportPage.reset();
  // Each global is cleared before its object is reset, so nothing reached through App() can meet a
  // freed object.
  App().RequestManager = nullptr;
  RequestManager.reset();
  App().CurrentSchool = nullptr;
  Store.reset();
  App().ProcessManager = nullptr;
  ProcessManager.reset();
  App().ProgressWindow = nullptr;
  ProgressWindow.reset();
}

void TMainForm::SetProcessChooser(IProcessChooser* chooser) { ProcessChooser = chooser ? chooser : &DialogChooser; }

bool TMainForm::Startup() {
  // A completed start-up is not run again. After a failure StartupDone stays false, and a later
  // call runs every step again from the beginning.
  if (StartupDone) return true;
  try {
    RunStartupSteps();
    StartupDone = true;
  } catch (const std::exception& error) {
    // The window stays open without pages; the operator can only close it.
    if (ProgressWindow) ProgressWindow->hide();
    ShowFailure(error, lcShell());
  }
  return StartupDone;
}

void TMainForm::RunStartupSteps() {
  TAppGlobals& app = App();
  app.VersionTag = QStringLiteral("April_2018");
  // AppDir is filled only when empty, so a caller may set it beforehand; the default ends with a
  // slash.
  if (app.AppDir.isEmpty()) app.AppDir = QCoreApplication::applicationDirPath() + u'/';

  ProcessManager = std::make_unique<TProcessManager>();
  app.ProcessManager = ProcessManager.get();
  ProcessManager->LoadFromXml(LoadTextResource(QStringLiteral("RC_PROCESS")));

  const TProcessChoice choice = ProcessChooser->Choose(this, *ProcessManager);
  ProcessManager->CurrentProcess = choice.Process;
  SchoolYear = choice.SchoolYear;
  // If no process was chosen (a dialog left without a selection or destroyed, or an unknown fixed
  // id), an exception ends start-up through Startup's catch.
  if (!ProcessManager->CurrentProcess) throw EAppError(QStringLiteral("Процедура диагностики не выбрана"));
  ProcessManager->CurrentProcess->SetSchoolYear(SchoolYear);

  ProgressWindow = std::make_unique<TProgressForm>(this);
  app.ProgressWindow = ProgressWindow.get();
  ProgressWindow->show();
  ProgressWindow->ProcessMessages();

  OpenStore();
  Store->SetSchoolYear(SchoolYear);

  // The login waits until the message loop runs and the window is on screen.
  QMetaObject::invokeMethod(this, &TMainForm::WMStartLogin, Qt::QueuedConnection);

  setWindowTitle(windowTitle() + u" (версия ПО: "_s + app.VersionTag + u"; БД:"_s + Store->DBVersion + u")"_s);

  ProgressWindow->hide();
}

void TMainForm::OpenStore() {
  try {
    Store = std::make_unique<TTALVEXDB>();
    return;
  } catch (const EDBError& error) {
    // The restore is offered only for a local plan that has at least one backup and an error that
    // DamagedDataBase accepts; every other failure rethrows the original EDBError.
    const TBackupPlan plan = BackupPlanOf(App().AppDir);
    const std::vector<TBackupFile> backups = plan.Local ? ListBackups(App().AppDir) : std::vector<TBackupFile>();
    if (backups.empty() || !DamagedDataBase(plan.Database, error)) throw;
    if (ProgressWindow) ProgressWindow->hide();
    const QString question = OperatorText(error, lcShell()) +
                             u"\n\nВосстановить базу данных из последней резервной копии от "_s +
                             backups.front().Made.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) +
                             u"? Повреждённый файл будет сохранён рядом с пометкой даты и окончанием .old."_s;
    if (Dialogs().Message(question, QStringLiteral("Внимание!"), TMsgButtons::YesNo, TMsgKind::Question) !=
        TMsgResult::Yes)
      throw;
    // backups.front() is the entry dated in the question and is the one restored; a failed restore
    // becomes an EDBError carrying the restore's own text.
    const TBackupOutcome restored = RestoreIntoDataFolder(App().AppDir, backups.front().Path);
    if (!restored.Done) throw EDBError(restored.Text);
    Dialogs().Message(restored.Text, QStringLiteral("Резервные копии"), TMsgButtons::Ok, TMsgKind::Information);
  }
  if (ProgressWindow) ProgressWindow->show();
  // This line is reached only after a restore. The second open is outside the try, so any error
  // now goes straight to Startup.
  Store = std::make_unique<TTALVEXDB>();
}

void TMainForm::btBackupsClick() {
  // The dialog runs modally on the stack; only a chosen restore path leads any further.
  TBackupsForm form(App().AppDir, this);
  form.exec();
  if (form.ChosenRestore.isEmpty()) return;
  PendingRestore = form.ChosenRestore;
  // close() passes through closeEvent, so the pages can still keep the window open even though
  // PendingRestore is already set.
  close();
}

void TMainForm::WMStartLogin() {
  // Without a login step nothing happens, and the window stays without pages.
  if (LoginStep) LoginStep(*this);
}

bool TMainForm::CreatePages() {
  try {
    CommonPage = std::make_unique<TCommonPageFrame>(this);
    PageArea->addWidget(CommonPage.get());
    // Tab data holds the page as a raw pointer, and tab indices 0, 1 and 2 must match the page
    // order, because every page lookup goes through this data.
    tabsMain->setTabData(0, QVariant::fromValue(static_cast<void*>(CommonPage.get())));
    // Only the page of the current tab is visible; the other pages stay hidden until
    // tabsMainTabSelecting shows them.
    CommonPage->setVisible(CurrentTab == 0);
    CommonPage->Init();

    ResultsPage = std::make_unique<TResultsPageFrame>(this);
    PageArea->addWidget(ResultsPage.get());
    tabsMain->setTabData(1, QVariant::fromValue(static_cast<void*>(ResultsPage.get())));
    ResultsPage->setVisible(CurrentTab == 1);
    ResultsPage->Init();

    ExportPage = std::make_unique<TExportDataPageFrame>(this);
    // The export page gets plain pointers to the store and the request manager; the destructor
    // resets the page before either of them.
    ExportPage->Store = Store.get();
    ExportPage->RequestManager = RequestManager.get();
    PageArea->addWidget(ExportPage.get());
    tabsMain->setTabData(2, QVariant::fromValue(static_cast<void*>(ExportPage.get())));
    ExportPage->setVisible(CurrentTab == 2);
    // Forms are registered only after the results page's Init, because they are read from that
    // page's tabs.
    RegisterFormsForExchange();
    // New classes and pupils, from the service or from a file, show on the
    // school page and in the class panel at once.
    ExportPage->OnChanged = [this] {
      CommonPage->LoadClasses();
      ResultsPage->RefreshClassTree();
    };
    ResultsPage->OnShowProgress = [this] { ShowSchoolProgress(); };
    ExportPage->OnShowProgress = [this] { ShowSchoolProgress(); };
    ExportPage->OnGoToProblem = [this](const QString& formName, const TFormProgress& where) {
      GoToProblem(ResultsPage->CurrentClass, formName, where);
    };
    return true;
  } catch (const std::exception& error) {
    ShowFailure(error, lcShell());
    return false;
  }
}

void TMainForm::ShowSchoolProgress() {
  if (!ResultsPage || !ExportPage || !Store || !ProcessManager || !ProcessManager->CurrentProcess) return;
  if (!SchoolProgress) {
    SchoolProgress = std::make_unique<TSchoolProgressForm>(this);
    // Build reads the current period and the service states on each Refresh, not when the window
    // is created.
    SchoolProgress->Build = [this] {
      return BuildSchoolProgress(*Store, *ProcessManager->CurrentProcess, TClassesTreeFrame::ListedClasses(),
                                 ResultsPage->CurrentPeriod, ExportPage->ServiceStatesSeen);
    };
    SchoolProgress->OnOpen = [this](TDObject* schoolClass, const QString& formName, const TFormProgress& where) {
      GoToProblem(schoolClass, formName, where);
    };
  }
  SchoolProgress->SetPeriodText(ResultsPage->CurrentPeriod ? ResultsPage->CurrentPeriod->Caption
                                                           : QStringLiteral("Период не выбран"));
  SchoolProgress->Refresh();
  SchoolProgress->show();
  SchoolProgress->raise();
  SchoolProgress->activateWindow();
}

void TMainForm::GoToProblem(TDObject* schoolClass, const QString& formName, const TFormProgress& where) {
  if (!ResultsPage) return;
  // The results tab is found by its tab data rather than by a fixed index; selecting it runs
  // tabsMainTabSelecting, which swaps the visible page.
  for (int tab = 0; tab < tabsMain->count(); ++tab)
    if (tabsMain->tabData(tab).value<void*>() == static_cast<void*>(ResultsPage.get())) tabsMain->setCurrentIndex(tab);
  ResultsPage->ShowProblem(schoolClass, formName, where);
}

void TMainForm::ShowTabPage(int tabIndex, bool hide) {
  if (tabIndex < 0 || tabIndex >= tabsMain->count()) return;
  auto* page = static_cast<QWidget*>(tabsMain->tabData(tabIndex).value<void*>());
  if (!page) return;
  page->setVisible(!hide);
}

// Until the pages exist, no tab carries data, so a switch only updates CurrentTab and focuses
// nothing.
void TMainForm::tabsMainTabSelecting(int index) {
  const bool toExchange =
      ExportPage && ResultsPage && tabsMain->tabData(index).value<void*>() == static_cast<void*>(ExportPage.get());
  // The views get the chosen class and period again, so that what is sent is
  // what the results page shows; a save that fails there keeps the results page.
  if (toExchange && index != CurrentTab && !ResultsPage->ReloadViews()) {
    // The blocker stops the reverting setCurrentIndex from calling this slot again; CurrentTab is
    // unchanged, so the results page stays shown.
    const QSignalBlocker quiet(tabsMain);
    tabsMain->setCurrentIndex(CurrentTab);
    return;
  }
  // The old page is hidden by its index, so when index equals CurrentTab the same page is hidden
  // and then shown again.
  ShowTabPage(CurrentTab, true);
  ShowTabPage(index, false);
  CurrentTab = index;
  // The keys go to the page now shown, never to a control of the hidden one.
  if (auto* page = static_cast<QWidget*>(tabsMain->tabData(index).value<void*>())) FocusShownArea(page);
  // The export page receives the results page's class and period on every switch, whichever tab is
  // chosen.
  if (ExportPage && ResultsPage) ExportPage->SetContext(ResultsPage->CurrentClass, ResultsPage->CurrentPeriod);
}

void TMainForm::closeEvent(QCloseEvent* event) {
  bool mayClose = true;
  try {
    // The check short-circuits: when the common page refuses, the results page is not asked, and a
    // page that does not exist never blocks closing.
    mayClose = (!CommonPage || CommonPage->MayClose()) && (!ResultsPage || ResultsPage->MayClose());
  } catch (const std::exception& error) {
    ShowFailure(error, lcShell());
    // An exception raised while asking counts as a refusal, after its message has been shown.
    mayClose = false;
  }
  if (mayClose)
    event->accept();
  else
    event->ignore();
}

void TMainForm::RegisterFormsForExchange() {
  // Walks the results page's own tab bar and skips tabs without a view or a form item; the
  // exchange page gets each form under its tab caption and its item's name.
  for (int tab = 0; tab < ResultsPage->tabsMain->count(); ++tab) {
    TTALVEX_QBASE* view = ResultsPage->ViewOfTab(tab);
    TFormItem* item = ResultsPage->FormItemOfTab(tab);
    if (view && item) ExportPage->AddForm(ResultsPage->tabsMain->tabText(tab), view, item->Name);
  }
  ExportPage->ShowForms();
}
