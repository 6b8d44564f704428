/*
 * Exercises the domain store TTALVEXDB through StoreFixture. Open builds a new store or reopens
 * one, and startup loads class definitions, reference books, conditions, formulas and periods into
 * the App() managers. The tests then read objects, attributes, relations and environment values
 * back. Many tests set OnLogLine just around one call and reset it to nullptr afterwards, so that
 * only that call's logged SQL is counted. A second Open acts as a new program start and proves
 * what reached the database file rather than what stayed in memory.
 */
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <algorithm>

#include "StoreFixture.h"
#include "TestDoubles.h"
#include "catalogue/uCalcsManager.h"
#include "catalogue/uPeriodsManager.h"
#include "catalogue/uRefBookManager.h"
#include "platform/uClock.h"
#include "platform/uDialogs.h"
#include "platform/uXml.h"

using namespace Qt::Literals::StringLiterals;

// Checks the text forms used to put numbers, strings and dates into SQL. Numbers always use a dot
// whatever the default locale, quotes are doubled inside the quoted literal, and dates are written
// day.month.year.
TEST(StoreTexts, NumberAndDateForms) {
  // The default locale is saved and restored at the end; a failing EXPECT does not leave the test
  // early, so the restore always runs.
  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::Russian));  // a comma locale must not matter
  EXPECT_EQ(SqlNumberText(2.5), "2.5");
  EXPECT_EQ(SqlNumberText(3), "3");
  // Small magnitudes switch to an exponent with a capital E and no padding, unlike
  // SqlScientificText below.
  EXPECT_EQ(SqlNumberText(1e-6), "1E-6");
  EXPECT_EQ(SqlNumberText(-0.125), "-0.125");
  // A third is cut to 15 significant digits.
  EXPECT_EQ(SqlNumberText(1.0 / 3), "0.333333333333333");
  // The scientific form has a fixed width: a space or minus for the sign, one digit, 14 decimals
  // and a signed four-digit exponent, so -1234.5 becomes -1.23450000000000E+0003.
  EXPECT_EQ(SqlScientificText(2.5), " 2.50000000000000E+0000");
  EXPECT_EQ(SqlScientificText(-1234.5), "-1.23450000000000E+0003");
  EXPECT_EQ(SqlScientificText(0.001), " 1.00000000000000E-0003");
  EXPECT_EQ(SqlStr("O'Neil"), "'O''Neil'");
  EXPECT_EQ(SqlDStr("a\"b"), "\"a\"\"b\"");
  EXPECT_EQ(SqlDate(QDate(2017, 9, 1)), "01.09.2017");
  QLocale::setDefault(saved);
}

// The fixture has no members of its own; the tests use the folder, Open, Object, Class and Count
// helpers of StoreFixture.
class DomainStoreTest : public StoreFixture {};

// A fresh database runs every startup step. The version reached is held in DBVersion and also
// stored in the environment, the school stays empty, and the application globals point at this
// store.
TEST_F(DomainStoreTest, NewDatabaseWalksTheWholeChain) {
  TFixedClockScope clock(QDate(2018, 3, 15));
  TTALVEXDB& store = Open();
  EXPECT_EQ(store.DBVersion, "02-OCT-2019 0:00:00.0000");
  EXPECT_EQ(store.GetEnv("dbversion"), "02-OCT-2019 0:00:00.0000");
  EXPECT_EQ(store.GetEnv("school"), "");
  EXPECT_EQ(App().Store, &store);
  ASSERT_NE(App().ObjsManager, nullptr);
  ASSERT_NE(App().RBManager->FindBook("datakind"), nullptr);
  EXPECT_NE(App().ConditionManager->ConditionOf("ind_t.1."), nullptr);
  EXPECT_EQ(App().CalcsManager->FormulaOf("ind_t.1."), "SV('ind_t.2.')");
  // Periods carry numeric keys loaded from the definitions: month_2018_4 gets 18204 and year_2000
  // gets 0.
  EXPECT_EQ(store.Periods->FindById("month_2018_4")->Key, 18204);
  EXPECT_EQ(store.Periods->FindById("year_2000")->Key, 0);
  // A school year given by its first year runs from 1 September to 31 May of the next year, so
  // 2017 gives 01.09.2017 to 31.05.2018.
  store.SetSchoolYear(2017);
  EXPECT_EQ(store.SchoolYearStart, QDate(2017, 9, 1));
  EXPECT_EQ(store.SchoolYearEnd, QDate(2018, 5, 31));
}

