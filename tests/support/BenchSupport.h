#pragma once
#include <QtGlobal>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "PrivateFirebirdLock.h"

// What every benchmark does before its application object: a lock folder of
// its own for embedded Firebird (a benchmark never shares the machine's), the
// offscreen platform unless QT_QPA_PLATFORM says otherwise, and, when asked,
// no Qt messages between its figures.
class TBenchPrologue {
 public:
  enum TMessages { KeepMessages, QuietMessages };
  explicit TBenchPrologue(TMessages messages = KeepMessages) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (messages == QuietMessages) qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  }

 private:
  TPrivateFirebirdLock Lock;
};

// The number of runs given as the first argument, at least 1; `fallback` without one.
inline int RunsArgument(int argc, char** argv, int fallback) {
  return argc > 1 ? std::max(1, std::atoi(argv[1])) : fallback;
}

// The middle of a benchmark's repeated timings (the upper one of an even count).
inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}
