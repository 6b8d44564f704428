/*
 * Tests the shell's school login: the conversions between names and logins, the login dialog
 * working against a running demo service and a store, and a full main-window start through the
 * login step. LoginTest builds on ShippedStoreWithRequests, starts a TRunningDemo in a temporary
 * folder for each test and points the request manager at its port. Each test therefore sees a
 * store, empty or seeded, and a live service. Message boxes go to a recorder that replays scripted
 * answers. LoginStartupTest instead writes the service settings to a file that the main form must
 * read, then runs the event loop until the deferred login step sets LoginDone.
 */
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTimer>

#include "ExchangeTestSupport.h"
#include "ShellTestSupport.h"
#include "TestDoubles.h"
#include "catalogue/uStringRoutines.h"
#include "exchange/wServSettings.h"
#include "grid/wGridFrame.h"
#include "pages/wCommonPageFrame.h"
#include "platform/uDialogs.h"
#include "platform/uLog.h"
#include "shell/uLogin.h"
#include "shell/wLoginForm.h"
#include "shell/wMainForm.h"

namespace {
// This is the caption of school scid_5081. After a school is fetched, both the list entries and
// the stored caption are compared against it.
const QString kSchoolCaption = QStringLiteral("МБОУ «Школа № 17»");
// This is the exact confirmation text for that school. Each line break is a line feed followed by
// a carriage return, in that order, which NewLoginIsFetchedStoredAndRemembered checks by position.
const QString kQuestion = QStringLiteral("Выбрана школа\n\rМБОУ «Школа № 17»\n\rПродолжить работу с выбранной школой?");
}  // namespace

// LoginToName replaces every sch with scid_ in any case, so ScH1sch2 becomes scid_1scid_2. Text
// without sch, including the empty login, passes through unchanged.
TEST(LoginNames, ReplacementsIgnoreCaseAndTakeEveryOccurrence) {
  const struct {
    const char* login;
    const char* name;
  } toName[] = {
      {"sch5081", "scid_5081"}, {"SCH123", "scid_123"}, {"ScH1sch2", "scid_1scid_2"}, {"5081", "5081"}, {"", ""}};
  // Streaming the login into the failure message makes a failing row name its input.
  for (const auto& c : toName) EXPECT_EQ(LoginToName(c.login), c.name) << c.login;
  const struct {
    const char* name;
    const char* login;
  } toLogin[] = {{"scid_5081", "sch5081"}, {"SCID_7", "sch7"}, {"scid_1scid_2", "sch1sch2"}, {"cls_1a", "cls_1a"}};
  // SCID_7 shows that the reverse replacement also ignores case. cls_1a contains no scid_, so it
  // comes back unchanged.
  for (const auto& c : toLogin) EXPECT_EQ(NameToLogin(c.name), c.login) << c.name;
  // The empty password still gets a fixed 32-character sign. A fresh database relies on this to
  // log in a school that has no password.
  EXPECT_EQ(PasswordSign(""), "d47674ac2c7e54972b55dccb0338e717");
  EXPECT_EQ(PasswordSign("kolokol17"), Md5Hex("kolokol17"));
  EXPECT_EQ(PasswordSign("kolokol17").size(), 32);
}

// The base class supplies Store, Requests, OpenStore and the object helpers. SetUp adds a demo
// service on top, and TearDown stops that service before the base cleans up.
class LoginTest : public ShippedStoreWithRequests {
 protected:
  void SetUp() override {
    ShippedStoreWithRequests::SetUp();
    // The demo keeps its data in this test's own temporary folder.
    Demo = std::make_unique<TRunningDemo>(ServiceData.Path());
    PointRequestsAt(Demo->Port);
  }
  void TearDown() override {
    // The demo is stopped before the base fixture's store and request manager are torn down.
    Demo.reset();
    ShippedStoreWithRequests::TearDown();
  }
  // Creates a school that appears in the list: an objects.EduObject with the scid_ name and the
  // caption shown in the combo box.
  TDObject* AddSchool(const QString& name, const QString& caption) {
    return AddObject("objects.EduObject", name, {{"caption", caption}});
  }
  const std::vector<TRecordingDialogs::TRecord>& Messages() const { return Dialogs.Recorder.Messages; }
  // The school objects of the database as a fresh start would read them.
  int StoredSchools() {
    // Reopening first means the count comes from a new read of the database, not from objects held
    // in memory.
    OpenStore();
    return static_cast<int>(Class("objects.EduObject")->Objects().size());
  }

