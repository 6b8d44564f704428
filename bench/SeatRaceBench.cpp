// Two seats on one Firebird server saving the same cells at the same time:
//   talvex_bench_seat_race [--rounds N]   (150 by default)
// Each seat is a store of its own (a connection of its own) on a thread of
// its own; round after round both save the same 80 cells (8 pupils x 10
// indicators), one seat in the order of the form, the other backwards.
// Prints the median and the worst save time over both seats, and how many
// saves were refused.
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "TestServer.h"
#include "catalogue/uProcessManager.h"
#include "platform/uAppGlobals.h"
#include "platform/uResources.h"
#include "store/uTALVEXDB.h"

namespace {
constexpr int kPupils = 8, kIndicators = 10, kFirstPupil = 900000, kFirstIndicator = 900000, kPeriod = 18204;

struct TSeatFigures {
  std::vector<double> SavesMs;
  int Refused = 0;
  QString LastError;
};

// The cells of one save, in the form's order or backwards.
std::vector<TIndicatorWrite> Cells(int seat, int round) {
  std::vector<TIndicatorWrite> cells;
  for (int p = 0; p < kPupils; ++p)
    for (int i = 0; i < kIndicators; ++i)
      cells.push_back({kFirstIndicator + i, kFirstPupil + p, kPeriod, 1, seat * 10000.0 + round, false});
  if (seat == 1) std::reverse(cells.begin(), cells.end());
  return cells;
}

void RunSeat(TTALVEXDB& store, int seat, int rounds, TSeatFigures& figures) {
  const QDateTime start(QDate(2018, 4, 20), QTime(8, 0));
  for (int round = 1; round <= rounds; ++round) {
    QElapsedTimer t;
    t.start();
    try {
      store.SetIndicatorValues(Cells(seat, round), start.addSecs(round));
    } catch (const std::exception& e) {
      ++figures.Refused;
      figures.LastError = QString::fromUtf8(e.what());
    }
    figures.SavesMs.push_back(t.nsecsElapsed() / 1e6);
  }
}
}  // namespace

int main(int argc, char** argv) {
  const TBenchPrologue prologue;
  QCoreApplication app(argc, argv);
  int rounds = 150;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
  TProcessManager processes;
  processes.LoadFromXml(LoadTextResource(QStringLiteral("RC_PROCESS")));
  processes.CurrentProcess = processes.Item(0);
  App().ProcessManager = &processes;
  QTemporaryDir folder;
  const TFirebirdTestServer server = StartTestServer(folder.path() + "/server");
  App().AppDir = folder.path() + '/';
  QFile ini(App().AppDir + "DBSettings.ini");
  ini.open(QIODevice::WriteOnly | QIODevice::Truncate);
  ini.write(QString("[DefaultDataBase]\nUseLocal=0\nDBServer=%1\nDBName=%2\nLogin=SYSDBA\nPassword=%3\n")
                .arg(server.Host(), server.DatabasePath("race.fdb"), server.Password)
                .toUtf8());
  ini.close();

  // The first seat's start builds the database, the second seat opens it.
  std::unique_ptr<TTALVEXDB> seats[2];
  for (auto& seat : seats) seat = std::make_unique<TTALVEXDB>();
  TSeatFigures figures[2];
  QElapsedTimer total;
  total.start();
  std::thread threads[2];
  for (int seat = 0; seat < 2; ++seat)
    threads[seat] = std::thread([&, seat] { RunSeat(*seats[seat], seat, rounds, figures[seat]); });
  for (auto& t : threads) t.join();
  const double totalS = total.nsecsElapsed() / 1e9;

  std::vector<double> all = figures[0].SavesMs;
  all.insert(all.end(), figures[1].SavesMs.begin(), figures[1].SavesMs.end());
  std::printf("Two seats on a Firebird server on 127.0.0.1, %d rounds of %d cells, opposite orders\n", rounds,
              kPupils * kIndicators);
  std::printf("save ms: median %.1f, worst %.1f; refused saves: %d; whole race %.1f s\n", Median(all),
              *std::max_element(all.begin(), all.end()), figures[0].Refused + figures[1].Refused, totalS);
  for (const TSeatFigures& f : figures)
    if (!f.LastError.isEmpty()) std::printf("last refusal: %s\n", qPrintable(f.LastError.left(300)));
  for (auto& seat : seats) seat.reset();
  StopTestServer(server);
  return 0;
}
