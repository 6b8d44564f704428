/*
 * Tests the connection settings dialog (TServSettingsForm) and EditServiceSettings. The fixture
 * points the application folder at a temporary folder and hands over its request manager set to
 * old.host:8000. It starts the global ServiceSettings from Kept, and TearDown resets both. Edit
 * queues a zero-delay timer that plays the operator inside the dialog and then clicks OK or
 * Cancel, so EditServiceSettings can return. The tests cover labels and ranges, saving to
 * TALVSrv.ini (decoded from Windows-1251), reporting a file that cannot be written, cancelling,
 * the proxy rules, the connection test button, and choosing HTTPS with an authority file.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <csignal>
#include <functional>

#include <QCheckBox>

#include "DemoRunner.h"
#include "ExchangeTestSupport.h"
#include "TestCertificates.h"
#include "TestSupport.h"
#include "exchange/wServSettings.h"
#include "platform/uAppGlobals.h"
#include "platform/uCodec.h"
#include "platform/uDialogs.h"

namespace {
class SettingsDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    App().AppDir = Temp.Path();
    // The dialog hands the chosen host and port to this manager, which the tests read through
    // BaseUrl.
    App().RequestManager = &Manager;
    Manager.SetHost("old.host");
    Manager.SetPort(8000);
    ServiceSettings() = Kept;
  }
  void TearDown() override {
    ResetAppGlobals();
    ServiceSettings() = TServiceSettings();
  }

  // EditServiceSettings with the operator's part played by act, then OK or Отмена.
  bool Edit(const std::function<void(TServSettingsForm&)>& act, bool ok) {
    // A zero-delay timer fires only once the modal dialog runs its event loop, so act works on the
    // open dialog. Capturing by reference holds because EditServiceSettings returns before Edit
    // does.
    QTimer::singleShot(0, [&] {
      TServSettingsForm& form = ServSettingsForm();
      act(form);
      (ok ? form.btOk : form.btCancel)->click();
    });
    return EditServiceSettings();
  }

  // The settings file is read as Windows-1251 text, so Cyrillic values compare as strings.
  QString IniText() { return Win1251Decode(ReadFileBytes(Temp.File("TALVSrv.ini"))); }

  TTempFolder Temp;
  TRDataManager Manager;
  // Records messages and supplies queued file-dialog answers instead of showing dialogs.
  TDialogsRecorderScope Dialogs;
  // Has a proxy host and a proxy user, so filling the form from it checks both proxy groups.
  // Security is off and the CA file is empty.
  const TServiceSettings Kept{"old.host", 8000, 700, "gate.local", 3128, "proxyman", "secret", false, {}};
};

// Exact match on the label text across all child labels.
bool HasLabel(QWidget& form, const QString& text) {
  for (QLabel* label : form.findChildren<QLabel*>())
    if (label->text() == text) return true;
  return false;
}
}  // namespace

TEST_F(SettingsDialog, ControlsAsTheOperatorSeesThem) {
  TServSettingsForm& form = ServSettingsForm();
  // ServSettingsForm returns the same object on each call.
  EXPECT_EQ(&form, &ServSettingsForm());  // one instance for the whole run
  EXPECT_EQ(form.windowTitle(), "Настройки соединения");
  for (const char* text : {"Адрес сервиса", "Порт", "Время ожидания (TimeOut) сервера (милисекунд)", "Адрес",
                           "Пользователь прокси", "пароль"})
    EXPECT_TRUE(HasLabel(form, text)) << text;
  EXPECT_EQ(form.gbUseProxy->title(), "Использовать ПРОКСИ");
  EXPECT_EQ(form.gbProxyAuth->title(), "Авторизация прокси");
  EXPECT_EQ(form.btOk->text(), "  ОК");
  EXPECT_EQ(form.btCancel->text(), "   Отмена");
  EXPECT_EQ(form.JvSpeedButton2->text(), "Проверить соединение");
  // Port, time-out and proxy port all refuse values below 1.
  for (QSpinBox* box : {form.udPort, form.udTimeOut, form.udProxyPort}) EXPECT_EQ(box->minimum(), 1);
  EXPECT_EQ(form.udTimeOut->maximum(), 32767);
  // Every TCP port can be set (a port above 32767 must not be clamped).
  EXPECT_EQ(form.udPort->maximum(), 65535);
  EXPECT_EQ(form.udProxyPort->maximum(), 65535);
  EXPECT_EQ(form.eProxyPassword->echoMode(), QLineEdit::Password);

  form.FillFrom(Kept);
  EXPECT_TRUE(form.gbUseProxy->isChecked());
  EXPECT_TRUE(form.gbProxyAuth->isChecked());
  EXPECT_EQ(form.udTimeOut->value(), 700);
  EXPECT_EQ(form.eProxyLogin->text(), "proxyman");
  // Default settings have no proxy, so both proxy groups are unchecked.
  form.FillFrom(TServiceSettings());
  EXPECT_FALSE(form.gbUseProxy->isChecked());
  EXPECT_FALSE(form.eProxy->isEnabled());  // the group's check box switches its contents
  EXPECT_FALSE(form.gbProxyAuth->isChecked());

  form.FillFrom(Kept);
  form.resize(form.sizeHint());
  // Saves a picture of the filled dialog into the working directory.
  form.grab().save("serv_settings.png");
}

TEST_F(SettingsDialog, OkKeepsSavesAndHandsOverAddressAndPort) {
  EXPECT_TRUE(Edit(
      [](TServSettingsForm& f) {
        f.eAddr->setText("new.host");
        f.udPort->setValue(8091);
        f.udTimeOut->setValue(2000);
      },
      true));
  EXPECT_EQ(ServiceSettings().ServiceAddr, "new.host");
  EXPECT_EQ(ServiceSettings().ServiceTimeOut, 2000);
  // The new port appears only in the manager's URL and the file; ServiceSettings is checked here
  // only for the address and the time-out.
  EXPECT_EQ(Manager.BaseUrl(), "http://new.host:8091/");
  // Keys are written in this order, one per line, with the proxy host following the time-out.
  EXPECT_TRUE(IniText().contains("Addr=new.host\nPort=8091\nTimeOut=2000\nProxy=gate.local\n"))
      << IniText().toStdString();
  // Opened again, the kept time-out is shown.
  int shown = 0;
  // Cancelling returns false, but the form shows the saved time-out first.
  EXPECT_FALSE(Edit([&](TServSettingsForm& f) { shown = f.udTimeOut->value(); }, false));
  EXPECT_EQ(shown, 2000);
}

// A settings file that cannot be written (a folder in its place, a disk
// that takes no more bytes) is told to the operator; the new values are kept
// for the run and the request manager uses them, and an old file is left whole.
TEST_F(SettingsDialog, SettingsThatCannotBeWrittenAreToldAndStillAgree) {
  const QString file = Temp.File("TALVSrv.ini");
  // Longer than 16 bytes, so the limit set below blocks any rewrite of the whole file.
  const QByteArray old = "[RDService]\nAddr=old.host\nPort=8000\nTimeOut=700\n";
  const struct {
    const char* Name;
    std::function<void()> Break;
    std::function<void()> Mend;
  } cases[] = {
      {"a folder in its place", [&] { QDir().mkpath(file); }, [&] { QDir(file).removeRecursively(); }},
      {"full disk",
       [&] {
         WriteFileBytes(file, old);
         // Past 16 bytes every write fails, as on a full disk.
         std::signal(SIGXFSZ, SIG_IGN);
         rlimit limit{};
         getrlimit(RLIMIT_FSIZE, &limit);
         limit.rlim_cur = 16;
         setrlimit(RLIMIT_FSIZE, &limit);
       },
       [&] {
         rlimit limit{};
         getrlimit(RLIMIT_FSIZE, &limit);
         limit.rlim_cur = limit.rlim_max;
         setrlimit(RLIMIT_FSIZE, &limit);
         EXPECT_EQ(ReadFileBytes(file), old);
         QFile::remove(file);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case restarts from the kept values and an empty message list.
    ServiceSettings() = Kept;
    Manager.SetHost("old.host");
    Manager.SetPort(8000);
    Dialogs.Recorder.Messages.clear();
    c.Break();
    bool ok = false;
    // An exception escaping the dialog handler is reported as a failure of this case instead of
    // ending the test.
    try {
      ok = Edit(
          [](TServSettingsForm& f) {
            f.eAddr->setText("new.host");
            f.udPort->setValue(8091);
          },
          true);
    } catch (const std::exception& error) {
      ADD_FAILURE() << "left the handler: " << error.what();
    }
    // Mend runs before any ASSERT below, so a failed check cannot leave the file-size limit or the
    // folder behind.
    c.Mend();
    EXPECT_TRUE(ok);
    ASSERT_EQ(Dialogs.Recorder.Messages.size(), 1u);
    const QString text = Dialogs.Recorder.Messages[0].Text;
    EXPECT_TRUE(text.startsWith("Настройки соединения не сохранены: Не удалось записать файл \"" +
                                QDir::toNativeSeparators(file) + "\""))
        << text.toStdString();
    // The message starts with the native form of the path and ends by saying the values last until
    // the program closes.
    EXPECT_TRUE(text.endsWith("\nНовые настройки действуют до закрытия программы.")) << text.toStdString();
    EXPECT_EQ(ServiceSettings().ServiceAddr, "new.host");
    EXPECT_EQ(Manager.BaseUrl(), "http://new.host:8091/");
  }
}

TEST_F(SettingsDialog, CancelChangesNothing) {
  EXPECT_FALSE(Edit([](TServSettingsForm& f) { f.eAddr->setText("elsewhere"); }, false));
  EXPECT_EQ(ServiceSettings(), Kept);
  EXPECT_EQ(Manager.BaseUrl(), "http://old.host:8000/");
  // Cancel writes no settings file at all.
  EXPECT_FALSE(QFile::exists(Temp.File("TALVSrv.ini")));
}

TEST_F(SettingsDialog, ProxyRules) {
  // Proxy unchecked: empty "Proxy"; port, user and password stay.
  Edit([](TServSettingsForm& f) { f.gbUseProxy->setChecked(false); }, true);
  // Only the proxy host is emptied; port, user and password remain from Kept.
  EXPECT_EQ(ServiceSettings(), TServiceSettings({"old.host", 8000, 700, "", 3128, "proxyman", "secret", false, {}}));
  EXPECT_TRUE(IniText().contains("Proxy=\nProxyPort=3128\nProxyUser=proxyman\nProxyPassword=secret"))
      << IniText().toStdString();

  // Proxy checked without authentication: user emptied, password kept.
  ServiceSettings() = Kept;
  Edit(
      [](TServSettingsForm& f) {
        f.udProxyPort->setValue(8080);
        f.gbProxyAuth->setChecked(false);
        f.eProxyPassword->setText("typed but unused");
      },
      true);
  // The user is cleared, but the password stays "secret" and not the text typed while
  // authentication was off.
  EXPECT_EQ(ServiceSettings(), TServiceSettings({"old.host", 8000, 700, "gate.local", 8080, "", "secret", false, {}}));
  EXPECT_TRUE(IniText().contains("Proxy=gate.local\nProxyPort=8080\nProxyUser=\nProxyPassword=secret"))
      << IniText().toStdString();

  // Both checked: everything taken from the dialog.
  Edit(
      [](TServSettingsForm& f) {
        f.gbProxyAuth->setChecked(true);
        f.eProxyLogin->setText("другой");
        f.eProxyPassword->setText("новый");
      },
      true);
  EXPECT_EQ(ServiceSettings(),
            TServiceSettings({"old.host", 8000, 700, "gate.local", 8080, "другой", "новый", false, {}}));
}

TEST_F(SettingsDialog, ConnectionTestRestoresTheKeptValues) {
  TTestServer service;
  std::string body = "<root/>";
  // The handler returns whatever body holds at request time, so each case changes the answer
  // without restarting the server.
  service.Server.Get("/checkservice",
                     [&](const httplib::Request&, httplib::Response& res) { res.set_content(body, "text/xml"); });
  service.Start();
  TServSettingsForm& form = ServSettingsForm();
  const struct {
    int port;
    const char* answer;
    const char* text;
    const char* caption;
  } cases[] = {
      {service.Port, "<root/>", "Ок! Соединение прошло успешно", "Ок"},
      {RefusedPort(), "<root/>", "Ошибка! Не удалось подключиться к сервису", "Error!"},
      {service.Port, "<notroot/>", "Ошибка! Не удалось подключиться к сервису", "Error!"},
      {service.Port, "Service Unavailable", nullptr, "Внимание!"},  // the parser's error reaches the operator
  };
  for (const auto& c : cases) {
    body = c.answer;
    Dialogs.Recorder.Messages.clear();
    // Each case refills the form from Kept and then changes only the fields under test.
    form.FillFrom(Kept);
    form.eAddr->setText("127.0.0.1");
    form.udPort->setValue(c.port);
    form.gbUseProxy->setChecked(false);
    form.udTimeOut->setValue(400);
    form.JvSpeedButton2->click();
    ASSERT_EQ(Dialogs.Recorder.Messages.size(), 1u) << c.answer;
    // A null expected text is the parser-error case, whose message is checked only for being
    // non-empty.
    if (c.text) {
      EXPECT_EQ(Dialogs.Recorder.Messages[0].Text, c.text);
    }
    EXPECT_FALSE(Dialogs.Recorder.Messages[0].Text.isEmpty());
    EXPECT_EQ(Dialogs.Recorder.Messages[0].Caption, c.caption);
    // Testing the connection leaves both the settings and the manager as they were.
    EXPECT_EQ(ServiceSettings(), Kept);
    EXPECT_EQ(Manager.BaseUrl(), "http://old.host:8000/");
  }
  EXPECT_FALSE(QFile::exists(Temp.File("TALVSrv.ini")));

  // A test with changed values, then Отмена: the old address and port stay in use.
  Edit(
      [&](TServSettingsForm& f) {
        f.eAddr->setText("127.0.0.1");
        f.udPort->setValue(service.Port);
        f.JvSpeedButton2->click();
      },
      false);
  EXPECT_EQ(Manager.BaseUrl(), "http://old.host:8000/");
  EXPECT_EQ(ServiceSettings(), Kept);
}

TEST_F(SettingsDialog, SecureConnectionIsChosenAndTriedInTheDialog) {
  TServSettingsForm& form = ServSettingsForm();
  EXPECT_EQ(form.cbSecure->text(), "Защищённое соединение (HTTPS)");
  form.FillFrom(Kept);
  EXPECT_FALSE(form.cbSecure->isChecked());  // plain HTTP by default
  // The next file-choice dialog answers with this path.
  Dialogs.Recorder.FileAnswers.push_back("/srv/region-ca.pem");
  form.btCAFile->click();
  EXPECT_EQ(form.eCAFile->text(), "/srv/region-ca.pem");

  const TTestCertificates& c = SharedTestCertificates();
  TTempFolder data;
  // Two demos in separate subfolders, one with an expired certificate and one with a good one.
  TRunningDemo expired(data.File("expired"), {c.ExpiredCert, c.ExpiredKey});
  TRunningDemo good(data.File("good"), {c.GoodCert, c.GoodKey});
  const struct {
    int Port;
    const char* Text;
  } cases[] = {
      {expired.Port,
       "Ошибка! Не удалось подключиться к сервису\nЗащищённое соединение (HTTPS) с сервисом не установлено, данные "
       "не отправлены: срок действия сертификата сервиса истёк."},
      {good.Port, "Ок! Соединение прошло успешно"},
  };
  for (const auto& t : cases) {
    Dialogs.Recorder.Messages.clear();
    form.FillFrom(Kept);
    form.eAddr->setText("127.0.0.1");
    form.udPort->setValue(t.Port);
    form.gbUseProxy->setChecked(false);
    form.cbSecure->setChecked(true);
    form.eCAFile->setText(c.CaFile);
    form.JvSpeedButton2->click();
    ASSERT_EQ(Dialogs.Recorder.Messages.size(), 1u);
    EXPECT_EQ(Dialogs.Recorder.Messages[0].Text, t.Text);
    EXPECT_EQ(ServiceSettings(), Kept);
  }
  // The refused handshake let no request reach the expired service.
  EXPECT_EQ(expired.Service.RequestCount(), 0);

  Edit(
      [&](TServSettingsForm& f) {
        f.cbSecure->setChecked(true);
        f.eCAFile->setText(c.CaFile);
      },
      true);
  EXPECT_TRUE(ServiceSettings().ServiceSecure);
  EXPECT_EQ(ServiceSettings().ServiceCAFile, c.CaFile);
  // The scheme turns to https once Secure is set, while the kept host and port stay.
  EXPECT_EQ(Manager.BaseUrl(), "https://old.host:8000/");
  // Secure is saved as 1, with the CA file path on the line after it.
  EXPECT_TRUE(IniText().contains("Secure=1\nCAFile=" + c.CaFile)) << IniText().toStdString();
}