  TTempFolder ServiceData;
  TServiceSettingsScope Settings;
  // Routes message boxes to Dialogs.Recorder. Shown texts collect in Messages, and each question
  // takes the next entry of Answers.
  TDialogsRecorderScope Dialogs;
  std::unique_ptr<TRunningDemo> Demo;
};

// A stored school whose sign is in the environment logs in from local data alone. Prepare lists
// every stored school by caption, presets the one named in the school variable, and puts the
// stored sign in the password field.
TEST_F(LoginTest, KnownSchoolLogsInWithoutAnyRequest) {
  TDObject* first = AddSchool("scid_5081", kSchoolCaption);
  TDObject* second = AddSchool("scid_77", "Гимназия № 77");
  Store->SetEnv("school", "scid_5081");
  Store->SetEnv("schoolsgn", Md5Hex("kolokol17"));

  TLoginForm form;
  form.Prepare();
  ASSERT_EQ(form.cbLogin->count(), 2);
  EXPECT_EQ(form.cbLogin->itemText(0), kSchoolCaption);
  EXPECT_EQ(form.cbLogin->itemText(1), "Гимназия № 77");
  EXPECT_EQ(form.eLogin->text(), "sch5081");
  // The field holds the sign itself, not the password. Pressing OK writes this sign back
  // unchanged, not a sign of it.
  EXPECT_EQ(form.ePass->text(), Md5Hex("kolokol17"));
  EXPECT_EQ(form.cbLogin->currentIndex(), 0);
  form.show();
  SaveScreenshot(&form, "login_dialog");

  // Pressing "Войти" at once writes both values again and ends the dialog.
  Store->SetEnv("school", "");
  // Both variables are cleared first, so the checks after the click prove that OK writes them
  // rather than that they survived.
  Store->SetEnv("schoolsgn", "");
  form.btOk->click();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(App().CurrentSchool, first);
  EXPECT_EQ(Store->GetEnv("school"), "scid_5081");
  EXPECT_EQ(Store->GetEnv("schoolsgn"), Md5Hex("kolokol17"));
  EXPECT_TRUE(Messages().empty());
  // No URL was requested at all, because a known school needs no service call.
  EXPECT_TRUE(Requests->LastUrl().isEmpty()) << Requests->LastUrl();

  // The operator picks the other school: the login follows, the password empties.
  TLoginForm again;
  again.Prepare();
  again.cbLogin->setCurrentIndex(1);
  // The handler is called directly after the index changes. It derives the login from the school
  // name (scid_77 gives sch77) and empties the password, because the stored sign belongs to the
  // other school.
  again.cbLoginChange();
  EXPECT_EQ(again.eLogin->text(), "sch77");
  EXPECT_TRUE(again.ePass->text().isEmpty());
  again.btOk->click();
  EXPECT_EQ(again.result(), QDialog::Accepted);
  EXPECT_EQ(App().CurrentSchool, second);
  EXPECT_EQ(Store->GetEnv("school"), "scid_77");
  // Again no request is made: the picked school is stored, and OK accepts it with an empty
  // password field.
  EXPECT_TRUE(Requests->LastUrl().isEmpty()) << Requests->LastUrl();
}

