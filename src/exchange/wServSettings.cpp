/*
 * Edits the service connection settings in one dialog kept for the whole run. FillFrom copies a
 * TServiceSettings into the controls, and TakeInto copies them back under the proxy rules.
 * EditServiceSettings joins the two around exec and hands the result to KeepServiceSettings, which
 * updates the global settings and the request manager and then writes the file. The connection
 * test temporarily puts the dialog's values into the global settings and the request manager, then
 * restores both from a kept copy.
 */
#include "exchange/wServSettings.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/uAppGlobals.h"
#include "platform/uDialogs.h"
#include "platform/uErrors.h"
#include "platform/uLog.h"

namespace {
// Ports reach 65535; a narrower range would silently clamp a valid port.
const int kMaxPort = 65535;
// This is the top of the timeout box's range. FillFrom clamps a stored value above it to this
// maximum.
const int kMaxTimeOut = 32767;

// The range is set before the value because a new QSpinBox is limited to 0..99; otherwise a
// starting value of 500 would clamp to 99. The name must carry a two-character prefix: "udTimeOut"
// gives the edit the name "eTimeOut".
QSpinBox* NewUpDown(const char* name, int position, int maximum, QWidget* parent) {
  auto* box = new QSpinBox(parent);
  box->setObjectName(QLatin1String(name));
  // The box is the up-down "udPort"; the edit inside it is "ePort".
  box->findChild<QLineEdit*>()->setObjectName(QLatin1Char('e') + QLatin1String(name + 2));
  box->setRange(1, maximum);
  box->setValue(position);
  return box;
}

QLineEdit* NewEdit(const char* name, const QString& text, QWidget* parent) {
  auto* edit = new QLineEdit(text, parent);
  edit->setObjectName(QLatin1String(name));
  return edit;
}

// Points the request manager at the address and port of the settings.
void HandOver(TRDataManager& manager, const TServiceSettings& s) {
  manager.SetHost(s.ServiceAddr);
  manager.SetPort(s.ServicePort);
}

// This is the single dialog created by ServSettingsForm. It is deleted only by ReleaseInstance.
TServSettingsForm* Instance = nullptr;

void ReleaseInstance() {
  delete Instance;
  Instance = nullptr;
}
}  // namespace

