// Times the local database's two start-up paths: creating a new file with the
// schema, and opening an existing one (connect + first query).
//
// Run: ./build/bench/talvex_bench_database [runs]
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "BenchSupport.h"
#include "StoreTestDb.h"
#include "platform/uResources.h"
#include "store/uIBDataBase.h"
#include "store/uNewDataBase.h"

namespace {

double Ms(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

}  // namespace

int main(int argc, char** argv) {
  const TBenchPrologue prologue;
  // RunsArgument takes the run count from the command line, with 7 given as the default.
  const int runs = RunsArgument(argc, argv, 7);
  QTemporaryDir folder;
  // Without a usable temporary folder no database file could be made, so the benchmark exits with
  // 1 before timing anything.
  if (!folder.isValid()) return 1;
  std::vector<double> create, reference, open;
  try {
    for (int i = 0; i < runs; ++i) {
      // Each run gets its own file (new0.FDB, new1.FDB, ...), so creation never meets an existing
      // file; new0.FDB is reused below as the existing database.
      const QString file = folder.filePath(QString("new%1.FDB").arg(i));
      QElapsedTimer t;
      t.start();
      NewSession(file)->ConnectOrCreate(true);  // create, schema, disconnect
      create.push_back(Ms(t));
    }
    // Reference: the same schema on a file with forced writes from the start.
    for (int i = 0; i < runs; ++i) {
      auto db = NewSession(folder.filePath(QString("ref%1.FDB").arg(i)));
      QElapsedTimer t;
      // The timer starts after the session is built, so only creation with forced writes, the
      // schema script and the disconnect are counted.
      t.start();
      db->Database->Create(TIBConnection::TForcedWrites::On);
      RunSqlScript(LoadTextResourceString("RC_SCHEMA"), [&](const QString& s) { db->ExecDirect(s); });
      db->Disconnect();
      reference.push_back(Ms(t));
    }
    // Opening is measured on the first file created above, which already holds the schema.
    const QString existing = folder.filePath("new0.FDB");
    for (int i = 0; i < runs; ++i) {
      QElapsedTimer t;
      t.start();
      // Here building the session is inside the timed span, and the count query makes the open
      // include a first real query.
      auto db = NewSession(existing);
      db->ConnectOrCreate(true);
      db->DoQuery("SELECT COUNT(*) AS N FROM TB_OBJECTS");
      (void)db->FieldAsInteger("N");
      open.push_back(Ms(t));
    }
  } catch (const std::exception& e) {
    // An exception from creating, running the schema or querying ends the benchmark with exit code
    // 1 and no figures.
    std::fprintf(stderr, "error: %s\n", e.what());
    return 1;
  }
  // With the default 7 runs each median is the fourth smallest timing.
  const double c = Median(create), r = Median(reference), o = Median(open);
  std::printf("Local database, %d runs each (median):\n", runs);
  std::printf("  create new file with schema : %8.1f ms\n", c);
  // The guard on c avoids a division by zero and prints 0.0 instead of a ratio.
  std::printf("    (forced writes throughout : %8.1f ms, %.1f x slower)\n", r, c > 0 ? r / c : 0.0);
  std::printf("  open existing + first query : %8.1f ms\n", o);
  std::printf("  create / open               : %8.1f x\n", o > 0 ? c / o : 0.0);
  return 0;
}