// Definitions loaded at startup become stored objects with typed attributes and dated relations.
TEST_F(DomainStoreTest, DefinitionsBecomeObjectsAndRelations) {
  Open();
  TDObject* indicator = Object("ind_t.2.");
  ASSERT_NE(indicator, nullptr);
  EXPECT_EQ(indicator->Text("code"), "ind_t.2.");
  EXPECT_EQ(indicator->Text("type"), "code:sex");
  // The okey attribute reads back as an integer QVariant, not as text.
  EXPECT_EQ(indicator->FieldByName("okey")->Value, QVariant(796));
  EXPECT_EQ(Object("ind_t.off."), nullptr);
  TDObject* region = Object("region_1");
  ASSERT_NE(region, nullptr);
  EXPECT_EQ(region->Text("town"), "Энск");  // a class defined later in the document
  TDObject* school = Object("scid_100");
  TDObject* cls = Object("cls_100_1a");
  ASSERT_TRUE(school && cls);
  EXPECT_EQ(cls->Text("school"), "Школа № 100");
  // The relation is read from the school's side as of a date. One class is current on 10.01.2018
  // and none on 31.08.2017, so the relation starts after that day.
  const auto classes = Store->GetRelated("is_class_of", school, QDate(2018, 1, 10));
  ASSERT_EQ(classes.size(), 1u);
  EXPECT_EQ(classes[0], cls);
  EXPECT_TRUE(Store->GetRelated("is_class_of", school, QDate(2017, 8, 31)).empty());
}

// A second start on an existing file finds everything in place. It logs no UpdateSQL or ExecDirect
// line, and the object, string-attribute and relation counts stay as the first start left them.
TEST_F(DomainStoreTest, SecondStartCreatesNothingAndWritesNothing) {
  Open();
  const int objects = Count("select count(*) as N from tb_objects");
  const int attributes = Count("select count(*) as N from tb_oattrs_STR");
  // The old store is destroyed first, so the new one opens the file on its own, as a restart
  // would.
  Store.reset();
  QStringList writes;
  // The log callback goes to the constructor, so statements issued while opening are caught too;
  // only write commands are collected.
  Store = std::make_unique<TTALVEXDB>(QString(), [&writes](const QString& line) {
    if (line.startsWith("UpdateSQL") || line.startsWith("ExecDirect")) writes << line;
  });
  EXPECT_EQ(writes, QStringList()) << writes.join('\n').toStdString();
  EXPECT_EQ(Count("select count(*) as N from tb_objects"), objects);
  EXPECT_EQ(Count("select count(*) as N from tb_oattrs_STR"), attributes);
  // The startup definitions leave exactly one relation row.
  EXPECT_EQ(Count("select count(*) as N from tb_relations"), 1);
}