// Typing in the login field selects the combo entry whose school maps to that login, compared
// without case. A login that matches no listed school, including the empty one, sets the index to
// -1.
TEST_F(LoginTest, TypedLoginSelectsTheListedSchoolWhateverTheCase) {
  AddSchool("scid_123", "Школа 123");
  AddSchool("scid_5081", kSchoolCaption);
  // Only EduObject schools are listed, so no typed login can select this object.
  AddObject("objects.EduClass", "sch_cls", {{"caption", "1А"}});  // an object, but not a listed school
  TLoginForm form;
  form.Prepare();
  EXPECT_EQ(form.cbLogin->currentIndex(), -1);  // nothing stored in the environment
  const struct {
    const char* typed;
    int entry;
  } cases[] = {{"SCH123", 0}, {"sch5081", 1}, {"sch999", -1}, {"Sch123", 0}, {"_cls", -1}, {"", -1}};
  for (const auto& c : cases) {
    // The same form is reused for every case, so the index must also fall back to -1 after an
    // earlier match, as sch999 does after sch5081.
    form.eLogin->setText(c.typed);
    EXPECT_EQ(form.cbLogin->currentIndex(), c.entry) << c.typed;
  }
  // FindByLogin performs the same case-blind lookup without the widgets and returns the stored
  // object.
  EXPECT_EQ(form.Logic.FindByLogin("SCH123"), Object("scid_123"));
}

// With no school stored, the combo is empty and shows a placeholder, and the password field stays
// enabled and masked for a first login.
TEST_F(LoginTest, EmptyListInvitesALogin) {
  TLoginForm form;
  form.Prepare();
  EXPECT_EQ(form.cbLogin->count(), 0);
  EXPECT_EQ(form.cbLogin->placeholderText(), "Введите логин школы");
  EXPECT_TRUE(form.eLogin->text().isEmpty());
  EXPECT_TRUE(form.ePass->isEnabled());
  EXPECT_EQ(form.ePass->echoMode(), QLineEdit::Password);
}

// An unknown login goes to the service. One Yes/No question follows, and on Yes the school is
// created from the service's data, becomes current, and has its name and sign written to the
// environment.
TEST_F(LoginTest, NewLoginIsFetchedStoredAndRemembered) {
  TLoginForm form;
  form.Prepare();
  form.eLogin->setText("SCH5081");
  // A typed password is signed, so the environment later holds Md5Hex of it rather than the text.
  form.ePass->setText("kolokol17");
  Dialogs.Recorder.Answers = {TMsgResult::Yes};
  form.btOk->click();

  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].Text, kQuestion);
  // The carriage return sits one position after the line feed, so the breaks are exactly a line
  // feed then a carriage return.
  EXPECT_EQ(Messages()[0].Text.indexOf(QChar(10)) + 1, Messages()[0].Text.indexOf(QChar(13)));
  EXPECT_EQ(Messages()[0].Caption, "Внимание!");
  EXPECT_EQ(Messages()[0].Buttons, TMsgButtons::YesNo);
  EXPECT_EQ(form.result(), QDialog::Accepted);
  ASSERT_NE(App().CurrentSchool, nullptr);
  EXPECT_EQ(App().CurrentSchool->Name, "scid_5081");
  EXPECT_EQ(App().CurrentSchool->Text("caption"), kSchoolCaption);
  EXPECT_EQ(Store->GetEnv("school"), "scid_5081");
  EXPECT_EQ(Store->GetEnv("schoolsgn"), Md5Hex("kolokol17"));

  // A later start finds the school in the database and presets it.
  App().CurrentSchool = nullptr;
  // Reopening the store stands for a later start, so the school must now come from the database.
  OpenStore();
  TDObject* stored = Object("scid_5081");
  ASSERT_NE(stored, nullptr);
  TLoginForm next;
  next.Prepare();
  ASSERT_EQ(next.cbLogin->count(), 1);
  EXPECT_EQ(next.cbLogin->itemText(0), kSchoolCaption);
  EXPECT_EQ(next.eLogin->text(), "sch5081");
  EXPECT_EQ(next.ePass->text(), Md5Hex("kolokol17"));
}

