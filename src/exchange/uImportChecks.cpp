/*
 * Checks a loaded form data package before any of it is stored. It removes repeats, finds names
 * that clash with objects of other classes in memory or in TB_OBJECTS, flags text that
 * windows-1251 cannot hold, and tests single values against their indicator's book or range
 * condition. UnsoundNames walks the objects first and fills a name-to-class map. The relation
 * checks consult that map ahead of memory and the database, so a relation may join objects the
 * same package brings. Each problem becomes one line of operator text.
 */
#include "exchange/uImportChecks.h"

#include <cmath>
#include <map>
#include <tuple>

#include "catalogue/uCalcsManager.h"
#include "catalogue/uObjsManager.h"
#include "catalogue/uRefBookManager.h"
#include "platform/uAppGlobals.h"
#include "platform/uCodec.h"
#include "store/uIBStatement.h"
#include "store/uTALVEXDB.h"

using namespace Qt::Literals::StringLiterals;

namespace {
// Keeps the first position and the last contents of each key.
template <class T, class K>
std::vector<T> Once(std::vector<T> items, K key) {
  // For keys A, B, A with contents a1, b, a2, the result is [a2, b]. The map keeps each key's
  // index in out, so a repeat overwrites the slot its first occurrence took.
  std::vector<T> out;
  std::map<decltype(key(items.front())), size_t> seen;
  for (T& item : items) {
    const auto [at, added] = seen.emplace(key(item), out.size());
    if (added)
      out.push_back(std::move(item));
    else
      out[at->second] = std::move(item);
  }
  return out;
}

const QString kNotWin1251 = QStringLiteral("символы, которых нет в windows-1251");

QString Quoted(const QString& name) { return u"\""_s + name + u"\""_s; }

// The class a name has in the database when no object of it is in memory
// (a deleted one), or empty.
QString StoredClassOf(TTALVEXDB& store, const QString& name, const QString& except) {
  // A name may match several rows. Rows of the excepted class are skipped and the first other
  // class wins. The cursor is closed before returning because the statement belongs to the store.
  TIBStatement& rows = store.Select(QStringLiteral("select CLASS from TB_OBJECTS where IDNAME=?"), {name});
  QString found;
  while (found.isEmpty() && rows.Fetch()) {
    const QString className = rows.Value(0).toString().trimmed();
    if (className != except) found = className;
  }
  rows.CloseCursor();
  return found;
}

void CheckObject(TTALVEXDB& store, const TPackageObject& item, std::map<QString, QString>& classes,
                 QStringList& problems) {
  // An item with an empty name is not entered into classes, so it checks nothing further.
  if (item.Name.isEmpty()) {
    problems << QStringLiteral("объект класса %1: пустое имя").arg(item.ClassName);
    return;
  }
  if (!Win1251Holds(item.Name) || !Win1251Holds(item.ClassName)) problems << Quoted(item.Name) + u": "_s + kNotWin1251;
  for (const TPackageAttribute& attribute : item.Attributes)
    if (!Win1251Holds(attribute.Name) || !Win1251Holds(attribute.Value))
      problems << Quoted(item.Name) + QStringLiteral(": значение \"%1\" содержит ").arg(attribute.Name) + kNotWin1251;
  // The first class seen for a name stays recorded. A later item with the same name and another
  // class is reported, and its database checks are skipped.
  const auto [at, added] = classes.emplace(item.Name, item.ClassName);
  if (!added && at->second != item.ClassName) {
    problems << Quoted(item.Name) + QStringLiteral(": в пакете объект двух классов");
    return;
  }
  TMClass* metaClass = App().ObjsManager ? App().ObjsManager->FindClass(item.ClassName) : nullptr;
  // An unknown class raises no clash here. An object of the item's class already in memory is the
  // item being updated.
  if (!metaClass || metaClass->FindByName(item.Name)) return;  // skipped, or already ours
  if (const TDObject* other = App().ObjsManager->FindObjectByName(item.Name)) {
    problems << Quoted(item.Name) +
                    QStringLiteral(": так назван объект другого класса (%1)").arg(other->MetaClass->ClassName);
    return;
  }
  // Passing the item's own class as except means a deleted object of the same class is no clash
  // and comes back.
  const QString stored = StoredClassOf(store, item.Name, item.ClassName);
  if (!stored.isEmpty())
    problems << Quoted(item.Name) + QStringLiteral(": так назван удаленный объект другого класса (%1)").arg(stored);
}

// The classes of the two ends of the relations a package may carry.
struct TRelationEnds {
  const char* Relation;
  const char* AClass;
  const char* BClass;
};
// Only these two relations have their ends checked. Any other relation name passes CheckRelation
// without a problem.
constexpr TRelationEnds kRelationEnds[] = {{"is_student_of", "objects.EduStudent", "objects.EduClass"},
                                           {"is_class_of", "objects.EduClass", "objects.EduObject"}};

// The class an end's name has: an item of the package, an object in memory,
// or a deleted object in the database; empty when the name is new.
QString ClassOfName(TTALVEXDB& store, const QString& name, const QString& expected,
                    const std::map<QString, QString>& classes) {
  // Package items win over memory and the database. Because every object is checked before any
  // relation, an end defined anywhere in the package is found here.
  if (const auto item = classes.find(name); item != classes.end()) return item->second;
  if (!App().ObjsManager) return {};
  if (const TDObject* known = App().ObjsManager->FindObjectByName(name)) return known->MetaClass->ClassName;
  return StoredClassOf(store, name, expected);
}

void CheckRelationEnd(TTALVEXDB& store, const TPackageRelation& relation, const QString& name, const char* expected,
                      const std::map<QString, QString>& classes, QStringList& problems) {
  const QString what = QStringLiteral("связь \"%1\": ").arg(relation.Relation);
  if (name.isEmpty()) {
    problems << what + QStringLiteral("пустое имя");
    return;
  }
  const QString expectedClass = QLatin1String(expected);
  const QString found = ClassOfName(store, name, expectedClass, classes);
  // An empty result means the name is new, and a new end is accepted.
  if (!found.isEmpty() && found != expectedClass)
    problems << what + Quoted(name) + QStringLiteral(" - объект класса %1, а не %2").arg(found, expectedClass);
}

void CheckRelation(TTALVEXDB& store, const TPackageRelation& relation, const std::map<QString, QString>& classes,
                   QStringList& problems) {
  for (const TRelationEnds& ends : kRelationEnds) {
    if (relation.Relation != QLatin1String(ends.Relation)) continue;
    CheckRelationEnd(store, relation, relation.AObject, ends.AClass, classes, problems);
    CheckRelationEnd(store, relation, relation.BObject, ends.BClass, classes, problems);
  }
}

bool Holds(const QStringList& texts) {
  for (const QString& text : texts)
    if (!Win1251Holds(text)) return false;
  return true;
}

// A set of codes written as digits ("241"); ordered sets rise strictly.
bool CodeSetAllows(const TRBook& book, double value, bool ordered) {
  // Only non-negative whole numbers of at most nine digits qualify. With codes 1, 2 and 4 in the
  // book, 241 passes as a set but fails as an ordered set, because 1 follows 2. A number such as
  // 22 fails both, since a digit repeats.
  if (value < 0 || value != std::trunc(value) || value > 999999999) return false;
  const QString digits = QString::number(static_cast<qint64>(value));
  for (int i = 0; i < digits.size(); ++i) {
    if (!book.ItemByCode(digits[i].digitValue())) return false;
    for (int j = 0; j < i; ++j)
      if (digits[j] == digits[i] || (ordered && digits[j] > digits[i])) return false;
  }
  return true;
}

const TRBook* BookOf(const QString& type, const char* prefix) {
  if (!type.startsWith(QLatin1String(prefix)) || !App().RBManager) return nullptr;
  // The book name is the type after the prefix. A type without the prefix, or a missing book
  // manager, gives null, and the caller tries the next kind.
  return App().RBManager->FindBook(type.mid(static_cast<qsizetype>(strlen(prefix))));
}
}  // namespace