// Single and double quotes, semicolons and Cyrillic letters in captions, attributes and object
// names survive storing and a reload unchanged.
TEST_F(DomainStoreTest, QuotesAreStoredAsWritten) {
  Open();
  TDObject* pupil = Class("objects.EduStudent")->NewObject("std_oneil");
  ASSERT_NE(pupil, nullptr);
  pupil->FieldByName("caption")->SetValue("O'Neil Патрик");
  pupil->Store();
  TDObject* school = Class("objects.EduObject")->NewObject("scid_200");
  school->FieldByName("caption")->SetValue("Школа \"Радуга\" № 5");
  school->FieldByName("history")->SetValue("Основана в 1935 году; д'Артаньян");
  school->Store();
  // No Store call follows NewObject here, yet the name is found after the reopen, so creating the
  // object alone persists it.
  TDObject* named = Class("objects.Towns")->NewObject("town 'quoted' \"name\"");
  ASSERT_NE(named, nullptr);

  Open();  // a new start reads everything back
  EXPECT_EQ(Object("std_oneil")->Text("caption"), "O'Neil Патрик");
  EXPECT_EQ(Object("scid_200")->Text("caption"), "Школа \"Радуга\" № 5");
  EXPECT_EQ(Object("scid_200")->Text("history"), "Основана в 1935 году; д'Артаньян");
  EXPECT_NE(Object("town 'quoted' \"name\""), nullptr);
}

// Each attribute kind is written through its own procedure with its value passed as a parameter,
// and reads back in its own type.
TEST_F(DomainStoreTest, AttributeTypesRoundTrip) {
  Open();
  TDObject* school = Object("scid_100");
  school->FieldByName("founded")->SetValue("01.09.1935");
  school->FieldByName("area")->SetValue(2.5);
  school->FieldByName("pupils")->SetValue("640");
  school->FieldByName("logo")->SetValue(QString("двоичные данные"));
  QStringList statements;
  // Logging is captured only around Store, so the counts below see just this save.
  Store->OnLogLine = [&](const QString& line) { statements << line; };
  school->Store();
  Store->OnLogLine = nullptr;
  // Values travel as parameters of prepared statements, never inside the SQL text.
  for (const char* procedure : {"SET_ATTR_FLOAT(?, ?, ?)", "SET_ATTR_DATE(?, ?, ?)", "SET_ATTR_BLOB(?, ?, ?)"})
    EXPECT_EQ(statements.filter(procedure).size(), 1) << procedure;
  // The logged line of a prepared call carries the bound values, which is how the date and the
  // blob text are found.
  EXPECT_TRUE(statements.filter("SET_ATTR_DATE(").join(' ').contains("01.09.1935"));
  EXPECT_TRUE(statements.filter("SET_ATTR_BLOB(").join(' ').contains("двоичные данные"));
  // After a successful save the object no longer counts as modified.
  EXPECT_FALSE(school->IsModified());

  Open();
  school = Object("scid_100");
  EXPECT_EQ(school->Text("founded"), "01.09.1935");
  // A float reads back with two decimals and a leading sign space, so 2.5 becomes " 2.50".
  EXPECT_EQ(school->Text("area"), " 2.50");
  // The text "640" reads back as the integer 640.
  EXPECT_EQ(school->FieldByName("pupils")->Value, QVariant(640));
  EXPECT_EQ(school->Text("logo"), "двоичные данные");
}

// Deleting an object only disables it. Creating one of the same class and name revives the old row
// with the same Id and without a NEW_OBJECT call, and the attributes stored before the delete come
// back on reload.
TEST_F(DomainStoreTest, DisabledObjectComesBackWithItsIdentifier) {
  Open();
  TMClass* pupils = Class("objects.EduStudent");
  TDObject* pupil = pupils->NewObject("std_back");
  const int id = pupil->Id;
  // The value is set as text but reads back as the integer 2 after the reload, so what is stored
  // is a code rather than the text.
  pupil->FieldByName("sex")->SetValue("Мужской");
  pupil->Store();
  pupils->DeleteObject(pupil);
  EXPECT_EQ(pupils->FindByName("std_back"), nullptr);
  QStringList statements;
  Store->OnLogLine = [&](const QString& line) { statements << line; };
  TDObject* again = pupils->NewObject("std_back");
  Store->OnLogLine = nullptr;
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->Id, id);
  EXPECT_TRUE(statements.filter("NEW_OBJECT").isEmpty());
  // ReloadFromStore reads the attributes from the database, which shows the old values are still
  // attached to the revived Id.
  again->ReloadFromStore();
  EXPECT_EQ(again->FieldByName("sex")->Value, QVariant(2));
}