TEST_F(LoginTest, FreshDatabaseLogsInASchoolWithoutAPassword) {
  // Nothing stored, nothing typed in the password field: the demo's second
  // school answers only to the sign of the empty text.
  TLoginForm form;
  form.Prepare();
  // Prepare leaves the field empty because nothing is stored.
  ASSERT_TRUE(form.ePass->text().isEmpty());
  form.eLogin->setText("sch5082");
  Dialogs.Recorder.Answers = {TMsgResult::Yes};
  form.btOk->click();
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_TRUE(Messages()[0].Text.startsWith("Выбрана школа\n\r")) << Messages()[0].Text;
  EXPECT_EQ(form.result(), QDialog::Accepted);
  ASSERT_NE(App().CurrentSchool, nullptr);
  EXPECT_EQ(App().CurrentSchool->Name, "scid_5082");
  // The empty password is signed like any other and stored as that sign.
  EXPECT_EQ(Store->GetEnv("schoolsgn"), Md5Hex(""));
  // The sign reaches the service as the sign query parameter in the request URL.
  EXPECT_TRUE(Requests->LastUrl().contains("sign=" + Md5Hex(""))) << Requests->LastUrl();
}

// Answering No leaves the dialog open and no school current. The fetched school is still stored
// and listed, and only the environment stays empty.
TEST_F(LoginTest, DeclinedSchoolStaysStoredAndListedButNotChosen) {
  TLoginForm form;
  form.Prepare();
  form.eLogin->setText("sch5081");
  form.ePass->setText("kolokol17");
  Dialogs.Recorder.Answers = {TMsgResult::No};
  form.btOk->click();
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].Text, kQuestion);
  EXPECT_NE(form.result(), QDialog::Accepted);
  EXPECT_EQ(App().CurrentSchool, nullptr);
  ASSERT_EQ(form.cbLogin->count(), 1);
  EXPECT_EQ(form.cbLogin->itemText(0), kSchoolCaption);
  EXPECT_TRUE(Store->GetEnv("school").isEmpty());
  // One school in the reopened database shows that the school was written even though it was not
  // chosen.
  EXPECT_EQ(StoredSchools(), 1);
}

