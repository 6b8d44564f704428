#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "store/uIBDataBase.h"

class TDBParams;
class TPeriodsManager;
class TRBManager;
class TObjsManager;
class TCalcsManager;
class TConditionManager;
class TMClass;
class TDObject;
class TXmlElement;

// "01.01.1900": in every date column, "not set" (active object, open
// relation, current attribute or indicator row).
extern const QString NullDate;
// The version a database has once it has walked every dated update.
extern const QString CurrentDBVersion;
// The environment variable a first start on a server holds until forced writes are on.
extern const QString UnfinishedBuildMark;

// SQL literals: names and values inlined into statements are quoted here, so
// a pupil called O'Neil is stored as written, never as broken SQL.
QString SqlStr(const QString& text);   // '...' with ' doubled
QString SqlDStr(const QString& text);  // "..." with " doubled (a dialect-1 literal)
// Number texts for statements, independent of the machine's locale.
QString SqlNumberText(double value);      // "2.5", "3", "1E-6"
QString SqlScientificText(double value);  // " 2.50000000000000E+0000"
QString SqlDate(const QDate& date);       // "01.09.2017"; an invalid date means today
// "3,5,8": count identifiers from start, for an IN list.
QString SqlIdList(const std::vector<int>& ids, size_t start, size_t count);
// A bounded IN list of objects per statement keeps the statement text small.
constexpr size_t SqlIdChunk = 200;

// One indicator value to store (IsNull: the value is cleared).
struct TIndicatorWrite {
  int Ind;
  int Obj;
  int Period;
  int DataKind;
  double Value;
  bool IsNull;
};

// One earlier value of an indicator value: what it was (IsNull: cleared),
// when it had been entered and when it was replaced.
struct TIndicatorHistoryRow {
  bool IsNull = false;
  double Value = 0;
  QDateTime Entered;
  QDateTime Replaced;
};

// The key of an indicator value: indicator, object, period key, data-kind code.
using TIndicatorKey = std::tuple<int, int, int, int>;

// The domain store: objects with typed attributes, dated relations, indicator
// values with history and the environment, over the local database.  Its
// construction loads the definitions of the current process, publishes the
// definition singletons and brings the database up to date.
class TTALVEXDB : public T_IBDataBase {
 public:
  // onLogLine sees every statement from the first one on (diagnostics, tests).
  explicit TTALVEXDB(const QString& schoolName = QString(), std::function<void(const QString&)> onLogLine = nullptr);
  ~TTALVEXDB() override;

  std::unique_ptr<TDBParams> Params;
  std::unique_ptr<TPeriodsManager> Periods;
  QString DBVersion;
  QDate SchoolYearStart;
  QDate SchoolYearEnd;

  void SetSchoolYear(int year);

  // Objects (installed as the object manager's hooks).
  int CreateObject(TMClass* metaClass, const QString& name);
  void DisableObject(TDObject* object);
  void LoadClassObjects(TMClass* metaClass);
  void LoadAttributes(TMClass* metaClass, const std::vector<int>& ids, const QStringList& names);
  void SaveObject(TDObject* object);

  // Relations; a null date means today.
  void AddRelation(const QString& name, TDObject* a, TDObject* b, const QDate& date = QDate());
  void EndRelation(const QString& name, TDObject* a, TDObject* b, const QDate& endDate = QDate(),
                   const QDate& asOfDate = QDate());
  // Makes the relation hold on `date` with one row: nothing when it already
  // does; a row that starts later is brought forward to `from`; otherwise a
  // row starts at `from`, or where an earlier row ended when that is later.
  void JoinRelation(const QString& name, TDObject* a, TDObject* b, const QDate& from, const QDate& date);
  bool HasOtherRelation(const QString& name, TDObject* a, TDObject* b, const QDate& startLimit = QDate(),
                        const QDate& date = QDate());
  std::vector<TDObject*> GetRelated(const QString& name, TDObject* b, const QDate& date = QDate());
  // GetRelated for each of bs (keyed by its identifier, every one present),
  // read in one statement per 200 objects instead of one each.
  std::map<int, std::vector<TDObject*>> GetRelatedToEach(const QString& name, const std::vector<TDObject*>& bs,
                                                         const QDate& date = QDate());
  QString RelationsXml(const QString& name, TDObject* b, const QDate& date = QDate(), bool byName = false);
  // The classes of the school on the date (a null date means today), in the
  // order of their codes.
  std::vector<TDObject*> SchoolClasses(TDObject* school, const QDate& date);
  // The first day of the current process's period; null when no process is
  // chosen or its period is unknown.
  QDate ProcessPeriodStart() const;
  void ApplyInitRelations(const TXmlElement& root);
  void ApplySchoolInitRelations(const TXmlElement& root, const QString& schoolCode);
  void LoadRbCodes(const TXmlElement& root);

  // Indicator values and the environment.  A changed value keeps the value it
  // replaces as a history row dated with the moment; the same value again
  // writes nothing.
  void SetIndicatorValue(int ind, int obj, int period, int dataKind, const QDateTime& moment, double value,
                         bool isNull);
  // Stores the batch as one unit (value rows with their history rows): all or
  // nothing.  A key given twice keeps its last value.
  void SetIndicatorValues(const std::vector<TIndicatorWrite>& values, const QDateTime& moment);
  QString QueryIndicators(const QString& queryXml);
  // The present values of these objects for the period, by key; cleared
  // values are left out.  Empty lists give no values.
  std::map<TIndicatorKey, double> IndicatorValues(const std::vector<int>& indicators, const std::vector<int>& objects,
                                                  int period, const std::vector<int>& dataKinds);
  // The earlier values of one indicator value, newest first.
  std::vector<TIndicatorHistoryRow> IndicatorHistory(int ind, int obj, int period, int dataKind);
  // The keys among these objects' values of the period that have earlier values.
  std::set<TIndicatorKey> IndicatorKeysWithHistory(const std::vector<int>& objects, int period);
  QString GetEnv(const QString& name);
  void SetEnv(const QString& name, const QString& value);

  // Dated updates.
  void SetVersion(const QString& text);
  void RunUpdates();
  // The database holds the table (upper-case name).
  bool HasTable(const QString& name);

 private:
  void Load(const QString& schoolName);
  void FinishInterruptedBuild();
  bool HoldsNoObjects();
  void LoadDefinitions();
  void InstallHooks();
  void ApplyRelationItems(const TXmlElement& root, const QString* schoolCode);
  void ReleaseDefinitions();
  bool HasIndex(const QString& name);
  void GuardCurrentValues();
  void IndexValuesByObject();
  void AddMissingTable(const QString& name, void (*create)(TTALVEXDB&));
  // changes: values that replace a current row (leaving it as history), else first entries.
  void WriteIndicatorBlocks(const std::vector<const TIndicatorWrite*>& writes, const QDateTime& moment, bool changes);
  void WriteIndicatorValue(const TIndicatorWrite& write, const QDateTime& moment, bool change);

  std::unique_ptr<TRBManager> RBManager;
  std::unique_ptr<TObjsManager> ObjsManager;
  std::unique_ptr<TCalcsManager> CalcsManager;
  std::unique_ptr<TConditionManager> ConditionManager;
};
