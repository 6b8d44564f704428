/*
 * Tests how the store lists a school's classes on the current process's period start, and how
 * class records are corrected. The first test adds classes related to "scid_100" from given dates,
 * ending one of them. For each period it then checks ProcessPeriodStart and the codes that
 * SchoolClasses returns on that date. The second test shows there is no valid start without a
 * known period, and the third runs CorrectClass over objects held only in memory.
 */
#include "StoreFixture.h"
#include "store/uSchoolClasses.h"

using namespace Qt::Literals::StringLiterals;

class SchoolClassesTest : public StoreFixture {};

// The school's classes as the pages list them: on the first day of the
// current process's period, in the order of their codes.
TEST_F(SchoolClassesTest, SchoolClassesAtTheStartOfTheProcessPeriod) {
  Open();
  TDObject* school = Object("scid_100");  // "cls_100_1a" (code 01) is its class from 01.09.2017 on
  // Each new class is saved before it is related to the school, so the relation links a stored
  // object that is valid from "from" on.
  const auto addClass = [&](const char* name, const QString& code, const QDate& from) {
    TDObject* schoolClass = Class("objects.EduClass")->NewObject(QString::fromLatin1(name));
    schoolClass->FieldByName(u"code"_s)->SetValue(code);
    Store->SaveObject(schoolClass);
    Store->AddRelation(u"is_class_of"_s, schoolClass, school, from);
    return schoolClass;
  };
  TDObject* ended = addClass("cls_100_2b", u"02"_s, QDate(2017, 9, 1));
  // The table below shows that an ended relation no longer counts on its end date: on 01.01.2018
  // only "01" is listed.
  Store->EndRelation(u"is_class_of"_s, ended, school, QDate(2018, 1, 1), QDate(2017, 12, 1));
  addClass("cls_100_0c", u"00"_s, QDate(2018, 2, 1));

  const struct {
    const char* Period;
    QDate Start;
    QStringList Codes;
  } cases[] = {
      {"month_2017_8", QDate(2017, 8, 1), {}},                     // before every class
      {"month_2017_9", QDate(2017, 9, 1), {u"01"_s, u"02"_s}},     // the first day of both
      {"quarter_2017_4", QDate(2017, 10, 1), {u"01"_s, u"02"_s}},  // inside
      {"halfyear_2018_1", QDate(2018, 1, 1), {u"01"_s}},           // "02" ended that day
      {"quarter_2018_1", QDate(2018, 1, 1), {u"01"_s}},
      {"month_2018_4", QDate(2018, 4, 1), {u"00"_s, u"01"_s}},     // "00" came later, sorts first
      {"halfyear_2018_2", QDate(2018, 7, 1), {u"00"_s, u"01"_s}},  // after
      {"year_2018", QDate(2018, 1, 1), {u"01"_s}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Period);
    // ProcessPeriodStart reads this field: "quarter_2017_4" gives 01.10.2017, and each 2018
    // half-year, quarter or year starting in January gives 01.01.2018.
    Processes->CurrentProcess->Period = QString::fromLatin1(c.Period);
    EXPECT_EQ(Store->ProcessPeriodStart(), c.Start);
    QStringList codes;
    for (const TDObject* schoolClass : Store->SchoolClasses(school, Store->ProcessPeriodStart()))
      codes << schoolClass->Text(u"code"_s);
    EXPECT_EQ(codes, c.Codes);
  }
  // A null school yields an empty list, not an exception.
  EXPECT_TRUE(Store->SchoolClasses(nullptr, QDate(2018, 4, 1)).empty());
}

// Without a process, or with a period the calendar does not know, there is
// no period start.
TEST_F(SchoolClassesTest, NoPeriodStartWithoutAKnownPeriod) {
  Open();
  Processes->CurrentProcess->Period = u"month_2018_13"_s;
  EXPECT_FALSE(Store->ProcessPeriodStart().isValid());
  // No current process at all also gives an invalid date, as an unknown month does.
  Processes->CurrentProcess = nullptr;
  EXPECT_FALSE(Store->ProcessPeriodStart().isValid());
}

TEST(ClassCorrections, TeacherCodeAndShortCaption) {
  TObjsManager objects;
  TMClass classes(&objects, "objects.EduClass");
  for (const char* f : {"code", "caption", "teachercode"}) classes.Header.AddField(f, f, 0, "string");
  const struct {
    const char* code;
    const char* caption;
    const char* teacher;
    bool changed;
    const char* captionAfter;
    const char* teacherAfter;
  } cases[] = {
      {"01А", "1А", "t1", true, "1А класс", "t1"}, {"05", "5", "", true, "5 класс", "05"},
      {"10А", "10 А", "t9", false, "10 А", "t9"},  {"11Б", "11 Б кл", "", true, "11 Б кл", "11Б"},
      {"02", "", "t2", true, " класс", "t2"},
  };
  int id = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    ++id;
    // Counting ids from 1 gives each case its own object ("c1", "c2", ...).
    TDObject* object = classes.GetOrCreate(id, QString("c%1").arg(id));
    object->FieldByName("code")->SetValue(QString(c.code));
    object->FieldByName("caption")->SetValue(QString(c.caption));
    object->FieldByName("teachercode")->SetValue(QString(c.teacher));
    // Per the cases, an empty teacher code takes the class code, and "changed" is true when the
    // caption or the teacher code was altered; "10 А" keeps both and reports no change.
    EXPECT_EQ(CorrectClass(*object), c.changed);
    EXPECT_EQ(object->Text("caption"), c.captionAfter);
    EXPECT_EQ(object->Text("teachercode"), c.teacherAfter);
  }
}