// LoadAttributes reads ids in batches of at most 100 and issues one query per attribute type group
// per batch. With the string and integer groups, 100 ids give 1×2 = 2 queries and 101 ids give 2×2
// = 4. The unknown name adds none.
TEST_F(DomainStoreTest, AttributesReadInBatchesOfHundred) {
  Open();
  TMClass* pupils = Class("objects.EduStudent");
  for (int i = 0; i < 101; ++i) pupils->NewObject(QString("std_%1").arg(i));
  const struct {
    int count;
    int queries;
  } cases[] = {{100, 2}, {101, 4}};  // string and integer groups
  for (const auto& c : cases) {
    std::vector<int> ids;
    // Takes the first c.count ids in ById order; later entries are skipped.
    for (const auto& [id, object] : pupils->ById)
      if (static_cast<int>(ids.size()) < c.count) ids.push_back(id);
    QStringList queries;
    Store->OnLogLine = [&](const QString& line) {
      // Each attribute read starts with SELECT OBJECT_ID, so only those lines are counted.
      if (line.startsWith("DoQuery ( SELECT OBJECT_ID")) queries << line;
    };
    Store->LoadAttributes(pupils, ids, {"caption", "sex", "unknown"});
    Store->OnLogLine = nullptr;
    EXPECT_EQ(queries.size(), c.queries) << c.count;
  }
}

// Relations carry a start date and an end date. HasOtherRelation is true when the pupil has a
// relation of that kind to an object other than the one named. Asked about classA it finds only
// classA; asked about classB it finds classA.
TEST_F(DomainStoreTest, RelationsByDate) {
  Open();
  TDObject* pupil = Class("objects.EduStudent")->NewObject("std_r");
  TDObject* classA = Object("cls_100_1a");
  TDObject* classB = Class("objects.EduClass")->NewObject("cls_100_1b");
  const QDate sep1(2017, 9, 1);
  Store->AddRelation("is_student_of", pupil, classA, sep1);
  // The same relation with the same start date added again still leaves one row.
  Store->AddRelation("is_student_of", pupil, classA, sep1);
  EXPECT_EQ(Count("select count(*) as N from tb_relations where relation='is_student_of'"), 1);
  // The day before its start date the relation is not yet current.
  EXPECT_EQ(Store->GetRelated("is_student_of", classA, QDate(2017, 8, 31)).size(), 0u);
  EXPECT_EQ(Store->GetRelated("is_student_of", classA, sep1).size(), 1u);
  EXPECT_FALSE(Store->HasOtherRelation("is_student_of", pupil, classA, QDate(), QDate(2018, 1, 1)));
  EXPECT_TRUE(Store->HasOtherRelation("is_student_of", pupil, classB, QDate(), QDate(2018, 1, 1)));

  // Ended on 31.08.2018 as of 01.04.2018: still current before the end date, not on it.
  Store->EndRelation("is_student_of", pupil, classA, QDate(2018, 8, 31), QDate(2018, 4, 1));
  EXPECT_EQ(Store->GetRelated("is_student_of", classA, QDate(2018, 8, 30)).size(), 1u);
  EXPECT_EQ(Store->GetRelated("is_student_of", classA, QDate(2018, 8, 31)).size(), 0u);
  // After its end a new row is added.
  Store->AddRelation("is_student_of", pupil, classA, QDate(2018, 9, 1));
  // The ended row is kept, so the new start makes two rows.
  EXPECT_EQ(Count("select count(*) as N from tb_relations where relation='is_student_of'"), 2);

  // Ending today as of today removes the open row.
  Store->AddRelation("is_student_of", pupil, classB);
  // The count filters on classB's Id in bobj, so classA's two rows are not counted.
  Store->EndRelation("is_student_of", pupil, classB);
  EXPECT_EQ(Count("select count(*) as N from tb_relations where bobj=" + QString::number(classB->Id)), 0);
}

