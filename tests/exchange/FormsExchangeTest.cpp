/*
 * Tests the form exchange layer: sending form packages to a data service, asking which forms it
 * holds, exporting packages to a 7z archive, and the texts shown for the chosen class, period and
 * messages. Packages come from FormPackage and are wrapped as TPackageSource callbacks. Broken
 * gives a source that throws, which drives the packing-failure path. TScripted runs a local HTTP
 * server that answers by the last path segment and records every segment asked, so tests can check
 * which requests SendForms and CheckFormStates made. The fixture builds a class object and a
 * period list, which Context turns into the exchange context each call needs; Point must aim a
 * TRDataManager at a port before any call.
 */
#include <gtest/gtest.h>

#include <QDir>

#include <map>
#include <mutex>

#include "DemoRunner.h"
#include "ExchangeTestSupport.h"
#include "TestSupport.h"
#include "catalogue/uObjsManager.h"
#include "catalogue/uPeriodsManager.h"
#include "exchange/uFormsExchange.h"
#include "exchange/uServManager.h"
#include "exchange_formats/uExchangeArchive.h"
#include "exchange_formats/uExchangePackages.h"
#include "platform/uErrors.h"

namespace {
// Builds one form package holding the class object, one pupil, one value for that pupil and the
// relations between them. The defaults match the fixture's class id and April period, so a package
// made with them fits what Context() describes.
QByteArray FormPackage(const QString& form, const QString& cls = "cls_5081_1a",
                       const QString& period = "month_2018_4") {
  // The trailing members start empty and are filled below.
  TFormDataPackage p{"p_id2", form, cls, period, {}, {}, {}};
  p.Objects.push_back({cls, "objects.EduClass", {}});
  p.Objects.push_back({"std_5081_1a_01", "objects.EduStudent", {}});
  // The value uses the package's own period, so it falls inside the period the package is sent
  // for.
  p.Values.push_back({"ind_talvo_2.2.1.", "std_5081_1a_01", period, 1, "1"});
  // Must come after both pushes, because the relations are derived from whatever p.Objects holds
  // at this point.
  p.Relations = FormRelations(p.Objects, "is_student_of");
  return WriteFormDataPackage(p);
}

// The bytes are captured by value, so the source stays valid after the caller's array is gone, and
// each call returns the same bytes.
TPackageSource Source(const QByteArray& package) {
  return [package] { return package; };
}

// Throws only when called, so the exchange code meets the failure while pulling this form, after
// any earlier sources have been read.
TPackageSource Broken() {
  return []() -> QByteArray { throw EAppError("the form cannot be read"); };
}

// A service whose answers are scripted per request name; remembers the names asked.
class TScripted {
 public:
  // One handler serves GET and POST on every path. A name missing from Answers gets 404 with no
  // body, so an empty map behaves like a server where every request fails. Start runs last so both
  // routes are registered before any request can arrive.
  TScripted() {
    auto handler = [this](const httplib::Request& req, httplib::Response& res) {
      // Server threads run this handler while the test thread reads Asked through WasAsked, so
      // both sides take the same lock.
      std::lock_guard<std::mutex> lock(Mutex);
      // For "/x/getrdstates" this gives "getrdstates"; with no '/' at all, rfind returns npos,
      // npos + 1 wraps to 0, and the whole path is used.
      const std::string name = req.path.substr(req.path.rfind('/') + 1);
      Asked.push_back(name);
      const auto it = Answers.find(name);
      res.status = it == Answers.end() ? 404 : it->second.first;
      if (it != Answers.end()) res.set_content(it->second.second, "text/xml");
    };
    Server.Server.Get(".*", handler);
    Server.Server.Post(".*", handler);
    Server.Start();
  }
  // Reports whether any request, GET or POST, used this name; the send tests use it to learn
  // whether an upload was tried.
  bool WasAsked(const std::string& name) {
    std::lock_guard<std::mutex> lock(Mutex);
    return std::find(Asked.begin(), Asked.end(), name) != Asked.end();
  }
  // Request name mapped to (HTTP status, body); tests fill it before pointing a manager at the
  // port.
  std::map<std::string, std::pair<int, std::string>> Answers;
  TTestServer Server;

