/*
 * Tests the school-lists exchange against the store fixture's store and school. It checks how
 * YearStartPeriod maps a period to the September that opens its school year. It checks how
 * ApplyClasses and ApplyPupils write classes and pupils with dated relations. It runs
 * UpdateSchoolLists end to end, once against the demo service and once against a scripted local
 * HTTP server. The scripted server picks its answer by the last path segment of each request, so
 * each case can script checkversion, checkservice, getclsslist and getstdslist separately and then
 * check how many requests arrived. Relation rows are compared as "start-end" date strings.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <mutex>

#include "DemoRunner.h"
#include "ExchangeTestSupport.h"
#include "StoreFixture.h"
#include "exchange/uSchoolLists.h"
#include "exchange/uServManager.h"

namespace {
// End date the tests expect on a relation that is still open, compared literally as the second
// half of a "start-end" row.
const QString kOpen = "01.01.1900";

// Builds one class-list entry: the second value is the caption's first character plus "X" (caption
// "1 А" gives "1X"), the school code is the one the class's school field is later expected to
// hold, and the teacher code is "t_" plus the name.
TCLSItem ClassItem(const QString& name, const QString& caption) {
  return {name, caption.left(1) + "X", caption, "scid_5081", "t_" + name};
}

// A service whose answers are scripted per request name; counts requests.
class TPathService {
 public:
  // The handler looks answers up when a request arrives, so Answers filled in after construction,
  // or changed between updates, are what the next request sees.
  TPathService() {
    Server.Server.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(Mutex);
      ++Requests;
      // Takes the text after the last '/', e.g. "/x/getclsslist" gives "getclsslist"; a path with
      // no '/' makes rfind return npos, and npos + 1 wraps to 0, so the whole path is used.
      const std::string name = req.path.substr(req.path.rfind('/') + 1);
      const auto it = Answers.find(name);
      // An unscripted request name gets a bare 404; it has already been counted, so tests that
      // expect no traffic at all still see it.
      if (it == Answers.end()) {
        res.status = 404;
        return;
      }
      res.status = it->second.first;
      res.set_content(it->second.second, "text/xml");
    });
    Server.Start();
  }
  // Read under the same lock the handler takes while counting.
  int RequestCount() {
    std::lock_guard<std::mutex> lock(Mutex);
    return Requests;
  }
  // Public so each test scripts it directly: request name maps to HTTP status and body.
  std::map<std::string, std::pair<int, std::string>> Answers;  // request name -> status, body
  TTestServer Server;

 private:
  std::mutex Mutex;
  int Requests = 0;
};

// A one-class list whose caption "1 X" reappears in the pupil-failure messages; the cut-off case
// sends its first 120 bytes and expects the first 100 quoted with an ellipsis.
const char* const kOneClass =
    "<?xml version=\"1.0\" encoding=\"windows-1251\"?><root><item name=\"cls_x\" class=\"objects.EduClass\">"
    "<attribute name=\"caption\" value=\"1 X\"/></item></root>";
}  // namespace

// September to December map to their own year's September, January to August to the previous one
// (month_2017_8 gives month_2016_9); year_2018, quarter_2018_2 and halfyear_2018_1 give
// month_2017_9, and null gives null.
TEST(YearStartPeriodTest, SeptemberThatStartsTheSchoolYear) {
  TPeriodsManager periods;
  const std::pair<const char*, const char*> cases[] = {
      {"month_2018_4", "month_2017_9"},  {"month_2017_9", "month_2017_9"},   {"month_2018_1", "month_2017_9"},
      {"month_2017_12", "month_2017_9"}, {"month_2017_10", "month_2017_9"},  {"month_2017_8", "month_2016_9"},
      {"year_2018", "month_2017_9"},     {"quarter_2018_2", "month_2017_9"}, {"halfyear_2018_1", "month_2017_9"},
  };
  for (const auto& [period, expected] : cases) {
    SCOPED_TRACE(period);
    const TPeriodRecord* start = YearStartPeriod(periods.FindById(period));
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->Id, expected);
  }
  EXPECT_EQ(YearStartPeriod(nullptr), nullptr);
}

// A period that reaches into the autumn (a fourth or third quarter, a second
// half-year) belongs to the school year that starts that September.
TEST(YearStartPeriodTest, PeriodsReachingIntoTheAutumnStartThatSeptember) {
  TPeriodsManager periods;
  // quarter_2018_1 and month_2018_7 still fall in the year opened by month_2017_9, while
  // month_2018_11 and the later quarters and half-year open month_2018_9.
  const std::pair<const char*, const char*> cases[] = {
      {"quarter_2018_4", "month_2018_9"}, {"quarter_2018_3", "month_2018_9"}, {"halfyear_2018_2", "month_2018_9"},
      {"quarter_2018_1", "month_2017_9"}, {"month_2018_7", "month_2017_9"},   {"month_2018_11", "month_2018_9"},
  };
  for (const auto& [period, expected] : cases) {
    SCOPED_TRACE(period);
    const TPeriodRecord* start = YearStartPeriod(periods.FindById(period));
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->Id, expected);
  }
}

class SchoolListsTest : public ExchangeStoreFixture {
 protected:
  // Every context shares the fixture's store and school; only the period, looked up by id, differs
  // between calls.
  TSchoolListsContext Context(const char* period) { return {Store.get(), School, Period(period)}; }
};

TEST_F(SchoolListsTest, NewClassesStartWithTheSchoolYearOfThePeriod) {
  const std::pair<const char*, const char*> cases[] = {{"month_2018_4", "01.09.2017"},
                                                       {"month_2017_9", "01.09.2017"},
                                                       {"month_2017_11", "01.09.2017"},
                                                       {"month_2019_3", "01.09.2018"}};
  // Numbering gives each case a fresh class, so the relation checked was made by that case's
  // period and not by an earlier one.
  int n = 0;
  for (const auto& [period, start] : cases) {
    SCOPED_TRACE(period);
    const QString name = "cls_new_" + QString::number(++n);
    EXPECT_TRUE(ApplyClasses(Context(period), {ClassItem(name, "1 А")}));
    // A new class's relation starts on the first of September of the period's school year:
    // month_2019_3 gives 01.09.2018.
    EXPECT_EQ(RelationRows("is_class_of", Object(name), School), QStringList{start + ("-" + kOpen)});
  }
}

TEST_F(SchoolListsTest, ListedClassesAreRewrittenAndMissingOnesEnd) {
  const TSchoolListsContext april = Context("month_2018_4");
  ASSERT_TRUE(ApplyClasses(april, {ClassItem("cls_a", "1 А"), ClassItem("cls_b", "1 Б")}));
  TDObject* a = Object("cls_a");
  TDObject* b = Object("cls_b");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);

  // "cls_b" is still listed with new texts, "cls_a" is gone, "cls_c" is new.
  TCLSItem renamed = ClassItem("cls_b", "1 Б (новый)");
  renamed.TeacherCode = "t_other";
  // The return value is true here because the list differs from what is stored: cls_b's texts
  // change, cls_a is missing and cls_c is new.
  EXPECT_TRUE(ApplyClasses(april, {renamed, ClassItem("cls_c", "1 В")}));
  // A class missing from the list is ended on 31.08.2017, the day before the year's start, rather
  // than deleted.
  EXPECT_EQ(RelationRows("is_class_of", a, School), QStringList{"01.09.2017-31.08.2017"});
  EXPECT_EQ(RelationRows("is_class_of", b, School), QStringList{"01.09.2017-" + kOpen});
  EXPECT_EQ(RelationRows("is_class_of", Object("cls_c"), School), QStringList{"01.09.2017-" + kOpen});
  EXPECT_EQ(b->Text("caption"), "1 Б (новый)");
  EXPECT_EQ(b->Text("teachercode"), "t_other");
  EXPECT_EQ(b->FieldByName("school")->Value.toString(), "scid_5081");

  // What the store holds, read back by a fresh start.
  Open();
  b = Object("cls_b");
  ASSERT_NE(b, nullptr);
  b->MetaClass->LoadAllAttributes();
  EXPECT_EQ(b->Text("caption"), "1 Б (новый)");
  EXPECT_EQ(b->Text("teachercode"), "t_other");

  // The same list once more: nothing new, nothing ended, no extra rows.
  const int rows = RelationCount();
  // Applying an unchanged list returns false and adds no relation rows, so a repeated update
  // leaves no duplicates.
  EXPECT_FALSE(ApplyClasses(Context("month_2018_4"), {renamed, ClassItem("cls_c", "1 В")}));
  EXPECT_EQ(RelationCount(), rows);
}

TEST_F(SchoolListsTest, PupilsFollowTheirClass) {
  const TSchoolListsContext april = Context("month_2018_4");
  ASSERT_TRUE(ApplyClasses(april, {ClassItem("cls_a", "1 А")}));
  TDObject* cls = Object("cls_a");
  // The apostrophe in the first caption must come back unchanged, as the check below shows.
  const std::vector<TTSDItem> pupils = {{"std_1", "1", "c1", "O'Neil Анна", "1", "3", "2010"},
                                        {"std_2", "2", "c2", "Петров Иван", "2", "12", "2009"}};
  EXPECT_TRUE(ApplyPupils(april, cls, pupils));
  TDObject* first = Object("std_1");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Text("caption"), "O'Neil Анна");
  EXPECT_EQ(first->FieldByName("idx")->Value.toInt(), 1);
  EXPECT_EQ(first->FieldByName("sex")->Value.toInt(), 1);
  EXPECT_EQ(first->FieldByName("year_of_birth")->Value.toInt(), 2010);
  EXPECT_EQ(RelationRows("is_student_of", first, cls), QStringList{"01.09.2017-" + kOpen});

  // The second pupil leaves the class.
  EXPECT_TRUE(ApplyPupils(april, cls, {pupils[0]}));
  EXPECT_EQ(RelationRows("is_student_of", Object("std_2"), cls), QStringList{"01.09.2017-31.08.2017"});
  EXPECT_EQ(RelationRows("is_student_of", first, cls), QStringList{"01.09.2017-" + kOpen});
}

// The whole update against the demo service.
TEST_F(SchoolListsTest, UpdateFromTheDemoServiceTwiceGivesTheSameLists) {
  TTempFolder data;
  // The demo service runs from a temporary data folder; the settings scope keeps this test's host
  // and port settings from outlasting it.
  TRunningDemo demo(data.Path());
  TServiceSettingsScope settings;
  TRDataManager service;
  service.SetHost("127.0.0.1");
  service.SetPort(demo.Port);

  const TSchoolListsResult first = UpdateSchoolLists(service, Context("month_2018_4"), "April_2018");
  EXPECT_TRUE(first.Done);
  // The first run creates classes, so it reports that a restart may be needed; the second run
  // creates nothing and drops that line.
  EXPECT_TRUE(first.RestartNeeded);
  EXPECT_EQ(first.Messages, (TExchangeMessages{{"Обновление данных завершено\nМожет потребоваться перезапуск программы",
                                                "Внимание", TMsgKind::Information}}));

  const TDemoFixtures fixtures = LoadDemoFixtures(TALVEX_DEMO_FIXTURES);
  const TDemoSchool* school = fixtures.FindSchool("scid_5081");
  ASSERT_NE(school, nullptr);
  ASSERT_FALSE(school->Classes.empty());
  for (const TDemoClass& demoClass : school->Classes) {
    SCOPED_TRACE(demoClass.Name.toStdString());
    TDObject* cls = Object(demoClass.Name);
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(RelationRows("is_class_of", cls, School), QStringList{"01.09.2017-" + kOpen});
    const std::vector<TDObject*> members = Store->GetRelated("is_student_of", cls);
    EXPECT_EQ(members.size(), demoClass.Pupils.size());
    for (const TDemoObject& pupil : demoClass.Pupils) {
      TDObject* object = Object(pupil.Name);
      ASSERT_NE(object, nullptr) << pupil.Name.toStdString();
      EXPECT_EQ(RelationRows("is_student_of", object, cls), QStringList{"01.09.2017-" + kOpen});
      // Only caption and code are compared against the fixtures; other pupil attributes are not
      // checked here.
      for (const auto& [attribute, value] : pupil.Attributes)
        if (attribute == "caption" || attribute == "code") {
          EXPECT_EQ(object->Text(attribute), value) << attribute.toStdString();
        }
    }
  }

  const int rows = RelationCount();
  const int objects = Count("select count(*) as N from TB_OBJECTS");
  const TSchoolListsResult second = UpdateSchoolLists(service, Context("month_2018_4"), "April_2018");
  EXPECT_FALSE(second.RestartNeeded);
  EXPECT_EQ(second.Messages, (TExchangeMessages{{"Обновление данных завершено", "Внимание", TMsgKind::Information}}));
  // Equal relation and object counts after the second run show that the update does not duplicate
  // rows or objects.
  EXPECT_EQ(RelationCount(), rows);
  EXPECT_EQ(Count("select count(*) as N from TB_OBJECTS"), objects);
}

TEST_F(SchoolListsTest, WithoutAPeriodNothingIsAskedOrChanged) {
  TPathService service;
  TServiceSettingsScope settings;
  TRDataManager manager;
  manager.SetHost("127.0.0.1");
  manager.SetPort(service.Server.Port);
  const int rows = RelationCount();
  // With no period, the update stops with the choose-a-period warning before any request, as the
  // zero request count confirms.
  const TSchoolListsResult result = UpdateSchoolLists(manager, {Store.get(), School, nullptr}, "April_2018");
  EXPECT_FALSE(result.Done);
  EXPECT_EQ(result.Messages, (TExchangeMessages{{kChoosePeriodFirst, "Внимание!", TMsgKind::Warning}}));
  EXPECT_EQ(service.RequestCount(), 0);
  EXPECT_EQ(RelationCount(), rows);
}

// Each failure has its own message, and none of them changes the store.
TEST_F(SchoolListsTest, FailuresAreToldApart) {
  const std::string ok = "<root>OK</root>";
  const std::string service = "<root/>";
  const std::string notXml = "<html>busy";
  using TAnswers = std::map<std::string, std::pair<int, std::string>>;
  struct TCase {
    const char* Name;
    TAnswers Answers;
    TExchangeMessages Expected;
  };
  // The store persists across the cases, so by "pupils not xml" the class from "pupils refused"
  // already exists; that is why only the first of the two reports that a restart may be needed.
  const TCase cases[] = {
      {"old version",
       {{"checkversion", {200, "<root>NO</root>"}}, {"checkservice", {200, service}}},
       {{"Версия ПО устарела, необходимо загрузить актуальную версию программы до обновления списка классов и "
         "учащихся",
         "Внимание", TMsgKind::Warning}}},
      {"classes refused",
       {{"checkversion", {200, ok}}, {"checkservice", {200, service}}, {"getclsslist", {500, ""}}},
       {{"Не удается получить список классов.", "Внимание!", TMsgKind::Warning}}},
      {"classes not xml",
       {{"checkversion", {200, ok}}, {"checkservice", {200, service}}, {"getclsslist", {200, notXml}}},
       {{"Не удается получить список классов. Не верный ответ сервера\nОтвет сервера не является документом XML. "
         "Начало ответа: «<html>busy».",
         "Внимание!", TMsgKind::Warning}}},
      {"classes cut off",
       {{"checkversion", {200, ok}},
        {"checkservice", {200, service}},
        {"getclsslist", {200, std::string(kOneClass).substr(0, 120)}}},
       {{"Не удается получить список классов. Не верный ответ сервера\nОтвет сервера оборван или поврежден. "
         "Начало ответа: «" +
             QString::fromUtf8(std::string(kOneClass).substr(0, 100)) + "…».",
         "Внимание!", TMsgKind::Warning}}},
      {"classes in a proxy's page",
       {{"checkversion", {200, ok}},
        {"checkservice", {200, service}},
        {"getclsslist", {200, "<html>proxy error</html>"}}},
       {{"Не удается получить список классов. Не верный ответ сервера\nОтвет сервера не является ответом сервиса "
         "данных. Начало ответа: «<html>proxy error</html>».",
         "Внимание!", TMsgKind::Warning}}},
      {"a proxy's page to everything",
       {{"checkversion", {200, "<html>proxy error</html>"}}, {"checkservice", {200, "<html>proxy error</html>"}}},
       {{"Отсутствует соединение с сервисом обмена данными.\nОтвет сервера не является ответом сервиса данных. "
         "Начало ответа: «<html>proxy error</html>».",
         "Внимание!", TMsgKind::Warning}}},
      {"version refused, service answers not in XML",
       {{"checkversion", {500, ""}}, {"checkservice", {200, "proxy error"}}},
       {{"Отсутствует соединение с сервисом обмена данными.\nОтвет сервера не является документом XML. Начало "
         "ответа: «proxy error».",
         "Внимание!", TMsgKind::Warning}}},
      {"pupils refused",
       {{"checkversion", {200, ok}},
        {"checkservice", {200, service}},
        {"getclsslist", {200, kOneClass}},
        {"getstdslist", {500, ""}}},
       {{"Не удается получить список учащихся класса \"1 X\".", "Внимание!", TMsgKind::Warning},
        {"Обновление данных завершено\nМожет потребоваться перезапуск программы", "Внимание", TMsgKind::Information}}},
      {"pupils not xml",
       {{"checkversion", {200, ok}},
        {"checkservice", {200, service}},
        {"getclsslist", {200, kOneClass}},
        {"getstdslist", {200, notXml}}},
       {{"Не удается получить список учащихся класса \"1 X\". Не верный ответ сервера\nОтвет сервера не является "
         "документом XML. Начало ответа: «<html>busy».",
         "Внимание!", TMsgKind::Warning},
        {"Обновление данных завершено", "Внимание", TMsgKind::Information}}},
  };
  // One settings scope covers every case; each case still gets its own scripted server and
  // manager, so answers and ports never carry over.
  TServiceSettingsScope settings;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TPathService scripted;
    scripted.Answers = c.Answers;
    TRDataManager manager;
    manager.SetHost("127.0.0.1");
    manager.SetPort(scripted.Server.Port);
    const int rows = RelationCount();
    TSchoolListsResult result;
    // Any exception fails the case; the default result's messages then fail the comparison as
    // well.
    try {
      result = UpdateSchoolLists(manager, Context("month_2018_4"), "April_2018");
    } catch (const std::exception& error) {
      ADD_FAILURE() << "raised: " << error.what();
    }
    EXPECT_EQ(result.Messages, c.Expected);
    // The pupil cases skip the relation-count check because the one-class list was applied before
    // the pupils were asked for.
    if (std::string(c.Name).starts_with("pupils")) continue;  // the class itself was applied
    EXPECT_EQ(RelationCount(), rows);
  }

  // No service at all.
  TRDataManager unreachable;
  unreachable.SetHost("127.0.0.1");
  // A port nothing listens on, so the connection fails and only the bare no-connection message is
  // expected.
  unreachable.SetPort(RefusedPort());
  const int rows = RelationCount();
  EXPECT_EQ(UpdateSchoolLists(unreachable, Context("month_2018_4"), "April_2018").Messages,
            (TExchangeMessages{{"Отсутствует соединение с сервисом обмена данными.", "Внимание!", TMsgKind::Warning}}));
  EXPECT_EQ(RelationCount(), rows);
}

// A pupil the store refuses (a name longer than any text column) stops the
// update with the store's error; a later update with a sound list completes.
TEST_F(SchoolListsTest, AStoreErrorStopsTheUpdateWithItsText) {
  // A 1500-character caption, longer than the store's text column; the error text must name the
  // limit 1024.
  const std::string pupils =
      "<root><item name=\"std_long\" class=\"objects.EduStudent\"><attribute name=\"caption\" "
      "value=\"" +
      std::string(1500, 'x') + "\"/></item></root>";
  TPathService scripted;
  scripted.Answers = {{"checkversion", {200, "<root>OK</root>"}},
                      {"checkservice", {200, "<root/>"}},
                      {"getclsslist", {200, kOneClass}},
                      {"getstdslist", {200, pupils}}};
  TServiceSettingsScope settings;
  TRDataManager manager;
  manager.SetHost("127.0.0.1");
  manager.SetPort(scripted.Server.Port);
  TSchoolListsResult result = UpdateSchoolLists(manager, Context("month_2018_4"), "April_2018");
  // A store error ends the update with exactly one Error-kind message and Done false, with no
  // completion message after it.
  EXPECT_FALSE(result.Done);
  ASSERT_EQ(result.Messages.size(), 1u);
  EXPECT_EQ(result.Messages[0].Caption, "Внимание!");
  EXPECT_EQ(result.Messages[0].Kind, TMsgKind::Error);
  EXPECT_TRUE(result.Messages[0].Text.contains("1024")) << result.Messages[0].Text;

  // Only the pupil answer changes on the running server; the class answers stay as scripted, and
  // the new pupil must join cls_x from the year's start.
  scripted.Answers["getstdslist"] = {200, "<root><item name=\"std_short\" class=\"objects.EduStudent\"/></root>"};
  result = UpdateSchoolLists(manager, Context("month_2018_4"), "April_2018");
  EXPECT_TRUE(result.Done);
  ASSERT_NE(Object("std_short"), nullptr);
  EXPECT_EQ(RelationRows("is_student_of", Object("std_short"), Object("cls_x")), QStringList{"01.09.2017-" + kOpen});
}

// The demo service speaks the program's class definitions: an attribute it
// sends under another name would be dropped without a word at login or on
// an update (the school's full name once was).
TEST_F(SchoolListsTest, DemoDataNamesOnlyFieldsOfTheClassDefinitions) {
  const TDemoFixtures fixtures = LoadDemoFixtures(TALVEX_DEMO_FIXTURES);
  ASSERT_FALSE(fixtures.Schools.empty());
  // Each attribute sent for a school, class or pupil must be a field of the matching class
  // definition, reported with the class, object and attribute name.
  const auto expectFields = [this](const char* className, const TDemoObject& object) {
    for (const auto& [name, value] : object.Attributes)
      EXPECT_NE(Class(className)->FieldDefinition(name), nullptr)
          << className << " " << object.Name.toStdString() << ": " << name.toStdString();
  };
  for (const TDemoSchool& school : fixtures.Schools) {
    expectFields("objects.EduObject", school);
    for (const TDemoClass& schoolClass : school.Classes) {
      expectFields("objects.EduClass", schoolClass);
      for (const TDemoObject& pupil : schoolClass.Pupils) expectFields("objects.EduStudent", pupil);
    }
  }
  const TDemoSchool* school = fixtures.FindSchool("scid_5081");
  ASSERT_NE(school, nullptr);
  // The school's full name must arrive under the field name "fullcaption", with the expected text
  // at its start.
  const auto full = std::find_if(school->Attributes.begin(), school->Attributes.end(),
                                 [](const auto& attribute) { return attribute.first == "fullcaption"; });
  ASSERT_NE(full, school->Attributes.end());
  EXPECT_TRUE(full->second.startsWith("Муниципальное бюджетное общеобразовательное учреждение"));
}