// The starting values of the address, port and timeout are replaced by FillFrom before each
// showing in EditServiceSettings.
TServSettingsForm::TServSettingsForm(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Настройки соединения"));
  auto* service = new QGroupBox(QStringLiteral("Параметры сервиса"), this);
  eAddr = NewEdit("eAddr", TServiceSettings().ServiceAddr, service);
  udPort = NewUpDown("udPort", 80, kMaxPort, service);
  udTimeOut = NewUpDown("udTimeOut", 500, kMaxTimeOut, service);
  auto* serviceLayout = new QVBoxLayout(service);
  serviceLayout->addWidget(new QLabel(QStringLiteral("Адрес сервиса"), service));
  serviceLayout->addWidget(eAddr);
  auto* portRow = new QFormLayout();
  portRow->addRow(QStringLiteral("Порт"), udPort);
  portRow->addRow(QStringLiteral("Время ожидания (TimeOut) сервера (милисекунд)"), udTimeOut);
  serviceLayout->addLayout(portRow);
  cbSecure = new QCheckBox(QStringLiteral("Защищённое соединение (HTTPS)"), service);
  cbSecure->setObjectName(QStringLiteral("cbSecure"));
  eCAFile = NewEdit("eCAFile", QString(), service);
  eCAFile->setPlaceholderText(QStringLiteral("только центры сертификации системы"));
  btCAFile = new QPushButton(QStringLiteral("..."), service);
  btCAFile->setObjectName(QStringLiteral("btCAFile"));
  auto* caRow = new QHBoxLayout();
  caRow->addWidget(eCAFile);
  caRow->addWidget(btCAFile);
  serviceLayout->addWidget(cbSecure);
  serviceLayout->addWidget(new QLabel(QStringLiteral("Файл сертификата центра сертификации (необязательно)"), service));
  serviceLayout->addLayout(caRow);

  gbUseProxy = new QGroupBox(QStringLiteral("Использовать ПРОКСИ"), this);
  gbUseProxy->setObjectName(QStringLiteral("gbUseProxy"));
  // A checkable group box that is unchecked disables its child controls, so the proxy fields, and
  // within them the login fields, can be edited only when their box is checked.
  gbUseProxy->setCheckable(true);
  gbUseProxy->setChecked(false);
  eProxy = NewEdit("eProxy", QStringLiteral("proxy"), gbUseProxy);
  udProxyPort = NewUpDown("udProxyPort", 80, kMaxPort, gbUseProxy);
  gbProxyAuth = new QGroupBox(QStringLiteral("Авторизация прокси"), gbUseProxy);
  gbProxyAuth->setObjectName(QStringLiteral("gbProxyAuth"));
  gbProxyAuth->setCheckable(true);
  gbProxyAuth->setChecked(false);
  eProxyLogin = NewEdit("eProxyLogin", QString(), gbProxyAuth);
  eProxyPassword = NewEdit("eProxyPassword", QString(), gbProxyAuth);
  eProxyPassword->setEchoMode(QLineEdit::Password);
  eProxyPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));  // "*"
  auto* authLayout = new QFormLayout(gbProxyAuth);
  authLayout->addRow(QStringLiteral("Пользователь прокси"), eProxyLogin);
  authLayout->addRow(QStringLiteral("пароль"), eProxyPassword);
  auto* proxyLayout = new QFormLayout(gbUseProxy);
  proxyLayout->addRow(QStringLiteral("Адрес"), eProxy);
  proxyLayout->addRow(QStringLiteral("Порт"), udProxyPort);
  proxyLayout->addRow(gbProxyAuth);

  btOk = new QPushButton(QStringLiteral("  ОК"), this);
  btOk->setDefault(true);
  btCancel = new QPushButton(QStringLiteral("   Отмена"), this);
  JvSpeedButton2 = new QPushButton(QStringLiteral("Проверить соединение"), this);
  JvSpeedButton2->setObjectName(QStringLiteral("JvSpeedButton2"));
  auto* buttons = new QHBoxLayout();
  buttons->addWidget(JvSpeedButton2);
  buttons->addStretch();
  buttons->addWidget(btOk);
  buttons->addWidget(btCancel);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(service);
  layout->addWidget(gbUseProxy);
  layout->addLayout(buttons);
  setMinimumWidth(420);

  connect(btOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(JvSpeedButton2, &QPushButton::clicked, this, &TServSettingsForm::JvSpeedButton2Click);
  connect(btCAFile, &QPushButton::clicked, this, &TServSettingsForm::ChooseCAFile);
}

void TServSettingsForm::ChooseCAFile() {
  const QString file = Dialogs().OpenFileName(QStringLiteral("Сертификат центра сертификации"), eCAFile->text(),
                                              QStringLiteral("Сертификаты (*.pem *.crt *.cer);;Все файлы (*)"));
  // If the chooser returns an empty name, the field keeps its text.
  if (!file.isEmpty()) eCAFile->setText(file);
}

void TServSettingsForm::FillFrom(const TServiceSettings& s) {
  eAddr->setText(s.ServiceAddr);
  udPort->setValue(s.ServicePort);
  eProxy->setText(s.ProxyHost);
  udProxyPort->setValue(s.ProxyPort);
  eProxyLogin->setText(s.ProxyUser);
  eProxyPassword->setText(s.ProxyPassword);
  // The proxy box is checked only when a proxy host is stored, and the authorization box only when
  // a proxy user is stored.
  gbUseProxy->setChecked(!s.ProxyHost.isEmpty());
  gbProxyAuth->setChecked(!s.ProxyUser.isEmpty());
  udTimeOut->setValue(s.ServiceTimeOut);
  cbSecure->setChecked(s.ServiceSecure);
  eCAFile->setText(s.ServiceCAFile);
}

