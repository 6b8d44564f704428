/*
 * Imports exchange archives of form data packages into the store. ImportArchive reads the file
 * twice: first TFileCheck reads every package and can refuse the whole file while collecting the
 * processes, periods and classes it names, then a second pass hands each entry to ImportPackage.
 * ImportPackage stores one package inside a store transaction through TPackageImport, which writes
 * objects, then indicator values, then relations and class-school links. Meanwhile TObjectsUndo
 * records what changes in memory so a rollback can restore it. ImportResultMessage turns the
 * gathered TImportResult into the text shown to the operator.
 */
#include "exchange/uExchangeImport.h"

#include <QDir>
#include <QRegularExpression>
#include <cmath>
#include <memory>
#include <optional>

#include "catalogue/uObjsManager.h"
#include "catalogue/uPeriodsManager.h"
#include "catalogue/uProcessManager.h"
#include "catalogue/uRefBookManager.h"
#include "exchange/uExchangeArchive.h"
#include "exchange/uImportChecks.h"
#include "exchange/uSchoolLists.h"
#include "platform/uAppGlobals.h"
#include "platform/uClock.h"
#include "platform/uErrors.h"
#include "platform/uLog.h"
#include "store/uExchangePackages.h"
#include "store/uTALVEXDB.h"

using namespace Qt::Literals::StringLiterals;

