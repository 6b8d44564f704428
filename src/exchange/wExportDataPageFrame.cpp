/*
 * The exchange page shows a top band of sections above a checkable tree with one row per form.
 * AddForm registers each form as a row that holds its tree item, its package source, the last
 * state reported by the service and an optional progress source. The buttons act on the checked
 * rows through RequestManager and Store; when the one they need is null, the handler returns
 * without a word. SetContext must be called whenever the class or period changes, because it
 * resets states and checks and enables the controls. Results reach the host page through the
 * OnChanged, OnShowProgress and OnGoToProblem callbacks.
 */
#include "exchange/wExportDataPageFrame.h"

#include <QAction>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "catalogue/uObjsManager.h"
#include "catalogue/uPeriodsManager.h"
#include "catalogue/uProcessManager.h"
#include "exchange/uExchangeImport.h"
#include "exchange/uSchoolLists.h"
#include "exchange/uSendChecks.h"
#include "exchange/uViewPackages.h"
#include "exchange/wServSettings.h"
#include "platform/uAppGlobals.h"
#include "platform/uDialogs.h"
#include "platform/uErrors.h"
#include "platform/uFlowLayout.h"
#include "platform/uLog.h"

using namespace Qt::Literals::StringLiterals;

// One filter serves both the save dialog of the export and the open dialog of the import.
const QString TExportDataPageFrame::kArchiveFilter = QStringLiteral("*.7z (*.7z)");

namespace {
// Column indices of RF; the check box of each row lives in the caption column.
enum TColumn { kCaptionColumn = 0, kStateColumn = 1, kTimeColumn = 2 };

// A section of the top band: its controls above, its caption along the bottom.
QFrame* NewSection(QWidget* parent, const QString& name, const QString& caption, QLayout* content) {
  // The content gets stretch factor 1, so extra height goes to the controls and the grey caption
  // keeps its size at the bottom; the caption is named after the section plus "Caption".
  auto* section = new QFrame(parent);
  section->setObjectName(name);
  section->setFrameShape(QFrame::StyledPanel);
  auto* layout = new QVBoxLayout(section);
  layout->setContentsMargins(4, 4, 4, 2);
  layout->addLayout(content, 1);
  auto* label = new QLabel(caption, section);
  label->setObjectName(name + u"Caption"_s);
  label->setAlignment(Qt::AlignHCenter);
  label->setStyleSheet(QStringLiteral("color: gray;"));
  layout->addWidget(label);
  return section;
}

// An empty hint leaves the button without a tooltip.
QPushButton* NewButton(QWidget* parent, const QString& name, const QString& text, const QString& hint = QString()) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  button->setToolTip(hint);
  return button;
}

// Blue for a chosen value, red for the text that says nothing is chosen.
void ShowSelected(QLabel* label, const QString& text, bool chosen) {
  label->setText(text);
  label->setStyleSheet(chosen ? QStringLiteral("color: blue;") : QStringLiteral("color: red;"));
}

// Messages are shown one after another, in the order they were produced.
void ShowMessages(const TExchangeMessages& messages) {
  for (const TExchangeMessage& message : messages) ShowExchangeMessage(message);
}
}  // namespace

