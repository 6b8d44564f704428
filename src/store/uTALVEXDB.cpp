#include "store/uTALVEXDB.h"

#include <algorithm>
#include <cmath>

#include "catalogue/uCalcsManager.h"
#include "catalogue/uObjsManager.h"
#include "catalogue/uPeriodsManager.h"
#include "catalogue/uProcessManager.h"
#include "catalogue/uRefBookManager.h"
#include "platform/uAppGlobals.h"
#include "platform/uClock.h"
#include "platform/uDataFolder.h"
#include "platform/uDateTime.h"
#include "platform/uErrors.h"
#include "platform/uLog.h"
#include "platform/uResources.h"
#include "platform/uXml.h"
#include "store/uDefaultDataBase.h"

using namespace Qt::Literals::StringLiterals;

const QString NullDate = QStringLiteral("01.01.1900");
const QString UnfinishedBuildMark = QStringLiteral("firststart");

QString SqlStr(const QString& text) { return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\''; }

QString SqlIdList(const std::vector<int>& ids, size_t start, size_t count) {
  QStringList texts;
  for (size_t i = start; i < std::min(ids.size(), start + count); ++i) texts << QString::number(ids[i]);
  return texts.join(u',');
}

QString SqlDStr(const QString& text) { return u'"' + QString(text).replace(u'"', QStringLiteral("\"\"")) + u'"'; }

QString SqlNumberText(double value) {
  QString text = QString::number(value, 'g', 15);
  const qsizetype e = text.indexOf(u'e');
  if (e < 0) return text;
  // "1e-06" -> "1E-6", "1e+20" -> "1E20"
  const QString mantissa = text.left(e);
  const int exponent = text.mid(e + 1).toInt();
  return mantissa + u'E' + QString::number(exponent);
}

QString SqlScientificText(double value) {
  QString text = QString::asprintf("%.14E", std::fabs(value));  // "2.50000000000000E+00"
  const qsizetype e = text.indexOf(u'E');
  const int exponent = text.mid(e + 1).toInt();
  text = text.left(e) + u'E' + (exponent < 0 ? u'-' : u'+') + QString::asprintf("%04d", std::abs(exponent));
  return (value < 0 ? u"-"_s : u" "_s) + text;
}

QString SqlDate(const QDate& date) { return FormatDDMMYYYY(date.isValid() ? date : Clock().Today()); }

namespace {
const QString kFirstDBVersion = QStringLiteral("23-SEP-2015 0:00:00.0000");  // a new database's environment
}  // namespace

TTALVEXDB::TTALVEXDB(const QString& schoolName, std::function<void(const QString&)> onLogLine) {
  OnLogLine = std::move(onLogLine);
  TAppGlobals& app = App();
  try {
    Params = std::make_unique<TDBParams>(SettingsFilePath(QStringLiteral("DBSettings.ini")));
    Params->SaveOnDestroy = false;  // the settings file is only ever read
    const TDBConnection connection = DBConnectionOf(*Params, app.AppDir);
    Database->DatabaseName = connection.DatabaseName;
    Database->Params = connection.Params;
    if (!connection.Local) {
      ServerName = Params->DBServer;
      Database->ConnectTimeout = 10;
    }
    FinishNewLater = true;
    ConnectOrCreate(connection.Local);
    if (!connection.Local && !BuildingNewDataBase()) FinishInterruptedBuild();
    app.Store = this;
    Load(schoolName);
    const bool newOnServer = !connection.Local && BuildingNewDataBase();
    if (!FinishNewDataBase()) {
      // Another copy of the program placed its new database first: read that one.
      ReleaseDefinitions();
      app.Store = this;
      Load(schoolName);
    }
    if (newOnServer) Exec(QStringLiteral("DELETE FROM ST_ENVIRONMENT WHERE VARNAME=?"), {UnfinishedBuildMark});
    EndStart();
  } catch (...) {
    EndStart();
    AbandonNewDataBase();
    ReleaseDefinitions();
    app.Store = nullptr;
    throw;
  }
}

// A server database whose first start was stopped before it ended still has
// forced writes off, and either has not reached the current version or still
// holds the mark of an unfinished first start (stopped after its last update,
// before forced writes went on): they go on now.  One that has reached it
// whole keeps whatever its administrator chose.
void TTALVEXDB::FinishInterruptedBuild() {
  if (Database->ForcedWrites()) return;
  QString version, unfinished;
  try {
    version = GetEnv(QStringLiteral("dbversion"));
    unfinished = GetEnv(UnfinishedBuildMark);
  } catch (const EDBError&) {
    LogSwallowed(lcStore(), "reading the version of a database being finished");
  }
  if (version == CurrentDBVersion && unfinished.isEmpty()) return;
  SwitchForcedWritesOn();
  if (!unfinished.isEmpty()) Exec(QStringLiteral("DELETE FROM ST_ENVIRONMENT WHERE VARNAME=?"), {UnfinishedBuildMark});
}