namespace {
// At most this many refused values are quoted, both per package and for the whole file.
constexpr int kRefusedSamples = 3;

// A decimal number as packages write it, once a comma became a point.
std::optional<double> PackageNumber(QString text) {
  // Accepts an optional sign, then digits with an optional point and fraction or a point followed
  // by digits, then an optional exponent; "1,5" becomes 1.5, while "1,000,5" turns into "1.000.5"
  // and fails.
  static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
  text.replace(u',', u'.');
  if (!number.match(text).hasMatch()) return std::nullopt;
  bool ok = false;
  const double value = text.toDouble(&ok);
  return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// The objects a package touches in memory, so that a rolled-back package
// leaves them as they were: new ones forgotten, changed ones restored.
class TObjectsUndo {
 public:
  // Only the first snapshot of an object is kept, so Undo restores the state from before the
  // package; the search is linear over the saved objects.
  void Existing(TDObject* object) {
    for (const auto& [saved, values] : Saved)
      if (saved == object) return;
    std::vector<std::pair<QVariant, bool>> values;
    // The snapshot holds the Value and Modified flag of each field, by position.
    for (const auto& field : object->Values) values.emplace_back(field->Value, field->Modified);
    Saved.emplace_back(object, std::move(values));
  }
  void Created(TDObject* object) { New.push_back(object); }

  void Undo() {
    // Restores by index, up to the shorter of the snapshot and the current field list.
    for (auto& [object, values] : Saved)
      for (size_t i = 0; i < values.size() && i < object->Values.size(); ++i) {
        object->Values[i]->Value = values[i].first;
        object->Values[i]->Modified = values[i].second;
      }
    // New objects are deleted only after the existing ones are restored.
    for (TDObject* object : New) {
      TObjsManager* manager = object->MetaClass->Manager;
      const auto hook = std::exchange(manager->OnDeleteObject, nullptr);  // its row is gone already
      object->MetaClass->DeleteObject(object);
      // The hook is put back so later deletions still reach it.
      manager->OnDeleteObject = hook;
    }
  }

 private:
  std::vector<std::pair<TDObject*, std::vector<std::pair<QVariant, bool>>>> Saved;
  std::vector<TDObject*> New;
};

class TPackageImport {
 public:
  // Keeps references to the store and the undo record, so both must outlive the import.
  TPackageImport(TTALVEXDB& store, TObjectsUndo& undo) : Store(store), Undo(undo) {}

  // Counts the numbers the indicators would not take and quotes the first few.
  TPackageOutcome Outcome;

  void Run(const TFormDataPackage& package) {
    // Relation dates are set first because ImportRelation and ImportClassOfSchool use them.
    DateRelations(package.PeriodId);
    // Objects are written before values and relations, so those can find objects created by the
    // same package.
    for (const TPackageObject& object : package.Objects) ImportObject(object);
    ImportData(package.Values);
    for (const TPackageRelation& relation : package.Relations) ImportRelation(relation);
    for (const TPackageObject& object : package.Objects) ImportClassOfSchool(object);
  }

 private:
  // Unknown classes are skipped.  An empty value leaves the field as it is:
  // the store writes no empty value, so clearing it here would show what
  // the database does not hold.
  void ImportObject(const TPackageObject& item) {
    TMClass* metaClass = Objects()->FindClass(item.ClassName);
    if (!metaClass) return;
    TDObject* object = metaClass->FindByName(item.Name);
    if (object) {
      // The snapshot is taken before any field changes.
      Undo.Existing(object);
    } else {
      object = metaClass->NewObject(item.Name);
      // If the class gives no new object, the item is left out.
      if (!object) return;
      Undo.Created(object);
    }
    for (const TPackageAttribute& attribute : item.Attributes) {
      // Attributes that name no field of the object are skipped.
      TDFLD* field = object->FieldByName(attribute.Name);
      if (!field || attribute.Value.isEmpty()) continue;
      field->SetValue(attribute.Value);
    }
    // The object is saved even when no attribute changed anything.
    Store.SaveObject(object);
  }

  // Items naming an unknown indicator, object, period or kind are skipped,
  // and so are values that are not numbers; numbers the indicator does not
  // take are left out and counted; an empty value clears.
  void ImportData(const std::vector<TPackageValue>& values) {
    TMClass* indicators = Objects()->FindClass(QStringLiteral("objects.Indicator"));
    const TRBook* kinds = App().RBManager ? App().RBManager->FindBook(QStringLiteral("datakind")) : nullptr;
    // Without the indicator class, the datakind book or the period list, none of the package's
    // values is written.
    if (!indicators || !kinds || !Store.Periods) return;
    std::vector<TIndicatorWrite> writes;
    for (const TPackageValue& value : values) {
      const TDObject* indicator = indicators->FindByName(value.Indicator);
      const TDObject* object = Objects()->FindObjectByName(value.Object);
      const TPeriodRecord* period = Store.Periods->FindById(value.Period);
      const TRBItem* kind = kinds->ItemByCode(value.DataKind);
      if (!indicator || !object || !period || !kind) continue;
      // Each write starts as a null write for its key, and an empty value pushes it unchanged,
      // which is how a value is cleared; a value that is not a number, unlike a refused one, adds
      // nothing to the count.
      const TIndicatorWrite key{indicator->Id, object->Id, period->Key, kind->Code, 0, true};
      if (value.Value.isEmpty()) {
        writes.push_back(key);
      } else if (const std::optional<double> number = PackageNumber(value.Value)) {
        if (!IndicatorAllows(*indicator, *number)) {
          Refuse(value);
          continue;
        }
        writes.push_back(key);
        writes.back().Value = *number;
        writes.back().IsNull = false;
      }
    }
    // The whole batch goes to the store in one call with one timestamp.
    Store.SetIndicatorValues(writes, Clock().Now());
  }

  void Refuse(const TPackageValue& value) {
    // Every refusal is counted but only the first three are quoted: the fifth raises the count to
    // 5 and adds no sample.
    if (++Outcome.RefusedValues <= kRefusedSamples)
      Outcome.RefusedSamples << value.Indicator + u" / "_s + value.Object + u": "_s + value.Value;
  }

  // The loaded pupils and classes must show in the package's period, so
  // relations hold from the start of its school year, as the update of the
  // class lists dates them.  Without a period: from the chosen school year.
  void DateRelations(const QString& periodId) {
    // A period Id the calendar does not hold is handled as no period.
    TPeriodRecord* period = Store.Periods ? Store.Periods->FindById(periodId) : nullptr;
    const TPeriodRecord* yearStart = YearStartPeriod(period);
    if (period && yearStart) {
      RelationsFrom = yearStart->StartDate;
      RelationsOn = period->StartDate;
    } else {
      // The chosen school year is used only if its start date is valid, otherwise today; From and
      // On are then the same date.
      RelationsFrom = Store.SchoolYearStart.isValid() ? Store.SchoolYearStart : Clock().Today();
      RelationsOn = RelationsFrom;
    }
  }

  void ImportRelation(const TPackageRelation& item) {
    TDObject* a = Objects()->FindObjectByName(item.AObject);
    TDObject* b = Objects()->FindObjectByName(item.BObject);
    // Relations whose two ends are not both found by name are skipped.
    if (a && b) Store.JoinRelation(item.Relation, a, b, RelationsFrom, RelationsOn);
  }

  // A package names the school of its class; on a database that has not
  // seen the class yet, this is what puts the class in the school's list.
  void ImportClassOfSchool(const TPackageObject& item) {
    if (item.ClassName != QLatin1String("objects.EduClass")) return;
    TMClass* classes = Objects()->FindClass(item.ClassName);
    TMClass* schools = Objects()->FindClass(QStringLiteral("objects.EduObject"));
    if (!classes || !schools) return;
    // Each school attribute joins the class to the school it names; an empty or unknown school
    // joins nothing.
    for (const TPackageAttribute& attribute : item.Attributes) {
      if (attribute.Name != QLatin1String("school")) continue;
      TDObject* schoolClass = classes->FindByName(item.Name);
      TDObject* school = attribute.Value.isEmpty() ? nullptr : schools->FindByName(attribute.Value);
      if (schoolClass && school)
        Store.JoinRelation(QStringLiteral("is_class_of"), schoolClass, school, RelationsFrom, RelationsOn);
    }
  }

  static TObjsManager* Objects() {
    // Throws rather than returning null; every step of the import reaches the objects through
    // here.
    if (!App().ObjsManager) throw EAppError(QStringLiteral("определения процесса не загружены"));
    return App().ObjsManager;
  }

  TTALVEXDB& Store;
  TObjectsUndo& Undo;
  // These are the two dates set by DateRelations and passed to every JoinRelation call.
  QDate RelationsFrom, RelationsOn;
};

// Writes the reason only when a place for it is given, and always returns false.
bool Fail(QString* failure, const QString& reason) {
  if (failure) *failure = reason;
  return false;
}

// A package whose names cannot be taken.
class EPackageRefused : public EAppError {
 public:
  using EAppError::EAppError;
};

QString RefusalText(const QStringList& problems) {
  constexpr int shown = 10;
  // At most ten problems are listed: 13 problems give the first ten and a count of the remaining
  // 3.
  QString text = QStringLiteral("отклонен, имена не годятся: ") + problems.mid(0, shown).join(u"; "_s);
  if (problems.size() > shown) text += QStringLiteral("; и еще %1").arg(problems.size() - shown);
  return text;
}
}  // namespace

bool ImportPackage(TTALVEXDB& store, const QByteArray& raw, QString* failure, TPackageOutcome* outcome) {
  TPackageReading reading = ReadPackage(raw);
  // A package that cannot be read fails with the reading's problem text, and the store is not
  // touched.
  if (!reading.Package) return Fail(failure, reading.ProblemText());
  const TFormDataPackage package = TakeOnce(std::move(*reading.Package));
  try {
    store.InTransaction([&] {
      // Names are checked inside the transaction, against the store as it stands at that point.
      const QStringList unsound = UnsoundNames(store, package);
      // The refusal has its own type so it is reported with its own text, without the write-error
      // prefix.
      if (!unsound.isEmpty()) throw EPackageRefused(RefusalText(unsound));
      // Every attempt undoes its own in-memory effects when it is rolled back.
      auto undo = std::make_shared<TObjectsUndo>();
      // The callback holds a shared_ptr copy, so the undo record lives as long as the callback,
      // even after this lambda returns.
      store.AfterRollback([undo] { undo->Undo(); });
      TPackageImport import(store, *undo);
      import.Run(package);
      // The outcome is handed out only once Run finishes.
      if (outcome) *outcome = import.Outcome;
    });
  } catch (const EPackageRefused& refused) {
    return Fail(failure, refused.Message());
  } catch (const std::exception& error) {
    return Fail(failure,
                u"ошибка при записи: "_s + OperatorText(error, lcExchange()).simplified());  // one line per package
  }
  return true;
}

namespace {
// Returns the value of the first attribute with this name and, if asked, its title; with no such
// attribute the result is empty and title is left as it was.
QString AttributeOf(const TPackageObject& object, const char* name, QString* title = nullptr) {
  for (const TPackageAttribute& attribute : object.Attributes)
    if (attribute.Name == QLatin1String(name)) {
      if (title) *title = attribute.ValueTitle;
      return attribute.Value;
    }
  return {};
}

void AddOnce(QStringList& list, const QString& text) {
  // Empty texts and repeats are left out, and first-seen order is kept.
  if (!text.isEmpty() && !list.contains(text)) list << text;
}

// The first pass over a file: each package read as the import will read it,
// to refuse the file whole before anything is stored.
class TFileCheck {
 public:
  explicit TFileCheck(TTALVEXDB& store) : Store(store) {}

