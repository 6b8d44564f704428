// The form document without any view, over a real embedded database: rows
// and values loaded, derived values, unsaved changes, the save batch and its
// one transaction, the exchange package, pupils added and ended, the counts
// of an overview and a question form.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>

#include "../FormDefinitions.h"
#include "TestDoubles.h"
#include "catalogue/uCalcsManager.h"
#include "catalogue/uObjsManager.h"
#include "catalogue/uPeriodsManager.h"
#include "catalogue/uProcessManager.h"
#include "exchange_formats/uExchangePackages.h"
#include "forms/uFormDocument.h"
#include "platform/uAppGlobals.h"
#include "platform/uResources.h"
#include "platform/uXml.h"
#include "store/uDefaultDataBase.h"
#include "store/uTALVEXDB.h"

using namespace Qt::Literals::StringLiterals;

namespace {
// A store of process p_id1 (school year 2017) over a database copied from one
// built once per run, a school, and classes of pupils.  Today is 20.04.2018.
class FormDocumentTest : public ::testing::Test {
 protected:
  // AppDir is set before the store is opened, so the database file lands in this test's own
  // temporary folder.
  void SetUp() override {
    App().AppDir = Folder.path() + u'/';
    Processes.LoadFromXml(LoadTextResource(QStringLiteral("RC_PROCESS")));
    App().ProcessManager = &Processes;
    // The process p_id1 must exist in the embedded process list. Every later step depends on it,
    // so ASSERT stops the test here.
    Process = Processes.FindById(QStringLiteral("p_id1"));
    ASSERT_NE(Process, nullptr);
    Process->SetSchoolYear(2017);
    // The process, with its school year already set, is made current before the store opens.
    Processes.CurrentProcess = Process;
    OpenFromTemplate();
    Store->SetSchoolYear(2017);
    // The period is the process's own period, looked up in the store's period list.
    Period = Store->Periods->FindById(Process->Period);
    School = NewObject("objects.EduObject", QStringLiteral("scid_0101"), {{"code", "0101"}, {"caption", "Школа 1"}});
    App().CurrentSchool = School;
  }
  void TearDown() override {
    // The store is closed before the globals are reset, while the managers it may use still exist.
    Store.reset();
    ResetAppGlobals();
  }

