/*
 * Tests the service answer documents in both directions. ReadOkAnswer and ReadServiceAnswer
 * classify short answers, and throw EXmlError on text that does not parse as XML. The list
 * readers, ReadClassesList, ReadPupilsList, ReadFormStates and ReadServiceItems, return a
 * TServiceList whose HasDocument and IsRoot flags say whether the text parsed and whether its root
 * is <root>; ReadSchoolInfo returns an optional item. ServiceTextAnswer, ServiceItemsAnswer and
 * FormStatesAnswer write windows-1251 answers, and the last test reads them back with the same
 * readers.
 */
#include <gtest/gtest.h>

#include "exchange_formats/uServiceDocuments.h"
#include "platform/uCodec.h"
#include "platform/uXml.h"

using namespace Qt::Literals::StringLiterals;

TEST(ServiceAnswers, OkAndServiceAnswers) {
  // OK needs the exact text "OK" inside <root>; lower case, a trailing space or no text all fail.
  // A service answer is any document whose root is <root>, whatever its text.
  const struct {
    const char* body;
    bool ok;
    bool service;
  } cases[] = {
      {"<root>OK</root>", true, true},
      {"<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<root>OK</root>", true, true},
      {"<root>ok</root>", false, true},
      {"<root>OK </root>", false, true},
      {"<root/>", false, true},
      {"<answer>OK</answer>", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadOkAnswer(c.body), c.ok) << c.body;
    EXPECT_EQ(ReadServiceAnswer(c.body), c.service) << c.body;
  }
  // Text that is not XML throws instead of returning false.
  EXPECT_THROW(ReadOkAnswer("OK"), EXmlError);
  EXPECT_THROW(ReadServiceAnswer("<root>"), EXmlError);
  EXPECT_THROW(ReadServiceAnswer(""), EXmlError);
}

TEST(ServiceAnswers, SchoolInfoTakesFirstItem) {
  const QByteArray body = Win1251Encode(
      "<?xml version=\"1.0\" encoding=\"windows-1251\"?><root><x/><item name=\"scid_5081\" class=\"objects.EduObject\">"
      "<attribute name=\"caption\" value=\"Школа № 17\"/><attribute name=\"code\" value=\"5081\"/></item>"
      "<item name=\"scid_other\"/></root>");
  // The first <item> under the root is taken, skipping the <x/> before it and ignoring the later
  // item; Value looks up an attribute's value by name.
  const std::optional<TServiceItem> item = ReadSchoolInfo(body);
  ASSERT_TRUE(item);
  EXPECT_EQ(item->Name, "scid_5081");
  EXPECT_EQ(item->ClassName, "objects.EduObject");
  EXPECT_EQ(item->Value("caption"), "Школа № 17");
  EXPECT_EQ(item->Value("code"), "5081");
  // No item, a root other than <root>, or non-XML all give an empty result rather than an
  // exception.
  EXPECT_FALSE(ReadSchoolInfo("<root/>"));
  EXPECT_FALSE(ReadSchoolInfo("<other><item name=\"a\"/></other>"));
  EXPECT_FALSE(ReadSchoolInfo("garbage"));
}

TEST(ServiceAnswers, ClassAndPupilLists) {
  const QByteArray classes = Win1251Encode(
      "<?xml version=\"1.0\" encoding=\"windows-1251\"?><root><item name=\"cls_1\">"
      "<attribute name=\"code\" value=\"1А\"/><attribute name=\"caption\" value=\"1 «А»\"/>"
      "<attribute name=\"school\" value=\"scid_5081\"/><attribute name=\"teachercode\" value=\"T1\"/>"
      "<attribute name=\"unknown\" value=\"?\"/></item><item name=\"cls_2\"/></root>");
  // Unknown attributes are ignored, and an item without attributes yields empty fields.
  const TServiceList<TCLSItem> c = ReadClassesList(classes);
  EXPECT_TRUE(c.HasDocument);
  EXPECT_TRUE(c.IsRoot);
  ASSERT_EQ(c.Items.size(), 2u);
  EXPECT_EQ(c.Items[0].Name, "cls_1");
  EXPECT_EQ(c.Items[0].Code, "1А");
  EXPECT_EQ(c.Items[0].Caption, "1 «А»");
  EXPECT_EQ(c.Items[0].School, "scid_5081");
  EXPECT_EQ(c.Items[0].TeacherCode, "T1");
  EXPECT_TRUE(c.Items[1].Code.isEmpty());

  // Pupil attributes are kept as strings, for example month "11" and year "2010".
  const TServiceList<TTSDItem> p = ReadPupilsList(
      "<root><item name=\"s1\"><attribute name=\"idx\" value=\"3\"/><attribute name=\"code\" value=\"c\"/>"
      "<attribute name=\"caption\" value=\"n\"/><attribute name=\"sex\" value=\"2\"/>"
      "<attribute name=\"month_of_birth\" value=\"11\"/><attribute name=\"year_of_birth\" "
      "value=\"2010\"/></item></root>");
  ASSERT_EQ(p.Items.size(), 1u);
  const TTSDItem& s = p.Items[0];
  EXPECT_EQ(QStringList({s.Name, s.Idx, s.Code, s.Caption, s.Sex, s.MonthOfBirth, s.YearOfBirth}),
            QStringList({"s1", "3", "c", "n", "2", "11", "2010"}));

  // Any parsed document sets HasDocument; a root other than <root> clears IsRoot, and then no
  // items are read, although an item is present.
  const TServiceList<TCLSItem> other = ReadClassesList("<list><item name=\"x\"/></list>");
  EXPECT_TRUE(other.HasDocument);
  EXPECT_FALSE(other.IsRoot);
  EXPECT_TRUE(other.Items.empty());
  // Text that does not parse gives HasDocument false.
  const TServiceList<TCLSItem> none = ReadClassesList("<html>broken");
  EXPECT_FALSE(none.HasDocument);
}

