// The store at a school's full size next to a small one:
//   talvex_bench_store [--server]
// Builds a small database (1 year x 2 classes) and a full-size one (5 years x
// 40 classes x 28 pupils x 300 indicators, a history row for every other
// value) and prints for each: first start, later start, the values query of
// one form (28 pupils x 40 indicators), the save of 1,200 changed values and
// the file size.  --server runs the same on a Firebird server of its own.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "BenchSchoolFill.h"
#include "TestServer.h"
#include "catalogue/uProcessManager.h"
#include "platform/uAppGlobals.h"
#include "platform/uResources.h"
#include "store/uDefaultDataBase.h"
#include "store/uTALVEXDB.h"

namespace {
constexpr int kPupils = TSchoolFill::Pupils, kFormIndicators = 40;
constexpr int kFirstPupil = TSchoolFill::FirstPupil, kFirstIndicator = TSchoolFill::FirstIndicator,
              kPeriod = TSchoolFill::Period;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double MsSince(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

// The statement the values query of a form sends: the last year's first class.
QString FormQuery(int year, int classes) {
  QStringList inds, objs;
  for (int i = 0; i < kFormIndicators; ++i) inds << QString::number(kFirstIndicator + i);
  for (int p = 0; p < kPupils; ++p) objs << QString::number(kFirstPupil + (year * classes) * kPupils + p);
  return "SELECT IND, OBJ, PERIOD, DATAKIND, INDVALUE, INSDATE FROM TB_INDICATORS WHERE IND in (" + inds.join(',') +
         ") and OBJ in (" + objs.join(',') + ") and PERIOD in (" + QString::number(kPeriod + year) +
         ") and DATAKIND in (1) and UPDATED='01.01.1900';";
}

struct TFigures {
  double FirstStart = 0, LaterStart = 0, Query = 0, Save = 0, SizeMb = 0;
  long long Rows = 0;
};

TFigures Measure(const QString& appDir, const QString& file, int years, int classes) {
  TFigures f;
  QElapsedTimer t;
  t.start();
  auto store = std::make_unique<TTALVEXDB>();
  f.FirstStart = MsSince(t);
  FillSchoolValues(*store, years, classes);
  store->DoQuery("SELECT COUNT(*) AS N FROM TB_INDICATORS");
  f.Rows = store->FieldAsInteger("N");
  store->CloseQuery();
  store.reset();
  std::vector<double> starts;
  for (int i = 0; i < 3; ++i) {
    t.restart();
    store = std::make_unique<TTALVEXDB>();
    starts.push_back(MsSince(t));
    if (i < 2) store.reset();
  }
  f.LaterStart = Median(starts);
  const int year = years - 1;
  std::vector<double> queries;
  for (int run = 0; run < 7; ++run) {
    t.restart();
    int n = 0;
    for (store->DoQuery(FormQuery(year, classes)); !store->Eof(); store->Next()) n += store->FieldAsInteger("IND") > 0;
    store->CloseQuery();
    queries.push_back(MsSince(t));
    if (n != kPupils * kFormIndicators) std::printf("  (the form query answered %d values)\n", n);
  }
  f.Query = Median(queries);
  std::vector<TIndicatorWrite> batch;  // 30 x 40: the form's values changed, two pupils new
  for (int p = 0; p < 30; ++p)
    for (int i = 0; i < kFormIndicators; ++i)
      batch.push_back({kFirstIndicator + i, kFirstPupil + (year * classes) * kPupils + p, kPeriod + year, 1,
                       static_cast<double>(20 + (i + p) % 7), false});
  t.restart();
  store->SetIndicatorValues(batch, QDateTime(QDate(2018, 4, 20), QTime(12, 0)));
  f.Save = MsSince(t);
  store.reset();
  f.SizeMb = QFileInfo(file).size() / 1048576.0;
  (void)appDir;
  return f;
}

void WriteSettings(const QString& appDir, const TFirebirdTestServer* server, const QString& database) {
  QFile ini(appDir + "DBSettings.ini");
  ini.open(QIODevice::WriteOnly | QIODevice::Truncate);
  if (server)
    ini.write(QString("[DefaultDataBase]\nUseLocal=0\nDBServer=%1\nDBName=%2\nLogin=SYSDBA\nPassword=%3\n")
                  .arg(server->Host(), database, server->Password)
                  .toUtf8());
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const bool onServer = argc > 1 && std::strcmp(argv[1], "--server") == 0;
  TProcessManager processes;
  processes.LoadFromXml(LoadTextResource(QStringLiteral("RC_PROCESS")));
  processes.CurrentProcess = processes.Item(0);
  App().ProcessManager = &processes;
  QTemporaryDir folder;
  std::unique_ptr<TFirebirdTestServer> server;
  if (onServer) server = std::make_unique<TFirebirdTestServer>(StartTestServer(folder.path() + "/server"));

  const struct {
    const char* name;
    int years, classes;
  } sizes[] = {{"small (1 year x 2 classes)", 1, 2}, {"full (5 years x 40 classes)", 5, 40}};
  std::printf("Store figures, %s; 28 pupils x 300 indicators per class\n",
              onServer ? "Firebird server on 127.0.0.1" : "embedded database file");
  std::printf("%-28s %10s %10s %10s %10s %10s %10s\n", "database", "rows", "first ms", "later ms", "query ms",
              "save ms", "size MB");
  for (const auto& s : sizes) {
    const QString appDir = folder.path() + '/' + QString::number(s.years) + '/';
    QDir().mkpath(appDir);
    const QString serverFile = onServer ? server->DatabasePath(QString("bench_%1.fdb").arg(s.years)) : QString();
    WriteSettings(appDir, server.get(), serverFile);
    App().AppDir = appDir;
    const TFigures f = Measure(appDir, onServer ? serverFile : appDir + LocalDBFileName, s.years, s.classes);
    std::printf("%-28s %10lld %10.1f %10.1f %10.1f %10.1f %10.1f\n", s.name, f.Rows, f.FirstStart, f.LaterStart,
                f.Query, f.Save, f.SizeMb);
    std::fflush(stdout);
  }
  if (server) StopTestServer(*server);
  return 0;
}
