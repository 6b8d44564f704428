// The form document without any view, over a real embedded database: rows
// and values loaded, derived values, unsaved changes, the save batch and its
// one transaction, the exchange package, pupils added and ended, the counts
// of an overview and a question form.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <map>
#include <memory>

#include "../FormDefinitions.h"
#include "TestDoubles.h"
#include "catalogue/uCalcsManager.h"
#include "catalogue/uObjsManager.h"
#include "catalogue/uPeriodsManager.h"
#include "catalogue/uProcessManager.h"
#include "forms/uFormDocument.h"
#include "platform/uAppGlobals.h"
#include "platform/uResources.h"
#include "store/uDefaultDataBase.h"
#include "store/uExchangePackages.h"
#include "store/uTALVEXDB.h"

using namespace Qt::Literals::StringLiterals;

namespace {
// A store of process p_id1 (school year 2017) over a database copied from one
// built once per run, a school, and classes of pupils.  Today is 20.04.2018.
class FormDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    App().AppDir = Folder.path() + u'/';
    Processes.LoadFromXml(LoadTextResource(QStringLiteral("RC_PROCESS")));
    App().ProcessManager = &Processes;
    Process = Processes.FindById(QStringLiteral("p_id1"));
    ASSERT_NE(Process, nullptr);
    Process->SetSchoolYear(2017);
    Processes.CurrentProcess = Process;
    OpenFromTemplate();
    Store->SetSchoolYear(2017);
    Period = Store->Periods->FindById(Process->Period);
    School = NewObject("objects.EduObject", QStringLiteral("scid_0101"), {{"code", "0101"}, {"caption", "Школа 1"}});
    App().CurrentSchool = School;
  }
  void TearDown() override {
    Store.reset();
    ResetAppGlobals();
  }

  void OpenFromTemplate() {
    static QTemporaryDir templates;
    const QString file = Folder.filePath(LocalDBFileName);
    const QString saved = templates.filePath(QStringLiteral("p_id1.fdb"));
    if (!QFile::exists(saved)) {
      Store = std::make_unique<TTALVEXDB>();
      Store.reset();
      ASSERT_TRUE(QFile::copy(file, saved));
    } else {
      ASSERT_TRUE(QFile::copy(saved, file));
      QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    Store = std::make_unique<TTALVEXDB>();
  }

  TDObject* NewObject(const char* className, const QString& name, const std::map<QString, QVariant>& attributes) {
    TDObject* object = App().ObjsManager->FindClass(QLatin1StringView(className))->NewObject(name);
    for (const auto& [field, value] : attributes) object->FieldByName(field)->SetValue(value);
    object->Store();
    object->SetModified(false);
    return object;
  }
  TDObject* Object(const char* name) { return App().ObjsManager->FindObjectByName(QLatin1StringView(name)); }

  // A class with pupils "Ученик 1".."Ученик n" (idx 1..n) from 1 September.
  TDObject* NewClass(const QString& name, int pupils) {
    TDObject* cls = NewObject("objects.EduClass", name, {{"code", name}, {"caption", name}});
    Store->AddRelation(QStringLiteral("is_class_of"), cls, School, Store->SchoolYearStart);
    for (int i = 1; i <= pupils; ++i) {
      TDObject* pupil =
          NewObject("objects.EduStudent", name + u"_p"_s + QString::number(i),
                    {{"idx", i}, {"code", QString::number(1000 + i)}, {"caption", QStringLiteral("Ученик %1").arg(i)}});
      Store->AddRelation(QStringLiteral("is_student_of"), pupil, cls, Store->SchoolYearStart);
    }
    return cls;
  }

  // A document of a definition for the class, loaded.
  std::unique_ptr<TFormDocument> Loaded(const QString& definition, TDObject* cls,
                                        const QString& formName = u"talv_02"_s) {
    Item.Name = formName;
    auto document = std::make_unique<TFormDocument>(&Item, false);
    document->SetDefinition(TResolvedDefinition::Read(definition));
    document->SetContext(cls, Period);
    document->Load();
    return document;
  }

  TDObject* Pupil(const TFormDocument& document, int i) { return document.Pupils.at(i); }
  TFormValue Value(const TFormDocument& document, int pupil, const char* indicator) {
    return document.Value(Pupil(document, pupil), Object(indicator));
  }
  void Set(TFormDocument& document, int pupil, const char* indicator, double value) {
    document.SetValue(Pupil(document, pupil), Object(indicator), TFormValue::Number(value));
  }
  // Current value in TB_INDICATORS, or "none".
  QString Stored(const char* indicator, TDObject* object) {
    const std::map<TIndicatorKey, double> values =
        Store->IndicatorValues({Object(indicator)->Id}, {object->Id}, Period->Key, {1});
    return values.empty() ? u"none"_s : QString::number(values.begin()->second);
  }

  TFixedClockScope Today{QDate(2018, 4, 20)};
  QTemporaryDir Folder;
  TProcessManager Processes;
  TProcessItem* Process = nullptr;
  std::unique_ptr<TTALVEXDB> Store;
  TPeriodRecord* Period = nullptr;
  TDObject* School = nullptr;
  TFormItem Item;
};
}  // namespace