 private:
  std::mutex Mutex;
  std::vector<std::string> Asked;
};

// Members are built in declaration order, so Objects exists before EduClass and EduClass before
// Class, which refers to it; the order of these fields must be kept.
class FormsExchangeTest : public ::testing::Test {
 protected:
  FormsExchangeTest() : EduClass(&Objects, "objects.EduClass"), Class(&EduClass, 7, "cls_5081_1a") {}

  // Uses the fixed process id, the fixture's class and the April 2018 period. Tests copy it and
  // change one part, such as the period or a null class.
  TExchangeContext Context() { return {"p_id2", &Class, Periods.FindById("month_2018_4")}; }
  void Point(TRDataManager& manager, int port) {
    manager.SetHost("127.0.0.1");
    manager.SetPort(port);
  }
  // Each form starts at state 0 with no update time, the state that StateText shows as not loaded.
  static std::vector<TFormServiceState> Forms(std::initializer_list<const char*> names) {
    std::vector<TFormServiceState> forms;
    for (const char* name : names) forms.push_back({name, 0, {}});
    return forms;
  }

  TServiceSettingsScope Settings;
  TPeriodsManager Periods;
  TObjsManager Objects;
  TMClass EduClass;
  TDObject Class;
};

// A warning carrying the caption that every failure case below expects.
TExchangeMessage Attention(const char* text) { return {text, "Внимание!", TMsgKind::Warning}; }
}  // namespace

// -1 shows a dash, 0 not loaded and 1 loaded.
TEST(FormServiceStateTest, ColumnText) {
  const std::pair<int, const char*> cases[] = {{-1, "-"}, {0, "Данные не загружены"}, {1, "Данные загружены"}};
  for (const auto& [state, text] : cases) EXPECT_EQ((TFormServiceState{"talv_02", state, {}}).StateText(), text);
}

// Send two forms to the demo service, then ask which forms it holds.
TEST_F(FormsExchangeTest, SentFormsAreReportedLoaded) {
  // A real demo service, with its data kept in a temporary folder.
  TTempFolder data;
  TRunningDemo demo(data.Path());
  TRDataManager service;
  Point(service, demo.Port);

  // Both forms go in one call; success is an information message with no caption.
  EXPECT_EQ(SendForms(service, Context(), {Source(FormPackage("talv_02")), Source(FormPackage("talv_03"))}),
            (TExchangeMessage{"Данные успешно отправлены. Для проверки текущего статуса используйте кнопку "
                              "\"Проверить\".",
                              "", TMsgKind::Information}));

  // talv_01 was never sent, so it must stay at state 0 with an empty time, while the two sent
  // forms become loaded with a time.
  std::vector<TFormServiceState> forms = Forms({"talv_01", "talv_02", "talv_03"});
  // std::nullopt means no message to show, that is, the check succeeded.
  EXPECT_EQ(CheckFormStates(service, Context(), forms), std::nullopt);
  EXPECT_EQ(forms[0].StateText(), "Данные не загружены");
  EXPECT_EQ(forms[0].UpdateTime, "");
  for (int i : {1, 2}) {
    EXPECT_EQ(forms[i].StateText(), "Данные загружены");
    EXPECT_FALSE(forms[i].UpdateTime.isEmpty());
  }

  // Another period of the same class holds nothing.
  std::vector<TFormServiceState> other = Forms({"talv_02"});
  // Same class but the March period: the state is held per period, so nothing sent in April shows
  // here.
  TExchangeContext march = Context();
  march.Period = Periods.FindById("month_2018_3");
  EXPECT_EQ(CheckFormStates(service, march, other), std::nullopt);
  EXPECT_EQ(other[0].State, 0);
}