// Every failure shows one OK-only message and leaves the dialog open, with no school object and an
// untouched environment. Only Logic.Sign changes, to the sign of the typed password.
TEST_F(LoginTest, FailuresShowTheirMessageAndStoreNothing) {
  // A service that is up and accepts every login but describes no school.
  TTestServer noItem;
  noItem.Server.Get("/checkservice", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("<root>OK</root>", "text/xml");
  });
  noItem.Server.Get("/trylogin", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("<root>OK</root>", "text/xml");
  });
  noItem.Server.Get("/getschoolinfo", [](const httplib::Request& req, httplib::Response& res) {
    // scid_5082 gets a body that is not XML. Any other object gets a school element carrying only
    // its name.
    if (req.get_param_value("object") == "scid_5082")
      res.set_content("this is not XML", "text/xml");
    else
      res.set_content("<root><school name=\"scid_5081\"/></root>", "text/xml");
  });
  noItem.Start();

  const struct {
    const char* what;
    int port;
    const char* password;
    const char* message;
  } cases[] = {
      {"wrong password", Demo->Port, "kolokol18", "Не удается найти школу по логину sch5081"},
      {"service unreachable", RefusedPort(), "kolokol17", "Не удается подключиться к сервису ВЕКТА"},
      {"answer without item", noItem.Port, "kolokol17", "Не удается прочитать данные по школе sch5081"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The recorder keeps everything shown during the test, so each case starts from an empty list.
    Dialogs.Recorder.Messages.clear();
    PointRequestsAt(c.port);
    TLoginForm form;
    form.Prepare();
    form.eLogin->setText("sch5081");
    form.ePass->setText(c.password);
    form.btOk->click();
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].Text, c.message);
    EXPECT_EQ(Messages()[0].Caption, "Внимание!");
    EXPECT_EQ(Messages()[0].Buttons, TMsgButtons::Ok);
    EXPECT_NE(form.result(), QDialog::Accepted);
    // The sign is computed before any request and stays on the logic even when the login fails.
    EXPECT_EQ(form.Logic.Sign, Md5Hex(c.password));
    EXPECT_TRUE(Store->GetEnv("school").isEmpty());
    EXPECT_TRUE(Store->GetEnv("schoolsgn").isEmpty());
    EXPECT_EQ(Object("scid_5081"), nullptr);
  }

  // School data that is not XML at all: the reading error is shown, the dialog stays.
  Dialogs.Recorder.Messages.clear();
  // The cases above moved the request target, so it is pointed explicitly at the fake service.
  PointRequestsAt(noItem.Port);
  TLoginForm form;
  form.Prepare();
  form.eLogin->setText("sch5082");
  // The password field is left empty, so the sign of the empty text is sent, which the fake
  // service accepts.
  form.btOk->click();
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_TRUE(Messages()[0].Text.startsWith("Ошибка разбора XML")) << Messages()[0].Text;
  EXPECT_EQ(Messages()[0].Caption, "Внимание!");
  EXPECT_NE(form.result(), QDialog::Accepted);
  EXPECT_TRUE(Store->GetEnv("school").isEmpty());
  // A parse failure leaves the reopened database without any school.
  EXPECT_EQ(StoredSchools(), 0);
}

// School data that is not XML: the operator reads a Russian sentence, the
// parser's own (English) words are in the log.
TEST_F(LoginTest, SchoolDataThatIsNoXmlIsToldInRussianAndLogged) {
  TTestServer noXml;
  // Both checks answer OK, so the login goes on to the school-data request.
  for (const char* path : {"/checkservice", "/trylogin"})
    noXml.Server.Get(
        path, [](const httplib::Request&, httplib::Response& res) { res.set_content("<root>OK</root>", "text/xml"); });
  noXml.Server.Get("/getschoolinfo", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("this is not XML", "text/xml");
  });
  noXml.Start();
  TTempFolder logFolder;
  // The log is opened before the click so the parser's message lands in this folder. It is closed
  // again before the file is read back.
  ASSERT_TRUE(OpenLogFile(logFolder.Path()));
  PointRequestsAt(noXml.Port);
  TLoginForm form;
  form.Prepare();
  form.eLogin->setText("sch5082");
  form.btOk->click();
  CloseLogFile();
  ASSERT_EQ(Messages().size(), 1u);
  // The operator sees only the Russian sentence with the line number.
  EXPECT_EQ(Messages()[0].Text, "Ошибка разбора XML (строка 1)");
  QFile log(logFolder.File(LogFileName()));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QString logged = QString::fromUtf8(log.readAll());
  // The log line appends the parser's own text after the message the operator saw.
  EXPECT_TRUE(logged.contains("talvex.shell: shown to the operator: Ошибка разбора XML (строка 1): Start tag expected"))
      << logged.toStdString();
  EXPECT_NE(form.result(), QDialog::Accepted);
}