TEST_F(FormDocumentTest, LoadsThePupilsTheirValueKeysAndTheStoredValues) {
  TDObject* cls = NewClass(u"1А"_s, 3);
  Store->SetIndicatorValues(
      {{Object("ind_talvo_7.1.")->Id, Store->GetRelated(u"is_student_of"_s, cls)[1]->Id, Period->Key, 1, 42.5, false}},
      QDateTime(QDate(2018, 4, 1), QTime(10, 0)));
  auto document = Loaded(MathDefinition, cls);
  ASSERT_EQ(document->Pupils.size(), 3u);
  EXPECT_EQ(document->Rows, document->Pupils);
  EXPECT_EQ(document->Keys().size(), 3u * 17u);  // 17 indicator columns
  TDObject* second = Store->GetRelated(u"is_student_of"_s, cls)[1];
  EXPECT_EQ(document->Value(second, Object("ind_talvo_7.1.")).AsNumber(), 42.5);
  EXPECT_TRUE(Value(*document, 0, "ind_talvo_2.2.1.").IsAbsent());
  EXPECT_FALSE(document->IsModified());
  // Values of another period are none of this document's.
  document->SetContext(cls, Store->Periods->FindById(u"month_2018_5"_s));
  document->Load();
  EXPECT_TRUE(document->Value(second, Object("ind_talvo_7.1.")).IsEmpty());
}

TEST_F(FormDocumentTest, EveryFormOfTheProcessLoadsWithoutAView) {
  TDObject* cls = NewClass(u"1А"_s, 2);
  for (const auto& item : Process->Forms) {
    if (item->FileName.isEmpty()) continue;
    SCOPED_TRACE(item->Name.toStdString());
    TFormDocument document(item.get());
    document.SetContext(cls, Period);
    document.Load();
    EXPECT_FALSE(document.Columns.empty());
    EXPECT_FALSE(document.Keys().empty());
    EXPECT_FALSE(document.IsModified());
  }
}