// Listed forms take the answer's state; unknown forms in the answer are
// ignored; forms the answer does not list keep theirs.
TEST_F(FormsExchangeTest, StatesAnswerUpdatesOnlyListedForms) {
  TScripted scripted;
  // The answer lists talv_02, talv_03 and talv_99, which is not among the forms asked about.
  scripted.Answers["getrdstates"] = {200,
                                     "<root><item formid=\"talv_02\" state=\"1\" update=\"12.04.2018 10:15\"/>"
                                     "<item formid=\"talv_03\" state=\"0\" update=\"11.04.2018 09:00\"/>"
                                     "<item formid=\"talv_99\" state=\"1\" update=\"01.01.2018\"/></root>"};
  TRDataManager service;
  Point(service, scripted.Server.Port);
  std::vector<TFormServiceState> forms = Forms({"talv_02", "talv_03", "talv_04"});
  // talv_03 starts loaded with a time, so the answer's state 0 visibly replaces it. The test
  // expects its time to become empty, even though the answer gives one.
  forms[1] = {"talv_03", 1, "10.04.2018"};
  // talv_04 is not in the answer and must keep -1. talv_99 must not be appended, which the size
  // check confirms.
  forms[2] = {"talv_04", -1, {}};
  EXPECT_EQ(CheckFormStates(service, Context(), forms), std::nullopt);
  EXPECT_EQ(forms[0].State, 1);
  EXPECT_EQ(forms[0].UpdateTime, "12.04.2018 10:15");
  EXPECT_EQ(forms[1].State, 0);
  EXPECT_EQ(forms[1].UpdateTime, "");
  EXPECT_EQ(forms[2].State, -1);
  EXPECT_EQ(forms.size(), 3u);
}