// The button opens the service settings dialog modally, and a zero-delay timer answers it from
// inside that dialog's loop. Cancel leaves the address, port and request target as they were and
// writes no file. OK applies the edits to the global settings and the request manager and saves
// TALVSrv.ini in Folder.
TEST_F(LoginTest, ConnectionSettingsButtonEditsSavesAndRepointsTheService) {
  const struct {
    bool ok;
    const char* host;
    int port;
  } cases[] = {{false, "127.0.0.1", Demo->Port}, {true, "10.0.0.5", 8081}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ok);
    // Resetting on every pass makes the dialog always start from the demo's address.
    ServiceSettings().ServiceAddr = "127.0.0.1";
    ServiceSettings().ServicePort = Demo->Port;
    TLoginForm form;
    form.Prepare();
    // The timer only fires once the modal dialog's loop is running, when the dialog is the active
    // modal widget.
    QTimer::singleShot(0, [ok = c.ok] {
      auto* dialog = qobject_cast<TServSettingsForm*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->eAddr->text(), "127.0.0.1");  // filled from the current settings
      dialog->eAddr->setText("10.0.0.5");
      dialog->udPort->setValue(8081);
      (ok ? dialog->btOk : dialog->btCancel)->click();
    });
    // The click returns only after the dialog has closed, so the checks below see its outcome.
    form.btConnectionSettings->click();
    EXPECT_EQ(Requests->Host(), c.host);
    EXPECT_EQ(Requests->Port(), c.port);
    EXPECT_EQ(ServiceSettings().ServiceAddr, c.host);
    EXPECT_EQ(QFile::exists(Folder.File("TALVSrv.ini")), c.ok);
  }
  // Clearing the globals and then loading the saved file proves the values came from disk.
  ServiceSettings() = TServiceSettings();
  LoadServiceSettings(Folder.File("TALVSrv.ini"));
  EXPECT_EQ(ServiceSettings().ServiceAddr, "10.0.0.5");
  EXPECT_EQ(ServiceSettings().ServicePort, 8081);
}

// cbLoginChange empties the password field of a preset school. A login typed afterwards is then
// sent with the sign of the empty text, not the stored sign.
TEST_F(LoginTest, PickedSchoolThenNewLoginSendsTheSignOfTheEmptyPassword) {
  AddSchool("scid_5081", kSchoolCaption);
  Store->SetEnv("school", "scid_5081");
  Store->SetEnv("schoolsgn", Md5Hex("kolokol17"));
  TLoginForm form;
  form.Prepare();
  form.cbLogin->setCurrentIndex(0);
  form.cbLoginChange();             // the password field empties
  form.eLogin->setText("sch5082");  // the demo school without a password
  Dialogs.Recorder.Answers = {TMsgResult::Yes};
  form.btOk->click();
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_TRUE(Messages()[0].Text.startsWith("Выбрана школа\n\r")) << Messages()[0].Text;
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(Store->GetEnv("school"), "scid_5082");
  EXPECT_EQ(Store->GetEnv("schoolsgn"), Md5Hex(""));
}

TEST_F(LoginTest, UntouchedStoredSignIsSentForATypedLogin) {
  // The stored sign stands in the password field; a new login reuses it as it is.
  AddSchool("scid_77", "Гимназия № 77");
  Store->SetEnv("school", "scid_77");
  Store->SetEnv("schoolsgn", Md5Hex("kolokol17"));
  TLoginForm form;
  form.Prepare();
  // Only the login is typed, so the password field still holds the stored sign of scid_77.
  form.eLogin->setText("sch5081");
  Dialogs.Recorder.Answers = {TMsgResult::Yes};
  form.btOk->click();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(Store->GetEnv("school"), "scid_5081");
  EXPECT_EQ(Store->GetEnv("schoolsgn"), Md5Hex("kolokol17"));
  // The request carries that sign unchanged, not a sign of it.
  EXPECT_TRUE(Requests->LastUrl().contains("sign=" + Md5Hex("kolokol17"))) << Requests->LastUrl();
}

