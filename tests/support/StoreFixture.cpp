/*
 * Implements the store test fixtures. SetUp builds the process catalogue, either the hand-made
 * test process or the shipped XML, and makes the chosen process current. When asked, it points the
 * settings at a fresh server database. When the setup opens at start, it copies a cached template
 * database for shipped processes on the embedded back end, then opens the store. Attach, Tables,
 * Count and RelationRows read the database directly, and the store readers close the store's query
 * first so that each read sees a new snapshot.
 */
#include "StoreFixture.h"

#include <QFile>
#include <map>

#include "SharedServer.h"
#include "catalogue/uPeriodsManager.h"
#include "platform/uDateTime.h"
#include "platform/uResources.h"
#include "store/uDefaultDataBase.h"

using namespace Qt::Literals::StringLiterals;

namespace {
// The processes of the fixture: the test class document, or the shipped catalogue.
std::unique_ptr<TProcessManager> ProcessesFor(const QString& process) {
  auto processes = std::make_unique<TProcessManager>();
  // The test process is built by hand with a fixed class resource and period rather than loaded
  // from the shipped XML.
  if (process == kTestProcess) {
    auto item = std::make_unique<TProcessItem>();
    item->Id = kTestProcess;
    item->Classes = u"RC_TEST\\classes_test.xml"_s;
    item->Period = u"month_2018_4"_s;
    processes->Items.push_back(std::move(item));
  } else {
    processes->LoadFromXml(LoadTextResource(u"RC_PROCESS"_s));
  }
  return processes;
}

// A new database of each shipped process, built once per test program.
QString TemplateDatabase(const QString& processId) {
  static TTempFolder templates;
  static std::map<QString, QString> files;
  // Cached by process id: the first request builds the database and later ones return the same
  // path.
  auto found = files.find(processId);
  if (found != files.end()) return found->second;
  const QString appDir = App().AppDir;
  const QString folder = templates.File(processId) + u'/';
  QDir().mkpath(folder);
  // Constructing a TTALVEXDB with AppDir pointed at the template folder builds the new database
  // there; AppDir is restored afterwards.
  App().AppDir = folder;
  TTALVEXDB{};
  App().AppDir = appDir;
  return files[processId] = folder + LocalDBFileName;
}
}  // namespace

void TStoreFixture::SetUp() {
  App().AppDir = Folder.Path();
  Processes = ProcessesFor(Setup.Process);
  App().ProcessManager = Processes.get();
  // A process id that matches nothing is a fatal failure, so the test body does not run.
  ASSERT_NE(ChooseProcess(Setup.Process), nullptr) << Setup.Process.toStdString();
  // DBSettings.ini is written before any store opens, so the store that Open creates connects to
  // the server database.
  if (Setup.BackEnd == TStoreBackEnd::Server) UseServer(SharedServer(), NewServerDatabaseName());
  if (!Setup.OpenAtStart) return;
  // Only shipped processes on the embedded back end use a template; otherwise the database is
  // created when Open constructs the store.
  if (Setup.BackEnd == TStoreBackEnd::Embedded && Setup.Process != kTestProcess) CopyTemplateDatabase();
  Open();
}

void TStoreFixture::TearDown() {
  Store.reset();
  ResetAppGlobals();
}

TProcessItem* TStoreFixture::ChooseProcess(const QString& id) {
  TProcessItem* process = id.isEmpty() ? Processes->Item(0) : Processes->FindById(id);
  if (!process) return nullptr;
  if (Setup.SchoolYear) process->SetSchoolYear(Setup.SchoolYear);
  Processes->CurrentProcess = process;
  return process;
}

TTALVEXDB& TStoreFixture::Open() {
  // The old store is released before the new one is built, so two stores never hold the database
  // at once.
  Store.reset();
  Store = std::make_unique<TTALVEXDB>();
  if (Setup.SchoolYear) Store->SetSchoolYear(Setup.SchoolYear);
  School = nullptr;
  if (!Setup.School.isEmpty()) {
    TMClass* schools = Class("objects.EduObject");
    School = schools ? schools->FindByName(Setup.School) : nullptr;
    if (!School && schools) {
      School = schools->NewObject(Setup.School);
      // With attributes given, the new school is stored and marked unmodified; without them it is
      // created but not stored.
      if (!Setup.SchoolAttributes.empty()) {
        for (const auto& [field, value] : Setup.SchoolAttributes) School->FieldByName(field)->SetValue(value);
        School->Store();
        School->SetModified(false);
      }
    }
    EXPECT_NE(School, nullptr) << Setup.School.toStdString();
    App().CurrentSchool = School;
  }
  return *Store;
}