// Every failure comes back as a warning and leaves the form's earlier state and time unchanged.
TEST_F(FormsExchangeTest, StatesFailuresAreToldApartAndChangeNothing) {
  struct TCase {
    const char* Name;
    std::map<std::string, std::pair<int, std::string>> Answers;
    TExchangeMessage Expected;
  };
  // The message depends on which of checkservice and getrdstates answered and what they sent. An
  // empty map makes every request 404, just like a service that is down.
  const TCase cases[] = {
      {"service answers, states refused",
       {{"checkservice", {200, "<root/>"}}, {"getrdstates", {500, ""}}},
       Attention("Не удается получить текущий статус данных.")},
      {"states not xml",
       {{"checkservice", {200, "<root/>"}}, {"getrdstates", {200, "<html>"}}},
       Attention("Не удается получить текущий статус данных. Не верный ответ сервера\nОтвет сервера не является "
                 "документом XML. Начало ответа: «<html>».")},
      {"a proxy's page",
       {{"checkservice", {200, "<root/>"}}, {"getrdstates", {200, "<html>proxy error</html>"}}},
       Attention("Не удается получить текущий статус данных. Не верный ответ сервера\nОтвет сервера не является "
                 "ответом сервиса данных. Начало ответа: «<html>proxy error</html>».")},
      {"states refused, service answers not in XML",
       {{"checkservice", {200, "proxy error"}}, {"getrdstates", {500, ""}}},
       Attention("Отсутствует соединение с сервисом приема данных.\nОтвет сервера не является документом XML. "
                 "Начало ответа: «proxy error».")},
      {"service down", {}, Attention("Отсутствует соединение с сервисом приема данных.")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TScripted scripted;
    scripted.Answers = c.Answers;
    TRDataManager service;
    Point(service, scripted.Server.Port);
    std::vector<TFormServiceState> forms = {{"talv_02", 1, "12.04.2018"}};
    // Any exception counts as a failure: CheckFormStates must report problems as a message, never
    // by throwing.
    try {
      EXPECT_EQ(CheckFormStates(service, Context(), forms), c.Expected);
    } catch (const std::exception& error) {
      ADD_FAILURE() << "raised: " << error.what();
    }
    EXPECT_EQ(forms[0].State, 1);
    EXPECT_EQ(forms[0].UpdateTime, "12.04.2018");
  }
  // A port that refuses connections must give the same message as the server that answers 404 to
  // everything.
  TRDataManager unreachable;
  Point(unreachable, RefusedPort());
  std::vector<TFormServiceState> forms = Forms({"talv_02"});
  EXPECT_EQ(CheckFormStates(unreachable, Context(), forms),
            Attention("Отсутствует соединение с сервисом приема данных."));
}

TEST_F(FormsExchangeTest, SendFailuresAreToldApart) {
  const std::pair<int, std::string> serviceUp{200, "<root/>"};
  struct TCase {
    const char* Name;
    bool HasContext;
    std::map<std::string, std::pair<int, std::string>> Answers;
    std::vector<TPackageSource> Forms;
    TExchangeMessage Expected;
    // Whether setrdata must have been requested by the end of the case.
    bool Uploads;
  };
  // The case "a package cannot be built" scripts setrdata to succeed yet expects it never to be
  // asked. So every source is read before the upload, and one throw stops the whole send. Only
  // "upload refused" reaches setrdata.
  const TCase cases[] = {
      {"no class or period",
       false,
       {{"checkservice", serviceUp}},
       {Source(FormPackage("talv_02"))},
       {"Для выгрузки данных, необходимо выбрать учебный класс и период в закладке \"Образовательные результаты\"", "",
        TMsgKind::Warning},
       false},
      {"service down",
       true,
       {},
       {Source(FormPackage("talv_02"))},
       Attention("Отсутствует соединение с сервисом приема данных."),
       false},
      {"service answers not in XML",
       true,
       {{"checkservice", {200, "proxy error"}}},
       {Source(FormPackage("talv_02"))},
       Attention("Отсутствует соединение с сервисом приема данных.\nОтвет сервера не является документом XML. "
                 "Начало ответа: «proxy error»."),
       false},
      {"service answers nothing",
       true,
       {{"checkservice", {200, ""}}},
       {Source(FormPackage("talv_02"))},
       Attention("Отсутствует соединение с сервисом приема данных.\nСервер вернул пустой ответ."),
       false},
      {"no form checked", true, {{"checkservice", serviceUp}}, {}, Attention("Не выбраны данные для отправки."), false},
      {"a package cannot be built",
       true,
       {{"checkservice", serviceUp}, {"setrdata", {200, "<root>OK</root>"}}},
       {Source(FormPackage("talv_02")), Broken()},
       {"Не удалось запаковать архив. Повторите попытку", "Внимание!", TMsgKind::Error},
       false},
      {"upload refused",
       true,
       {{"checkservice", serviceUp}, {"setrdata", {500, ""}}},
       {Source(FormPackage("talv_02"))},
       Attention("Не удалось отправить данные, свяжитесь с системным администратором или повторите пыпытку позже"),
       true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TScripted scripted;
    scripted.Answers = c.Answers;
    TRDataManager service;
    Point(service, scripted.Server.Port);
    TExchangeContext context = Context();
    // Only the class is cleared and the period stays set; that alone must bring the
    // choose-class-and-period warning, with no caption.
    if (!c.HasContext) context.Class = nullptr;
    try {
      EXPECT_EQ(SendForms(service, context, c.Forms), c.Expected);
    } catch (const std::exception& error) {
      ADD_FAILURE() << "raised: " << error.what();
    }
    EXPECT_EQ(scripted.WasAsked("setrdata"), c.Uploads);
  }
}

TEST_F(FormsExchangeTest, ExportWritesOnlyWholeArchives) {
  TTempFolder folder;
  const QString file = folder.File("forms.7z");
  const QByteArray first = FormPackage("talv_02");
  const QByteArray second = FormPackage("talv_03");
  const TExchangeMessage written{"Данные выгружены в файл " + QDir::toNativeSeparators(file), "",
                                 TMsgKind::Information};
  // The success message holds the path with native separators.
  EXPECT_EQ(ExportForms(file, {Source(first), Source(second)}), written);
  int code = -1;
  // The external 7zz test command must exit with 0; code starts at -1 so a run that never sets it
  // fails.
  RunProgram("7zz", {"t", file}, &code);
  EXPECT_EQ(code, 0);
  std::vector<std::pair<QString, QByteArray>> entries;
  ASSERT_TRUE(ReadExchangeArchiveFile(file, [&](const QString& name, const QByteArray& data) {
    entries.emplace_back(name, data);
    return true;
  }));
  ASSERT_EQ(entries.size(), 2u);
  // Entries are named by their position in the source list, and each holds the package bytes
  // unchanged.
  EXPECT_EQ(entries[0], std::make_pair(QString("..\\Stream0.xml"), first));
  EXPECT_EQ(entries[1], std::make_pair(QString("..\\Stream1.xml"), second));

  // A form that cannot be built leaves the earlier file as it was.
  const QByteArray before = ReadFileBytes(file);
  const TExchangeMessage failed{"Не удалось запаковать архив. Повторите попытку", "Внимание!", TMsgKind::Error};
  EXPECT_EQ(ExportForms(file, {Source(first), Broken()}), failed);
  EXPECT_EQ(ReadFileBytes(file), before);
  // A folder that does not exist.
  EXPECT_EQ(ExportForms(folder.File("missing/forms.7z"), {Source(first)}), failed);
  // Nothing checked: nothing written.
  EXPECT_EQ(ExportForms(folder.File("none.7z"), {}), std::nullopt);
  EXPECT_FALSE(QFile::exists(folder.File("none.7z")));
}

TEST_F(FormsExchangeTest, SelectedParameterTexts) {
  EduClass.Header.AddField("code", "Код класса", 20, "string");
  EduClass.Header.AddField("caption", "Класс", 50, "string");
  // The fields are added to the header first; SyncWithHeader gives the object those fields before
  // FieldByName looks them up.
  Class.SyncWithHeader();
  Class.FieldByName("code")->SetValue("2А");
  Class.FieldByName("caption")->SetValue("2 «А»");
  EXPECT_EQ(SelectedClassText(&Class), "2А\" (2 «А»)");
  // A null class and a null period each have their own placeholder text.
  EXPECT_EQ(SelectedClassText(nullptr), "Учебный класс не выбран");
  EXPECT_EQ(SelectedPeriodText(Periods.FindById("month_2018_4")), "Апрель 2018");
  EXPECT_EQ(SelectedPeriodText(nullptr), "Период не выбран");
}

// Both messages must be shown with the Ok button only, each keeping its own caption and kind.
TEST(ExchangeMessageTest, ShownWithOneOkButton) {
  TDialogsRecorderScope dialogs;
  ShowExchangeMessage({"Исмпорт завершен", "", TMsgKind::Information});
  // AttentionMessage gives the same caption and kind as the local Attention helper.
  ShowExchangeMessage(AttentionMessage("Не выбраны данные для отправки."));
  ASSERT_EQ(dialogs.Recorder.Messages.size(), 2u);
  const auto& first = dialogs.Recorder.Messages[0];
  EXPECT_EQ(first.Text, "Исмпорт завершен");
  EXPECT_EQ(first.Caption, "");
  EXPECT_EQ(first.Buttons, TMsgButtons::Ok);
  EXPECT_EQ(first.Kind, TMsgKind::Information);
  const auto& second = dialogs.Recorder.Messages[1];
  EXPECT_EQ(second.Text, "Не выбраны данные для отправки.");
  EXPECT_EQ(second.Caption, "Внимание!");
  EXPECT_EQ(second.Kind, TMsgKind::Warning);
}
