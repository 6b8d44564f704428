#pragma once
#include <QApplication>
#include <QFile>
#include <QVariant>
#include <QtTest/QTest>
#include <map>
#include <memory>
#include <vector>

#include "StoreFixture.h"
#include "catalogue/uPeriodsManager.h"
#include "catalogue/uProcessManager.h"
#include "forms/uGridValueCell.h"
#include "forms/wTALVEX_QBASE.h"
#include "platform/uClock.h"
#include "platform/uDialogs.h"
#include "platform/uResources.h"
#include "store/uDefaultDataBase.h"

// A store over the shipped catalogue with one process open (p_id1 unless a
// test opens another), a school and classes of pupils, and form views over
// it.  Today is 20.04.2018; message boxes are recorded.
class FormsFixture : public TStoreFixture {
 public:
  // The store fixture the forms build on, by the name the form tests use.
  using StoreFixture = TStoreFixture;

  FormsFixture() : TStoreFixture(FirstGradeSchool()) {}
  static TStoreSetup FirstGradeSchool() {
    TStoreSetup setup;
    setup.Process = QStringLiteral("p_id1");
    setup.SchoolYear = 2017;
    setup.School = QStringLiteral("scid_0101");
    setup.SchoolAttributes = {{QStringLiteral("code"), QStringLiteral("0101")},
                              {QStringLiteral("caption"), QStringLiteral("Школа 1")}};
    return setup;
  }

 protected:
  void SetUp() override {
    TStoreFixture::SetUp();
    OpenProcess(Setup.Process);
  }
  void TearDown() override {
    Views.clear();
    TStoreFixture::TearDown();
  }

  void OpenProcess(const QString& id) {
    Views.clear();
    TProcessItem* process = ChooseProcess(id);
    ASSERT_NE(process, nullptr);
    OpenFromTemplate(id);
    Period = Store->Periods->FindById(process->Period);
  }

  // A new database per process is built once per run and copied for every
  // test: building one with a shipped process takes seconds.
  virtual void OpenFromTemplate(const QString& /*processId*/) {
    CopyTemplateDatabase();
    Open();
  }

  TDObject* NewObject(const char* className, const QString& name, const std::map<QString, QVariant>& attributes) {
    TDObject* object = Class(className)->NewObject(name);
    for (const auto& [field, value] : attributes) object->FieldByName(field)->SetValue(value);
    object->Store();
    object->SetModified(false);
    return object;
  }

  // A class with pupils "Ученик 1".."Ученик n" (idx 1..n) from 1 September.
  TDObject* NewClass(const QString& name, int pupils) {
    TDObject* cls = NewObject("objects.EduClass", name, {{"code", name}, {"caption", name}});
    Store->AddRelation("is_class_of", cls, School, Store->SchoolYearStart);
    for (int i = 1; i <= pupils; ++i) {
      TDObject* pupil =
          NewObject("objects.EduStudent", name + "_p" + QString::number(i),
                    {{"idx", i}, {"code", QString::number(1000 + i)}, {"caption", QStringLiteral("Ученик %1").arg(i)}});
      Store->AddRelation("is_student_of", pupil, cls, Store->SchoolYearStart);
    }
    return cls;
  }

  // A view of a definition, shown offscreen, for the class and the process period.
  TTALVEX_QBASE* NewView(const QString& definition, TDObject* cls = nullptr, const QString& formName = "talv_02") {
    auto item = std::make_unique<TFormItem>();
    item->Name = formName;
    item->Kind = "objlist";
    auto view = std::make_unique<TTALVEX_QBASE>(item.get());
    view->Initialize();
    view->LoadDefinition(definition);
    Items.push_back(std::move(item));
    return Show(std::move(view), cls);
  }
  // A view of a form of the catalogue: Initialize loads its definition.
  TTALVEX_QBASE* NewViewOf(TFormItem* item, TDObject* cls) {
    auto view = std::make_unique<TTALVEX_QBASE>(item);
    view->Initialize();
    return Show(std::move(view), cls);
  }
  TTALVEX_QBASE* Show(std::unique_ptr<TTALVEX_QBASE> view, TDObject* cls) {
    view->resize(1500, 600);
    view->show();
    view->activateWindow();
    (void)QTest::qWaitForWindowActive(view.get());
    if (cls) view->SetContext(cls, Period);
    Views.push_back(std::move(view));
    return Views.back().get();
  }

  // The value cell of a pupil row (0-based among pupil rows) and a column.
  static TGridValueCell* Cell(TTALVEX_QBASE* view, int pupilRow, const QString& column) {
    return view->ValueCellAt(view->PupilRows().at(pupilRow), view->ColumnByName(column)->Item);
  }
  static QString Text(TTALVEX_QBASE* view, int pupilRow, const QString& column) {
    return view->DisplayText(view->PupilRows().at(pupilRow), view->ColumnByName(column)->Item);
  }
  // Current value in TB_INDICATORS, or "none".
  QString Stored(const QString& indicator, TDObject* object) {
    Store->CloseQuery();
    auto data = Store->GetData(
        "select INDVALUE from TB_INDICATORS where IND=" + QString::number(Object(indicator.toUtf8().constData())->Id) +
        " and OBJ=" + QString::number(object->Id) + " and UPDATED='01.01.1900'");
    if (!data) return "none";
    data->First();
    if (data->Eof()) return "none";
    const QVariant v = Store->FieldAsVariant("INDVALUE", data.get());
    return v.isNull() ? QString("null") : QString::number(v.toDouble());
  }

  TFixedClockScope Today{QDate(2018, 4, 20)};
  TDialogsRecorderScope Recorded;
  TPeriodRecord* Period = nullptr;
  std::vector<std::unique_ptr<TFormItem>> Items;
  std::vector<std::unique_ptr<TTALVEX_QBASE>> Views;
};