TExportDataPageFrame::TExportDataPageFrame(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("TExportDataPageFrame"));
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);

  pTop = new QFrame(this);
  pTop->setObjectName(QStringLiteral("pTop"));
  // The sections wrap to a second row on a narrow screen rather than run off its edge.
  auto* top = new TFlowLayout(pTop);
  top->setContentsMargins(2, 2, 2, 2);

  // Send sits at the top left, the note spans two rows in the middle, and export sits above import
  // in the right column.
  auto* params = new QGridLayout;
  btSendData = NewButton(pTop, QStringLiteral("btSendData"), QStringLiteral("Отправить"));
  lNote = new QLabel(
      QStringLiteral("Отметьте в списке формы, по которым нужно выгрузить данные и нажмите  \"Отправить\""), pTop);
  lNote->setObjectName(QStringLiteral("lNote"));
  lNote->setWordWrap(true);
  lNote->setMinimumWidth(220);
  btExportData = NewButton(pTop, QStringLiteral("btExportData"), QStringLiteral("Выгрузить"));
  btImportFile = NewButton(pTop, QStringLiteral("btImportFile"), QStringLiteral("Загрузить"),
                           QStringLiteral("Загрузить файл обменного формата"));
  params->addWidget(btSendData, 0, 0);
  params->addWidget(lNote, 0, 1, 2, 1);
  params->addWidget(btExportData, 0, 2);
  params->addWidget(btImportFile, 1, 2);
  pParams = NewSection(pTop, QStringLiteral("pParams"), QStringLiteral("выгрузка данных"), params);

  auto* selected = new QGridLayout;
  auto* classLabel = new QLabel(QStringLiteral("Учебный класс:"), pTop);
  selInfoClass = new QLabel(pTop);
  selInfoClass->setObjectName(QStringLiteral("selInfoClass"));
  auto* periodLabel = new QLabel(QStringLiteral("Период оценки:"), pTop);
  selInfoPeriod = new QLabel(pTop);
  selInfoPeriod->setObjectName(QStringLiteral("selInfoPeriod"));
  // The class value goes below its label, while the period value goes beside its label on the
  // third row.
  selected->addWidget(classLabel, 0, 0);
  selected->addWidget(selInfoClass, 1, 0);
  selected->addWidget(periodLabel, 2, 0);
  selected->addWidget(selInfoPeriod, 2, 1);
  pSelected = NewSection(pTop, QStringLiteral("pSelected"), QStringLiteral("выбранные параметры"), selected);

  auto* check = new QVBoxLayout;
  btCheckStatus = NewButton(pTop, QStringLiteral("btCheckStatus"), QStringLiteral("Проверить"));
  check->addWidget(btCheckStatus);
  pCheckData = NewSection(pTop, QStringLiteral("pCheckData"), QStringLiteral("статус данных"), check);

  auto* overview = new QVBoxLayout;
  btProgress = NewButton(pTop, QStringLiteral("btProgress"), QStringLiteral("Ход работы"),
                         QStringLiteral("Заполнение и отправка форм всех классов за период"));
  overview->addWidget(btProgress);
  pProgress = NewSection(pTop, QStringLiteral("pProgress"), QStringLiteral("все классы"), overview);

  auto* lists = new QVBoxLayout;
  btImportSchoolers = NewButton(pTop, QStringLiteral("btImportSchoolers"),
                                QStringLiteral("обновить список классов и учащихся с сервера ВЕКТА"));
  btSettings = NewButton(pTop, QStringLiteral("btSettings"), QStringLiteral("Настройки"),
                         QStringLiteral("Настройки соединения"));
  lists->addWidget(btImportSchoolers);
  lists->addWidget(btSettings, 0, Qt::AlignLeft);
  pInportData = NewSection(pTop, QStringLiteral("pInportData"), QStringLiteral("импорт списка учащихся"), lists);

  // The order added here is the left-to-right order, and also the order in which the sections wrap
  // to the next row.
  for (QFrame* section : {pParams, pSelected, pCheckData, pProgress, pInportData}) top->addWidget(section);
  page->addWidget(pTop);

  // The tree starts hidden and disabled; ShowForms shows it, and SetContext enables it only once
  // both a class and a period are chosen.
  RF = new QTreeWidget(this);
  RF->setObjectName(QStringLiteral("RF"));
  RF->setHeaderLabels({QStringLiteral("Форма"), QStringLiteral("статус"), QStringLiteral("Время обновления")});
  RF->header()->setMinimumSectionSize(150);
  RF->setColumnWidth(kCaptionColumn, 400);
  RF->setColumnWidth(kStateColumn, 150);
  RF->setColumnWidth(kTimeColumn, 150);
  RF->setRootIsDecorated(false);
  // With ActionsContextMenu, the two actions added below become the tree's right-click menu.
  RF->setContextMenuPolicy(Qt::ActionsContextMenu);
  miCheckAll = new QAction(QStringLiteral("Отметить все"), RF);
  miCheckAll->setObjectName(QStringLiteral("miCheckAll"));
  miClearChecks = new QAction(QStringLiteral("Снать отметки"), RF);
  miClearChecks->setObjectName(QStringLiteral("miClearChecks"));
  RF->addAction(miCheckAll);
  RF->addAction(miClearChecks);
  RF->hide();
  RF->setEnabled(false);
  page->addWidget(RF, 1);

  connect(btSendData, &QPushButton::clicked, this, &TExportDataPageFrame::btSendDataClick);
  connect(btExportData, &QPushButton::clicked, this, &TExportDataPageFrame::btExportDataClick);
  connect(btImportFile, &QPushButton::clicked, this, &TExportDataPageFrame::btImportFileClick);
  connect(btCheckStatus, &QPushButton::clicked, this, &TExportDataPageFrame::btCheckStatusClick);
  connect(btImportSchoolers, &QPushButton::clicked, this, &TExportDataPageFrame::btImportSchoolersClick);
  connect(btSettings, &QPushButton::clicked, this, &TExportDataPageFrame::btSettingsClick);
  connect(btProgress, &QPushButton::clicked, this, &TExportDataPageFrame::btProgressClick);
  connect(miCheckAll, &QAction::triggered, this, &TExportDataPageFrame::miCheckAllClick);
  connect(miClearChecks, &QAction::triggered, this, &TExportDataPageFrame::miClearChecksClick);

  // Starts with nothing chosen: red texts, with sending, exporting, status and progress disabled,
  // while the import section and settings stay usable.
  SetContext(nullptr, nullptr);
}