TEST_F(FormDocumentTest, DerivedValuesFollowTheirInputs) {
  TDObject* cls = NewClass(u"1А"_s, 1);
  auto document = Loaded(MathDefinition, cls);
  EXPECT_TRUE(Value(*document, 0, "ind_talvo_2.3.1.").IsEmpty());  // no input, no score
  Set(*document, 0, "ind_talvo_2.2.1.", 1);
  Set(*document, 0, "ind_talvo_2.2.2.", 1);
  Set(*document, 0, "ind_talvo_2.2.3.", 2);
  Set(*document, 0, "ind_talvo_2.2.7.", 2);
  struct Case {
    const char* Indicator;
    double Value;
  };
  for (const Case& c : {Case{"ind_talvo_2.3.1.", 4}, Case{"ind_talvo_2.3.2.", 2}, Case{"ind_talvo_2.3.3.", 6},
                        Case{"ind_talvo_2.3.5.", 4}}) {
    SCOPED_TRACE(c.Indicator);
    EXPECT_EQ(Value(*document, 0, c.Indicator).AsNumber(), c.Value);
    EXPECT_TRUE(document->Entry(Pupil(*document, 0), Object(c.Indicator))->Modified);
  }
  const TFormColumn* group = nullptr;
  for (const TFormColumn& column : document->Columns)
    if (column.Name == u"g") group = &column;
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(document->DisplayText(Pupil(*document, 0), *group), u"1-базовый уровень не достигнут");
  Set(*document, 0, "ind_talvo_2.2.3.", 0);
  EXPECT_EQ(Value(*document, 0, "ind_talvo_2.3.1.").AsNumber(), 2);
  EXPECT_EQ(Value(*document, 0, "ind_talvo_2.3.5.").AsNumber(), 3);
}

TEST_F(FormDocumentTest, FormulaFunctions) {
  TDObject* cls = NewClass(u"1А"_s, 1);
  auto document = Loaded(MathDefinition, cls);
  struct Case {
    const char* Formula;
    double Result;
  };
  const Case cases[] = {
      {"mathgroup(7;3)", 3}, {"mathgroup(6;4)", 2}, {"mathgroup(6;3)", 1}, {"mathgroup(8;5)", 4}, {"mathgroup(;3)", 0},
      {"EV(0)", 0},          {"EV(2)", 1},          {"EV('')", 0},         {"EV('a')", 1},        {"2+", 0},
      {"nosuch(1)", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Formula);
    EXPECT_EQ(document->EvaluateFormula(Pupil(*document, 0), QString::fromUtf8(c.Formula)), c.Result);
  }
}

TEST_F(FormDocumentTest, ModifiedStateFollowsEditsSavesAndDiscards) {
  TDObject* cls = NewClass(u"1А"_s, 2);
  auto document = Loaded(MathDefinition, cls);
  TDObject* weight = Object("ind_talvo_7.1.");
  struct Step {
    const char* What;
    std::function<void()> Do;
    bool Modified;
  };
  const Step steps[] = {
      {"loaded", [] {}, false},
      {"a value entered", [&] { Set(*document, 0, "ind_talvo_7.1.", 40); }, true},
      {"saved", [&] { EXPECT_FALSE(document->Save().Failed()); }, false},
      {"the same value again", [&] { Set(*document, 0, "ind_talvo_7.1.", 40); }, false},
      {"another value", [&] { Set(*document, 0, "ind_talvo_7.1.", 41); }, true},
      {"loaded again, keeping it", [&] { document->LoadValues(true); }, true},
      {"discarded", [&] { document->DiscardChanges(true); }, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.What);
    step.Do();
    EXPECT_EQ(document->IsModified(), step.Modified);
  }
  EXPECT_EQ(Stored("ind_talvo_7.1.", Pupil(*document, 0)), u"40");
  EXPECT_EQ(document->Value(Pupil(*document, 0), weight).AsNumber(), 41);  // discarded, not read back yet
  document->LoadValues();
  EXPECT_EQ(document->Value(Pupil(*document, 0), weight).AsNumber(), 40);
}