namespace {
// Picks a process of the catalogue without a dialog.
class TFirstProcessChooser : public IProcessChooser {
 public:
  // Always returns the first process with school year 2017, so the start-up never waits on a
  // chooser dialog.
  TProcessChoice Choose(QWidget*, const TProcessManager& processes) override { return {processes.Item(0), 2017}; }
};

// Acts on the login dialog once it is shown modally.
void WhenLoginShown(std::function<void(TLoginForm&)> act) {
  // The login dialog is opened later from the event loop, so a 5 ms timer polls for it. The timer
  // deletes itself once it has acted.
  auto* poll = new QTimer();
  QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
    auto* dialog = qobject_cast<TLoginForm*>(QApplication::activeModalWidget());
    // Until the login dialog is the active modal widget, a tick does nothing and polling
    // continues.
    if (!dialog) return;
    // The timer is stopped before act runs, so a click inside act that re-enters the event loop
    // cannot fire it again.
    poll->stop();
    poll->deleteLater();
    act(*dialog);
  });
  poll->start(5);
}

// Runs the event loop until the login step has run.
void RunUntil(const std::function<bool()>& done) {
  // Gives up after 60 seconds so that an unanswered dialog cannot hang the test. The caller then
  // checks done itself.
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 60000) QApplication::processEvents(QEventLoop::AllEvents, 20);
}
}  // namespace

// Covers whole program starts. The demo's address and port are saved to TALVSrv.ini in the
// application folder and the in-memory settings are cleared, so the main form has to read them
// from the file.
class LoginStartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    App().AppDir = Folder.Path();
    Demo = std::make_unique<TRunningDemo>(ServiceData.Path());
    ServiceSettings().ServiceAddr = "127.0.0.1";
    ServiceSettings().ServicePort = Demo->Port;
    SaveServiceSettings(Folder.File("TALVSrv.ini"));
    ServiceSettings() = TServiceSettings();  // the program reads them from the file
  }
  void TearDown() override { ResetAppGlobals(); }
  // One run of the program up to the end of the login step.
  void Start(TMainForm& form, std::function<void(TLoginForm&)> answer) {
    // The scripted chooser keeps Startup from showing the process dialog.
    form.SetProcessChooser(&Chooser);
    // The real LoginWithDialog runs, followed by LoginDone, so the test can tell when the step has
    // finished.
    form.SetLoginStep([this](TMainForm& mainForm) {
      LoginWithDialog(mainForm);
      LoginDone = true;
    });
    LoginDone = false;
    form.show();
    // Startup only queues the login step. The dialog appears once RunUntil drives the event loop,
    // which is why the watcher is set up before that.
    ASSERT_TRUE(form.Startup());
    WhenLoginShown(std::move(answer));
    RunUntil([this] { return LoginDone; });
    // This fails the test if the 60-second limit ran out before the step finished.
    ASSERT_TRUE(LoginDone);
  }

  TTempFolder Folder;
  TTempFolder ServiceData;
  TServiceSettingsScope Settings;
  TDialogsRecorderScope Dialogs;
  std::unique_ptr<TRunningDemo> Demo;
  TFirstProcessChooser Chooser;
  bool LoginDone = false;
};

// Cancel at the login hides the main window, builds no page and chooses no school. The request
// manager still exists, using the port from the file.
TEST_F(LoginStartupTest, CancelledLoginClosesTheMainWindow) {
  TMainForm form;
  Start(form, [](TLoginForm& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Вход в систему");
    dialog.btCancel->click();
  });
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.CommonPage, nullptr);  // no page is built
  EXPECT_EQ(App().CurrentSchool, nullptr);
  ASSERT_NE(App().RequestManager, nullptr);
  EXPECT_EQ(App().RequestManager->Port(), Demo->Port);  // from the settings file
  EXPECT_TRUE(Dialogs.Recorder.Messages.empty());
}