TExportDataPageFrame::~TExportDataPageFrame() = default;

// A new row starts with state -1 and no time, the same answer FormState gives for an unknown name.
// A repeated formName adds a second row, but Row always finds the first and FormItems keeps only
// the newer node.
void TExportDataPageFrame::AddForm(const QString& caption, TPackageSource view, const QString& formName,
                                   TProgressSource progress) {
  auto* node = new QTreeWidgetItem(RF);
  node->setText(kCaptionColumn, caption);
  node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
  node->setCheckState(kCaptionColumn, Qt::Unchecked);
  Rows.push_back({node, std::move(view), {formName, -1, {}}, std::move(progress)});
  FormItems[formName] = node;
  RepaintStates();
}

// Both sources are built from the same view, so sending and the pre-send check see the same form.
void TExportDataPageFrame::AddForm(const QString& caption, TViewFormFrame* view, const QString& formName) {
  AddForm(caption, ViewPackageSource(view), formName, ViewProgressSource(view));
}

void TExportDataPageFrame::ShowForms() { RF->show(); }

// States and checks are cleared only on a real change. Calling again with the same class and
// period keeps them, while switching from one class to another with the same period clears every
// check and state.
void TExportDataPageFrame::SetContext(TDObject* schoolClass, TPeriodRecord* period) {
  if (schoolClass != CurrentClass || period != CurrentPeriod) ResetStates();
  CurrentClass = schoolClass;
  CurrentPeriod = period;
  ShowSelected(selInfoPeriod, SelectedPeriodText(period), period);
  ShowSelected(selInfoClass, SelectedClassText(schoolClass), schoolClass);
  const bool complete = schoolClass && period;
  // Loading a file needs no class or period (a new database has no classes
  // yet), so "Загрузить" stays enabled with the rest of its section.
  for (QWidget* part : std::initializer_list<QWidget*>{btSendData, lNote, btExportData, pSelected, pCheckData, RF})
    part->setEnabled(complete);
  // The qualified call is the free function; the unqualified name is this page's member of the
  // same name, and it is null without a period.
  YearStartPeriod = period ? ::YearStartPeriod(period) : nullptr;
  // The overview of every class needs only the period.
  pProgress->setEnabled(period != nullptr);
}

// Each state is set to 0 and its time is cleared, unlike the -1 a new row gets; then every check
// is removed and the texts are redrawn.
void TExportDataPageFrame::ResetStates() {
  for (TFormRow& row : Rows) {
    row.State.State = 0;
    row.State.UpdateTime.clear();
  }
  SetAllChecked(false);
  RepaintStates();
}

TFormServiceState TExportDataPageFrame::FormState(const QString& formName) const {
  const TFormRow* row = Row(formName);
  return row ? row->State : TFormServiceState{formName, -1, {}};
}

bool TExportDataPageFrame::IsChecked(const QString& formName) const {
  const TFormRow* row = Row(formName);
  return row && row->Node->checkState(kCaptionColumn) == Qt::Checked;
}

