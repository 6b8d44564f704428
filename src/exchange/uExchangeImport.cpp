#include "exchange/uExchangeImport.h"

#include <QDir>
#include <QRegularExpression>
#include <cmath>
#include <memory>
#include <optional>

#include "catalogue/uObjsManager.h"
#include "catalogue/uPeriodsManager.h"
#include "catalogue/uRefBookManager.h"
#include "exchange/uExchangeArchive.h"
#include "exchange/uSchoolLists.h"
#include "platform/uAppGlobals.h"
#include "platform/uClock.h"
#include "platform/uErrors.h"
#include "store/uExchangePackages.h"
#include "store/uTALVEXDB.h"

namespace {
const QString kNotAPackage = QStringLiteral("не является пакетом обменного формата");

// A decimal number as packages write it, once a comma became a point.
std::optional<double> PackageNumber(QString text) {
  static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
  text.replace(',', '.');
  if (!number.match(text).hasMatch()) return std::nullopt;
  bool ok = false;
  const double value = text.toDouble(&ok);
  return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// The objects a package touches in memory, so that a rolled-back package
// leaves them as they were: new ones forgotten, changed ones restored.
class TObjectsUndo {
 public:
  void Existing(TDObject* object) {
    for (const auto& [saved, values] : Saved)
      if (saved == object) return;
    std::vector<std::pair<QVariant, bool>> values;
    for (const auto& field : object->Values) values.emplace_back(field->Value, field->Modified);
    Saved.emplace_back(object, std::move(values));
  }
  void Created(TDObject* object) { New.push_back(object); }

  void Undo() {
    for (auto& [object, values] : Saved)
      for (size_t i = 0; i < values.size() && i < object->Values.size(); ++i) {
        object->Values[i]->Value = values[i].first;
        object->Values[i]->Modified = values[i].second;
      }
    for (TDObject* object : New) {
      TObjsManager* manager = object->MetaClass->Manager;
      const auto hook = std::exchange(manager->OnDeleteObject, nullptr);  // its row is gone already
      object->MetaClass->DeleteObject(object);
      manager->OnDeleteObject = hook;
    }
  }

 private:
  std::vector<std::pair<TDObject*, std::vector<std::pair<QVariant, bool>>>> Saved;
  std::vector<TDObject*> New;
};

class TPackageImport {
 public:
  TPackageImport(TTALVEXDB& store, TObjectsUndo& undo) : Store(store), Undo(undo) {}

  void Run(const TFormDataPackage& package) {
    DateRelations(package.PeriodId);
    for (const TPackageObject& object : package.Objects) ImportObject(object);
    ImportData(package.Values);
    for (const TPackageRelation& relation : package.Relations) ImportRelation(relation);
    for (const TPackageObject& object : package.Objects) ImportClassOfSchool(object);
  }

 private:
  // Unknown classes are skipped; an empty value clears the field.
  void ImportObject(const TPackageObject& item) {
    TMClass* metaClass = Objects()->FindClass(item.ClassName);
    if (!metaClass) return;
    TDObject* object = metaClass->FindByName(item.Name);
    if (object) {
      Undo.Existing(object);
    } else {
      object = metaClass->NewObject(item.Name);
      if (!object) return;
      Undo.Created(object);
    }
    for (const TPackageAttribute& attribute : item.Attributes) {
      TDFLD* field = object->FieldByName(attribute.Name);
      if (!field) continue;
      field->SetValue(attribute.Value.isEmpty() ? QVariant() : QVariant(attribute.Value));
    }
    Store.SaveObject(object);
  }

  // Items naming an unknown indicator, object, period or kind are skipped,
  // and so are values that are not numbers; an empty value clears.
  void ImportData(const std::vector<TPackageValue>& values) {
    TMClass* indicators = Objects()->FindClass(QStringLiteral("objects.Indicator"));
    const TRBook* kinds = App().RBManager ? App().RBManager->FindBook(QStringLiteral("datakind")) : nullptr;
    if (!indicators || !kinds || !Store.Periods) return;
    std::vector<TIndicatorWrite> writes;
    for (const TPackageValue& value : values) {
      const TDObject* indicator = indicators->FindByName(value.Indicator);
      const TDObject* object = Objects()->FindObjectByName(value.Object);
      const TPeriodRecord* period = Store.Periods->FindById(value.Period);
      const TRBItem* kind = kinds->ItemByCode(value.DataKind);
      if (!indicator || !object || !period || !kind) continue;
      const TIndicatorWrite key{indicator->Id, object->Id, period->Key, kind->Code, 0, true};
      if (value.Value.isEmpty()) {
        writes.push_back(key);
      } else if (const std::optional<double> number = PackageNumber(value.Value)) {
        writes.push_back(key);
        writes.back().Value = *number;
        writes.back().IsNull = false;
      }
    }
    Store.SetIndicatorValues(writes, Clock().Now());
  }

  // The loaded pupils and classes must show in the package's period, so
  // relations hold from the start of its school year, as the update of the
  // class lists dates them.  Without a period: from the chosen school year.
  void DateRelations(const QString& periodId) {
    TPeriodRecord* period = Store.Periods ? Store.Periods->FindById(periodId) : nullptr;
    const TPeriodRecord* yearStart = YearStartPeriod(period);
    if (period && yearStart) {
      RelationsFrom = yearStart->StartDate;
      RelationsOn = period->StartDate;
    } else {
      RelationsFrom = Store.SchoolYearStart.isValid() ? Store.SchoolYearStart : Clock().Today();
      RelationsOn = RelationsFrom;
    }
  }

  void ImportRelation(const TPackageRelation& item) {
    TDObject* a = Objects()->FindObjectByName(item.AObject);
    TDObject* b = Objects()->FindObjectByName(item.BObject);
    if (a && b) Store.JoinRelation(item.Relation, a, b, RelationsFrom, RelationsOn);
  }

  // A package names the school of its class; on a database that has not
  // seen the class yet, this is what puts the class in the school's list.
  void ImportClassOfSchool(const TPackageObject& item) {
    if (item.ClassName != QLatin1String("objects.EduClass")) return;
    TMClass* classes = Objects()->FindClass(item.ClassName);
    TMClass* schools = Objects()->FindClass(QStringLiteral("objects.EduObject"));
    if (!classes || !schools) return;
    for (const TPackageAttribute& attribute : item.Attributes) {
      if (attribute.Name != QLatin1String("school")) continue;
      TDObject* schoolClass = classes->FindByName(item.Name);
      TDObject* school = attribute.Value.isEmpty() ? nullptr : schools->FindByName(attribute.Value);
      if (schoolClass && school)
        Store.JoinRelation(QStringLiteral("is_class_of"), schoolClass, school, RelationsFrom, RelationsOn);
    }
  }

  static TObjsManager* Objects() {
    if (!App().ObjsManager) throw EAppError(QStringLiteral("определения процесса не загружены"));
    return App().ObjsManager;
  }

  TTALVEXDB& Store;
  TObjectsUndo& Undo;
  QDate RelationsFrom, RelationsOn;
};

bool Fail(QString* failure, const QString& reason) {
  if (failure) *failure = reason;
  return false;
}
}  // namespace

bool ImportPackage(TTALVEXDB& store, const QByteArray& raw, QString* failure) {
  const std::optional<TFormDataPackage> package = ReadFormDataPackage(raw);
  if (!package) return Fail(failure, kNotAPackage);
  try {
    store.InTransaction([&] {
      // Every attempt undoes its own in-memory effects when it is rolled back.
      auto undo = std::make_shared<TObjectsUndo>();
      store.AfterRollback([undo] { undo->Undo(); });
      TPackageImport(store, *undo).Run(*package);
    });
  } catch (const std::exception& error) {
    return Fail(failure, "ошибка при записи: " + ErrorText(error).simplified());  // one line per package
  }
  return true;
}

TImportResult ImportArchive(TTALVEXDB& store, const QString& fileName) {
  TImportResult result;
  result.FileName = fileName;
  std::vector<std::pair<QString, QByteArray>> entries;
  QString error;
  const bool read = ReadExchangeArchiveFile(
      fileName,
      [&entries](const QString& name, const QByteArray& data) {
        entries.emplace_back(name, data);
        return true;
      },
      &error);
  if (!read) {
    result.ArchiveError = error.isEmpty() ? QStringLiteral("unreadable") : error;
    return result;
  }
  for (const auto& [name, data] : entries) {
    QString reason;
    if (ImportPackage(store, data, &reason))
      result.Imported << name;
    else
      result.Failed.emplace_back(name, reason);
  }
  return result;
}

TExchangeMessage ImportResultMessage(const TImportResult& result) {
  if (result.AllImported()) return {QStringLiteral("Исмпорт завершен"), QString(), TMsgKind::Information};
  const QString file = QDir::toNativeSeparators(result.FileName);
  if (!result.ArchiveError.isEmpty())
    return {"Файл \"" + file + "\" не является архивом обменного формата или поврежден. Данные не загружены.\n(" +
                result.ArchiveError + ")",
            QStringLiteral("Внимание!"), TMsgKind::Error};
  if (result.PackageCount() == 0)
    return {"В файле \"" + file + "\" нет пакетов с данными. Данные не загружены.", QStringLiteral("Внимание!"),
            TMsgKind::Warning};
  QString text = "Файл \"" + file + "\" загружен не полностью: загружено пакетов " +
                 QString::number(result.Imported.size()) + " из " + QString::number(result.PackageCount()) +
                 ".\nНе загружены:";
  for (const auto& [name, reason] : result.Failed) text += "\n" + name + ": " + reason;
  return {text, QStringLiteral("Внимание!"), TMsgKind::Warning};
}
