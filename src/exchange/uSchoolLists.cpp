#include "exchange/uSchoolLists.h"

#include <algorithm>

#include "catalogue/uObjsManager.h"
#include "catalogue/uPeriodsManager.h"
#include "exchange/uServManager.h"
#include "exchange/uServiceAnswers.h"
#include "platform/uAppGlobals.h"
#include "platform/uErrors.h"
#include "platform/uLog.h"
#include "platform/uXml.h"
#include "store/uExchangePackages.h"
#include "store/uTALVEXDB.h"

using namespace Qt::Literals::StringLiterals;

const QString kChoosePeriodFirst = QStringLiteral(
    "Для обновления списка классов и учащихся необходимо выбрать период в закладке \"Образовательные результаты\"");

namespace {
const QString kNoExchangeService = QStringLiteral("Отсутствует соединение с сервисом обмена данными.");
const QString kBadAnswerSuffix = QStringLiteral(" Не верный ответ сервера");

// One kind of member (classes of a school, pupils of a class).
struct TMemberKind {
  const char* ClassName;
  const char* Relation;
};
constexpr TMemberKind kClasses{"objects.EduClass", "is_class_of"};
constexpr TMemberKind kPupils{"objects.EduStudent", "is_student_of"};

void SetFields(TDObject* object, std::initializer_list<std::pair<const char*, QString>> values) {
  for (const auto& [name, text] : values)
    if (TDFLD* field = object->FieldByName(QLatin1StringView(name))) field->SetValue(text);
}

void Fill(TDObject* object, const TCLSItem& item) {
  SetFields(
      object,
      {{"code", item.Code}, {"caption", item.Caption}, {"school", item.School}, {"teachercode", item.TeacherCode}});
}

void Fill(TDObject* object, const TTSDItem& item) {
  SetFields(object, {{"idx", item.Idx},
                     {"code", item.Code},
                     {"caption", item.Caption},
                     {"sex", item.Sex},
                     {"month_of_birth", item.MonthOfBirth},
                     {"year_of_birth", item.YearOfBirth}});
}

// New members get the relation from the start of the school year; listed
// members without a current relation get it again; members no longer
// listed end the day before the school year started.
template <class TItem>
bool ApplyMembers(const TSchoolListsContext& context, const TMemberKind& kind, TDObject* owner,
                  const std::vector<TItem>& items) {
  TTALVEXDB* store = context.Store;
  const TPeriodRecord* yearStart = YearStartPeriod(context.Period);
  TMClass* metaClass = App().ObjsManager ? App().ObjsManager->FindClass(QLatin1StringView(kind.ClassName)) : nullptr;
  if (!store || !owner || !yearStart || !metaClass) return false;
  const QDate start = yearStart->StartDate;
  const QString relation = QLatin1StringView(kind.Relation);

  bool changed = false;
  const std::vector<TDObject*> current = store->GetRelated(relation, owner);
  std::vector<TDObject*> seen;
  for (const TItem& item : items) {
    TDObject* object = metaClass->FindByName(item.Name);
    if (!object) {
      object = metaClass->NewObject(item.Name);
      if (!object) continue;
      store->AddRelation(relation, object, owner, start);
      changed = true;
    } else if (std::find(current.begin(), current.end(), object) == current.end()) {
      store->AddRelation(relation, object, owner, start);
    }
    Fill(object, item);
    store->SaveObject(object);
    seen.push_back(object);
  }
  for (TDObject* object : current) {
    if (std::find(seen.begin(), seen.end(), object) != seen.end()) continue;
    store->EndRelation(relation, object, owner, start.addDays(-1), context.Period->StartDate);
    changed = true;
  }
  return changed;
}

// The message for a service that gave no usable answer: unreachable, or
// answering something that is not its answer.
TExchangeMessage NoExchangeService(const TServiceProbe& probe) {
  return AttentionMessage(WithProblem(kNoExchangeService, probe.Problem));
}

// A list request: the list, or the message telling why there is none.  Only
// a "root" document is the service's list; anything else changes nothing.
template <class TItem>
std::optional<TServiceList<TItem>> ReadListAnswer(TRDataManager& service, const std::optional<QByteArray>& body,
                                                  TServiceList<TItem> (*read)(const QByteArray&),
                                                  const QString& failure, TExchangeMessages& messages) {
  if (!body) {
    const TServiceProbe probe = ProbeService(service);
    messages.push_back(probe.Reach == TServiceProbe::Reached ? AttentionMessage(failure) : NoExchangeService(probe));
    return std::nullopt;
  }
  TServiceList<TItem> list = read(*body);
  if (!list.IsRoot) {
    messages.push_back(AttentionMessage(WithProblem(failure + kBadAnswerSuffix, AnswerProblem(*body))));
    return std::nullopt;
  }
  return list;
}

// False (with its message) when the service refuses this version of the
// program, cannot be reached or does not answer as the service does.
bool VersionAccepted(TRDataManager& service, const QString& versionTag, TExchangeMessages& messages) {
  try {
    if (service.CheckVersion(versionTag)) return true;
  } catch (const EXmlError&) {
    messages.push_back(
        AttentionMessage(WithProblem(QStringLiteral("Не удается получить список классов.") + kBadAnswerSuffix,
                                     AnswerProblem(service.LastAnswer()))));
    return false;
  }
  // A service that cannot be reached, or a proxy answering in its place, has
  // not refused the version.
  const TServiceProbe probe = ProbeService(service);
  if (probe.Reach != TServiceProbe::Reached) {
    messages.push_back(NoExchangeService(probe));
    return false;
  }
  messages.push_back(
      AttentionMessage(QStringLiteral("Версия ПО устарела, необходимо загрузить актуальную версию программы до "
                                      "обновления списка классов и учащихся"),
                       QStringLiteral("Внимание")));
  return false;
}
}  // namespace