// A name with no row is ignored.
void TExportDataPageFrame::SetChecked(const QString& formName, bool checked) {
  if (const TFormRow* row = Row(formName))
    row->Node->setCheckState(kCaptionColumn, checked ? Qt::Checked : Qt::Unchecked);
}

QStringList TExportDataPageFrame::FormNames() const {
  QStringList names;
  for (const TFormRow& row : Rows) names << row.State.FormName;
  return names;
}

// With a Store, the checked forms are sent and recorded under their names; without one, they are
// only sent. ConfirmSending can stop either path.
void TExportDataPageFrame::btSendDataClick() {
  if (!RequestManager) return;
  if (!ConfirmSending()) return;
  if (Store)
    ShowExchangeMessage(SendAndRecordForms(*RequestManager, *Store, Context(), CheckedNamedForms()));
  else
    ShowExchangeMessage(SendForms(*RequestManager, Context(), CheckedForms()));
}

// Only checked rows that have a progress source are asked, and each call reloads its view to count
// progress now. With no question, sending proceeds. Choosing GoToFirstProblem calls OnGoToProblem
// and returns false, and any choice other than SendAnyway also cancels.
bool TExportDataPageFrame::ConfirmSending() {
  if (!CurrentClass || !CurrentPeriod) return true;  // the send itself says what is missing
  std::vector<TFormCheck> checks;
  for (const TFormRow& row : Rows)
    if (row.Progress && row.Node->checkState(kCaptionColumn) == Qt::Checked)
      checks.push_back({row.State.FormName, row.Node->text(kCaptionColumn), row.Progress()});
  const std::optional<TSendQuestion> question = SendQuestion(checks);
  if (!question) return true;
  const auto choice = static_cast<TSendChoice>(
      Dialogs().Choose(question->Text, question->Caption, kSendQuestionButtons, TMsgKind::Question));
  if (choice == TSendChoice::GoToFirstProblem && OnGoToProblem)
    OnGoToProblem(question->FirstForm, question->FirstProgress);
  return choice == TSendChoice::SendAnyway;
}

// With nothing checked, no dialog opens. A name without a suffix gets ".7z", so "data" becomes
// "data.7z", while "data.zip" is kept as typed. When ExportForms returns no message, nothing is
// shown.
void TExportDataPageFrame::btExportDataClick() {
  const std::vector<TPackageSource> forms = CheckedForms();
  if (forms.empty()) return;
  QString fileName = Dialogs().SaveFileName(QString(), QString(), kArchiveFilter);
  if (fileName.isEmpty()) return;
  if (QFileInfo(fileName).suffix().isEmpty()) fileName += QStringLiteral(".7z");
  if (const std::optional<TExchangeMessage> outcome = ExportForms(fileName, forms)) ShowExchangeMessage(*outcome);
}

void TExportDataPageFrame::btImportFileClick() {
  if (!Store) return;
  const QString fileName = Dialogs().OpenFileName(QString(), QString(), kArchiveFilter);
  if (fileName.isEmpty()) return;
  // Importing needs only the Store, not a class or period.
  const TImportResult result = ImportArchive(*Store, fileName);
  // The loaded classes and pupils show on the other pages at once.
  if (!result.Imported.isEmpty()) TellChanged();
  ShowExchangeMessage(ImportResultMessage(result));
}

// The rows' states go out as a vector, and only on success are the answers copied back to the rows
// by position; after a failure the rows keep what they showed.
void TExportDataPageFrame::btCheckStatusClick() {
  if (!RequestManager) return;
  std::vector<TFormServiceState> states;
  for (const TFormRow& row : Rows) states.push_back(row.State);
  if (const std::optional<TExchangeMessage> failure = CheckFormStates(*RequestManager, Context(), states)) {
    ShowExchangeMessage(*failure);
    return;
  }
  for (size_t i = 0; i < Rows.size(); ++i) Rows[i].State = states[i];
  // Dereferencing the current class and period relies on the status section being disabled unless
  // both are chosen. The last state of each form is kept per class Id and period Key.
  std::map<QString, int>& seen = ServiceStatesSeen[{CurrentClass->Id, CurrentPeriod->Key}];
  for (const TFormServiceState& state : states) seen[state.FormName] = state.State;
  RepaintStates();
}