// RelationsXml writes a windows-1251 XML document with \n\r line breaks (newline before carriage
// return) and tab indents; with no relations only the empty relations element remains.
TEST_F(DomainStoreTest, RelationsXmlBreaksAndEmptyList) {
  Open();
  TDObject* classB = Class("objects.EduClass")->NewObject("cls_empty");
  EXPECT_EQ(
      Store->RelationsXml("is_student_of", classB),
      "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n\r<root>\n\r\t<relations>\n\r\t</relations>\n\r</root>");
  TDObject* pupil = Class("objects.EduStudent")->NewObject("std_x");
  Store->AddRelation("is_student_of", pupil, classB, QDate(2017, 9, 1));
  // Each relation is an i element with r, a and b attributes; by default a and b are object Ids.
  EXPECT_TRUE(
      Store->RelationsXml("is_student_of", classB)
          .contains(QString("\n\r\t\t<i r=\"is_student_of\" a=\"%1\" b=\"%2\"/>").arg(pupil->Id).arg(classB->Id)));
  // With the fourth argument set to true, a and b are written as object names instead of Ids.
  EXPECT_TRUE(Store->RelationsXml("is_student_of", classB, QDate(), true).contains("a=\"std_x\" b=\"cls_empty\""));
}

// A class document that does not parse aborts opening with an exception. Its text names the
// resource with the backslash and dot turned into underscores and mentions XML.
TEST_F(DomainStoreTest, MalformedClassDocumentStopsWithItsProblem) {
  Processes->Item(0)->Classes = "RC_TEST\\classes_broken.xml";
  try {
    Open();
    FAIL() << "the store opened a broken document";
  } catch (const std::exception& error) {
    const QString text = QString::fromUtf8(error.what());
    EXPECT_TRUE(text.contains("RC_TEST_classes_broken_xml")) << text.toStdString();
    EXPECT_TRUE(text.contains("XML")) << text.toStdString();
  }
  // A failed open leaves no half-built store in App().
  EXPECT_EQ(App().Store, nullptr);
  EXPECT_EQ(App().ObjsManager, nullptr);
}

#ifndef TALVEX_STORE_ON_SERVER
// A first start builds the local file aside (under a temporary name, while
// it loads the definitions and walks the updates) and puts it in place with
// forced writes only when all of it is there; one that fails half-way leaves
// no file at all, and the next start builds it anew.
TEST_F(DomainStoreTest, FirstStartPutsTheFileInPlaceOnlyWhenWhole) {
  const QString file = Folder.File("TALVEXDB.FDB");
  // Lists every file whose name starts with TALVEXDB, so a temporary side file would show up as
  // well.
  const auto databaseFiles = [&] { return QDir(Folder.Path()).entryList({"TALVEXDB*"}, QDir::Files); };
  Processes->Item(0)->Classes = "RC_TEST\\classes_broken.xml";
  // A first start that fails while loading the broken definitions leaves no database file at all.
  EXPECT_THROW(Open(), std::exception);
  EXPECT_EQ(databaseFiles(), QStringList());

  Processes->Item(0)->Classes = "RC_TEST\\classes_test.xml";
  bool inPlaceWhileLoading = true;
  // The flag starts true and turns false once a dbversion line is logged while the final file does
  // not exist yet. Expecting false therefore needs such a line to be logged during loading.
  Store = std::make_unique<TTALVEXDB>(QString(), [&](const QString& line) {
    if (line.contains("dbversion")) inPlaceWhileLoading = inPlaceWhileLoading && QFile::exists(file);
  });
  EXPECT_FALSE(inPlaceWhileLoading);
  EXPECT_EQ(databaseFiles(), QStringList{"TALVEXDB.FDB"});
  // Once open, the connection names the final file, not a temporary one.
  EXPECT_EQ(Store->Database->DatabaseName, file);
  EXPECT_EQ(Count("SELECT MON$FORCED_WRITES AS N FROM MON$DATABASE"), 1);
  EXPECT_EQ(Store->DBVersion, "02-OCT-2019 0:00:00.0000");
  // An object created in this session must come back after the reopen with the same Id.
  const int pupil = Class("objects.EduStudent")->NewObject("std_after")->Id;
  Open();  // the file in place holds what the first session wrote
  ASSERT_NE(Object("std_after"), nullptr);
  EXPECT_EQ(Object("std_after")->Id, pupil);
  EXPECT_NE(Object("scid_100"), nullptr);
}
#endif

