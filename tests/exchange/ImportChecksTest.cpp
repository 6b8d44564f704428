/*
 * Tests the checks import makes on loaded exchange packages: size and item-count limits, object
 * and relation names, the school a file belongs to, the declared encoding, attribute parsing and
 * indicator value ranges. Packages are built from TPackageObject lists with PackageOf or
 * Utf8PackageOf, archived by the ImportTest fixture, and loaded into the fixture's Store through
 * ImportArchive or ImportPackage. Most refusal tests record Rows() before loading and compare it
 * afterwards. So a refused package must leave the store unchanged, and even the valid pupil it
 * carries must not be created.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "ImportFixture.h"
#include "catalogue/uObjsManager.h"
#include "exchange/uSchoolLists.h"

// What a loaded file may bring: limits, sound names, this school's data,
// the encoding it declares, values its indicators allow.
namespace {
// A package of the given objects, the first being the class object.
QByteArray PackageOf(const std::vector<TPackageObject>& objects, const QString& process = "p_id2",
                     const QString& period = kPeriod) {
  // The class name comes from objects.front(), so the list must not be empty and must start with
  // the class object.
  TFormDataPackage p{process, "talv_02", objects.front().Name, period, objects, {}, {}};
  p.Relations = FormRelations(p.Objects, "is_student_of");
  return WriteFormDataPackage(p);
}

// The same in UTF-8, which can carry what windows-1251 cannot.
QByteArray Utf8PackageOf(const std::vector<TPackageObject>& objects) {
  TFormDataPackage p{"p_id2", "talv_02", objects.front().Name, kPeriod, objects, {}, {}};
  p.Relations = FormRelations(p.Objects, "is_student_of");
  // The text declares windows-1251. Swapping the declaration and encoding as UTF-8 lets names such
  // as "std_é" or an emoji reach the importer, which must then refuse them.
  return FormDataPackageText(p).replace("windows-1251", "UTF-8").toUtf8();
}

// The school attribute refers to an object id. The default id is the fixture's own school, which
// loads; any other id makes the file another school's.
TPackageObject ClassItem(const QString& name, const QString& school = "scid_5081", const QString& schoolTitle = "") {
  return {name,
          "objects.EduClass",
          {Attribute("code", "2А"),
           Attribute("caption", "2 «А»"),
           {"school", "Школа", "object:EduObject", school, schoolTitle}}};
}

class ImportChecksTest : public ImportTest {
 protected:
  // Runs the whole archive path and returns the message text the user would see. The result is
  // copied out only when asked for, for AllImported checks.
  QString Load(const std::vector<QByteArray>& packages, TImportResult* result = nullptr) {
    const TImportResult r = ImportArchive(*Store, WriteArchive(packages));
    if (result) *result = r;
    return ImportResultMessage(r).Text;
  }
};
}  // namespace

// An entry or a package beyond what the program ever writes refuses the
// whole file before that entry is read into a document.
TEST_F(ImportChecksTest, WhatIsOverALimitRefusesTheFileBeforeItIsRead) {
  QByteArray big = Package({Pupil("std_big", "Большой")});
  // 20 MiB of spaces are inserted before the closing data tag, so the document stays well formed
  // but is over the size limit.
  big.insert(big.indexOf("\n\t</data>"), QByteArray(20 * 1024 * 1024, ' '));
  QStringList manyItems;
  // 120000 items alternating between "0" and "1", to pass the item-count limit.
  for (int i = 0; i < 120000; ++i) manyItems << Item("ind_none", "std_many", QString::number(i % 2));
  const std::pair<QByteArray, const char*> cases[] = {{big, "МБ"}, {Package({}, manyItems), "элементов"}};
  const QList<int> before = Rows();
  for (const auto& [package, what] : cases) {
    SCOPED_TRACE(what);
    TImportResult result;
    // The bad package is second, so the message must name Stream1, and the sound first package
    // must not be imported either.
    const QString text = Load({Package({Pupil("std_ok", "Годный")}), package}, &result);
    EXPECT_FALSE(result.AllImported());
    EXPECT_TRUE(text.contains("отклонен")) << text;
    EXPECT_TRUE(text.contains("..\\Stream1.xml")) << text;
    EXPECT_TRUE(text.contains(what)) << text;
    EXPECT_EQ(Rows(), before);
    EXPECT_EQ(Object("std_ok"), nullptr);
  }
}

// A name that is taken by another class, empty, or not expressible in
// windows-1251 refuses the whole package, naming the items.
TEST_F(ImportChecksTest, PackagesWithUnsoundNamesAreRefusedWhole) {
  // The setup gives a stored class cls_other and a deleted pupil std_gone, for names taken by
  // another class.
  ASSERT_NE(Class("objects.EduClass")->NewObject("cls_other"), nullptr);
  TDObject* gone = Class("objects.EduStudent")->NewObject("std_gone");
  ASSERT_NE(gone, nullptr);
  Class("objects.EduStudent")->DeleteObject(gone);
  ASSERT_EQ(Object("std_gone"), nullptr);
  struct TCase {
    const char* Name;
    std::vector<TPackageObject> Objects;
    QString Named;  // what the failure names
  };
  const TPackageObject ok = Pupil("std_ok", "Годный");
  const TCase cases[] = {
      {"a pupil named like a class", {ClassItem("cls_5081_1a"), ok, Pupil("cls_other", "Ученик")}, "cls_other"},
      {"a class named like a deleted pupil", {ClassItem("std_gone"), ok}, "std_gone"},
      {"an empty name", {ClassItem("cls_5081_1a"), ok, Pupil("", "Безымянный")}, "пуст"},
      {"a name windows-1251 lacks", {ClassItem("cls_5081_1a"), ok, Pupil("std_é", "Ученик")}, "std_é"},
      {"a value windows-1251 lacks", {ClassItem("cls_5081_1a"), ok, Pupil("std_3", "Ученик 😀")}, "std_3"},
  };
  const QList<int> before = Rows();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    QString failure;
    // Every case is written as UTF-8, so the characters windows-1251 cannot hold reach the checks
    // at all.
    EXPECT_FALSE(ImportPackage(*Store, Utf8PackageOf(c.Objects), &failure));
    EXPECT_TRUE(failure.contains(c.Named)) << failure;
    EXPECT_EQ(Rows(), before);
    EXPECT_EQ(Object("std_ok"), nullptr);
  }
  // The same class's deleted pupil comes back.
  QString failure;
  // A deleted pupil brought back as a pupil of the same class is accepted and restored, unlike the
  // class named std_gone above.
  EXPECT_TRUE(ImportPackage(*Store, PackageOf({ClassItem("cls_5081_1a"), Pupil("std_gone", "Вернулся")}), &failure))
      << failure;
  ASSERT_NE(Object("std_gone"), nullptr);
  EXPECT_EQ(Object("std_gone")->MetaClass->ClassName, "objects.EduStudent");
}

// The ends of a relation must be objects of the classes the relation joins:
// a pupil of a pupil, a class as its own pupil, an empty end or a deleted
// object of another class refuse the package as a wrong item name does.
TEST_F(ImportChecksTest, RelationsBetweenObjectsOfTheWrongClassesAreRefusedWhole) {
  ASSERT_NE(Class("objects.EduClass")->NewObject("cls_other"), nullptr);
  // A deleted class, for the case where a relation end names an object that no longer exists.
  TDObject* gone = Class("objects.EduClass")->NewObject("cls_gone");
  ASSERT_NE(gone, nullptr);
  Class("objects.EduClass")->DeleteObject(gone);
  struct TCase {
    const char* Name;
    TPackageRelation Relation;
    QString Named;  // what the failure names
  };
  const TCase cases[] = {
      {"a stored class as a pupil", {"is_student_of", "cls_other", "cls_5081_1a"}, "cls_other"},
      {"the package's class as a pupil", {"is_student_of", "cls_5081_1a", "cls_5081_1a"}, "cls_5081_1a"},
      {"a pupil as the class", {"is_student_of", "std_ok", "std_ok"}, "std_ok"},
      {"a pupil as the school", {"is_class_of", "cls_5081_1a", "std_ok"}, "std_ok"},
      {"an empty end", {"is_student_of", "", "cls_5081_1a"}, "пуст"},
      {"a deleted class as a pupil", {"is_student_of", "cls_gone", "cls_5081_1a"}, "cls_gone"},
  };
  const QList<int> before = Rows();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TFormDataPackage p{
        "p_id2", "talv_02", "cls_5081_1a", kPeriod, {ClassItem("cls_5081_1a"), Pupil("std_ok", "Годный")}, {}, {}};
    p.Relations = FormRelations(p.Objects, "is_student_of");
    // The relations from FormRelations are sound; the one bad relation appended here must alone
    // refuse the package.
    p.Relations.push_back(c.Relation);
    QString failure;
    EXPECT_FALSE(ImportPackage(*Store, WriteFormDataPackage(p), &failure));
    EXPECT_TRUE(failure.contains(c.Named)) << failure.toStdString();
    EXPECT_EQ(Rows(), before);
    EXPECT_EQ(Object("std_ok"), nullptr);
  }
}

// Loading a file twice gives what loading it once gives, even when a
// package names an object twice.
TEST_F(ImportChecksTest, TheSameObjectTwiceIsTakenOnce) {
  // std_1 appears twice with different captions. Both loads must give the same rows, and only one
  // is_student_of relation at the period start.
  const QByteArray package = PackageOf({ClassItem("cls_5081_1a"), Pupil("std_1", "Первый"), Pupil("std_1", "Второй")});
  QString failure;
  ASSERT_TRUE(ImportPackage(*Store, package, &failure)) << failure;
  const QList<int> once = Rows();
  ASSERT_TRUE(ImportPackage(*Store, package, &failure)) << failure;
  EXPECT_EQ(Rows(), once);
  EXPECT_EQ(Store->GetRelated("is_student_of", Object("cls_5081_1a"), Period("month_2018_4")->StartDate).size(), 1u);
}

TEST_F(ImportChecksTest, AFileOfAnotherSchoolIsRefusedNamingIt) {
  const QList<int> before = Rows();
  TImportResult result;
  // The refusal must name both the other school's id and its title.
  const QString text =
      Load({PackageOf({ClassItem("cls_9999_1a", "scid_9999", "Школа № 9999"), Pupil("std_9", "Чужой")})}, &result);
  EXPECT_FALSE(result.AllImported());
  EXPECT_TRUE(text.contains("другой школы")) << text;
  EXPECT_TRUE(text.contains("scid_9999")) << text;
  EXPECT_TRUE(text.contains("Школа № 9999")) << text;
  EXPECT_EQ(Rows(), before);
  EXPECT_EQ(Object("cls_9999_1a"), nullptr);
}

TEST_F(ImportChecksTest, AFileOfAnotherProcessOrPeriodSaysWhatItBrought) {
  // Moving the school year to 2017 still leaves the current period at April 2018, as the assert
  // checks. So a p_id1, April 2017 package is off both process and period.
  Processes->CurrentProcess->SetSchoolYear(2017);
  ASSERT_EQ(Processes->CurrentProcess->Period, "month_2018_4");
  // The package still loads (std_1 exists afterwards). The message keeps the plain first line and
  // adds what the file brought: process, period and class code.
  const QString text = Load({PackageOf({ClassItem("cls_5081_1a"), Pupil("std_1", "Первый")}, "p_id1", "month_2017_4")});
  const QStringList lines = text.split('\n');
  ASSERT_GE(lines.size(), 2) << text;
  EXPECT_EQ(lines[0], "Исмпорт завершен");
  EXPECT_TRUE(text.contains("Итоговая диагностика 1 класс")) << text;
  EXPECT_TRUE(text.contains("Апрель 2017")) << text;
  EXPECT_TRUE(text.contains("2А")) << text;
  ASSERT_NE(Object("std_1"), nullptr);
  // This process and period: the plain message.
  EXPECT_EQ(Load({PackageOf({ClassItem("cls_5081_1a"), Pupil("std_2", "Второй")})}), "Исмпорт завершен");
}

TEST_F(ImportChecksTest, ADocumentWhoseBytesAreNotItsDeclaredEncodingIsRefused) {
  // toUtf8 writes UTF-8 bytes under a windows-1251 declaration; the refusal must name UTF-8.
  const QByteArray utf8 =
      FormDataPackageText(TFormDataPackage{"p_id2",
                                           "talv_02",
                                           "cls_5081_1a",
                                           kPeriod,
                                           {ClassItem("cls_5081_1a"), Pupil("std_1", "Петров Пётр")},
                                           {},
                                           {}})
          .toUtf8();
  ASSERT_TRUE(utf8.contains("encoding=\"windows-1251\""));
  QString failure;
  EXPECT_FALSE(ImportPackage(*Store, utf8, &failure));
  EXPECT_TRUE(failure.contains("UTF-8")) << failure;
  EXPECT_EQ(Object("std_1"), nullptr);
}

// A school attribute written with an end tag leaves the next attribute alone.
TEST_F(ImportChecksTest, AttributesAreReadAsElements) {
  QByteArray package = PackageOf({ClassItem("cls_5081_1a", "scid_5081", "Школа")});
  const QByteArray schoolEnd = "valuetitle=\"Школа\"/>";
  // The package bytes are windows-1251, so the search and replacement text must be encoded the
  // same way to match.
  const QByteArray encodedEnd = Win1251Encode(schoolEnd);
  ASSERT_TRUE(package.contains(encodedEnd));
  package.replace(encodedEnd, Win1251Encode("valuetitle=\"Школа\"></attribute>\n\t\t\t<attribute name=\"teachercode\" "
                                            "caption=\"\" type=\"string\" value=\"t9\" valuetitle=\"t9\"/>"));
  QString failure;
  ASSERT_TRUE(ImportPackage(*Store, package, &failure)) << failure;
  ASSERT_NE(Object("cls_5081_1a"), nullptr);
  // After the school attribute closes with an end tag, the following teachercode attribute must
  // still be read.
  EXPECT_EQ(Object("cls_5081_1a")->Text("teachercode"), "t9");
}

TEST_F(ImportChecksTest, AnEmptyAttributeMeansTheSameOnScreenAndInTheDatabase) {
  ASSERT_TRUE(ImportPackage(*Store, PackageOf({ClassItem("cls_5081_1a"), Pupil("std_1", "Иванов Иван")})));
  // The second load empties the caption that the first one set.
  ASSERT_TRUE(ImportPackage(*Store, PackageOf({ClassItem("cls_5081_1a"), Pupil("std_1", "")})));
  const QString onScreen = Object("std_1")->Text("caption");
  // The store is reopened and the attributes reloaded, so the caption read from the database can
  // be compared with the one shown before.
  Open();
  Class("objects.EduStudent")->LoadAllAttributes();
  ASSERT_NE(Object("std_1"), nullptr);
  EXPECT_EQ(Object("std_1")->Text("caption"), onScreen);
}

TEST_F(ImportChecksTest, ValuesOutsideTheirBookOrRangeAreRefusedAndCounted) {
  ASSERT_TRUE(ImportPackage(*Store, Package({Pupil("std_1", "Иванов Иван")})));
  // Of the seven values, only "1" for 2.2.4 and "40" for 9.3 are accepted. The other five must
  // stay absent, and the message must give the count 5 and name a refused indicator.
  const QStringList items = {Item("ind_talvo_2.2.1.", "std_1", "1e308"), Item("ind_talvo_2.2.2.", "std_1", "2"),
                             Item("ind_talvo_2.2.3.", "std_1", "0,5"),   Item("ind_talvo_2.2.4.", "std_1", "1"),
                             Item("ind_talvo_9.1.", "std_1", "61"),      Item("ind_talvo_9.3.", "std_1", "40"),
                             Item("ind_talvo_2.2.11.", "std_1", "421")};
  const QString text = Load({Package({Pupil("std_1", "Иванов Иван")}, items)});
  EXPECT_EQ(Current("ind_talvo_2.2.1.", "std_1"), "absent");
  EXPECT_EQ(Current("ind_talvo_2.2.2.", "std_1"), "absent");
  EXPECT_EQ(Current("ind_talvo_2.2.3.", "std_1"), "absent");
  EXPECT_EQ(Current("ind_talvo_2.2.4.", "std_1"), "1");
  EXPECT_EQ(Current("ind_talvo_9.1.", "std_1"), "absent");
  EXPECT_EQ(Current("ind_talvo_9.3.", "std_1"), "40");
  EXPECT_EQ(Current("ind_talvo_2.2.11.", "std_1"), "absent");
  EXPECT_TRUE(text.contains(": 5 (")) << text;
  EXPECT_TRUE(text.contains("ind_talvo_2.2.1.")) << text;
}

TEST_F(ImportChecksTest, ArchiveErrorsAreInRussian) {
  const QByteArray archive = BuildExchangeArchive({Package({Pupil("std_1", "Иванов Иван")})});
  // Three unreadable inputs: plain text, the archive with its last 40 bytes cut off, and the case
  // named a zip.
  const std::pair<const char*, QByteArray> cases[] = {
      {"plain text", QByteArray("Это не архив")},
      {"truncated", archive.left(archive.size() - 40)},
      {"a zip", QByteArray::fromHex("504b0506000000000000000000000000000000000000")},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    const QString file = Folder.File(QString(name).replace(' ', '_') + ".7z");
    WriteFileBytes(file, bytes);
    const TImportResult result = ImportArchive(*Store, file);
    ASSERT_FALSE(result.ArchiveError.isEmpty());
    // No Latin letter may appear, so no English text from the archive library can reach the user.
    EXPECT_FALSE(result.ArchiveError.contains(QRegularExpression("[A-Za-z]"))) << result.ArchiveError;
  }
  // A file that does not exist must also get a message with no Latin letters.
  const TImportResult missing = ImportArchive(*Store, Folder.File("missing.7z"));
  EXPECT_FALSE(missing.ArchiveError.contains(QRegularExpression("[A-Za-z]"))) << missing.ArchiveError;
}
