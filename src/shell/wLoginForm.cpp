/*
 * Shows the school login dialog and runs the login step of start-up. Each combo-box entry carries
 * the pointer of a school the login logic already knows, and the list stays in step with the login
 * edit: typing a login selects the matching entry or clears the selection, and picking an entry
 * rewrites the login and clears the password. TSchoolLogin makes every decision on OK.
 * LoginWithDialog prepares the request manager, runs the dialog over the main window, and then
 * either builds the pages or closes the window.
 */
#include "shell/wLoginForm.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QVBoxLayout>

#include "catalogue/uObjsManager.h"
#include "exchange/wServSettings.h"
#include "platform/uAppGlobals.h"
#include "platform/uDataFolder.h"
#include "shell/wMainForm.h"

// Lets QVariant carry a TDObject pointer, which ties each combo-box entry to its school.
Q_DECLARE_METATYPE(TDObject*)

namespace {
QLabel* NewCaption(const char* text, QWidget* parent) { return new QLabel(QString::fromUtf8(text), parent); }

template <class T>
T* Named(T* widget, const char* name) {
  widget->setObjectName(QLatin1String(name));
  return widget;
}
}  // namespace

TLoginForm::TLoginForm(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Вход в систему"));
  setFont(QFont(QStringLiteral("Tahoma"), 8));

  Picture = Named(new QLabel(this), "Picture");
  Picture->setPixmap(style()->standardIcon(QStyle::SP_DirHomeIcon).pixmap(64, 64));
  Picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

  cbLogin = Named(new QComboBox(this), "cbLogin");
  cbLogin->setMinimumWidth(320);
  eLogin = Named(new QLineEdit(this), "eLogin");
  ePass = Named(new QLineEdit(this), "ePass");
  ePass->setEchoMode(QLineEdit::Password);
  ePass->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));  // "*"

  btOk = Named(new QPushButton(QStringLiteral("Войти"), this), "btOk");
  btOk->setDefault(true);
  btCancel = Named(new QPushButton(QStringLiteral("Отмена"), this), "btCancel");
  btConnectionSettings = Named(new QPushButton(QStringLiteral("Настройки подключения"), this), "btConnectionSettings");

  auto* fields = new QVBoxLayout();
  fields->addWidget(NewCaption("Школа", this));
  fields->addWidget(cbLogin);
  fields->addWidget(NewCaption("Логин", this));
  fields->addWidget(eLogin);
  fields->addWidget(NewCaption("Пароль", this));
  fields->addWidget(ePass);
  fields->addStretch();

  auto* top = new QHBoxLayout();
  top->addWidget(Picture);
  top->addLayout(fields, 1);

  auto* buttons = new QHBoxLayout();
  buttons->addWidget(btConnectionSettings);
  buttons->addStretch();
  buttons->addWidget(btOk);
  buttons->addWidget(btCancel);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(buttons);

  connect(btOk, &QPushButton::clicked, this, &TLoginForm::btOkClick);
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btConnectionSettings, &QPushButton::clicked, this, &TLoginForm::btConnectionSettingsClick);
  // Only the operator's pick rewrites the login; selecting from code does not.
  connect(cbLogin, &QComboBox::activated, this, &TLoginForm::cbLoginChange);
  connect(eLogin, &QLineEdit::textChanged, this, &TLoginForm::eLoginChange);
}

void TLoginForm::Prepare() {
  cbLogin->clear();
  for (TDObject* school : Logic.KnownSchools()) AddEntry(school);
  // The list starts with no entry selected; only a restored last login can select one, through
  // eLoginChange.
  cbLogin->setCurrentIndex(-1);
  if (TDObject* last = Logic.Restore()) {
    eLogin->setText(NameToLogin(last->Name));
    eLoginChange();  // also when the text was already there
    ePass->setText(Logic.PasswordText);
  }
  if (cbLogin->count() == 0) cbLogin->setPlaceholderText(QStringLiteral("Введите логин школы"));
}

void TLoginForm::AddEntry(TDObject* school) {
  cbLogin->addItem(school->Text(QStringLiteral("caption")), QVariant::fromValue(school));
}

int TLoginForm::EntryOf(const TDObject* school) const {
  // Entries are matched by pointer identity, not by name or caption.
  for (int i = 0; i < cbLogin->count(); ++i)
    if (cbLogin->itemData(i).value<TDObject*>() == school) return i;
  return -1;
}

TDObject* TLoginForm::SelectedSchool() const {
  return cbLogin->currentIndex() < 0 ? nullptr : cbLogin->currentData().value<TDObject*>();
}

void TLoginForm::eLoginChange() {
  TDObject* named = Logic.FindByLogin(eLogin->text());
  // An unknown login clears the selection, so SelectedSchool() returns null and TSchoolLogin
  // receives the login exactly as typed.
  cbLogin->setCurrentIndex(named ? EntryOf(named) : -1);
}

void TLoginForm::cbLoginChange() {
  TDObject* school = SelectedSchool();
  if (!school) return;
  // This setText fires eLoginChange, which looks up the new login and sets the selection from the
  // result.
  eLogin->setText(NameToLogin(school->Name));
  ePass->clear();
}

void TLoginForm::btOkClick() {
  // The selected school, which may be null, and both edits go to TSchoolLogin; the dialog closes
  // only on Accepted.
  const TSchoolLogin::TOutcome outcome = Logic.Login(SelectedSchool(), eLogin->text(), ePass->text());
  switch (outcome.Result) {
    case TSchoolLogin::TResult::Accepted: accept(); break;
    case TSchoolLogin::TResult::Declined:
      // The fetched school stays stored; offer it in the list from now on.
      if (EntryOf(outcome.School) < 0) AddEntry(outcome.School);
      break;
    // On Failed the dialog stays open with its fields unchanged.
    case TSchoolLogin::TResult::Failed: break;
  }
}

void TLoginForm::btConnectionSettingsClick() { EditServiceSettings(); }

void LoginWithDialog(TMainForm& mainForm) {
  // The settings are read and the request manager is created before the dialog, so the login check
  // already has a client with the configured host and port. The main window owns the manager;
  // App() only points at it.
  LoadServiceSettings(SettingsFilePath(QStringLiteral("TALVSrv.ini")));
  mainForm.RequestManager = std::make_unique<TRDataManager>();
  App().RequestManager = mainForm.RequestManager.get();
  App().RequestManager->SetHost(ServiceSettings().ServiceAddr);
  App().RequestManager->SetPort(ServiceSettings().ServicePort);

  // On the heap: a signal that ends the program while the dialog is up
  // releases the main window and its children, this dialog among them.
  QPointer<TLoginForm> dialog = new TLoginForm(&mainForm);
  dialog->Prepare();
  const int result = dialog->exec();
  // The QPointer is null when the dialog was destroyed along with the main window during exec();
  // in that case nothing of the main window is touched.
  if (!dialog) return;
  delete dialog;
  // Accepted: the pages are built now that a school is logged in. Cancelled: no pages exist yet,
  // so closeEvent lets the window close.
  if (result == QDialog::Accepted) {
    // After a failure the window stays on the school page, as far as it was built.
    if (mainForm.CreatePages()) mainForm.tabsMain->setCurrentIndex(1);  // "Образовательные результаты"
  } else {
    mainForm.close();
  }
}