  void OpenFromTemplate() {
    // The directory is static, so its copy of the database is kept for the whole run and shared by
    // every test of this fixture.
    static QTemporaryDir templates;
    const QString file = Folder.filePath(LocalDBFileName);
    const QString saved = templates.filePath(QStringLiteral("p_id1.fdb"));
    // On the first test, constructing a store creates the database file in Folder. Resetting it
    // closes the file so it can be copied to the template. Later tests copy the template back
    // instead of building it again.
    if (!QFile::exists(saved)) {
      Store = std::make_unique<TTALVEXDB>();
      Store.reset();
      ASSERT_TRUE(QFile::copy(file, saved));
    } else {
      ASSERT_TRUE(QFile::copy(saved, file));
      // The copied file is made readable and writable by its owner, so the store can open it for
      // writing.
      QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    Store = std::make_unique<TTALVEXDB>();
  }

  TDObject* NewObject(const char* className, const QString& name, const std::map<QString, QVariant>& attributes) {
    TDObject* object = App().ObjsManager->FindClass(QLatin1StringView(className))->NewObject(name);
    for (const auto& [field, value] : attributes) object->FieldByName(field)->SetValue(value);
    object->Store();
    // The object is stored and then marked unmodified, so fixture setup never counts as an unsaved
    // edit in the tests.
    object->SetModified(false);
    return object;
  }
  TDObject* Object(const char* name) { return App().ObjsManager->FindObjectByName(QLatin1StringView(name)); }

  // A class with pupils "Ученик 1".."Ученик n" (idx 1..n) from 1 September.
  TDObject* NewClass(const QString& name, int pupils) {
    // Both the class's link to the school and its pupils' links to the class start on
    // SchoolYearStart, so all pupils are members at the start of every period of the year.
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
    // Every document built by Loaded shares this one Item and only sets its name. Two documents of
    // different forms read Item.Name as it was last set.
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
  // From now on the database itself refuses to store the value 66.
  void RefuseTheValue66() {
    Store->UpdateSQL(u"CREATE EXCEPTION E_REFUSED 'refused by the test'"_s);
    Store->UpdateSQL(
        u"CREATE TRIGGER T_REFUSE FOR TB_INDICATORS BEFORE INSERT OR UPDATE AS BEGIN "
        "IF (NEW.INDVALUE = 66) THEN EXCEPTION E_REFUSED; END"_s);
    // Both statements change the schema, and CloseUpdate ends the update so that the trigger is in
    // force for the saves that follow.
    Store->CloseUpdate();
  }
  // The text a cell of the named column shows for the pupil.
  QString Shown(const TFormDocument& document, const TDObject* pupil, const QString& column) {
    // The first column of the given name is used. An unknown name is reported as a test failure
    // and gives an empty text.
    for (const TFormColumn& c : document.Columns)
      if (c.Name == column) return document.DisplayText(pupil, c);
    ADD_FAILURE() << "no column " << column.toStdString();
    return QString();
  }
  // Current value in TB_INDICATORS of the process period: "none" without a
  // row, "null" for a cleared value.
  QString Stored(const char* indicator, TDObject* object) {
    // The previous query is closed first so the new select can run.
    Store->CloseQuery();
    auto data = Store->GetData(u"select INDVALUE from TB_INDICATORS where IND="_s +
                               QString::number(Object(indicator)->Id) + u" and OBJ="_s + QString::number(object->Id) +
                               u" and PERIOD="_s + QString::number(Period->Key) + u" and UPDATED='01.01.1900'"_s);
    data->First();
    if (data->Eof()) return u"none"_s;
    const QVariant v = Store->FieldAsVariant(u"INDVALUE"_s, data.get());
    // The number is formatted with QString::number, so the tests compare short forms such as "40"
    // or "7.14286".
    return v.isNull() ? u"null"_s : QString::number(v.toDouble());
  }

  // The fixed clock makes today 20.04.2018, so the process period and the package period are
  // month_2018_4.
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

// One value of 42.5 is stored for the second pupil only. The document then holds 3 pupils times 17
// indicator columns, which is 51 keys.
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
  // Switching to May 2018 and loading again drops the April value, so values are read for one
  // period only.
  EXPECT_TRUE(document->Value(second, Object("ind_talvo_7.1.")).IsEmpty());
}

TEST_F(FormDocumentTest, EveryFormOfTheProcessLoadsWithoutAView) {
  TDObject* cls = NewClass(u"1А"_s, 2);
  // Forms without a file name are skipped. Every other form of the process must load with columns
  // and keys and no unsaved change.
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

// Setting tasks 1, 2, 3 and 7 to 1, 1, 2 and 2 gives the derived values 4, 2, 6 and 4. Derived
// values are marked modified like the inputs they follow.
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
  // Task 3 falling from 2 to 0 lowers ind_talvo_2.3.1. from 4 to 2 and ind_talvo_2.3.5. from 4 to
  // 3, so derived values are worked out again on each SetValue.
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
  // A formula that fails, such as the unfinished "2+" or an unknown function, evaluates to 0, as
  // does mathgroup with an empty first argument.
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
  // After a save, entering the same value of 40 again is no change. LoadValues(true) keeps the
  // edit of 41. DiscardChanges(true) clears the modified flag but leaves 41 in memory until
  // LoadValues reads the stored 40 back.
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
  // One changed weight for each of the three pupils gives three writes in the batch.
  for (int i = 0; i < 3; ++i) Set(*document, i, "ind_talvo_7.1.", 20 + i);
  EXPECT_EQ(document->SaveBatch().size(), 3u);
  ASSERT_FALSE(document->Save().Failed());
  EXPECT_TRUE(document->SaveBatch().empty());
  // Clearing a saved value gives one write that stores a null, not a removal of the row.
  document->SetValue(Pupil(*document, 1), Object("ind_talvo_7.1."), TFormValue::Cleared());
  const std::vector<TIndicatorWrite> batch = document->SaveBatch();
  ASSERT_EQ(batch.size(), 1u);
  EXPECT_EQ(batch[0].Obj, Pupil(*document, 1)->Id);
  EXPECT_TRUE(batch[0].IsNull);

  // The database refuses one value of the next save (the last pupil's weight 66).
  RefuseTheValue66();
  Set(*document, 0, "ind_talvo_7.1.", 44);
  Set(*document, 2, "ind_talvo_7.1.", 66);
  const TFormMessage refused = document->Save();
  EXPECT_TRUE(refused.Failed());
  EXPECT_TRUE(refused.Text.contains(u"refused by the test")) << refused.Text.toStdString();
  // The trigger refuses 66 for pupil 2, and the whole transaction is undone. Pupil 0 keeps the
  // stored 20 instead of 44, and pupil 1 keeps 21 instead of its null.
  EXPECT_EQ(Stored("ind_talvo_7.1.", Pupil(*document, 0)), u"20");
  EXPECT_EQ(Stored("ind_talvo_7.1.", Pupil(*document, 1)), u"21");
  // The three writes are 44, the cleared value and 66. They all stay pending after the refusal.
  EXPECT_EQ(document->SaveBatch().size(), 3u);  // everything is still to be saved
  Set(*document, 2, "ind_talvo_7.1.", 67);
  ASSERT_FALSE(document->Save().Failed());
  EXPECT_EQ(Stored("ind_talvo_7.1.", Pupil(*document, 0)), u"44");
  EXPECT_EQ(Stored("ind_talvo_7.1.", Pupil(*document, 1)), u"null");  // cleared
  EXPECT_FALSE(document->IsModified());
  // The values come back in a new document.
  auto again = Loaded(MathDefinition, cls);
  EXPECT_EQ(Value(*again, 2, "ind_talvo_7.1.").AsNumber(), 67);
  // Pupil 0's weight was stored as 20 and later as 44, so its entry has history.
  EXPECT_TRUE(again->Entry(Pupil(*again, 0), Object("ind_talvo_7.1."))->HasHistory);  // 20, then 44
}

// The class list's figure of the mathematics follows the mathematics of the
// pupils saved, whether the class list has read the class or not; a figure the
// operator entered in the class list is left to the class list's own save.
TEST_F(FormDocumentTest, TheClassListsFiguresFollowTheValuesSavedInAnotherForm) {
  TDObject* cls = NewClass(u"1А"_s, 3);
  auto maths = Loaded(MathDefinition, cls);
  // Pupil 0 has a task scored 0 and gets a figure of 1. Pupil 1 has only a weight and pupil 2 has
  // nothing, so both get null.
  Set(*maths, 0, "ind_talvo_2.2.3.", 0);  // a task, even one scored 0, marks the work
  Set(*maths, 1, "ind_talvo_7.1.", 30);   // the weight does not
  // The class is in the saved list too, and the loop checks that no write is made for it.
  const std::vector<TDObject*> saved = {Pupil(*maths, 0), Pupil(*maths, 1), Pupil(*maths, 2), cls};
  TDObject* figure = Object("ind_talvo_1.6.");
  struct Case {
    const char* Name;
    std::function<std::unique_ptr<TFormDocument>()> List;
    std::map<int, QString> Written;  // pupil: "1" or "null"
  };
  const Case cases[] = {
      {"the class list not read",
       [&] {
         auto list = std::make_unique<TFormDocument>(&Item, false);
         list->SetDefinition(TResolvedDefinition::Read(ClassListDefinition));
         list->SetContext(cls, Period);
         return list;
       },
       {{0, u"1"_s}, {1, u"null"_s}, {2, u"null"_s}}},
      {"the class list read",
       [&] { return Loaded(ClassListDefinition, cls, u"talv_01"_s); },
       {{0, u"1"_s}, {1, u"null"_s}, {2, u"null"_s}}},
      {"the third pupil's figure entered in the class list",
       [&] {
         auto list = Loaded(ClassListDefinition, cls, u"talv_01"_s);
         list->SetValue(Pupil(*maths, 2), figure, TFormValue::Number(1));
         return list;
       },
       {{0, u"1"_s}, {1, u"null"_s}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::unique_ptr<TFormDocument> list = c.List();
    std::map<int, QString> written;
    for (const TIndicatorWrite& write : list->FollowerWrites(*maths, saved)) {
      EXPECT_EQ(write.Ind, figure->Id);  // the figure of the Russian language follows no mathematics
      EXPECT_EQ(write.Period, Period->Key);
      EXPECT_EQ(write.DataKind, 1);
      // The index within the first three entries of saved turns each write back into a pupil
      // number for the comparison map.
      const auto pupil = std::find(saved.begin(), saved.begin() + 3, App().ObjsManager->FindObjectById(write.Obj));
      ASSERT_NE(pupil, saved.begin() + 3) << "a write for the class itself";
      written[static_cast<int>(pupil - saved.begin())] = write.IsNull ? u"null"_s : QString::number(write.Value);
    }
    EXPECT_EQ(written, c.Written);
  }
  // Saved with the mathematics, in its transaction.
  auto list = Loaded(ClassListDefinition, cls, u"talv_01"_s);
  // The follower writes go into the same Save as the mathematics values.
  ASSERT_FALSE(maths->Save(list->FollowerWrites(*maths, saved)).Failed());
  EXPECT_EQ(Stored("ind_talvo_1.6.", Pupil(*maths, 0)), u"1");
  // A null write for a pupil with no stored row leaves no row at all.
  EXPECT_EQ(Stored("ind_talvo_1.6.", Pupil(*maths, 1)), u"none");  // nothing stored, nothing to clear
  EXPECT_EQ(Stored("ind_talvo_1.7.", Pupil(*maths, 0)), u"none");
}

TEST_F(FormDocumentTest, ThePackageHoldsTheClassThePupilsTheirValuesAndRelations) {
  TDObject* cls = NewObject("objects.EduClass", u"cls_q"_s, {{"code", "1А"}, {"caption", "1 «А»"}});
  TDObject* pupil = NewObject("objects.EduStudent", u"pupil_q"_s, {{"idx", 1}, {"caption", "Ученик"}, {"sex", 2}});
  Store->AddRelation(u"is_student_of"_s, pupil, cls, Store->SchoolYearStart);
  auto document = Loaded(ClassListDefinition, cls, u"talv_01"_s);
  // The value 1.5 is written into the package with a decimal comma, as "1,5".
  document->SetValue(pupil, Object("ind_talvo_1.6."), TFormValue::Number(1.5));
  const TFormDataPackage package = document->DataPackage();
  EXPECT_EQ(package.ProcessId, u"p_id1");
  EXPECT_EQ(package.FormId, u"talv_01");
  EXPECT_EQ(package.ObjectId, u"cls_q");
  EXPECT_EQ(package.PeriodId, u"month_2018_4");
  // The package lists the class first and then its pupil.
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
  // An added pupil becomes a row and a member from 1 September at once. Pupils still lists only
  // those loaded, so the rows and the members now differ.
  TDObject* added = document->AddPupil();
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(document->Rows.size(), 3u);
  EXPECT_EQ(document->Pupils.size(), 2u);  // loaded ones; the new pupil is one once read again
  EXPECT_TRUE(document->MembersDiffer());
  EXPECT_EQ(Store->GetRelated(u"is_student_of"_s, classA, QDate(2017, 9, 1)).size(), 3u);

  TDObject* shared = document->Pupils[0];
  // The shared pupil also joins another class in January.
  Store->AddRelation(u"is_student_of"_s, shared, classB, QDate(2018, 1, 10));
  struct Case {
    TDObject* Pupil;
    bool ObjectDeleted;
  };
  // EndPupil returns false for the pupil who is also in another class, and true for the pupil
  // added in this document. Either way the row goes and the relation with classA ends.
  for (const Case& c : {Case{shared, false}, Case{added, true}}) {
    SCOPED_TRACE(c.Pupil->Name.toStdString());
    EXPECT_EQ(document->EndPupil(c.Pupil), c.ObjectDeleted);
    EXPECT_EQ(std::count(document->Rows.begin(), document->Rows.end(), c.Pupil), 0);
    const std::vector<TDObject*> members = Store->GetRelated(u"is_student_of"_s, classA);
    EXPECT_EQ(std::count(members.begin(), members.end(), c.Pupil), 0);  // the relation is ended
  }
  EXPECT_EQ(Store->GetRelated(u"is_student_of"_s, classA).size(), 1u);
  const int addedId = added->Id;
  // The added object is only removed by DeletePupilObject. After that the objects manager no
  // longer finds it by id.
  TFormDocument::DeletePupilObject(added);
  EXPECT_EQ(App().ObjsManager->FindObjectById(addedId), nullptr);
}

TEST_F(FormDocumentTest, CountsPupilsWithAllSomeOrNoValuesAndValuesOutOfRange) {
  TDObject* cls = NewClass(u"1А"_s, 4);
  auto document = Loaded(ClassListDefinition, cls, u"talv_01"_s);
  // The condition gives ind_talvo_1.6. a range of 1 to 3, so the 5 set for pupil 1 is out of
  // range.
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
  // Pupil 0 has both values, pupils 1 and 2 each have one, and pupil 3 has none. One value, the 5,
  // is out of range. That gives {1, 2, 1, 1}, with the fields in the order of the test name.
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
  // With type "teacher", the rows are questions with one indicator each. The keys belong to the
  // class and not to pupils.
  ASSERT_TRUE(document->QuestionForm);
  EXPECT_TRUE(document->Pupils.empty());
  ASSERT_EQ(document->Keys().size(), 2u);
  EXPECT_EQ(document->Keys()[0].Object, cls);
  document->SetValue(cls, Object("ind_talvo_1.7."), TFormValue::Number(2));
  ASSERT_FALSE(document->Save().Failed());
  EXPECT_EQ(Stored("ind_talvo_1.7.", cls), u"2");
  // Only one of the two questions is answered, so the form counts as partly filled: {0, 1, 0, 0}.
  EXPECT_EQ(document->Counts(), (TFormCounts{0, 1, 0, 0}));
}

// Rows are the class's pupils on the first day of the process period: one
// who joined later and one who left before are none of them.
TEST_F(FormDocumentTest, PupilsAreTheClassMembersAtTheProcessPeriodStart) {
  TDObject* cls = NewClass(u"1А"_s, 12);
  TDObject* late = NewObject("objects.EduStudent", u"late"_s, {{u"idx"_s, 13}, {u"caption"_s, u"Поздний"_s}});
  // The period starts on 1 April, so a pupil who joined on 10 April is not a row.
  Store->AddRelation(u"is_student_of"_s, late, cls, QDate(2018, 4, 10));
  TDObject* gone = NewObject("objects.EduStudent", u"gone"_s, {{u"idx"_s, 14}, {u"caption"_s, u"Ушедший"_s}});
  Store->AddRelation(u"is_student_of"_s, gone, cls, Store->SchoolYearStart);
  // A pupil whose membership ended on 1 March is not a row either.
  Store->EndRelation(u"is_student_of"_s, gone, cls, QDate(2018, 3, 1), QDate(2018, 3, 1));
  auto document = Loaded(MathDefinition, cls);
  EXPECT_EQ(document->Pupils.size(), 12u);
  EXPECT_EQ(std::count(document->Pupils.begin(), document->Pupils.end(), late), 0);
  EXPECT_EQ(std::count(document->Pupils.begin(), document->Pupils.end(), gone), 0);
}

TEST_F(FormDocumentTest, ScoresComeFromTheScoreTableOfTheVariant) {
  // A live score table for task 10 by variant, as a class document declares it.
  const auto doc = TXmlDocument::Parse(QByteArray(R"(<root><scorevalues>
      <indicator name="ind_talvo_2.2.10." variant="ind_talvo_2.1.">
        <variant value="1" default="0"><it value="13" score="2"/><it value="1" score="1"/></variant>
        <variant value="2" default="0"><it value="24" score="2"/></variant>
        <variant value="-1" default="5"/>
      </indicator></scorevalues></root>)"));
  App().CalcsManager->LoadFromXml(doc->Root());
  TDObject* cls = NewClass(u"1А"_s, 1);
  auto document = Loaded(MathDefinition, cls);
  struct Case {
    const char* Variant;  // empty: not set
    const char* Task10;   // empty: not set
    const char* Formula;
    double Result;
  };
  // Variant 1 maps 13 to 2, and 3 falls to the default 0. With variant 2, 13 gets the default 0,
  // plus 1 gives 1. With no variant set, the formula fails and gives 0. An empty answer uses
  // variant -1's default of 5. An indicator without a table scores its own value: 1 plus 0 for
  // 'nothing' gives 1.
  const Case cases[] = {
      {"1", "13", "SV('ind_talvo_2.2.10.')", 2},
      {"1", "3", "SV('ind_talvo_2.2.10.')", 0},
      {"2", "24", "SV('ind_talvo_2.2.10.')", 2},
      {"2", "13", "SV('ind_talvo_2.2.10.')+1", 1},
      {"", "13", "SV('ind_talvo_2.2.10.')+1", 0},  // a value without its variant fails the formula
      {"1", "", "SV('ind_talvo_2.2.10.')", 5},     // no answer: the table of variant -1
      {"", "", "SV('ind_talvo_2.2.10.')", 5},
      {"1", "13", "SV('ind_talvo_2.2.1.')+SV('nothing')", 1},  // no table: the value itself
  };
  const auto set = [&](const char* indicator, const char* value) {
    // An empty string clears the indicator, and any other string is set as a number.
    document->SetValue(Pupil(*document, 0), Object(indicator),
                       *value ? TFormValue::Number(QString::fromLatin1(value).toDouble()) : TFormValue::Cleared());
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Variant) + "/" + c.Task10 + " " + c.Formula);
    set("ind_talvo_2.1.", c.Variant);
    set("ind_talvo_2.2.10.", c.Task10);
    set("ind_talvo_2.2.1.", "1");
    EXPECT_EQ(document->EvaluateFormula(Pupil(*document, 0), QString::fromLatin1(c.Formula)), c.Result);
  }
  // Without a table for -1 an empty answer scores 0.
  App().CalcsManager->ScoreItems[u"ind_talvo_2.2.10."_s]->Tables.erase(-1);
  set("ind_talvo_2.2.10.", "");
  EXPECT_EQ(document->EvaluateFormula(Pupil(*document, 0), u"SV('ind_talvo_2.2.10.')"_s), 0);
}

// An unanswered task scores by the table of variant -1 when the document
// has one: the derived score of a pupil with other results takes it, while a
// pupil with no results at all gets no stored score.
TEST_F(FormDocumentTest, AnUnansweredTaskScoresByTheTableOfVariantMinusOne) {
  const auto doc = TXmlDocument::Parse(QByteArray(R"(<root><scorevalues>
      <indicator name="ind_talvo_2.2.7." variant="ind_talvo_2.1.">
        <variant value="1" default="0"><it value="2" score="2"/></variant>
        <variant value="-1" default="1"/>
      </indicator></scorevalues></root>)"));
  App().CalcsManager->LoadFromXml(doc->Root());
  TDObject* cls = NewClass(u"1А"_s, 2);
  auto document = Loaded(MathDefinition, cls);
  TDObject* worked = Pupil(*document, 0);
  TDObject* absent = Pupil(*document, 1);
  // Only pupil 0 has results: variant 1 and task 1. Pupil 1 has none at all.
  Set(*document, 0, "ind_talvo_2.1.", 1);
  Set(*document, 0, "ind_talvo_2.2.1.", 1);  // tasks 7 to 9 left empty
  document->RecalculateRow(worked);
  document->RecalculateRow(absent);
  // Task 7 is unanswered, so it scores 1 by the default of variant -1.
  EXPECT_EQ(Shown(*document, worked, u"s2"_s), u"1");  // task 7 unanswered: 1 by the table of -1
  EXPECT_EQ(Shown(*document, worked, u"s3"_s), u"2");
  // A pupil with no results gets no derived score, neither shown nor stored.
  EXPECT_EQ(Shown(*document, absent, u"s2"_s), u"");
  ASSERT_FALSE(document->Save().Failed());
  EXPECT_EQ(Stored("ind_talvo_2.3.2.", worked), u"1");
  EXPECT_EQ(Stored("ind_talvo_2.3.3.", worked), u"2");
  EXPECT_EQ(Stored("ind_talvo_2.3.2.", absent), u"none");
  EXPECT_EQ(Stored("ind_talvo_2.3.3.", absent), u"none");
  // answered, the task scores by its variant's table
  Set(*document, 0, "ind_talvo_2.2.7.", 2);
  document->RecalculateRow(worked);
  EXPECT_EQ(Shown(*document, worked, u"s2"_s), u"2");
}

TEST_F(FormDocumentTest, ThePackageTextEscapesItsAttributesAndKeepsItsLayout) {
  // The class code contains a double quote and the pupil's caption an apostrophe and an ampersand.
  // These are the characters the package text must escape.
  TDObject* cls = NewObject("objects.EduClass", u"cls_q"_s,
                            {{u"code"_s, u"1\"А"_s}, {u"caption"_s, u"1 \"А\""_s}, {u"school"_s, u"scid_0101"_s}});
  TDObject* pupil =
      NewObject("objects.EduStudent", u"pupil_q"_s, {{u"idx"_s, 1}, {u"caption"_s, u"O'Нил & Ко"_s}, {u"sex"_s, 2}});
  Store->AddRelation(u"is_student_of"_s, pupil, cls, Store->SchoolYearStart);
  auto document = Loaded(ClassListDefinition, cls, u"talv_01"_s);
  document->SetValue(pupil, Object("ind_talvo_1.6."), TFormValue::Number(1));
  const QString package = FormDataPackageText(document->DataPackage());
  EXPECT_TRUE(
      package.startsWith(u"<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<root pid=\"p_id1\" "
                         "formid=\"talv_01\" objectid=\"cls_q\" periodid=\"month_2018_4\">"_s));
  // Parts of the layout are checked: the class item, escaped attribute values, an attribute with
  // its caption and type, and a value item indented by a newline and three tabs.
  const QString parts[] = {
      u"<item name=\"cls_q\" class=\"objects.EduClass\">"_s,
      u"value=\"O&apos;Нил &amp; Ко\""_s,
      u"<attribute name=\"sex\" caption=\"Пол\" type=\"code:sex\" value=\"2\""_s,
      u"\n\t\t\t<item i=\"ind_talvo_1.6.\" o=\"pupil_q\" p=\"month_2018_4\" dk=\"1\" v=\"1\"/>"_s,
      u"<item relation=\"is_student_of\" aobject=\"pupil_q\" bobject=\"cls_q\"/>"_s,
  };
  for (const QString& part : parts) EXPECT_TRUE(package.contains(part)) << part.toStdString();
  EXPECT_FALSE(package.contains(u"ind_talvo_1.7."_s));  // no value, no item
  // The data section is written before the relations section.
  EXPECT_LT(package.indexOf(u"<data>"_s), package.indexOf(u"<relations>"_s));
}

// A save the store refuses stores nothing of it, neither values nor the
// attributes of an edited row object, and leaves all of it to be saved.
TEST_F(FormDocumentTest, ARefusedSaveStoresNoAttributeAndLeavesEverythingModified) {
  TDObject* cls = NewClass(u"1А"_s, 3);
  auto document = Loaded(MathDefinition, cls);
  for (int i = 0; i < 3; ++i) Set(*document, i, "ind_talvo_7.1.", 20 + i);
  ASSERT_FALSE(document->Save().Failed());
  RefuseTheValue66();
  Set(*document, 0, "ind_talvo_7.1.", 44);
  // This input also changes derived values of pupil 1, which must fail to store along with
  // everything else.
  Set(*document, 1, "ind_talvo_2.2.1.", 1);
  TDObject* renamed = Pupil(*document, 0);
  const QString caption = renamed->Text(u"caption"_s);  // "Ученик n"
  ASSERT_TRUE(caption.startsWith(u"Ученик"_s));
  // Editing a pupil's caption makes the row object itself modified, so its attribute is written as
  // part of the same save.
  renamed->FieldByName(u"caption"_s)->SetValue(u"Иванов"_s);
  // Reads the caption's current stored row, or an empty string when there is none.
  const auto storedCaption = [&] {
    Store->CloseQuery();
    auto data = Store->GetData(u"select AVALUE from tb_oattrs_STR where OBJECT_ID="_s + QString::number(renamed->Id) +
                               u" and ATRNAME='caption' and UPDATEDATE='01.01.1900'"_s);
    data->First();
    return data->Eof() ? QString() : Store->FieldAsString(u"AVALUE"_s, data.get());
  };
  Set(*document, 2, "ind_talvo_7.1.", 66);
  EXPECT_TRUE(document->Save().Failed());
  EXPECT_EQ(Stored("ind_talvo_7.1.", Pupil(*document, 0)), u"20");
  EXPECT_EQ(Stored("ind_talvo_2.2.1.", Pupil(*document, 1)), u"none");
  EXPECT_EQ(Stored("ind_talvo_7.1.", Pupil(*document, 2)), u"22");
  EXPECT_TRUE(document->Entry(Pupil(*document, 1), Object("ind_talvo_2.2.1."))->Modified);
  // The derived value that followed the refused input stays pending as well.
  EXPECT_TRUE(document->Entry(Pupil(*document, 1), Object("ind_talvo_2.3.1."))->Modified);  // derived
  EXPECT_EQ(storedCaption(), caption);
  EXPECT_TRUE(renamed->IsModified());
  EXPECT_TRUE(document->IsModified());
  // Once the store takes it, the same save goes through whole.
  Set(*document, 2, "ind_talvo_7.1.", 67);
  ASSERT_FALSE(document->Save().Failed());
  EXPECT_EQ(Stored("ind_talvo_7.1.", Pupil(*document, 0)), u"44");
  // Task 1 set to 1 gives 1 for the derived ind_talvo_2.3.1. once the store accepts the save.
  EXPECT_EQ(Stored("ind_talvo_2.3.1.", Pupil(*document, 1)), u"1");
  EXPECT_EQ(storedCaption(), u"Иванов");
  EXPECT_FALSE(document->IsModified());
}

// A derived value of a long fraction (one task of fourteen points: 100/14 %)
// comes back from the store as text of fifteen digits; loading it again, in
// whatever way, is no change of the operator's.
TEST_F(FormDocumentTest, SavedValuesLoadedAgainAreNoUnsavedChanges) {
  TDObject* classA = NewClass(u"1А"_s, 2);
  TDObject* classB = NewClass(u"1Б"_s, 1);
  TFormDocument document(Process->FindForm(u"talv_02"_s));
  document.SetContext(classA, Period);
  document.Load();
  const QString percent = u"ind_talvo_2.3.6."_s;
  Set(document, 0, "ind_talvo_2.2.1.", 1);
  document.RecalculateAll();
  // A single task worth 1 out of 14 points gives 100/14, about 7.142857.
  ASSERT_NEAR(Value(document, 0, "ind_talvo_2.3.6.").AsNumber(), 100.0 / 14, 1e-12);
  ASSERT_FALSE(document.Save().Failed());
  TDObject* pupil = Pupil(document, 0);
  // Stored and expected values both go through QString::number's default short form, so they
  // compare equal.
  EXPECT_EQ(Stored("ind_talvo_2.3.6.", pupil), QString::number(100.0 / 14));

  TPeriodRecord* september = Store->Periods->FindById(u"month_2017_9"_s);
  const auto show = [&](TDObject* cls, TPeriodRecord* period) {
    document.SetContext(cls, period);
    document.Load();
  };
  struct Step {
    const char* Name;
    std::function<void()> Run;
  };
  // Three ways of reading the stored value back: a plain reload, a switch to September and back,
  // and a switch to the other class and back.
  const Step steps[] = {
      {"values loaded again", [&] { document.LoadValues(); }},
      {"another period and back",
       [&] {
         show(classA, september);
         show(classA, Period);
       }},
      {"another class and back",
       [&] {
         show(classB, Period);
         show(classA, Period);
       }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.Name);
    step.Run();
    document.RecalculateAll();
    // The value is shown with a decimal comma and 15 significant digits. After each reload and
    // recalculation it must not differ from the saved value enough to count as modified.
    EXPECT_EQ(Shown(document, pupil, percent), u"7,14285714285714");
    EXPECT_FALSE(document.Entry(pupil, Object("ind_talvo_2.3.6."))->Modified);
    EXPECT_FALSE(document.IsModified());
  }
  // A real edit is still one, and so is the derived value that follows it.
  document.SetValue(pupil, Object("ind_talvo_2.2.1."), TFormValue::Number(0));
  EXPECT_TRUE(document.Entry(pupil, Object("ind_talvo_2.2.1."))->Modified);
  // Task 1 set to 0 gives 0 for the percentage, and both the input and the derived value count as
  // modified.
  EXPECT_EQ(Shown(document, pupil, percent), u"0");
  EXPECT_TRUE(document.Entry(pupil, Object("ind_talvo_2.3.6."))->Modified);
}

// The teacher's form of the catalogue: one value of the class per question,
// saved, read by a new document, packaged with the class alone; another
// class has answers of its own.
TEST_F(FormDocumentTest, TheTeacherFormsAnswersAreSavedReloadedAndPackaged) {
  TDObject* cls = NewClass(u"1a"_s, 2);
  TFormItem* item = Process->FindForm(u"talv_09"_s);
  ASSERT_NE(item, nullptr);
  // Each call builds a fresh document over the process's own form item, so nothing is carried over
  // in memory between loads.
  const auto load = [&](TDObject* schoolClass) {
    auto document = std::make_unique<TFormDocument>(item);
    document->SetContext(schoolClass, Period);
    document->Load();
    return document;
  };
  auto document = load(cls);
  ASSERT_TRUE(document->QuestionForm);
  document->SetValue(cls, Object("ind_talvo_9.3."), TFormValue::Number(25));
  document->SetValue(cls, Object("ind_talvo_9.2."), TFormValue::Number(2));
  EXPECT_TRUE(document->IsModified());
  ASSERT_FALSE(document->Save().Failed());
  EXPECT_FALSE(document->IsModified());
  EXPECT_EQ(Stored("ind_talvo_9.3.", cls), u"25");
  EXPECT_EQ(Stored("ind_talvo_9.2.", cls), u"2");

  auto again = load(cls);
  EXPECT_EQ(again->Value(cls, Object("ind_talvo_9.3.")), TFormValue::Number(25));
  EXPECT_EQ(again->Value(cls, Object("ind_talvo_9.2.")), TFormValue::Number(2));
  // A question that was never answered reads as empty after the reload.
  EXPECT_TRUE(again->Value(cls, Object("ind_talvo_9.1.")).IsEmpty());

  const TFormDataPackage package = again->DataPackage();
  EXPECT_EQ(package.FormId, u"talv_09");
  EXPECT_EQ(package.ObjectId, cls->Name);
  // The package holds only the class, with no pupils and no relations. Both values belong to the
  // class, with data kind 1 and the process period.
  ASSERT_EQ(package.Objects.size(), 1u);  // the class alone
  EXPECT_EQ(package.Objects[0].Name, cls->Name);
  EXPECT_TRUE(package.Relations.empty());
  ASSERT_EQ(package.Values.size(), 2u);
  for (const TPackageValue& value : package.Values) {
    EXPECT_EQ(value.Object, cls->Name);
    EXPECT_EQ(value.DataKind, 1);
    EXPECT_EQ(value.Period, Period->Id);
  }
  TDObject* other = NewClass(u"1b"_s, 1);
  // Answers belong to the class they were saved for, so a new class starts empty.
  EXPECT_TRUE(load(other)->Value(other, Object("ind_talvo_9.3.")).IsEmpty());
}