void TExportDataPageFrame::btImportSchoolersClick() {
  if (!RequestManager) return;
  const TSchoolListsResult result =
      UpdateSchoolLists(*RequestManager, {Store, App().CurrentSchool, CurrentPeriod}, App().VersionTag);
  // Set from every result, whether or not the update was done.
  RestartNeeded = result.RestartNeeded;
  if (!result.Done) {
    ShowMessages(result.Messages);
    return;
  }
  // The closing message comes after the school page has taken the new lists.
  TExchangeMessages before(result.Messages.begin(), result.Messages.end() - 1);
  ShowMessages(before);
  TellChanged();
  ShowExchangeMessage(result.Messages.back());
}

// An exception from the host is reported under the lcExchange category and goes no further, so the
// handler that called this still finishes.
void TExportDataPageFrame::TellChanged() {
  if (!OnChanged) return;
  try {
    OnChanged();
  } catch (const std::exception& error) {
    // What was stored stays; the pages show it after the next refresh.
    ShowFailure(error, lcExchange());
  }
}

void TExportDataPageFrame::btSettingsClick() { EditServiceSettings(); }

// Unlike TellChanged, a failure here is shown as a plain error dialog.
void TExportDataPageFrame::btProgressClick() {
  if (!OnShowProgress) return;
  try {
    OnShowProgress();
  } catch (const std::exception& error) {
    ShowError(ErrorText(error));
  }
}

void TExportDataPageFrame::miCheckAllClick() { SetAllChecked(true); }

void TExportDataPageFrame::miClearChecksClick() { SetAllChecked(false); }

// Does nothing once both a class and a period are chosen, or when the press falls inside the
// import section, which works without them. Otherwise it tells the operator to choose them. The
// point is mapped into pTop's coordinates because the section's geometry is relative to pTop.
void TExportDataPageFrame::WMMouseActivate(const QPoint& position) {
  if (CurrentClass && CurrentPeriod) return;
  if (pInportData->geometry().contains(pTop->mapFrom(this, position))) return;
  ShowExchangeMessage({kChooseClassAndPeriod, QString(), TMsgKind::Information});
}

void TExportDataPageFrame::mousePressEvent(QMouseEvent* event) {
  // Presses on the disabled sections and the disabled tree arrive here too.
  WMMouseActivate(event->position().toPoint());
  QWidget::mousePressEvent(event);
}

// Without a current process, ProcessId keeps its default.
TExchangeContext TExportDataPageFrame::Context() const {
  TExchangeContext context;
  if (App().ProcessManager && App().ProcessManager->CurrentProcess)
    context.ProcessId = App().ProcessManager->CurrentProcess->Id;
  context.Class = CurrentClass;
  context.Period = CurrentPeriod;
  return context;
}

// Row order is kept, so packages follow the order the forms were added in.
std::vector<TPackageSource> TExportDataPageFrame::CheckedForms() const {
  std::vector<TPackageSource> forms;
  for (const TFormRow& row : Rows)
    if (row.Node->checkState(kCaptionColumn) == Qt::Checked) forms.push_back(row.View);
  return forms;
}

// Pairs each checked form's name with its source for sending that records the result by name.
std::vector<TNamedPackage> TExportDataPageFrame::CheckedNamedForms() const {
  std::vector<TNamedPackage> forms;
  for (const TFormRow& row : Rows)
    if (row.Node->checkState(kCaptionColumn) == Qt::Checked) forms.push_back({row.State.FormName, row.View});
  return forms;
}

void TExportDataPageFrame::SetAllChecked(bool checked) {
  for (const TFormRow& row : Rows) row.Node->setCheckState(kCaptionColumn, checked ? Qt::Checked : Qt::Unchecked);
}

void TExportDataPageFrame::RepaintStates() {
  for (const TFormRow& row : Rows) {
    row.Node->setText(kStateColumn, row.State.StateText());
    row.Node->setText(kTimeColumn, row.State.UpdateTime);
  }
  // Changing item texts updates their own cells, and this repaints the whole visible tree on top
  // of that.
  RF->viewport()->update();
}

// A linear search returns the first row with that name, or null when there is none.
const TExportDataPageFrame::TFormRow* TExportDataPageFrame::Row(const QString& formName) const {
  for (const TFormRow& row : Rows)
    if (row.State.FormName == formName) return &row;
  return nullptr;
}