// The first start fetches a new school after one question. The second start presets that school
// from the database and accepts it with no question and no request.
TEST_F(LoginStartupTest, NewSchoolThenASecondStartPresetsItAndAsksNothing) {
  {
    TMainForm form;
    Dialogs.Recorder.Answers = {TMsgResult::Yes};
    Start(form, [](TLoginForm& dialog) {
      dialog.eLogin->setText("sch5081");
      dialog.ePass->setText("kolokol17");
      dialog.btOk->click();
    });
    EXPECT_TRUE(form.isVisible());
    // After a successful login the window shows the tab at index 1.
    EXPECT_EQ(form.tabsMain->currentIndex(), 1);
    ASSERT_NE(App().CurrentSchool, nullptr);
    EXPECT_EQ(App().CurrentSchool->Name, "scid_5081");
    EXPECT_EQ(Dialogs.Recorder.Messages.size(), 1u);
    // The school page is built and waits under its tab.
    ASSERT_NE(form.CommonPage, nullptr);
    EXPECT_FALSE(form.CommonPage->isVisible());
    // The common page is built but becomes visible only when its tab is selected.
    form.tabsMain->setCurrentIndex(0);
    EXPECT_TRUE(form.CommonPage->isVisible());
    EXPECT_EQ(form.CommonPage->SchoolGrid
                  ->GetValue(form.CommonPage->SchoolGrid->VirtualDGrid->Rows->GetItem(2),
                             form.CommonPage->SchoolGrid->VirtualDGrid->Cols->GetItem(1))
                  ->GetDisplayText(),
              kSchoolCaption);
    form.resize(1280, 800);
    SaveScreenshot(&form, "main_form_school_page");
  }
  // Destroying the first form clears the request manager and current school, so the second start
  // begins like a new run.
  EXPECT_EQ(App().RequestManager, nullptr);  // released with the window
  EXPECT_EQ(App().CurrentSchool, nullptr);
  Dialogs.Recorder.Messages.clear();
  TMainForm second;
  QString presetLogin;
  Start(second, [&presetLogin](TLoginForm& dialog) {
    presetLogin = dialog.eLogin->text();
    dialog.btOk->click();
  });
  EXPECT_EQ(presetLogin, "sch5081");
  EXPECT_EQ(second.tabsMain->currentIndex(), 1);
  ASSERT_NE(App().CurrentSchool, nullptr);
  EXPECT_EQ(App().CurrentSchool->Text("caption"), kSchoolCaption);
  // An empty last URL shows that the preset login needed no service call.
  EXPECT_TRUE(App().RequestManager->LastUrl().isEmpty()) << App().RequestManager->LastUrl();
  EXPECT_TRUE(Dialogs.Recorder.Messages.empty());
}

// The process's second form is pointed at a file the program lacks, from inside the dialog
// callback where the process manager already exists. The failing page step adds a second message
// after the question, the window stays on the school tab, and later steps such as the export page
// do not run.
TEST_F(LoginStartupTest, PageBuildingErrorIsShownAndTheWindowStaysOnTheSchoolPage) {
  TMainForm form;
  Dialogs.Recorder.Answers = {TMsgResult::Yes};
  Start(form, [](TLoginForm& dialog) {
    // A form of the process whose definition the program does not carry.
    App().ProcessManager->CurrentProcess->Forms[1]->FileName = QStringLiteral("forms\\missing.xml");
    dialog.eLogin->setText("sch5081");
    dialog.ePass->setText("kolokol17");
    dialog.btOk->click();
  });
  ASSERT_EQ(Dialogs.Recorder.Messages.size(), 2u);  // the school's question, then the error
  EXPECT_TRUE(Dialogs.Recorder.Messages[1].Text.contains("forms_missing_xml")) << Dialogs.Recorder.Messages[1].Text;
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.tabsMain->currentIndex(), 0);
  ASSERT_NE(form.CommonPage, nullptr);
  EXPECT_TRUE(form.CommonPage->isVisible());
  EXPECT_EQ(form.ExportPage, nullptr);  // the steps after the failing one did not run
  // Switching tabs afterwards goes on quietly.
  form.tabsMain->setCurrentIndex(2);
  form.tabsMain->setCurrentIndex(0);
  EXPECT_TRUE(form.CommonPage->isVisible());
  // Switching tabs afterwards adds no further message.
  EXPECT_EQ(Dialogs.Recorder.Messages.size(), 2u);
}
