// Backup and restore of the local database at a school's full size, side by
// side with Firebird's gbak on the same file in the same run:
//   talvex_bench_backup [--keep DIR] [--years Y --classes C] [--runs N]
// Builds (or, with --keep, reuses) the database the store benchmark fills
// (5 years x 40 classes x 28 pupils x 300 indicators, a history row for every
// other value: 2.5 M rows), then times, median of N runs (3) each, every
// step a process of its own: "talvex --backup FILE" (the services API, as the
// window and the program's end run it) against "gbak -b", and "talvex
// --restore FILE" into an empty data folder (restore, check, put in place)
// against "gbak -c"; and prints the backup's size against the database file's.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "BenchSchoolFill.h"
#include "BenchSupport.h"
#include "catalogue/uProcessManager.h"
#include "platform/uAppGlobals.h"
#include "platform/uResources.h"
#include "store/uDefaultDataBase.h"
#include "store/uTALVEXDB.h"

namespace {
double MsSince(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

long long Rows(TTALVEXDB& store) {
  store.DoQuery("SELECT COUNT(*) AS N FROM TB_INDICATORS");
  const long long rows = store.FieldAsInteger("N");
  store.CloseQuery();
  return rows;
}

// One timing of a step; `step` throws or returns false on failure.
template <class F>
double Time(F&& step) {
  QElapsedTimer t;
  t.start();
  if (!step()) {
    std::fprintf(stderr, "a step failed\n");
    std::exit(1);
  }
  return MsSince(t);
}

bool Run(const QString& program, const QStringList& args) {
  QProcess process;
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.setStandardOutputFile(QProcess::nullDevice());
  process.start(program, args);
  return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool Gbak(const QStringList& args) {
  return Run(QStringLiteral("gbak"), args + QStringList{"-user", "SYSDBA", "-password", "pinewoods"});
}
}  // namespace

int main(int argc, char** argv) {
  const TBenchPrologue prologue;
  QCoreApplication app(argc, argv);
  QString keep;
  int years = 5, classes = 40, runs = 3;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--keep") == 0)
      keep = QString::fromLocal8Bit(argv[++i]);
    else if (std::strcmp(argv[i], "--years") == 0)
      years = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--classes") == 0)
      classes = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--runs") == 0)
      runs = std::max(1, std::atoi(argv[++i]));
  }
  TProcessManager processes;
  processes.LoadFromXml(LoadTextResource(QStringLiteral("RC_PROCESS")));
  processes.CurrentProcess = processes.Item(0);
  App().ProcessManager = &processes;
  QTemporaryDir temporary;
  const QString folder = (keep.isEmpty() ? temporary.path() : QDir(keep).absolutePath()) + '/';
  QDir().mkpath(folder);
  App().AppDir = folder;
  const QString database = folder + LocalDBFileName;
  long long rows = 0;
  {
    TTALVEXDB store;
    const long long wanted =
        static_cast<long long>(years) * classes * TSchoolFill::Pupils * TSchoolFill::Indicators * 3 / 2;
    if (Rows(store) < wanted) FillSchoolValues(store, years, classes);
    rows = Rows(store);
  }
  std::printf("Backup figures: %lld value rows, database file %.1f MB; median of %d\n", rows,
              QFileInfo(database).size() / 1048576.0, runs);

  const QString ours = folder + "ours.fbk", theirs = folder + "gbak.fbk";
  const QString restoreDir = folder + "restored/", restoredTheirs = folder + "restored_gbak.fdb";
  std::vector<double> backup, gbakBackup, restore, gbakRestore;
  for (int run = 0; run < runs; ++run) {
    QFile::remove(ours);
    QFile::remove(theirs);
    backup.push_back(Time([&] { return Run(TALVEX_EXE, {"--dir", folder, "--backup", ours}); }));
    gbakBackup.push_back(Time([&] { return Gbak({"-b", database, theirs}); }));
    QDir(restoreDir).removeRecursively();
    QDir().mkpath(restoreDir);
    QFile::remove(restoredTheirs);
    restore.push_back(Time([&] { return Run(TALVEX_EXE, {"--dir", restoreDir, "--restore", ours}); }));
    gbakRestore.push_back(Time([&] { return Gbak({"-c", theirs, restoredTheirs}); }));
  }
  const double b = Median(backup), gb = Median(gbakBackup), r = Median(restore), gr = Median(gbakRestore);
  std::printf("%-10s %12s %12s %8s\n", "", "program ms", "gbak ms", "ratio");
  std::printf("%-10s %12.0f %12.0f %8.2f\n", "backup", b, gb, b / gb);
  std::printf("%-10s %12.0f %12.0f %8.2f\n", "restore", r, gr, r / gr);
  const double fileMb = QFileInfo(database).size() / 1048576.0, backupMb = QFileInfo(ours).size() / 1048576.0;
  std::printf("backup size %.1f MB = %.2f of the database file (%.1f MB); gbak's backup %.1f MB\n", backupMb,
              backupMb / fileMb, fileMb, QFileInfo(theirs).size() / 1048576.0);
  for (const QString& file : {ours, theirs, restoredTheirs}) QFile::remove(file);
  QDir(restoreDir).removeRecursively();
  return 0;
}