// A new database (one without the environment table) gets the table and then
// walks every update.  The definitions of the process go in as one unit: a
// first start is a single commit, and a start that fails half-way leaves
// nothing behind.
void TTALVEXDB::Load(const QString& schoolName) {
  try {
    DBVersion = GetEnv(QStringLiteral("dbversion"));
  } catch (const std::exception&) {
    ExecDirect(QStringLiteral("CREATE TABLE ST_ENVIRONMENT (VARNAME VARCHAR(255) NOT NULL,VARVALUE VARCHAR(1024));"));
    SetVersion(kFirstDBVersion);
  }
  // A first start stopped between making the table and storing the version
  // left no version and no object yet: the updates are walked from the first
  // one.  A database with objects and no version is not ours to guess at.
  if (DBVersion.isEmpty() && HoldsNoObjects()) SetVersion(kFirstDBVersion);
  InTransaction([&] {
    // Taken away once forced writes are on: see FinishInterruptedBuild.
    if (BuildingNewDataBase() && !ServerName.isEmpty()) SetEnv(UnfinishedBuildMark, QStringLiteral("1"));
    if (!schoolName.isEmpty()) SetEnv(QStringLiteral("school"), schoolName);
    LoadDefinitions();
  });
  RunUpdates();
}

bool TTALVEXDB::HoldsNoObjects() {
  DoQuery(QStringLiteral("SELECT COUNT(*) AS N FROM (SELECT FIRST 1 ID FROM TB_OBJECTS)"));
  const bool none = FieldAsInteger(QStringLiteral("N")) == 0;
  CloseQuery();
  return none;
}

TTALVEXDB::~TTALVEXDB() { ReleaseDefinitions(); }

void TTALVEXDB::ReleaseDefinitions() {
  TAppGlobals& app = App();
  if (app.Store == this) app.Store = nullptr;
  if (app.RBManager == RBManager.get()) app.RBManager = nullptr;
  if (app.ObjsManager == ObjsManager.get()) app.ObjsManager = nullptr;
  if (app.CalcsManager == CalcsManager.get()) app.CalcsManager = nullptr;
  if (app.ConditionManager == ConditionManager.get()) app.ConditionManager = nullptr;
  RBManager.reset();
  ObjsManager.reset();
  CalcsManager.reset();
  ConditionManager.reset();
}

void TTALVEXDB::LoadDefinitions() {
  TAppGlobals& app = App();
  const TProcessItem* process = app.ProcessManager ? app.ProcessManager->CurrentProcess : nullptr;
  if (!process) throw EAppError(QStringLiteral("Не выбрана процедура диагностики"));
  const QString resource = ResourceNameOf(process->Classes);
  std::unique_ptr<TXmlDocument> document;
  try {
    document = TXmlDocument::Parse(LoadTextResource(resource));
  } catch (const EAppError& error) {
    const QString failure = QStringLiteral("Описание классов %1 не прочитано: ").arg(resource);
    throw EAppError(failure + error.Message(), TForOperator{failure + error.OperatorMessage()});
  }
  const TXmlElement root = document->Root();

  RBManager = std::make_unique<TRBManager>();
  app.RBManager = RBManager.get();
  LoadRbCodes(root);

  ObjsManager = std::make_unique<TObjsManager>();
  app.ObjsManager = ObjsManager.get();
  InstallHooks();
  ObjsManager->LoadMetaClasses(root);
  ObjsManager->LoadAll();
  ObjsManager->LoadIndicators(root);
  ObjsManager->LoadDisplayHeaders(root);
  ObjsManager->LoadInitObjects(root);
  for (const char* name : {"objects.CityRegion", "objects.EduObject", "objects.EduClass", "objects.EduStudent"})
    if (TMClass* metaClass = ObjsManager->FindClass(QString::fromLatin1(name))) metaClass->LoadAllAttributes();
  ApplyInitRelations(root);

  ConditionManager = std::make_unique<TConditionManager>();
  ConditionManager->LoadFromXml(root);
  app.ConditionManager = ConditionManager.get();
  CalcsManager = std::make_unique<TCalcsManager>();
  CalcsManager->LoadFromXml(root);
  app.CalcsManager = CalcsManager.get();

  Periods = std::make_unique<TPeriodsManager>();
  for (const auto& period : Periods->Records) period->Key = period->OrderKey > 0 ? period->OrderKey : 0;
}

void TTALVEXDB::InstallHooks() {
  ObjsManager->OnNewObject = [this](TMClass* c, const QString& name) { return CreateObject(c, name); };
  ObjsManager->OnDeleteObject = [this](TDObject* object) { DisableObject(object); };
  ObjsManager->OnListObjects = [this](TMClass* c) { LoadClassObjects(c); };
  ObjsManager->OnLoadAttributes = [this](TMClass* c, const std::vector<int>& ids, const QStringList& names) {
    LoadAttributes(c, ids, names);
  };
  ObjsManager->OnStoreObject = [this](TDObject* object) { SaveObject(object); };
}

void TTALVEXDB::SetSchoolYear(int year) {
  SchoolYearStart = QDate(year, 9, 1);
  SchoolYearEnd = QDate(year + 1, 5, 31);
}

void TTALVEXDB::LoadRbCodes(const TXmlElement& root) { RBManager->LoadRbCodes(root); }