TEST_F(FormDocumentTest, TheSaveBatchHoldsTheModifiedValuesAndGoesInOneTransaction) {
  TDObject* cls = NewClass(u"1А"_s, 3);
  auto document = Loaded(MathDefinition, cls);
  for (int i = 0; i < 3; ++i) Set(*document, i, "ind_talvo_7.1.", 20 + i);
  EXPECT_EQ(document->SaveBatch().size(), 3u);
  ASSERT_FALSE(document->Save().Failed());
  EXPECT_TRUE(document->SaveBatch().empty());
  document->SetValue(Pupil(*document, 1), Object("ind_talvo_7.1."), TFormValue::Cleared());
  const std::vector<TIndicatorWrite> batch = document->SaveBatch();
  ASSERT_EQ(batch.size(), 1u);
  EXPECT_EQ(batch[0].Obj, Pupil(*document, 1)->Id);
  EXPECT_TRUE(batch[0].IsNull);

  // The database refuses one value of the next save (the last pupil's weight 66).
  Store->UpdateSQL(u"CREATE EXCEPTION E_REFUSED 'refused by the test'"_s);
  Store->UpdateSQL(
      u"CREATE TRIGGER T_REFUSE FOR TB_INDICATORS BEFORE INSERT OR UPDATE AS BEGIN "
      "IF (NEW.INDVALUE = 66) THEN EXCEPTION E_REFUSED; END"_s);
  Store->CloseUpdate();
  Set(*document, 0, "ind_talvo_7.1.", 44);
  Set(*document, 2, "ind_talvo_7.1.", 66);
  const TFormMessage refused = document->Save();
  EXPECT_TRUE(refused.Failed());
  EXPECT_TRUE(refused.Text.contains(u"refused by the test")) << refused.Text.toStdString();
  EXPECT_EQ(Stored("ind_talvo_7.1.", Pupil(*document, 0)), u"20");
  EXPECT_EQ(Stored("ind_talvo_7.1.", Pupil(*document, 1)), u"21");
  EXPECT_EQ(document->SaveBatch().size(), 3u);  // everything is still to be saved
  Set(*document, 2, "ind_talvo_7.1.", 67);
  ASSERT_FALSE(document->Save().Failed());
  EXPECT_EQ(Stored("ind_talvo_7.1.", Pupil(*document, 0)), u"44");
  EXPECT_EQ(Stored("ind_talvo_7.1.", Pupil(*document, 1)), u"none");  // cleared
  EXPECT_FALSE(document->IsModified());
  // The values come back in a new document.
  auto again = Loaded(MathDefinition, cls);
  EXPECT_EQ(Value(*again, 2, "ind_talvo_7.1.").AsNumber(), 67);
  EXPECT_TRUE(again->Entry(Pupil(*again, 0), Object("ind_talvo_7.1."))->HasHistory);  // 20, then 44
}

TEST_F(FormDocumentTest, ThePackageHoldsTheClassThePupilsTheirValuesAndRelations) {
  TDObject* cls = NewObject("objects.EduClass", u"cls_q"_s, {{"code", "1А"}, {"caption", "1 «А»"}});
  TDObject* pupil = NewObject("objects.EduStudent", u"pupil_q"_s, {{"idx", 1}, {"caption", "Ученик"}, {"sex", 2}});
  Store->AddRelation(u"is_student_of"_s, pupil, cls, Store->SchoolYearStart);
  auto document = Loaded(ClassListDefinition, cls, u"talv_01"_s);
  document->SetValue(pupil, Object("ind_talvo_1.6."), TFormValue::Number(1.5));
  const TFormDataPackage package = document->DataPackage();
  EXPECT_EQ(package.ProcessId, u"p_id1");
  EXPECT_EQ(package.FormId, u"talv_01");
  EXPECT_EQ(package.ObjectId, u"cls_q");
  EXPECT_EQ(package.PeriodId, u"month_2018_4");
  ASSERT_EQ(package.Objects.size(), 2u);
  EXPECT_EQ(package.Objects[0].Name, u"cls_q");
  EXPECT_EQ(package.Objects[1].Name, u"pupil_q");
  ASSERT_EQ(package.Values.size(), 1u);  // no value, no item
  EXPECT_EQ(package.Values[0].Indicator, u"ind_talvo_1.6.");
  EXPECT_EQ(package.Values[0].Value, u"1,5");
  ASSERT_EQ(package.Relations.size(), 1u);
  EXPECT_TRUE(FormDataPackageText(package).contains(
      u"<item relation=\"is_student_of\" aobject=\"pupil_q\" bobject=\"cls_q\"/>"));
}