TEST(ServiceAnswers, FormStates) {
  // Only state "1" counts as loaded: "0", a missing state and "1 " with a trailing space do not,
  // and for those the update time is empty.
  const TServiceList<TFormState> s = ReadFormStates(
      "<root><item formid=\"talv_01\" state=\"1\" update=\"12.04.2018 10:15:00\"/>"
      "<item formid=\"talv_02\" state=\"0\" update=\"x\"/><item formid=\"talv_03\"/>"
      "<item formid=\"talv_04\" state=\"1 \"/></root>");
  ASSERT_EQ(s.Items.size(), 4u);
  EXPECT_TRUE(s.Items[0].Loaded);
  EXPECT_EQ(s.Items[0].UpdateTime, "12.04.2018 10:15:00");
  for (int i = 1; i < 4; ++i) {
    EXPECT_FALSE(s.Items[i].Loaded) << i;
    EXPECT_TRUE(s.Items[i].UpdateTime.isEmpty()) << i;
  }
}

// What the demo service writes is what the program reads: names, classes,
// attributes and texts with markup characters and Cyrillic come back as
// they were, in windows-1251 documents.
TEST(ServiceAnswers, WrittenAnswersReadBack) {
  // The _ba literal gives a QByteArray, to compare with the start of each written answer.
  const QByteArray declaration = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"_ba;
  const struct {
    QString text;
    bool ok;
  } texts[] = {{u"OK"_s, true}, {u"DENIED"_s, false}, {u"нет части \"data\" & <файла>"_s, false}};
  for (const auto& c : texts) {
    // Each written text answer begins with the declaration; only "OK" reads as OK, every text is a
    // service answer, and the root's text comes back unescaped.
    const QByteArray body = ServiceTextAnswer(c.text);
    EXPECT_TRUE(body.startsWith(declaration)) << body.toStdString();
    EXPECT_EQ(ReadOkAnswer(body), c.ok) << c.text.toStdString();
    EXPECT_TRUE(ReadServiceAnswer(body)) << c.text.toStdString();
    EXPECT_EQ(TXmlDocument::Parse(body)->Root().Text(), c.text);
  }

  const TServiceItem school{u"scid_5081"_s,
                            u"objects.EduObject"_s,
                            {{u"caption"_s, u"МБОУ «Школа № 17» & <филиал>"_s}, {u"code"_s, u"5081"_s}}};
  // The pupil has an empty class name, which must read back as empty.
  const TServiceItem pupil{u"std_1"_s, QString(), {{u"caption"_s, u"Иванов \"Ваня\""_s}}};
  const QByteArray items = ServiceItemsAnswer({school, pupil});
  EXPECT_TRUE(items.startsWith(declaration));
  EXPECT_TRUE(items.contains(Win1251Encode(u"Школа"_s)));
  const TServiceList<TServiceItem> read = ReadServiceItems(items);
  EXPECT_TRUE(read.IsRoot);
  ASSERT_EQ(read.Items.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    const TServiceItem& written = i == 0 ? school : pupil;
    EXPECT_EQ(read.Items[i].Name, written.Name);
    EXPECT_EQ(read.Items[i].ClassName, written.ClassName);
    EXPECT_EQ(read.Items[i].Attributes, written.Attributes);
  }
  // The school was written first, so it is the item ReadSchoolInfo picks.
  EXPECT_EQ(ReadSchoolInfo(items)->Name, u"scid_5081"_s);

  // An empty list is still a <root> document, just without items.
  const TServiceList<TServiceItem> none = ReadServiceItems(ServiceItemsAnswer({}));
  EXPECT_TRUE(none.IsRoot);
  EXPECT_TRUE(none.Items.empty());
  EXPECT_FALSE(ReadSchoolInfo(ServiceItemsAnswer({})));

  // The state that is not loaded, talv_02, does not come back: only talv_01 and talv_03 are read,
  // in the order written.
  const TServiceList<TFormState> states =
      ReadFormStates(FormStatesAnswer({{u"talv_01"_s, true, u"12.04.2018 10:15:00"_s},
                                       {u"talv_02"_s, false, QString()},
                                       {u"talv_03"_s, true, u"x"_s}}));
  ASSERT_EQ(states.Items.size(), 2u);
  EXPECT_EQ(states.Items[0].FormId, u"talv_01"_s);
  EXPECT_TRUE(states.Items[0].Loaded);
  EXPECT_EQ(states.Items[0].UpdateTime, u"12.04.2018 10:15:00"_s);
  EXPECT_EQ(states.Items[1].FormId, u"talv_03"_s);
}
