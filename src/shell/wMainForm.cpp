#include "shell/wMainForm.h"

#include <QCoreApplication>
#include <QTabBar>
#include <QVBoxLayout>

#include "catalogue/uProcessManager.h"
#include "exchange/uServManager.h"
#include "exchange/wExportDataPageFrame.h"
#include "forms/wTALVEX_QBASE.h"
#include "pages/wCommonPageFrame.h"
#include "pages/wProgressBox.h"
#include "pages/wResultsPageFrame.h"
#include "platform/uAppGlobals.h"
#include "platform/uDialogs.h"
#include "platform/uErrors.h"
#include "platform/uResources.h"
#include "store/uTALVEXDB.h"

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
  tabsMain->setCurrentIndex(0);
  connect(tabsMain, &QTabBar::currentChanged, this, &TMainForm::tabsMainTabSelecting);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(tabsMain);
  // The pages fill the client area below the tab bar, one visible at a time.
  auto* pageHost = new QWidget(this);
  PageArea = new QVBoxLayout(pageHost);
  PageArea->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(pageHost, 1);
}

TMainForm::~TMainForm() {
  // The pages, the request manager, the store (with the definitions it published and the
  // school object), then the catalogue, then the progress window; each clears
  // its global.
  // The results page's views ask about their unsaved values while the store is still open.
  CommonPage.reset();
  ResultsPage.reset();
  ExportPage.reset();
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
  if (StartupDone) return true;
  try {
    RunStartupSteps();
    StartupDone = true;
  } catch (const std::exception& error) {
    // The window stays open without pages; the operator can only close it.
    if (ProgressWindow) ProgressWindow->hide();
    ShowError(ErrorText(error));
  }
  return StartupDone;
}

void TMainForm::RunStartupSteps() {
  TAppGlobals& app = App();
  app.VersionTag = QStringLiteral("April_2018");
  if (app.AppDir.isEmpty()) app.AppDir = QCoreApplication::applicationDirPath() + '/';

  ProcessManager = std::make_unique<TProcessManager>();
  app.ProcessManager = ProcessManager.get();
  ProcessManager->LoadFromXml(LoadTextResource(QStringLiteral("RC_PROCESS")));

  const TProcessChoice choice = ProcessChooser->Choose(this, *ProcessManager);
  ProcessManager->CurrentProcess = choice.Process;
  SchoolYear = choice.SchoolYear;
  if (!ProcessManager->CurrentProcess) throw EAppError(QStringLiteral("Процедура диагностики не выбрана"));
  ProcessManager->CurrentProcess->SetSchoolYear(SchoolYear);

  ProgressWindow = std::make_unique<TProgressForm>(this);
  app.ProgressWindow = ProgressWindow.get();
  ProgressWindow->show();
  ProgressWindow->ProcessMessages();

  Store = std::make_unique<TTALVEXDB>();
  Store->SetSchoolYear(SchoolYear);

  // The login waits until the message loop runs and the window is on screen.
  QMetaObject::invokeMethod(this, &TMainForm::WMStartLogin, Qt::QueuedConnection);

  setWindowTitle(windowTitle() + " (версия ПО: " + app.VersionTag + "; БД:" + Store->DBVersion + ")");

  ProgressWindow->hide();
}

void TMainForm::WMStartLogin() {
  if (LoginStep) LoginStep(*this);
}

bool TMainForm::CreatePages() {
  try {
    CommonPage = std::make_unique<TCommonPageFrame>(this);
    PageArea->addWidget(CommonPage.get());
    tabsMain->setTabData(0, QVariant::fromValue(static_cast<void*>(CommonPage.get())));
    CommonPage->setVisible(CurrentTab == 0);
    CommonPage->Init();

    ResultsPage = std::make_unique<TResultsPageFrame>(this);
    PageArea->addWidget(ResultsPage.get());
    tabsMain->setTabData(1, QVariant::fromValue(static_cast<void*>(ResultsPage.get())));
    ResultsPage->setVisible(CurrentTab == 1);
    ResultsPage->Init();

    ExportPage = std::make_unique<TExportDataPageFrame>(this);
    ExportPage->Store = Store.get();
    ExportPage->RequestManager = RequestManager.get();
    PageArea->addWidget(ExportPage.get());
    tabsMain->setTabData(2, QVariant::fromValue(static_cast<void*>(ExportPage.get())));
    ExportPage->setVisible(CurrentTab == 2);
    RegisterFormsForExchange();
    // New classes and pupils, from the service or from a file, show on the
    // school page and in the class panel at once.
    ExportPage->OnChanged = [this] {
      CommonPage->LoadClasses();
      ResultsPage->RefreshClassTree();
    };
    return true;
  } catch (const std::exception& error) {
    ShowError(ErrorText(error));
    return false;
  }
}

void TMainForm::ShowTabPage(int tabIndex, bool hide) {
  if (tabIndex < 0 || tabIndex >= tabsMain->count()) return;
  auto* page = static_cast<QWidget*>(tabsMain->tabData(tabIndex).value<void*>());
  if (!page) return;
  page->setVisible(!hide);
}

void TMainForm::tabsMainTabSelecting(int index) {
  const bool toExchange =
      ExportPage && ResultsPage && tabsMain->tabData(index).value<void*>() == static_cast<void*>(ExportPage.get());
  // The views get the chosen class and period again, so that what is sent is what the results page shows.
  if (toExchange && index != CurrentTab) ResultsPage->ReloadViews();
  ShowTabPage(CurrentTab, true);
  ShowTabPage(index, false);
  CurrentTab = index;
  if (ExportPage && ResultsPage) ExportPage->SetContext(ResultsPage->CurrentClass, ResultsPage->CurrentPeriod);
}

void TMainForm::RegisterFormsForExchange() {
  for (int tab = 0; tab < ResultsPage->tabsMain->count(); ++tab) {
    TTALVEX_QBASE* view = ResultsPage->ViewOfTab(tab);
    TFormItem* item = ResultsPage->FormItemOfTab(tab);
    if (view && item) ExportPage->AddForm(ResultsPage->tabsMain->tabText(tab), view, item->Name);
  }
  ExportPage->ShowForms();
}
