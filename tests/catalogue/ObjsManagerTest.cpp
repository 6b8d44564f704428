/*
 * Tests how the catalogue manager reads reference-book codes, class definitions and display
 * headers from one in-memory XML document, and then its per-class object registry and reference
 * resolution. SetUp loads books first, then classes, then headers, because code-typed attributes
 * link to books and headers attach to classes that are already read. The book manager is set in
 * the application globals for loading and cleared in TearDown. No store hooks are set, so anything
 * that would go through them returns null or does nothing.
 */
#include <gtest/gtest.h>

#include "catalogue/uObjsManager.h"
#include "catalogue/uRefBookManager.h"
#include "platform/uAppGlobals.h"
#include "platform/uCodec.h"
#include "platform/uXml.h"

// Reading the definition sections that need no store; the parts that go
// through the store's hooks are tested with the store itself.
namespace {
// The document holds one deliberate oddity per check below: a class defined twice, an attribute
// repeated, elements switched off by a leading underscore, a maxlength that is not a number, a
// misspelt width, a header for an unknown field and headers for a class that does not exist.
const char* const kDocument = R"xml(<?xml version="1.0" encoding="windows-1251"?>
<root>
 <rb-codes><code name="sex" caption="Пол"><item code="1" order="1" caption="Женский"/><item code="2" order="2" caption="Мужской"/></code></rb-codes>
 <meta-classes>
  <item class="objects.CityRegion" caption="Район">
   <attribute name="caption" type="string" caption="Название" maxlength="120"/>
   <attribute name="town" type="object:Towns" caption="Город" maxlength="x"/>
  </item>
  <item class="objects.Towns" caption="Населённые пункты">
   <attribute name="caption" type="string" caption="Название"/>
  </item>
  <item class="objects.EduStudent" caption="Учащиеся">
   <attribute name="caption" type="string" caption="ФИО"/>
   <_attribute name="hidden" type="string" caption="off"/>
   <attribute name="sex" type="code:sex" caption="Пол"/>
   <attribute name="sex" type="integer" caption="again"/>
  </item>
  <item class="objects.EduStudent" caption="second definition">
   <attribute name="extra" type="string" caption="x"/>
  </item>
  <_item class="objects.Off" caption="switched off"/>
 </meta-classes>
 <displayheaders>
  <item class="objects.EduStudent" caption="Список">
   <attribute name="caption" caption="ФИО" width="200"/>
   <attribute name="sex" caption="Пол" widht="90"/>
   <attribute name="caption" caption="ФИО ещё раз" width="abc"/>
   <attribute name="unknown" caption="Нет такого" width="10"/>
  </item>
  <item class="objects.Nowhere"><attribute name="caption" width="10"/></item>
 </displayheaders>
</root>)xml";

class ObjsManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before LoadMetaClasses, because the "code:sex" attribute gets its RefBook through this
    // global pointer.
    App().RBManager = &Books;
    // The UTF-8 literal is re-encoded into windows-1251 bytes so the parser gets the encoding that
    // the prolog declares.
    Document = TXmlDocument::Parse(Win1251Encode(QString::fromUtf8(kDocument)));
    Books.LoadRbCodes(Document->Root());
    Manager.LoadMetaClasses(Document->Root());
    Manager.LoadDisplayHeaders(Document->Root());
  }
  void TearDown() override { App().RBManager = nullptr; }

  TRBManager Books;
  TObjsManager Manager;
  // Holds the parsed tree for the life of the fixture; each loader is given its Root().
  std::unique_ptr<TXmlDocument> Document;
};
}  // namespace

TEST_F(ObjsManagerTest, MetaClassesFirstDefinitionWinsAndSwitchedOffIgnored) {
  // Three classes: CityRegion, Towns and EduStudent. Neither the second EduStudent item nor the
  // underscored item adds a class.
  EXPECT_EQ(Manager.Classes.size(), 3u);
  EXPECT_EQ(Manager.FindClass("objects.Off"), nullptr);
  TMClass* students = Manager.FindClass("objects.EduStudent");
  ASSERT_NE(students, nullptr);
  EXPECT_EQ(students->Caption, "Учащиеся");
  // Two fields, caption and the first sex. The underscored attribute and the repeated "sex" are
  // dropped, and "extra" from the later duplicate definition never joins.
  ASSERT_EQ(students->Header.Fields.size(), 2u);
  EXPECT_EQ(students->FieldDefinition("sex")->TypeText, "code:sex");
  // The type "code:sex" is bound to the book of that name that SetUp loaded.
  EXPECT_EQ(students->FieldDefinition("sex")->RefBook, Books.FindBook("sex"));
  EXPECT_EQ(students->FieldDefinition("extra"), nullptr);
  EXPECT_EQ(students->FieldDefinition("hidden"), nullptr);
}