  // Becomes non-empty once the file is refused; the text is shown to the operator.
  QString Refused;
  // Filled for every package but reported only when Other is set.
  QStringList Processes, Periods, Classes;
  bool Other = false;  // a package of another process or period

  bool Add(const QString& name, const QByteArray& data) {
    const TPackageReading reading = ReadPackage(data);
    // A package with too many items refuses the whole file and ends the pass.
    if (reading.Problem == TPackageProblem::TooManyItems) {
      Refused = QStringLiteral("в пакете %1 %2").arg(name, reading.ProblemText());
      return false;
    }
    if (!reading.Package) return true;  // told per package by the import
    const TFormDataPackage& package = *reading.Package;
    // A single class that belongs to another school refuses the whole file.
    for (const TPackageObject& object : package.Objects)
      if (object.ClassName == QLatin1String("objects.EduClass") && !CheckSchool(object)) return false;
    Note(package);
    return true;
  }

 private:
  bool CheckSchool(const TPackageObject& schoolClass) {
    QString title;
    const QString school = AttributeOf(schoolClass, "school", &title);
    const TDObject* own = App().CurrentSchool;
    // If no school is named, there is no current school, or the names match, there is nothing to
    // refuse.
    if (school.isEmpty() || !own || school == own->Name) return true;
    title = title.trimmed();
    Refused =
        QStringLiteral("в нем данные другой школы: ") + (title.isEmpty() ? school : title + u" ("_s + school + u")"_s);
    return false;
  }

