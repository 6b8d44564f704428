/*
 * Tests loading form packages and exchange archives into the store through ImportPackage and
 * ImportArchive, using the ImportTest fixture helpers that build packages for one class and read
 * values and row counts back. Each test builds packages or archives in memory, imports them, then
 * checks objects, relations, indicator values and the result message. Several tests load the same
 * data twice and compare row counts to show that a repeat load adds nothing. One test reopens the
 * store, and another switches to a fresh application folder, to show that what was written is read
 * back from disk.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>

#include "DemoRunner.h"
#include "ExchangeTestSupport.h"
#include "ImportFixture.h"
#include "StoreFixture.h"
#include "catalogue/uRefBookManager.h"
#include "exchange/uExchangeImport.h"
#include "exchange/uFormsExchange.h"
#include "exchange/uSchoolLists.h"
#include "exchange/uServManager.h"
#include "exchange_formats/uExchangeArchive.h"
#include "exchange_formats/uExchangePackages.h"
#include "platform/uCodec.h"

// The first import creates the pupil std_1, so the items of the second import have an object to
// land on. Current reports a missing row as "absent" and a NULL value as "null".
TEST_F(ImportTest, ValuesAreReadAsNumbersAndEmptyClears) {
  ASSERT_TRUE(ImportPackage(*Store, Package({Pupil("std_1", "Иванов Иван")})));
  // Before is a value written to the store ahead of the import, if any. Value is the raw text of
  // the item, and Expected is what Current must report afterwards.
  struct TCase {
    const char* Indicator;
    std::optional<double> Before;
    const char* Value;
    const char* Expected;
  };
  // Traced: "2,5" is read with a decimal comma as 2.5, and "-1.5e1" as -15. Text that is not one
  // number ("два", "1,2,3") leaves the stored 3 as it was. An empty value turns the stored 4 into
  // NULL but creates no row where none existed. "0" overwrites 1 with a real zero.
  const TCase cases[] = {
      {"ind_talvo_2.3.6.", std::nullopt, "2,5", "2.5"},
      {"ind_talvo_2.3.1.", std::nullopt, "-1.5e1", "-15"},
      {"ind_talvo_2.2.3.", 3, "два", "3"},
      {"ind_talvo_2.2.4.", 3, "1,2,3", "3"},
      {"ind_talvo_2.2.5.", 4, "", "null"},
      {"ind_talvo_2.2.6.", std::nullopt, "", "absent"},
      {"ind_talvo_2.2.7.", 1, "0", "0"},
  };
  QStringList items;
  for (const TCase& c : cases) {
    // Guards the case table itself: an indicator missing from the store would make the
    // expectations meaningless.
    ASSERT_GT(IndicatorId(c.Indicator), 0) << c.Indicator;
    // Set writes straight into the store for month_2018_4 with data kind 1, the same period and
    // kind the items carry.
    if (c.Before) Set(c.Indicator, "std_1", *c.Before);
    items << Item(c.Indicator, "std_1", c.Value);
  }
  // Items naming what the store does not know are skipped.
  items << Item("ind_unknown", "std_1", "1") << Item("ind_talvo_2.2.1.", "std_unknown", "1")
        << "<item i=\"ind_talvo_2.2.1.\" o=\"std_1\" p=\"month_1999_4\" dk=\"1\" v=\"1\"/>"
        << "<item i=\"ind_talvo_2.2.1.\" o=\"std_1\" p=\"month_2018_4\" dk=\"9\" v=\"1\"/>";
  // The unknown indicator, the unknown object, the period month_1999_4 and the data kind 9 are
  // ignored without failing the package. If ImportPackage returns false, failure receives the
  // reason.
  QString failure;
  EXPECT_TRUE(ImportPackage(*Store, Package({Pupil("std_1", "Иванов Иван")}, items), &failure)) << failure;
  // Only the listed indicators are checked; the skipped items must not have disturbed them.
  for (const TCase& c : cases) EXPECT_EQ(Current(c.Indicator, "std_1"), c.Expected) << c.Indicator << " " << c.Value;
}

// One archive holding one package of two pupils is loaded and its content checked. It is then
// loaded again to compare row counts, and finally read back after the store is reopened.
TEST_F(ImportTest, ObjectsAndRelationsArriveOnceHoweverOftenTheFileIsLoaded) {
  // The apostrophe in a caption checks that text values are stored and read back intact.
  const QString file =
      WriteArchive({Package({Pupil("std_1", "O'Neil Анна"), Pupil("std_2", "Петров Пётр")},
                            {Item("ind_talvo_2.2.1.", "std_1", "1"), Item("ind_talvo_2.2.1.", "std_2", "0")})});
  const TImportResult first = ImportArchive(*Store, file);
  EXPECT_TRUE(first.AllImported());
  // Imported lists archive entry names as the archive reports them, here the single stream of the
  // one package.
  EXPECT_EQ(first.Imported, QStringList{"..\\Stream0.xml"});
  // A full success gives an Information message with an empty caption.
  EXPECT_EQ(ImportResultMessage(first), (TExchangeMessage{"Исмпорт завершен", "", TMsgKind::Information}));

  TDObject* cls = Object("cls_5081_1a");
  ASSERT_NE(cls, nullptr);
  EXPECT_EQ(cls->Text("caption"), "2 «А»");
  ASSERT_NE(Object("std_1"), nullptr);
  EXPECT_EQ(Object("std_1")->Text("caption"), "O'Neil Анна");
  // From the start of the school year of the package's period (April 2018).
  EXPECT_EQ(RelationRows("is_student_of", Object("std_2"), cls), QStringList{"01.09.2017-01.01.1900"});
  // The class joins the school named by its "school" attribute, from the same start date as its
  // pupils.
  EXPECT_EQ(RelationRows("is_class_of", cls, School), QStringList{"01.09.2017-01.01.1900"});
  // A value of 0 arrives as a stored zero, not as an empty or absent value.
  EXPECT_EQ(Current("ind_talvo_2.2.1.", "std_2"), "0");

  // Rows counts objects, relations, indicator values and both attribute tables, so any duplicate
  // from the second load would show.
  const QList<int> once = Rows();
  EXPECT_TRUE(ImportArchive(*Store, file).AllImported());
  EXPECT_EQ(Rows(), once);

  // What was stored, read back by a fresh start.
  Open();
  // The pupils' attributes are loaded explicitly before a caption is read from the reopened store.
  Class("objects.EduStudent")->LoadAllAttributes();
  ASSERT_NE(Object("std_1"), nullptr);
  EXPECT_EQ(Object("std_1")->Text("caption"), "O'Neil Анна");
  EXPECT_EQ(Current("ind_talvo_2.2.1.", "std_1"), "1");
}

// Loaded relations hold in the package's period: they start with its school
// year, join what is already there instead of doubling it, and a second
// load changes nothing.
TEST_F(ImportTest, LoadedRelationsHoldFromTheStartOfTheSchoolYear) {
  // Before lists relation rows written ahead of the import, as start and end dates. Expected lists
  // every row of the pair afterwards as "start-end", with 01.01.1900 as the end text of an open
  // row.
  struct TCase {
    const char* Name;
    const char* Period;
    std::vector<std::pair<QDate, QDate>> Before;  // rows already there; a null end is open
    QStringList Expected;
  };
  const QString open = "01.01.1900";
  // Traced: April 2018, September 2017, December 2017 and year_2018 all start the relation on
  // 01.09.2017, while quarter_2018_4 starts it on 01.09.2018. An open row from 20.04.2018 or from
  // 01.09.2018 ends as one row from 01.09.2017, not two. A row closed on 31.08.2017 is kept and a
  // new one opened. A row closed on 15.01.2018 is kept, and a new one opens on that same day.
  const TCase cases[] = {
      {"new, April", "month_2018_4", {}, {"01.09.2017-" + open}},
      {"new, September", "month_2017_9", {}, {"01.09.2017-" + open}},
      {"new, December", "month_2017_12", {}, {"01.09.2017-" + open}},
      {"new, a year", "year_2018", {}, {"01.09.2017-" + open}},
      {"new, a fourth quarter", "quarter_2018_4", {}, {"01.09.2018-" + open}},
      {"already in the class", "month_2018_4", {{QDate(2017, 9, 1), {}}}, {"01.09.2017-" + open}},
      {"joined on the day of an earlier load", "month_2018_4", {{QDate(2018, 4, 20), {}}}, {"01.09.2017-" + open}},
      {"joined for the next year", "month_2018_4", {{QDate(2018, 9, 1), {}}}, {"01.09.2017-" + open}},
      {"left the year before",
       "month_2018_4",
       {{QDate(2016, 9, 1), QDate(2017, 8, 31)}},
       {"01.09.2016-31.08.2017", "01.09.2017-" + open}},
      {"left in winter",
       "month_2018_4",
       {{QDate(2017, 9, 1), QDate(2018, 1, 15)}},
       {"01.09.2017-15.01.2018", "15.01.2018-" + open}},
  };
  // The class exists in memory before any package arrives. Each case gets its own new pupil, so
  // the cases do not share relation rows.
  TDObject* cls = Class("objects.EduClass")->NewObject("cls_5081_1a");
  ASSERT_NE(cls, nullptr);
  int n = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const QString name = "std_case_" + QString::number(++n);
    TDObject* pupil = Class("objects.EduStudent")->NewObject(name);
    ASSERT_NE(pupil, nullptr);
    for (const auto& [start, end] : c.Before) {
      Store->AddRelation("is_student_of", pupil, cls, start);
      // EndRelation closes the row opened just above, found by its start date.
      if (end.isValid()) Store->EndRelation("is_student_of", pupil, cls, end, start);
    }
    // A package with no data items, so only objects and relations are loaded.
    const QByteArray package = Package({Pupil(name, "Ученик")}, {}, c.Period);
    ASSERT_TRUE(ImportPackage(*Store, package));
    EXPECT_EQ(RelationRows("is_student_of", pupil, cls), c.Expected);
    // GetRelated at the start of the package's period must list the pupil exactly once, whatever
    // rows existed before.
    const std::vector<TDObject*> listed = Store->GetRelated("is_student_of", cls, Period(c.Period)->StartDate);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), pupil), 1);

    // A second load of the same package must leave both the rows of the pair and the total
    // relation count unchanged.
    const int rows = RelationCount();
    ASSERT_TRUE(ImportPackage(*Store, package));
    EXPECT_EQ(RelationRows("is_student_of", pupil, cls), c.Expected);
    EXPECT_EQ(RelationCount(), rows);
  }
  // The class joined its school once, from the first package's school year.
  EXPECT_EQ(RelationRows("is_class_of", cls, School), QStringList{"01.09.2017-" + open});
}

// A class whose school this database does not know stays out of every list.
TEST_F(ImportTest, AClassOfAnUnknownSchoolGetsNoSchoolRelation) {
  // A package holding only a class whose "school" attribute names a school absent from this
  // database. With no pupils there are no is_student_of relations either.
  TFormDataPackage p{"p_id2", "talv_02", "cls_9999_1a", kPeriod, {}, {}, {}};
  p.Objects.push_back({"cls_9999_1a", "objects.EduClass", {Attribute("code", "1А"), Attribute("school", "scid_9999")}});
  const int before = RelationCount();
  ASSERT_TRUE(ImportPackage(*Store, WriteFormDataPackage(p)));
  ASSERT_NE(Object("cls_9999_1a"), nullptr);
  // The class object is created, yet the relation count stays the same, so no relation to a school
  // was made.
  EXPECT_EQ(RelationCount(), before);
}

// A package that is no package, and one that fails while it is stored:
// the others arrive, the failed ones leave nothing, and the message says so.
TEST_F(ImportTest, FailedPackagesAreNamedAndLeaveNothing) {
  // std_1 is loaded first, so the failing package has an existing pupil whose caption and values
  // it must leave alone.
  ASSERT_TRUE(ImportPackage(*Store, Package({Pupil("std_1", "Иванов Иван")})));
  // The 1500-character caption is what makes storing the second package fail. std_new comes before
  // it in that package, so the checks below show that the package's earlier writes are undone.
  const QString longName(1500, QChar(u'Я'));
  // Well-formed windows-1251 XML that is still refused, with the same reason as the plain non-XML
  // entry.
  const QByteArray notRoot = Win1251Encode(
      "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<data><objects><item name=\"std_9\" "
      "class=\"objects.EduStudent\"/></objects></data>");
  const QByteArray failing =
      Package({Pupil("std_new", "Новикова Нина"), Pupil("std_1", longName)}, {Item("ind_talvo_2.2.1.", "std_1", "1")});
  const QByteArray good = Package({Pupil("std_2", "Петров Пётр")}, {Item("ind_talvo_2.2.1.", "std_2", "1")});
  // Four archive entries in order, Stream0 to Stream3: not a package, failing, good, not XML.
  const QString file = WriteArchive({notRoot, failing, good, QByteArray("not xml at all")});

  // Counted before the import, so the check below shows exactly one new object: the good package's
  // std_2.
  const int objects = Count("select count(*) as N from TB_OBJECTS");
  const TImportResult result = ImportArchive(*Store, file);
  EXPECT_EQ(result.Imported, QStringList{"..\\Stream2.xml"});
  // Failed keeps archive order and pairs each entry name with its reason. The write failure's
  // reason is a fixed prefix followed by the store's own error text.
  ASSERT_EQ(result.Failed.size(), 3u);
  EXPECT_EQ(result.Failed[0],
            std::make_pair(QString("..\\Stream0.xml"), QString("не является пакетом обменного формата")));
  EXPECT_EQ(result.Failed[1].first, "..\\Stream1.xml");
  EXPECT_TRUE(result.Failed[1].second.startsWith("ошибка при записи: ")) << result.Failed[1].second;
  EXPECT_EQ(result.Failed[2],
            std::make_pair(QString("..\\Stream3.xml"), QString("не является пакетом обменного формата")));

  // The failed package: no new pupil in the store or in memory, the old one unchanged, no value.
  EXPECT_EQ(Object("std_new"), nullptr);
  // Checked both in memory and in TB_OBJECTS: the undo covers the loaded objects as well as the
  // table.
  EXPECT_EQ(Count("select count(*) as N from TB_OBJECTS where IDNAME='std_new'"), 0);
  EXPECT_EQ(Object("std_1")->Text("caption"), "Иванов Иван");
  // The value item of the failing package is gone too.
  EXPECT_EQ(Current("ind_talvo_2.2.1.", "std_1"), "absent");
  // The good one arrived.
  ASSERT_NE(Object("std_2"), nullptr);
  EXPECT_EQ(Current("ind_talvo_2.2.1.", "std_2"), "1");
  EXPECT_EQ(Count("select count(*) as N from TB_OBJECTS"), objects + 1);

  // A partial load gives a Warning with five lines. The first is a summary with 1 of 4, then a
  // header, then one line per failed entry in archive order.
  const TExchangeMessage message = ImportResultMessage(result);
  EXPECT_EQ(message.Caption, "Внимание!");
  EXPECT_EQ(message.Kind, TMsgKind::Warning);
  const QStringList lines = message.Text.split('\n');
  ASSERT_EQ(lines.size(), 5);
  EXPECT_EQ(lines[0], "Файл \"" + file + "\" загружен не полностью: загружено пакетов 1 из 4.");
  EXPECT_EQ(lines[1], "Не загружены:");
  EXPECT_EQ(lines[2], "..\\Stream0.xml: не является пакетом обменного формата");
  EXPECT_TRUE(lines[3].startsWith("..\\Stream1.xml: ошибка при записи: "));
  EXPECT_EQ(lines[4], "..\\Stream3.xml: не является пакетом обменного формата");
}

// Each broken file must be refused as a whole: an ArchiveError, an Error message and no change to
// any row count.
TEST_F(ImportTest, UnreadableFilesChangeNothing) {
  const QByteArray archive = BuildExchangeArchive({Package({Pupil("std_1", "Иванов Иван")})});
  // The truncated case drops the last 40 bytes of a valid archive.
  const std::pair<const char*, QByteArray> cases[] = {
      {"truncated", archive.left(archive.size() - 40)},
      {"plain text", QByteArray("Это не архив")},
      {"empty", QByteArray()},
  };
  const QList<int> before = Rows();
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    const QString file = Folder.File(QString(name) + ".7z");
    WriteFileBytes(file, bytes);
    const TImportResult result = ImportArchive(*Store, file);
    EXPECT_FALSE(result.AllImported());
    // ArchiveError is set when the archive itself cannot be read, unlike per-package failures,
    // which go to Failed.
    EXPECT_FALSE(result.ArchiveError.isEmpty());
    EXPECT_TRUE(result.Imported.isEmpty());
    const TExchangeMessage message = ImportResultMessage(result);
    EXPECT_TRUE(message.Text.startsWith("Файл \"" + file +
                                        "\" не является архивом обменного формата или поврежден. Данные не загружены."))
        << message.Text;
    EXPECT_EQ(message.Caption, "Внимание!");
    EXPECT_EQ(message.Kind, TMsgKind::Error);
    EXPECT_EQ(Rows(), before);
  }
  // The package inside the truncated archive did not add its pupil either.
  EXPECT_EQ(Object("std_1"), nullptr);
  // A file that is not there.
  EXPECT_FALSE(ImportArchive(*Store, Folder.File("missing.7z")).ArchiveError.isEmpty());
}

// A class brought from the demo service with its results, saved to a file
// and loaded on a second, empty database: every pupil, relation and value
// is found there again.
TEST_F(ImportTest, SavedClassLoadsOnAnEmptyDatabase) {
  TTempFolder data;
  TRunningDemo demo(data.Path());
  TServiceSettingsScope settings;
  TRDataManager service;
  service.SetHost("127.0.0.1");
  service.SetPort(demo.Port);
  // UpdateSchoolLists fetches the school's lists for April 2018 from the demo service. This fills
  // the first store with cls_5081_1a and its pupils.
  ASSERT_TRUE(UpdateSchoolLists(service, {Store.get(), School, Period("month_2018_4")}, "April_2018").Done);

  TDObject* cls = Object("cls_5081_1a");
  ASSERT_NE(cls, nullptr);
  const std::vector<TDObject*> pupils = Store->GetRelated("is_student_of", cls);
  ASSERT_FALSE(pupils.empty());
  // Turns a stored object into a package object. For each listed field it takes the name, caption,
  // type text, the raw value (empty when null) and the display text.
  const auto packageObject = [](TDObject* object, const QStringList& fields) {
    TPackageObject item{object->Name, object->MetaClass->ClassName, {}};
    for (const QString& name : fields) {
      const TDFLD* field = object->FieldByName(name);
      item.Attributes.push_back({name, field->Definition->Caption, field->Definition->TypeText,
                                 field->IsNull() ? QString() : field->Value.toString(), field->AsText()});
    }
    return item;
  };
  TFormDataPackage form{"p_id2", "talv_02", cls->Name, kPeriod, {}, {}, {}};
  form.Objects.push_back(packageObject(cls, {"code", "caption", "school"}));
  std::map<QString, QString> expected;  // pupil name -> value of ind_talvo_2.3.6. (a number without a book)
  int n = 0;
  for (TDObject* pupil : pupils) {
    form.Objects.push_back(packageObject(pupil, {"idx", "code", "caption", "sex", "month_of_birth", "year_of_birth"}));
    // Odd n gives a whole number and even n a decimal with a comma: n=1 gives "1", n=2 "2,5", n=3
    // "0", n=4 "1,5". The expected map keeps the same values with a point.
    const QString value = ++n % 2 ? QString::number(n % 3) : QString::number(n % 3) + ",5";
    form.Values.push_back({"ind_talvo_2.3.6.", pupil->Name, kPeriod, 1, value});
    expected[pupil->Name] = QString(value).replace(',', '.');
  }
  form.Relations = FormRelations(form.Objects, "is_student_of");
  const QByteArray package = WriteFormDataPackage(form);
  const QString file = Folder.File("class.7z");
  // ExportForms writes the archive from a list of package sources; the one source here returns the
  // package already built.
  const std::optional<TExchangeMessage> written = ExportForms(file, {[package] { return package; }});
  ASSERT_TRUE(written && written->Kind == TMsgKind::Information) << (written ? written->Text : QString());

  // The second workstation.
  std::map<QString, QStringList> texts;
  // The field texts are copied now, because the pupil objects go with the first store when it is
  // reset.
  for (TDObject* pupil : pupils)
    for (const char* field : {"idx", "code", "caption", "sex", "month_of_birth", "year_of_birth"})
      texts[pupil->Name] << pupil->Text(field);
  TTempFolder second;
  // Closing the first store and pointing the application folder at an empty one makes Open create
  // a second, empty database.
  Store.reset();
  App().AppDir = second.Path();
  Open();
  ASSERT_EQ(Object("cls_5081_1a"), nullptr);
  const TImportResult result = ImportArchive(*Store, file);
  EXPECT_EQ(ImportResultMessage(result).Text, "Исмпорт завершен");

  cls = Object("cls_5081_1a");
  ASSERT_NE(cls, nullptr);
  // The caption is the one the demo service gave the class, carried through the exported package.
  EXPECT_EQ(cls->Text("caption"), "1 «А»");
  EXPECT_EQ(Store->GetRelated("is_student_of", cls).size(), pupils.size());
  for (const auto& [name, fields] : texts) {
    SCOPED_TRACE(name.toStdString());
    TDObject* pupil = Object(name);
    ASSERT_NE(pupil, nullptr);
    QStringList found;
    for (const char* field : {"idx", "code", "caption", "sex", "month_of_birth", "year_of_birth"})
      found << pupil->Text(field);
    EXPECT_EQ(found, fields);
    EXPECT_EQ(Current("ind_talvo_2.3.6.", name), QString::number(expected[name].toDouble()));
  }
  Store.reset();  // closed before its folder goes
}

// The archive opens but holds no packages. There is no ArchiveError, yet AllImported is false and
// the message is a Warning naming the file.
TEST_F(ImportTest, AnArchiveWithoutPackagesIsNotReportedAsImported) {
  const QString file = WriteArchive({}, "empty.7z");
  const TImportResult result = ImportArchive(*Store, file);
  EXPECT_TRUE(result.ArchiveError.isEmpty()) << result.ArchiveError;
  EXPECT_FALSE(result.AllImported());
  EXPECT_EQ(ImportResultMessage(result),
            (TExchangeMessage{"В файле \"" + file + "\" нет пакетов с данными. Данные не загружены.", "Внимание!",
                              TMsgKind::Warning}));
}