// Objects are keyed by class and name, so one name in two classes keeps both, and UnsoundNames
// then reports it. The value key leaves out Value, so the last repeat's number is the one kept.
TFormDataPackage TakeOnce(TFormDataPackage package) {
  if (!package.Objects.empty())
    package.Objects =
        Once(std::move(package.Objects), [](const TPackageObject& o) { return std::make_pair(o.ClassName, o.Name); });
  if (!package.Values.empty())
    package.Values = Once(std::move(package.Values), [](const TPackageValue& v) {
      return std::make_tuple(v.Indicator, v.Object, v.Period, v.DataKind);
    });
  if (!package.Relations.empty())
    package.Relations = Once(std::move(package.Relations), [](const TPackageRelation& r) {
      return std::make_tuple(r.Relation, r.AObject, r.BObject);
    });
  return package;
}

// Objects come first so that classes holds every item's name before any relation end is looked up.
QStringList UnsoundNames(TTALVEXDB& store, const TFormDataPackage& package) {
  QStringList problems;
  std::map<QString, QString> classes;
  for (const TPackageObject& item : package.Objects) CheckObject(store, item, classes, problems);
  for (const TPackageValue& value : package.Values)
    if (!Holds({value.Indicator, value.Object, value.Period, value.Value}))
      problems << QStringLiteral("значение %1 для %2: ").arg(Quoted(value.Indicator), Quoted(value.Object)) +
                      kNotWin1251;
  for (const TPackageRelation& relation : package.Relations) {
    CheckRelation(store, relation, classes, problems);
    if (!Holds({relation.Relation, relation.AObject, relation.BObject}))
      problems << QStringLiteral("связь %1 - %2: ").arg(Quoted(relation.AObject), Quoted(relation.BObject)) +
                      kNotWin1251;
  }
  return problems;
}

bool IndicatorAllows(const TDObject& indicator, double value) {
  // NaN and infinities are refused for every indicator type.
  if (!std::isfinite(value)) return false;
  const QString type = indicator.Text(QStringLiteral("type"));
  if (const TRBook* book = BookOf(type, "code:"))
    return value == std::trunc(value) && std::abs(value) <= 2147483647.0 && book->ItemByCode(static_cast<int>(value));
  if (const TRBook* book = BookOf(type, "codefaset:")) return CodeSetAllows(*book, value, false);
  if (const TRBook* book = BookOf(type, "codeordset:")) return CodeSetAllows(*book, value, true);
  // An indicator with no book type is tested against the condition found by its Name. Without a
  // condition manager or a condition, any finite number is accepted.
  const TCondition* condition = App().ConditionManager ? App().ConditionManager->ConditionOf(indicator.Name) : nullptr;
  return !condition || condition->Test(value);
}