void TStoreFixture::CopyTemplateDatabase() {
  const QString file = Folder.File(LocalDBFileName);
  const QString saved = TemplateDatabase(Processes->CurrentProcess->Id);
  QFile::remove(file);
  ASSERT_TRUE(QFile::copy(saved, file));
  // Owner read and write are set on the copy so that it can be written whatever permissions came
  // from the template.
  QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

void TStoreFixture::UseServer(const TFirebirdTestServer& server, const QString& database, const QString& password) {
  QFile ini(Folder.File(u"DBSettings.ini"_s));
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
  // An empty password falls back to the server's own; the login is always SYSDBA.
  ini.write(u"[DefaultDataBase]\nUseLocal=0\nDBServer=%1\nDBName=%2\nLogin=SYSDBA\nPassword=%3\n"_s
                .arg(server.Host(), database, password.isEmpty() ? server.Password : password)
                .toUtf8());
}

std::unique_ptr<T_IBDataBase> TStoreFixture::Attach(bool create) {
  TDBParams params(Folder.File(u"DBSettings.ini"_s));
  params.SaveOnDestroy = false;
  const TDBConnection connection = DBConnectionOf(params, Folder.Path());
  auto db = std::make_unique<T_IBDataBase>();
  db->Database->DatabaseName = connection.DatabaseName;
  db->Database->Params = connection.Params;
  if (create)
    db->Database->Create(TIBConnection::TForcedWrites::Off);  // as a first start creates it
  else
    db->Database->Open();
  db->TUDataBase::Connect();
  return db;
}

QStringList TStoreFixture::Tables(T_IBDataBase& db) {
  QStringList names;
  db.DoQuery(
      u"SELECT TRIM(RDB$RELATION_NAME) AS NAME FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
      "ORDER BY 1"_s);
  for (db.First(); !db.Eof(); db.Next()) names << db.FieldAsString(u"NAME"_s);
  db.CloseQuery();
  return names;
}

TDObject* TStoreFixture::AddObject(const char* className, const QString& name,
                                   std::initializer_list<std::pair<const char*, QString>> attributes) {
  TDObject* object = Class(className)->NewObject(name);
  for (const auto& [field, value] : attributes) object->FieldByName(QString::fromUtf8(field))->SetValue(value);
  object->Store();
  return object;
}

int TStoreFixture::Count(const QString& sql) {
  Store->CloseQuery();  // a fresh snapshot: the read transaction may be older than the last write
  auto data = Store->GetData(sql);
  // -1 marks a query that gave no data set, distinct from a count of 0.
  if (!data) return -1;
  data->First();
  // The query must name its single column N, as in select count(*) as N from TB_RELATIONS.
  const int n = Store->FieldAsInteger(u"N"_s, data.get());
  Store->CloseQuery();
  return n;
}

TPeriodRecord* ExchangeStoreFixture::Period(const char* id) { return Store->Periods->FindById(QString::fromUtf8(id)); }

QStringList ExchangeStoreFixture::RelationRows(const QString& relation, TDObject* a, TDObject* b) {
  QStringList rows;
  // A missing object gives no rows instead of running a query.
  if (!a || !b) return rows;
  Store->CloseQuery();
  auto data =
      Store->GetData(u"select STRDATE, ENDDATE from TB_RELATIONS where RELATION='"_s + relation + u"' and AOBJ="_s +
                     QString::number(a->Id) + u" and BOBJ="_s + QString::number(b->Id) + u" order by STRDATE"_s);
  if (!data) return rows;
  // Rows come ordered by STRDATE, so the list runs oldest first; each entry reads start-end in the
  // short date format.
  for (data->First(); !data->Eof(); data->Next())
    rows << FormatShortDate(FromDateTime(Store->FieldAsDateTime(u"STRDATE"_s, data.get())).date()) + u'-' +
                FormatShortDate(FromDateTime(Store->FieldAsDateTime(u"ENDDATE"_s, data.get())).date());
  Store->CloseQuery();
  return rows;
}