void TServSettingsForm::TakeInto(TServiceSettings& s) const {
  s.ServiceTimeOut = udTimeOut->value();
  s.ServiceAddr = eAddr->text();
  s.ServicePort = udPort->value();
  s.ServiceSecure = cbSecure->isChecked();
  // Only the certificate path is trimmed; the address and the proxy fields are taken exactly as
  // typed.
  s.ServiceCAFile = eCAFile->text().trimmed();
  if (gbUseProxy->isChecked()) {
    s.ProxyHost = eProxy->text();
    s.ProxyPort = udProxyPort->value();
    if (gbProxyAuth->isChecked()) {
      s.ProxyUser = eProxyLogin->text();
      s.ProxyPassword = eProxyPassword->text();
    } else {
      s.ProxyUser.clear();  // the password stays as it was
    }
  } else {
    s.ProxyHost.clear();  // port, user and password stay as they were
  }
}

void TServSettingsForm::JvSpeedButton2Click() {
  // The global settings are changed in place because the check is meant to run with the dialog's
  // values. The copy in kept is what gets put back.
  TServiceSettings& current = ServiceSettings();
  const TServiceSettings kept = current;
  std::unique_ptr<TRDataManager> own;
  TRDataManager* manager = App().RequestManager;
  // With no application request manager, a temporary one serves the test. own is declared before
  // restore, so it is destroyed after the restorer has used it.
  if (!manager) manager = (own = std::make_unique<TRDataManager>()).get();
  // Puts the kept values back on every way out, a parsing error included.
  struct TRestore {
    TServiceSettings& Current;
    const TServiceSettings& Kept;
    TRDataManager& Manager;
    // Runs on the normal return, on the caught error's return and on any exception passing
    // through. The global settings and the manager's address and port go back to the kept values
    // in each case.
    ~TRestore() {
      Current = Kept;
      HandOver(Manager, Kept);
    }
  } restore{current, kept, *manager};

  TakeInto(current);
  HandOver(*manager, current);
  bool reached = false;
  try {
    reached = manager->CheckService();
  } catch (const std::exception& e) {
    Dialogs().Message(OperatorText(e, lcExchange()), QStringLiteral("Внимание!"), TMsgButtons::Ok, TMsgKind::Error);
    return;
  }
  if (reached)
    Dialogs().Message(QStringLiteral("Ок! Соединение прошло успешно"), QStringLiteral("Ок"), TMsgButtons::Ok,
                      TMsgKind::Information);
  else
    Dialogs().Message(WithSecureProblem(QStringLiteral("Ошибка! Не удалось подключиться к сервису"), *manager),
                      QStringLiteral("Error!"), TMsgButtons::Ok, TMsgKind::Error);
}

TServSettingsForm& ServSettingsForm() {
  if (!Instance) {
    // The dialog has no parent, so its lifetime is tied to the application through the post
    // routine and not to a window.
    Instance = new TServSettingsForm();
    qAddPostRoutine(ReleaseInstance);  // widgets must go before the application object
  }
  return *Instance;
}

bool EditServiceSettings() {
  TServSettingsForm& form = ServSettingsForm();
  // The form is refilled on each call, so values left from a cancelled edit never show up again.
  form.FillFrom(ServiceSettings());
  if (form.exec() != QDialog::Accepted) return false;
  // Editing starts from a copy of the current settings, so the fields TakeInto leaves alone keep
  // their stored values. These are the proxy port, user and password when the proxy is off.
  TServiceSettings edited = ServiceSettings();
  form.TakeInto(edited);
  // Whether the file was saved is not reported here; the return value only says that OK was
  // pressed.
  KeepServiceSettings(edited, App().AppDir + QStringLiteral("TALVSrv.ini"));
  return true;
}

bool KeepServiceSettings(const TServiceSettings& settings, const QString& fileName) {
  // The values and the request manager change together, whatever the file does.
  ServiceSettings() = settings;
  if (App().RequestManager) HandOver(*App().RequestManager, settings);
  try {
    SaveServiceSettings(fileName);
  } catch (const std::exception& error) {
    ShowError(QStringLiteral("Настройки соединения не сохранены: ") + OperatorText(error, lcExchange()) +
              QStringLiteral("\nНовые настройки действуют до закрытия программы."));
    return false;
  }
  return true;
}
