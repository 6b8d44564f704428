#pragma once
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <vector>

#include "exchange/uFormsExchange.h"
#include "exchange/uViewPackages.h"

class QAction;
class QFrame;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TDObject;
class TPeriodRecord;
class TRDataManager;
class TTALVEXDB;
class TViewFormFrame;

// "Обмен данными / Выгрузка результатов": the forms of the process with
// check boxes and their state at the service, and the exchanges with the
// service and with files for the class and period chosen on the results
// page.  The work itself is done by the exchange functions; the page only
// gathers what the operator chose and shows what they report.
class TExportDataPageFrame : public QWidget {
  Q_OBJECT

 public:
  static const QString kArchiveFilter;

  explicit TExportDataPageFrame(QWidget* parent = nullptr);
  ~TExportDataPageFrame() override;

  // Set by the main window before the page is used.
  TTALVEXDB* Store = nullptr;
  TRDataManager* RequestManager = nullptr;

  TDObject* CurrentClass = nullptr;
  TPeriodRecord* CurrentPeriod = nullptr;
  TPeriodRecord* YearStartPeriod = nullptr;
  // Ordered by form name.
  std::map<QString, QTreeWidgetItem*> FormItems;
  bool RestartNeeded = false;
  // Called after the classes and pupils were updated from the service or
  // loaded from a file.
  std::function<void()> OnChanged;
  // "Перейти к первой ошибке": the results page shows the form at that problem.
  std::function<void(const QString& formName, const TFormProgress& where)> OnGoToProblem;
  // What "Проверить" last heard for each class and period (class identifier,
  // period key): form name -> state at the service.
  std::map<std::pair<int, int>, std::map<QString, int>> ServiceStatesSeen;
  // "Ход работы": bound by the main window to the school's overview.
  std::function<void()> OnShowProgress;

  // One form, after the ones added before; View reloads the form from the
  // store and builds its data package.
  // Progress (may be none) counts its pupils' values for the check before sending.
  void AddForm(const QString& caption, TPackageSource view, const QString& formName,
               TProgressSource progress = nullptr);
  // The same for a form view of the results page.
  void AddForm(const QString& caption, TViewFormFrame* view, const QString& formName);
  // Called after the last form: the tree becomes visible.
  void ShowForms();
  // The class and period of the results page; either may be none.
  void SetContext(TDObject* schoolClass, TPeriodRecord* period);
  // Every form's state to 0 and no form checked.
  void ResetStates();

  // A form's state and update time as the tree holds them.
  TFormServiceState FormState(const QString& formName) const;
  bool IsChecked(const QString& formName) const;
  void SetChecked(const QString& formName, bool checked);
  // The forms' names in tree order.
  QStringList FormNames() const;

  void btSendDataClick();
  void btExportDataClick();
  void btImportFileClick();
  void btCheckStatusClick();
  void btImportSchoolersClick();
  void btSettingsClick();
  void btProgressClick();
  void miCheckAllClick();
  void miClearChecksClick();
  // A click on the page at a point (page coordinates): tells the operator to
  // choose a class and a period unless it falls on the class and pupil update.
  void WMMouseActivate(const QPoint& position);

  QFrame* pTop;
  QFrame* pParams;
  QPushButton* btSendData;
  QLabel* lNote;
  QPushButton* btExportData;
  QPushButton* btImportFile;
  QFrame* pSelected;
  QLabel* selInfoClass;
  QLabel* selInfoPeriod;
  QFrame* pCheckData;
  QPushButton* btCheckStatus;
  QFrame* pProgress;
  QPushButton* btProgress;
  QFrame* pInportData;
  QPushButton* btImportSchoolers;
  QPushButton* btSettings;
  QTreeWidget* RF;
  QAction* miCheckAll;
  QAction* miClearChecks;

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  struct TFormRow {
    QTreeWidgetItem* Node;
    TPackageSource View;
    TFormServiceState State;
    TProgressSource Progress;
  };

  TExchangeContext Context() const;
  // The package sources of the checked forms, in tree order.
  std::vector<TPackageSource> CheckedForms() const;
  std::vector<TNamedPackage> CheckedNamedForms() const;
  // Asks about the checked forms' problems; true when sending goes on.
  bool ConfirmSending();
  void SetAllChecked(bool checked);
  // OnChanged; an error there is shown, the stored data stays.
  void TellChanged();
  void RepaintStates();
  const TFormRow* Row(const QString& formName) const;

  std::vector<TFormRow> Rows;
};