  void Note(const TFormDataPackage& package) {
    const TProcessItem* current = App().ProcessManager ? App().ProcessManager->CurrentProcess : nullptr;
    // Only non-empty ids that differ from the current process's count; with no current process,
    // nothing is marked.
    if (current && ((!package.ProcessId.isEmpty() && package.ProcessId != current->Id) ||
                    (!package.PeriodId.isEmpty() && package.PeriodId != current->Period)))
      Other = true;
    const TProcessItem* process = App().ProcessManager ? App().ProcessManager->FindById(package.ProcessId) : nullptr;
    // Known processes are listed as caption and id, unknown ones by the id alone.
    AddOnce(Processes, process ? process->Caption + u" ("_s + package.ProcessId + u")"_s : package.ProcessId);
    const TPeriodRecord* period = Store.Periods ? Store.Periods->FindById(package.PeriodId) : nullptr;
    AddOnce(Periods, period ? period->Caption : package.PeriodId);
    for (const TPackageObject& object : package.Objects)
      if (object.ClassName == QLatin1String("objects.EduClass")) {
        const QString code = AttributeOf(object, "code");
        // Classes are listed by code, or by name when the code attribute is missing or empty.
        AddOnce(Classes, code.isEmpty() ? object.Name : code);
      }
  }

  TTALVEXDB& Store;
};
}  // namespace

TImportResult ImportArchive(TTALVEXDB& store, const QString& fileName, const TArchiveLimits& limits) {
  TImportResult result;
  result.FileName = fileName;
  TFileCheck check(store);
  QString error;
  const TArchiveRead read = ReadArchiveFile(
      fileName, [&check](const QString& name, const QByteArray& data) { return check.Add(name, data); }, &error,
      limits);
  // An unreadable file reports only the archive error, and the import does not run.
  if (read == TArchiveRead::Unreadable) {
    result.ArchiveError = error;
    return result;
  }
  // A limit breach in the first pass takes precedence over the check's own refusal.
  result.Refused = read == TArchiveRead::OverLimit ? error : check.Refused;
  if (!result.Refused.isEmpty()) return result;
  // The lists are reported only when some package belongs to another process or period.
  if (check.Other) {
    result.OtherProcesses = check.Processes;
    result.OtherPeriods = check.Periods;
    result.OtherClasses = check.Classes;
  }
  // Always returns true, so one failed package does not stop the others.
  const auto importEntry = [&](const QString& name, const QByteArray& data) {
    QString reason;
    TPackageOutcome outcome;
    if (ImportPackage(store, data, &reason, &outcome))
      result.Imported << name;
    else
      result.Failed.emplace_back(name, reason);
    // Counts add up from every package, failed ones included; samples stop at three for the whole
    // file.
    result.Values.RefusedValues += outcome.RefusedValues;
    for (const QString& sample : outcome.RefusedSamples)
      if (result.Values.RefusedSamples.size() < kRefusedSamples) result.Values.RefusedSamples << sample;
    return true;
  };
  // The file changed between the two passes: what was imported stays, the rest is named.
  if (ReadArchiveFile(fileName, importEntry, &error, limits) != TArchiveRead::Done)
    result.Failed.emplace_back(QDir::toNativeSeparators(fileName), error);
  return result;
}

namespace {
// What the file brought besides the current process and period, and the
// values it held that were left out.
QString Details(const TImportResult& result) {
  QString text;
  if (!result.OtherProcesses.isEmpty() || !result.OtherPeriods.isEmpty())
    text += u"\nВ файле данные другого процесса или периода:\nпроцесс: "_s + result.OtherProcesses.join(u", "_s) +
            u"\nпериод: "_s + result.OtherPeriods.join(u", "_s) + u"\nклассы: "_s + result.OtherClasses.join(u", "_s);
  // An ellipsis shows that more values were refused than quoted, as with 5 refused and 3 samples.
  if (result.Values.RefusedValues > 0)
    text += u"\nНе загружены значения вне справочника или диапазона показателя: "_s +
            QString::number(result.Values.RefusedValues) + u" ("_s + result.Values.RefusedSamples.join(u"; "_s) +
            (result.Values.RefusedValues > result.Values.RefusedSamples.size() ? u"; ...)"_s : u")"_s);
  return text;
}
}  // namespace

TExchangeMessage ImportResultMessage(const TImportResult& result) {
  const QString file = QDir::toNativeSeparators(result.FileName);
  // The checks run in this order, so a refusal is reported ahead of everything else.
  if (!result.Refused.isEmpty())
    return {u"Файл \""_s + file + u"\" отклонен: "_s + result.Refused + u". Данные не загружены."_s,
            QStringLiteral("Внимание!"), TMsgKind::Warning};
  if (result.AllImported()) {
    // When everything was imported but some values were refused, the message is still a warning.
    if (result.Values.RefusedValues > 0)
      return {u"Исмпорт завершен"_s + Details(result), QStringLiteral("Внимание!"), TMsgKind::Warning};
    return {u"Исмпорт завершен"_s + Details(result), QString(), TMsgKind::Information};
  }
  if (!result.ArchiveError.isEmpty())
    return {u"Файл \""_s + file + u"\" не является архивом обменного формата или поврежден. Данные не загружены.\n("_s +
                result.ArchiveError + u")"_s,
            QStringLiteral("Внимание!"), TMsgKind::Error};
  // A readable file without any packages gets a message of its own.
  if (result.PackageCount() == 0)
    return {u"В файле \""_s + file + u"\" нет пакетов с данными. Данные не загружены."_s, QStringLiteral("Внимание!"),
            TMsgKind::Warning};
  QString text = u"Файл \""_s + file + u"\" загружен не полностью: загружено пакетов "_s +
                 QString::number(result.Imported.size()) + u" из "_s + QString::number(result.PackageCount()) +
                 u".\nНе загружены:"_s;
  // Each failed entry is listed with its reason, including the second pass's failure for the whole
  // file.
  for (const auto& [name, reason] : result.Failed) text += u"\n"_s + name + u": "_s + reason;
  return {text + Details(result), QStringLiteral("Внимание!"), TMsgKind::Warning};
}