TEST_F(FormDocumentTest, PupilsAreAddedAndTheirRelationsEnded) {
  TDObject* classA = NewClass(u"1А"_s, 2);
  TDObject* classB = NewClass(u"1Б"_s, 0);
  auto document = Loaded(ClassListDefinition, classA, u"talv_01"_s);
  TDObject* added = document->AddPupil();
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(document->Rows.size(), 3u);
  EXPECT_EQ(document->Pupils.size(), 2u);  // loaded ones; the new pupil is one once read again
  EXPECT_TRUE(document->MembersDiffer());
  EXPECT_EQ(Store->GetRelated(u"is_student_of"_s, classA, QDate(2017, 9, 1)).size(), 3u);

  TDObject* shared = document->Pupils[0];
  Store->AddRelation(u"is_student_of"_s, shared, classB, QDate(2018, 1, 10));
  struct Case {
    TDObject* Pupil;
    bool ObjectDeleted;
  };
  for (const Case& c : {Case{shared, false}, Case{added, true}}) {
    SCOPED_TRACE(c.Pupil->Name.toStdString());
    EXPECT_EQ(document->EndPupil(c.Pupil), c.ObjectDeleted);
    EXPECT_EQ(std::count(document->Rows.begin(), document->Rows.end(), c.Pupil), 0);
  }
  EXPECT_EQ(Store->GetRelated(u"is_student_of"_s, classA).size(), 1u);
  const int addedId = added->Id;
  TFormDocument::DeletePupilObject(added);
  EXPECT_EQ(App().ObjsManager->FindObjectById(addedId), nullptr);
}

TEST_F(FormDocumentTest, CountsPupilsWithAllSomeOrNoValuesAndValuesOutOfRange) {
  TDObject* cls = NewClass(u"1А"_s, 4);
  auto document = Loaded(ClassListDefinition, cls, u"talv_01"_s);
  auto condition = std::make_unique<TConditionMinMax>();
  condition->Min = 1;
  condition->Max = 3;
  App().ConditionManager->Conditions[u"ind_talvo_1.6."_s] = std::move(condition);
  struct Case {
    int Pupil;
    double Mathematics;  // < 0: none
    double Russian;
  };
  for (const Case& c : {Case{0, 1, 2}, Case{1, 5, -1}, Case{2, -1, 1}}) {
    if (c.Mathematics >= 0) Set(*document, c.Pupil, "ind_talvo_1.6.", c.Mathematics);
    if (c.Russian >= 0) Set(*document, c.Pupil, "ind_talvo_1.7.", c.Russian);
  }
  EXPECT_EQ(document->Counts(), (TFormCounts{1, 2, 1, 1}));
}

TEST_F(FormDocumentTest, AQuestionFormHoldsOneValueOfTheClassPerQuestion) {
  const QString definition =
      uR"(<?xml version="1.0" encoding="windows-1251"?>
<root type="teacher">
  <columns><column name="q" caption="Вопрос"/><column name="a" caption="Ответ"/></columns>
  <rows>
    <row caption="Вопрос 1" indicator="ind_talvo_1.6."/>
    <row caption="Вопрос 2" indicator="ind_talvo_1.7."/>
  </rows>
</root>
)"_s;
  TDObject* cls = NewClass(u"1А"_s, 2);
  auto document = Loaded(definition, cls, u"talv_teacher"_s);
  ASSERT_TRUE(document->QuestionForm);
  EXPECT_TRUE(document->Pupils.empty());
  ASSERT_EQ(document->Keys().size(), 2u);
  EXPECT_EQ(document->Keys()[0].Object, cls);
  document->SetValue(cls, Object("ind_talvo_1.7."), TFormValue::Number(2));
  ASSERT_FALSE(document->Save().Failed());
  EXPECT_EQ(Stored("ind_talvo_1.7.", cls), u"2");
  EXPECT_EQ(document->Counts(), (TFormCounts{0, 1, 0, 0}));
}