TPeriodRecord* YearStartPeriod(TPeriodRecord* period) {
  if (!period) return nullptr;
  // A school year runs from September to August.  A period belongs to the
  // year its start lies in, unless it starts in the summer holidays and
  // reaches the September after them (a third quarter, a second half-year).
  const QDate start = period->StartDate;
  const bool autumn = start.month() >= 9 || (start.month() >= 6 && period->EndDate >= QDate(start.year(), 9, 1));
  TPeriodRecord* year = TPeriodsManager::YearOf(period);
  if (!autumn) year = TPeriodsManager::PrevOf(year);
  TPeriodRecord* december = TPeriodsManager::LastMonthOf(year);
  return TPeriodsManager::PrevOf(TPeriodsManager::PrevOf(TPeriodsManager::PrevOf(december)));
}

bool ApplyClasses(const TSchoolListsContext& context, const std::vector<TCLSItem>& items) {
  return ApplyMembers(context, kClasses, context.School, items);
}

bool ApplyPupils(const TSchoolListsContext& context, TDObject* schoolClass, const std::vector<TTSDItem>& items) {
  return ApplyMembers(context, kPupils, schoolClass, items);
}

namespace {
// The classes, then the pupils of every current class; false when the
// classes could not be read.
bool SyncLists(TRDataManager& service, const TSchoolListsContext& context, TSchoolListsResult& result) {
  const QString period = context.Period->Id;
  const auto classes = ReadListAnswer(service, service.GetClassesList(period, context.School->Name), ReadClassesList,
                                      QStringLiteral("Не удается получить список классов."), result.Messages);
  if (!classes) return false;
  result.RestartNeeded = ApplyClasses(context, classes->Items);

  for (TDObject* schoolClass : context.Store->GetRelated(QLatin1StringView(kClasses.Relation), context.School)) {
    const QString failure =
        u"Не удается получить список учащихся класса \""_s + schoolClass->Text(u"caption"_s) + u"\"."_s;
    const auto pupils = ReadListAnswer(service, service.GetPupilsList(period, schoolClass->Name), ReadPupilsList,
                                       failure, result.Messages);
    if (pupils) result.RestartNeeded = ApplyPupils(context, schoolClass, pupils->Items) || result.RestartNeeded;
  }
  return true;
}
}  // namespace

TSchoolListsResult UpdateSchoolLists(TRDataManager& service, const TSchoolListsContext& context,
                                     const QString& versionTag) {
  TSchoolListsResult result;
  if (!context.School || !context.Store) return result;  // nobody logged in
  if (!context.Period) {
    result.Messages.push_back(AttentionMessage(kChoosePeriodFirst));
    return result;
  }
  if (!VersionAccepted(service, versionTag, result.Messages)) return result;
  try {
    if (!SyncLists(service, context, result)) return result;
  } catch (const std::exception& error) {
    // What was applied before stays; the next update finishes the rest.
    result.Messages.push_back({OperatorText(error, lcExchange()), QStringLiteral("Внимание!"), TMsgKind::Error});
    return result;
  }
  result.Done = true;
  QString done = QStringLiteral("Обновление данных завершено");
  if (result.RestartNeeded) done += QStringLiteral("\nМожет потребоваться перезапуск программы");
  result.Messages.push_back({done, QStringLiteral("Внимание"), TMsgKind::Information});
  return result;
}