// A school name passed to the constructor is stored as the school environment value, and a value
// holding a single quote is kept as written.
TEST_F(DomainStoreTest, SchoolNameGivenAtCreationIsKept) {
  Store = std::make_unique<TTALVEXDB>("scid_100");
  EXPECT_EQ(Store->GetEnv("school"), "scid_100");
  Store->SetEnv("schoolsgn", "it's");
  EXPECT_EQ(Store->GetEnv("schoolsgn"), "it's");
}

// SetEnv refuses a value longer than the 1024-character column by throwing EDBError naming the
// variable and the limit, and leaves the stored value unchanged. Exactly 1024 characters is
// accepted.
TEST_F(DomainStoreTest, RefusedEnvironmentValueKeepsTheStoredOne) {
  Open();
  const struct {
    const char* name;
    QString value;
  } cases[] = {
      {"dbversion", QString(1025, 'x')},  // one past the column
      {"school", QString(5000, QChar(0x0416))},
  };
  for (const auto& c : cases) {
    // The value before the call, used to check that a refused write changes nothing.
    const QString before = Store->GetEnv(c.name);
    try {
      Store->SetEnv(c.name, c.value);
      ADD_FAILURE() << c.name << ": stored";
    } catch (const EDBError& e) {
      EXPECT_TRUE(e.Text.startsWith(QString("Значение \"%1\" не сохранено: ").arg(c.name))) << e.Text.toStdString();
      EXPECT_TRUE(e.Text.contains("не помещается в поле длиной 1024 символов")) << e.Text.toStdString();
    }
    EXPECT_EQ(Store->GetEnv(c.name), before) << c.name;
  }
  Store->SetEnv("dbversion", QString(1024, 'y'));  // the longest that fits
  EXPECT_EQ(Store->GetEnv("dbversion"), QString(1024, 'y'));
}

// Initial objects and relations are filtered by a school number. With "200", only the school-200
// class and school are created, and only their relation is applied.
TEST_F(DomainStoreTest, SchoolFilteredInitialObjectsAndRelations) {
  Open();
  const auto doc = TXmlDocument::Parse(
      "<root><initobjects><class name=\"objects.EduClass\">"
      "<item name=\"cls_200_2a\"><attribute name=\"caption\" value=\"2А\"/></item>"
      "<item name=\"cls_300_2a\"><attribute name=\"caption\" value=\"2А\"/></item>"
      "</class><class name=\"objects.EduObject\"><item name=\"scid_200\"/><item name=\"scid_300\"/></class>"
      "</initobjects><initrelations>"
      "<i r=\"is_class_of\" a=\"cls_200_2a\" b=\"scid_200\" ds=\"01.09.2017\" de=\"01.01.1900\"/>"
      "<i r=\"is_class_of\" a=\"cls_300_2a\" b=\"scid_300\" ds=\"01.09.2017\" de=\"01.01.1900\"/>"
      "<i r=\"is_class_of\" a=\"cls_100_1a\" b=\"scid_100\" ds=\"01.09.2016\" de=\"31.08.2017\"/>"
      "</initrelations></root>");
  App().ObjsManager->LoadInitObjectsFor(doc->Root(), "200");
  EXPECT_NE(Object("cls_200_2a"), nullptr);
  EXPECT_NE(Object("scid_200"), nullptr);
  EXPECT_EQ(Object("cls_300_2a"), nullptr);
  EXPECT_EQ(Object("cls_200_2a")->Text("caption"), "2А");
  // Only school 200's relation is applied; with the one row from startup that makes 2.
  Store->ApplySchoolInitRelations(doc->Root(), "200");
  EXPECT_EQ(Store->GetRelated("is_class_of", Object("scid_200"), QDate(2018, 1, 1)).size(), 1u);
  EXPECT_EQ(Count("select count(*) as N from tb_relations"), 2);
  // An ending date ends (here: removes) the relation just opened for it.
  Store->ApplyInitRelations(doc->Root());
  // Without a filter, the cls_100_1a row that starts 01.09.2016 and ends 31.08.2017 is applied
  // too, and no row with that start date remains.
  EXPECT_EQ(Count("select count(*) as N from tb_relations where strdate='01.09.2016'"), 0);
}

