/*
 * Tests writing and reading form data packages. WriteFormDataPackage must reproduce a golden file
 * byte for byte, and FormDataPackageText gives the same output as text for checks on single
 * sections. ReadFormDataPackage and ReadPackage parse packages back; ReadPackage also reports a
 * TPackageProblem and accepts a limit on how much it reads. BlankSchoolTitle blanks the school's
 * valuetitle in raw text that is not well-formed XML, so the rest of the package can still be
 * parsed. SamplePackage builds the package that the golden file holds, and FormRelations derives
 * the relations from its objects.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "exchange_formats/uExchangePackages.h"
#include "platform/uCodec.h"
#include "platform/uXml.h"

namespace {
// The golden folder comes from a compile-time string macro, joined to "/" by literal
// concatenation.
QString GoldenPath(const QString& name) { return QStringLiteral(TALVEX_EXCHANGE_GOLDEN "/") + name; }
// Name and type are ASCII and converted with fromLatin1; caption, value and title arrive already
// as QStrings.
TPackageAttribute Attr(const char* name, const QString& caption, const char* type, const QString& value,
                       const QString& title) {
  return {QString::fromLatin1(name), caption, QString::fromLatin1(type), value, title};
}

// The form of the golden file: a class object, two pupils, three value cells
// (one of them empty), relations of the pupils to the class.
TFormDataPackage SamplePackage() {
  TFormDataPackage p;
  p.ProcessId = "p_id1";
  p.FormId = "talv_02";
  p.ObjectId = "cls_5081_1a";
  p.PeriodId = "month_2018_4";
  // The school's title holds quotes and an ampersand, and the caption holds quotes, so the
  // writer's escaping is covered by the golden file.
  p.Objects.push_back({"cls_5081_1a",
                       "objects.EduClass",
                       {Attr("code", "Код класса", "string", "1А", "1А"),
                        Attr("caption", "Наименование", "string", "1 \"А\" класс", "1 \"А\" класс"),
                        Attr("school", "Школа", "object:EduObject", "scid_5081", "МБОУ \"Школа № 17\" & филиал")}});
  p.Objects.push_back({"std_5081_0101",
                       "objects.EduStudent",
                       {Attr("caption", "Фамилия, имя", "string", "Соколова Анна", "Соколова Анна"),
                        Attr("sex", "Пол (Ж/М)", "code:sex", "1", "Женский")}});
  p.Objects.push_back({"std_5081_0102",
                       "objects.EduStudent",
                       {Attr("caption", "Фамилия, имя", "string", "Беляев Тимур", "Беляев Тимур"),
                        Attr("sex", "Пол (Ж/М)", "code:sex", "2", "Мужской")}});
  // Each cell is indicator, object, period, data kind and value; the second cell's value is empty,
  // and the reader is expected to drop it.
  p.Values = {{"ind_m_01", "std_5081_0101", "month_2018_4", 1, "2,5"},
              {"ind_m_01", "std_5081_0102", "month_2018_4", 1, ""},
              {"ind_m_02", "std_5081_0102", "month_2018_4", 1, "1"}};
  // For one class followed by two pupils this gives two relations, each pupil as AObject and the
  // class as BObject, as ReadBack checks.
  p.Relations = FormRelations(p.Objects, "is_student_of");
  return p;
}
}  // namespace

TEST(FormDataPackage, MatchesGoldenFileByteForByte) {
  const QByteArray written = WriteFormDataPackage(SamplePackage());
  const QByteArray golden = ReadFileBytes(GoldenPath("form_package.xml"));
  // Byte for byte, so element order, tab indentation, escaping and windows-1251 encoding must all
  // match the golden file exactly.
  EXPECT_EQ(written, golden);
  // Lines end in "\n" only.
  EXPECT_FALSE(written.contains('\r'));
  // Quotes inside attribute values are written as &quot;, and the value is encoded in
  // windows-1251.
  EXPECT_TRUE(written.contains(Win1251Encode("value=\"1 &quot;А&quot; класс\"")));
}

TEST(FormDataPackage, EmptySectionsWithoutValuesOrPeriod) {
  TFormDataPackage p = SamplePackage();
  p.Values.clear();
  // An empty section is still written with its opening and closing tags on separate tab-indented
  // lines.
  EXPECT_TRUE(FormDataPackageText(p).contains("\n\t<data>\n\t</data>"));
  p = SamplePackage();
  p.PeriodId.clear();  // a form without a period writes no values
  EXPECT_TRUE(FormDataPackageText(p).contains("\n\t<data>\n\t</data>"));
  // The period attribute is written even when it is empty.
  EXPECT_TRUE(FormDataPackageText(p).contains("periodid=\"\">"));
  // With only the class left there are no pupils to relate, so the relations section is empty and
  // is the last one before </root>.
  p.Objects.resize(1);
  p.Relations = FormRelations(p.Objects, "is_student_of");
  EXPECT_TRUE(FormDataPackageText(p).contains("\n\t<relations>\n\t</relations>\n</root>"));
}

TEST(FormDataPackage, ReadBack) {
  const TFormDataPackage source = SamplePackage();
  // Reads the golden file rather than the writer's output, so the reader is checked on its own.
  const std::optional<TFormDataPackage> read = ReadFormDataPackage(ReadFileBytes(GoldenPath("form_package.xml")));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->ProcessId, "p_id1");
  EXPECT_EQ(read->FormId, "talv_02");
  EXPECT_EQ(read->ObjectId, "cls_5081_1a");
  EXPECT_EQ(read->PeriodId, "month_2018_4");
  ASSERT_EQ(read->Objects.size(), source.Objects.size());
  for (size_t i = 0; i < source.Objects.size(); ++i) {
    EXPECT_EQ(read->Objects[i].Name, source.Objects[i].Name);
    EXPECT_EQ(read->Objects[i].ClassName, source.Objects[i].ClassName);
    ASSERT_EQ(read->Objects[i].Attributes.size(), source.Objects[i].Attributes.size());
    for (size_t k = 0; k < source.Objects[i].Attributes.size(); ++k) {
      const TPackageAttribute& a = read->Objects[i].Attributes[k];
      const TPackageAttribute& b = source.Objects[i].Attributes[k];
      EXPECT_EQ(a.Name, b.Name);
      EXPECT_EQ(a.Caption, b.Caption);
      EXPECT_EQ(a.Type, b.Type);
      EXPECT_EQ(a.Value, b.Value);
      EXPECT_EQ(a.ValueTitle, b.ValueTitle) << a.Name.toStdString();
    }
  }
  ASSERT_EQ(read->Values.size(), 2u);  // the empty cell was left out
  EXPECT_EQ(read->Values[0].Indicator, "ind_m_01");
  EXPECT_EQ(read->Values[0].Value, "2,5");
  // The second value read is the third cell written, the one with value "1" and data kind 1.
  EXPECT_EQ(read->Values[1].DataKind, 1);
  ASSERT_EQ(read->Relations.size(), 2u);
  EXPECT_EQ(read->Relations[1].Relation, "is_student_of");
  EXPECT_EQ(read->Relations[1].AObject, "std_5081_0102");
  EXPECT_EQ(read->Relations[1].BObject, "cls_5081_1a");
}

TEST(FormDataPackage, BlankingRule) {
  const QByteArray head = R"(<attribute name="school" value="s" )";
  const QByteArray title = R"(valuetitle="A<&B")";
  // Everything from valuetitle=" up to the closing "/>" becomes blanks; "/>" stays.
  EXPECT_EQ(BlankSchoolTitle(head + title + "/>"), head + QByteArray(title.size(), ' ') + "/>");
  // An end tag ends it too.
  EXPECT_EQ(BlankSchoolTitle(head + title + "></attribute><attribute name=\"x\"/>"),
            head + QByteArray(title.size(), ' ') + "></attribute><attribute name=\"x\"/>");
  // Only the first such element.
  const QByteArray second = R"(<attribute name="school" valuetitle="y"/>)";
  EXPECT_EQ(BlankSchoolTitle(head + title + "/>" + second), head + QByteArray(title.size(), ' ') + "/>" + second);
  const QByteArray unchanged[] = {
      R"(<attribute name="school" value="s"/><b valuetitle="z"/>)",  // no valuetitle before the element's end
      R"(<attribute name="schools" valuetitle="x"/>)",               // another attribute
      R"(<attribute name="school" valuetitle="x")",                  // no end at all
  };
  // Where no change applies, the bytes come back unchanged.
  for (const QByteArray& raw : unchanged) EXPECT_EQ(BlankSchoolTitle(raw), raw) << raw.constData();
}

TEST(FormDataPackage, UnreadablePackages) {
  // Non-XML, empty input, and a document whose root is not <root> all give no package.
  EXPECT_FALSE(ReadFormDataPackage("not xml"));
  EXPECT_FALSE(ReadFormDataPackage(""));
  EXPECT_FALSE(ReadFormDataPackage("<?xml version=\"1.0\"?><package/>"));
  // Unknown sections are ignored, known ones still read.
  const auto p =
      ReadFormDataPackage("<root formid=\"f\"><extra/><data><item i=\"a\" o=\"b\" p=\"c\" dk=\"x\"/></data></root>");
  ASSERT_TRUE(p);
  ASSERT_EQ(p->Values.size(), 1u);
  EXPECT_EQ(p->Values[0].DataKind, -1);
  EXPECT_TRUE(p->Values[0].Value.isEmpty());
}

// Attributes are elements: however the school's is written, the next one
// is read; the title repair applies only to a text that is not XML.
TEST(FormDataPackage, ReadsAttributesAsElements) {
  const QByteArray head =
      "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<root><objects><item name=\"c\" "
      "class=\"objects.EduClass\"><attribute name=\"school\" value=\"scid_1\" ";
  const QByteArray next = "<attribute name=\"teachercode\" value=\"t9\"/></item></objects></root>";
  // A well-formed title is read as written; a title with <, & and extra quotes is not XML, so it
  // goes through the repair and comes back empty. In both element shapes the following teachercode
  // attribute must still be read.
  const std::pair<QByteArray, QString> cases[] = {
      {head + "valuetitle=\"S\"></attribute>" + next, "S"},
      {head + "valuetitle=\"S\"/>" + next, "S"},
      {head + "valuetitle=\"A<&\"B\"\"></attribute>" + next, ""},
      {head + "valuetitle=\"A<&\"B\"\"/>" + next, ""},
  };
  for (const auto& [raw, title] : cases) {
    SCOPED_TRACE(raw.constData());
    // ReadPackage returns the optional package together with the problem found.
    const TPackageReading reading = ReadPackage(raw);
    ASSERT_TRUE(reading.Package);
    ASSERT_EQ(reading.Package->Objects.size(), 1u);
    const auto& attributes = reading.Package->Objects[0].Attributes;
    ASSERT_EQ(attributes.size(), 2u);
    EXPECT_EQ(attributes[0].Value, "scid_1");
    EXPECT_EQ(attributes[0].ValueTitle, title);
    EXPECT_EQ(attributes[1].Name, "teachercode");
    EXPECT_EQ(attributes[1].Value, "t9");
  }
}

TEST(FormDataPackage, RefusedUnread) {
  const QByteArray items =
      "<root><data><item i=\"a\"/><item i=\"b\"/></data><objects><item name=\"c\"><attribute "
      "name=\"x\"/></item></objects></root>";
  // The second argument limits how much is read: this text has two data items, one object item and
  // one attribute, and a limit of 3 is refused while 4 is accepted.
  EXPECT_EQ(ReadPackage(items, 3).Problem, TPackageProblem::TooManyItems);
  EXPECT_EQ(ReadPackage(items, 4).Problem, TPackageProblem::None);
  const QString text = "<?xml version=\"1.0\" encoding=\"%1\"?>\n<root pid=\"Пакет\"/>";
  // The declaration says windows-1251 but the bytes are UTF-8, which is refused; the case of the
  // encoding name does not matter.
  EXPECT_EQ(ReadPackage(text.arg("windows-1251").toUtf8()).Problem, TPackageProblem::WrongEncoding);
  EXPECT_EQ(ReadPackage(text.arg("WINDOWS-1251").toUtf8()).Problem, TPackageProblem::WrongEncoding);
  // The same text really encoded in windows-1251 reads, and the Cyrillic pid comes back.
  const TPackageReading right = ReadPackage(Win1251Encode(text.arg("windows-1251")));
  ASSERT_TRUE(right.Package);
  EXPECT_EQ(right.Package->ProcessId, "Пакет");
  // A UTF-8 declaration over UTF-8 bytes is accepted too.
  const TPackageReading utf8 = ReadPackage(text.arg("UTF-8").toUtf8());
  ASSERT_TRUE(utf8.Package);
  EXPECT_EQ(utf8.Package->ProcessId, "Пакет");
}