TEST_F(ObjsManagerTest, ObjectReferenceToClassDefinedLater) {
  TMClass* regions = Manager.FindClass("objects.CityRegion");
  EXPECT_EQ(regions->FieldDefinition("caption")->MaxLength, 120);
  // maxlength="x" is not a number and gives 0.
  EXPECT_EQ(regions->FieldDefinition("town")->MaxLength, 0);
  // Towns comes after CityRegion in the document, yet the link is set, so object references are
  // bound only once every class has been read.
  EXPECT_EQ(regions->FieldDefinition("town")->RefClass, Manager.FindClass("objects.Towns"));
}

TEST_F(ObjsManagerTest, DisplayHeaderWidths) {
  const auto& headers = Manager.FindClass("objects.EduStudent")->DisplayHeaders;
  // Of the four header attributes, three are kept. "unknown" names no field of the class. The
  // repeated "caption" stays as its own column. The Nowhere item names no class and adds nothing
  // anywhere.
  ASSERT_EQ(headers.size(), 3u);
  EXPECT_EQ(headers[0].Width, 200);
  // With no "width" attribute the column gets 50.
  EXPECT_EQ(headers[1].Width, 50);  // misspelt width attribute
  // A width that is not a number gives 70, which differs from the 50 used when the attribute is
  // missing.
  EXPECT_EQ(headers[2].Width, 70);  // not a number
  EXPECT_EQ(headers[2].Caption, "ФИО ещё раз");
}

TEST_F(ObjsManagerTest, RegistryAndReferenceResolution) {
  TMClass* towns = Manager.FindClass("objects.Towns");
  TDObject* a = towns->GetOrCreate(12, "town_a");
  TDObject* b = towns->GetOrCreate(30, "town_b");
  // The same id returns the object already registered, and the new name "other" is ignored.
  EXPECT_EQ(towns->GetOrCreate(12, "other"), a);
  // Id 0 creates nothing.
  EXPECT_EQ(towns->GetOrCreate(0, "zero"), nullptr);
  a->FieldByName("caption")->SetValue("Город 30");
  b->FieldByName("caption")->SetValue("Малый");
  // Each case pairs a text with the object name it should resolve to, or nullopt where nothing
  // matches.
  const struct {
    const char* text;
    std::optional<QString> name;
  } cases[] = {{"12", QString("town_a")},     {"30", QString("town_b")},    {"99", std::nullopt},
               {"town_b", QString("town_b")}, {"малый", QString("town_b")}, {"ГОРОД 30", QString("town_a")},
               {"Нет", std::nullopt}};
  // "12" and "30" match ids and "town_b" matches a name. "малый" matches the caption "Малый"
  // regardless of case, and "ГОРОД 30" matches a's caption even though it contains b's id. "99"
  // names no object and "Нет" matches nothing.
  for (const auto& c : cases) EXPECT_EQ(towns->ResolveReference(QString::fromUtf8(c.text)), c.name) << c.text;
  // An identifier text never matches a caption.
  b->FieldByName("caption")->SetValue("12345");
  // "12345" is read as an id. No object has that id, and the caption is not tried, so the result
  // is nullopt.
  EXPECT_EQ(towns->ResolveReference("12345"), std::nullopt);

  TDObject* region = Manager.FindClass("objects.CityRegion")->GetOrCreate(5, "region");
  // A caption written into a reference field is stored as the resolved object's name, while Text
  // gives the caption back for display.
  region->FieldByName("town")->SetValue("Город 30");
  EXPECT_EQ(region->FieldByName("town")->Value.toString(), "town_a");
  EXPECT_EQ(region->Text("town"), "Город 30");
  // Lookups on the manager search across all classes.
  EXPECT_EQ(Manager.FindObjectById(30), b);
  EXPECT_EQ(Manager.FindObjectByName("region"), region);
  EXPECT_EQ(Manager.FindObjectByName("nobody"), nullptr);

  QStringList texts;
  std::vector<TDObject*> objects;
  // Texts and objects are filled in parallel, here in creation order, a then b, so objects[i] is
  // the owner of texts[i].
  towns->FillTexts("caption", texts, &objects);
  EXPECT_EQ(texts, QStringList({"Город 30", "12345"}));
  EXPECT_EQ(objects[1], b);
}

TEST_F(ObjsManagerTest, HooksAbsentMeanNothingHappens) {
  TMClass* towns = Manager.FindClass("objects.Towns");
  // Without a store hook, creating a new object yields null both ways, and listing or loading
  // leaves the registry untouched.
  EXPECT_EQ(towns->NewObject("x"), nullptr);
  EXPECT_EQ(Manager.NewObjectWithGuid(towns), nullptr);
  towns->ListObjects();
  towns->LoadAllAttributes();
  EXPECT_TRUE(towns->ById.empty());
  // 38 characters is the length of a GUID written with braces.
  EXPECT_EQ(TObjsManager::NewGuidName().size(), 38);
}