// The members of several classes read at once are, for every date, what
// GetRelated gives for each class alone: a pupil who moved, one who left, a
// class without pupils, a class given twice.
TEST_F(DomainStoreTest, RelatedToEachMatchesRelatedOfEveryClass) {
  Open();
  TDObject* classA = Object("cls_100_1a");
  TDObject* classB = Class("objects.EduClass")->NewObject(u"cls_100_1b"_s);
  TDObject* classC = Class("objects.EduClass")->NewObject(u"cls_100_1c"_s);
  TDObject* stays = Class("objects.EduStudent")->NewObject(u"std_stays"_s);
  TDObject* moves = Class("objects.EduStudent")->NewObject(u"std_moves"_s);
  TDObject* leaves = Class("objects.EduStudent")->NewObject(u"std_leaves"_s);
  const QDate sep1(2017, 9, 1);
  for (TDObject* pupil : {stays, moves, leaves}) Store->AddRelation(u"is_student_of"_s, pupil, classA, sep1);
  // moves leaves class A on 10.01.2018 (decided as of 01.12.2017) and joins B that day, so on
  // 10.01.2018 it is only in B.
  Store->EndRelation(u"is_student_of"_s, moves, classA, QDate(2018, 1, 10), QDate(2017, 12, 1));
  Store->AddRelation(u"is_student_of"_s, moves, classB, QDate(2018, 1, 10));
  // leaves ends on 01.03.2018, so it is still in A on 10.01.2018 and gone on 01.03.2018.
  Store->EndRelation(u"is_student_of"_s, leaves, classA, QDate(2018, 3, 1), QDate(2017, 12, 1));

  struct TCase {
    QDate date;
    std::vector<TDObject*> a, b;
  };
  const std::vector<TCase> cases = {{QDate(2017, 8, 31), {}, {}},
                                    {sep1, {stays, moves, leaves}, {}},
                                    {QDate(2018, 1, 10), {stays, leaves}, {moves}},
                                    {QDate(2018, 3, 1), {stays}, {moves}}};
  for (const TCase& c : cases) {
    // classA is given twice and a nullptr is included; the result has one entry per distinct class
    // keyed by Id, so 3 entries.
    const auto related = Store->GetRelatedToEach(u"is_student_of"_s, {classA, classB, classC, classA, nullptr}, c.date);
    ASSERT_EQ(related.size(), 3u) << c.date.toString();
    auto sorted = [](std::vector<TDObject*> objects) {
      std::sort(objects.begin(), objects.end());
      return objects;
    };
    // Sorting by pointer compares membership alone; the unsorted comparison below also checks the
    // same order as GetRelated.
    EXPECT_EQ(sorted(related.at(classA->Id)), sorted(c.a)) << c.date.toString();
    EXPECT_EQ(sorted(related.at(classB->Id)), sorted(c.b)) << c.date.toString();
    // A class without pupils still gets an entry holding an empty vector; at() would throw if the
    // entry were absent.
    EXPECT_TRUE(related.at(classC->Id).empty());
    for (TDObject* cls : {classA, classB})
      EXPECT_EQ(related.at(cls->Id), Store->GetRelated(u"is_student_of"_s, cls, c.date)) << c.date.toString();
  }
}
