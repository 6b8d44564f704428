/*
 * Turns SIGINT and SIGTERM into an orderly end on the user-interface thread. The handler records
 * the first signal and writes a byte to a self-pipe. A socket notifier on the pipe's read end
 * calls PipeReadable, and End runs OnRelease at most once before raising the signal again with its
 * default action.
 */
#include "platform/uSignalEnd.h"
#include "platform/uLog.h"

#include <fcntl.h>
#include <unistd.h>
#include <QSocketNotifier>
#include <atomic>
#include <csignal>

namespace {
int WakePipe[2] = {-1, -1};
// The first nonzero signal wins: the compare-exchange in Request leaves a recorded signal in
// place.
std::atomic<int> RecordedSignal{0};
std::atomic<bool> EndStarted{false};

void OnSignal(int signalNumber) { TSignalEnd::Request(signalNumber); }
}  // namespace

TSignalEnd& TSignalEnd::Instance() {
  static TSignalEnd instance;
  return instance;
}

void TSignalEnd::Install() {
  if (Notifier) return;
  // If the pipe cannot be made, nothing is installed and Notifier stays null, so a later Install
  // tries again.
  if (pipe2(WakePipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  Notifier = new QSocketNotifier(WakePipe[0], QSocketNotifier::Read, this);
  connect(Notifier, &QSocketNotifier::activated, this, &TSignalEnd::PipeReadable);

  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

// Async-signal-safe: an atomic store and a write.
void TSignalEnd::Request(int signalNumber) {
  int expected = 0;
  if (signalNumber) RecordedSignal.compare_exchange_strong(expected, signalNumber);
  // Before Install the write end is -1: the signal is recorded, but nothing wakes the event loop.
  if (WakePipe[1] < 0) return;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(WakePipe[1], &byte, 1);
}

bool TSignalEnd::Ending() { return EndStarted.load(); }

void TSignalEnd::PipeReadable() {
  char bytes[16];
  // Drains every queued wake byte; the pipe is non-blocking, so the loop stops once it is empty.
  while (read(WakePipe[0], bytes, sizeof bytes) > 0) {
  }
  End();
}

void TSignalEnd::End() {
  const int signalNumber = RecordedSignal.load() ? RecordedSignal.load() : SIGTERM;
  // The exchange lets only the first call run the release step, even when End is reached again.
  if (!EndStarted.exchange(true) && OnRelease) {
    try {
      OnRelease();
    } catch (...) {
      // Nothing more can be released; the end goes on.
      LogSwallowed(lcPlatform(), "releasing at a termination signal");
    }
  }
  // The status a shell shows for this signal (130 for SIGINT, 143 for SIGTERM).
  std::signal(signalNumber, SIG_DFL);
  std::raise(signalNumber);
  // Reached only when the default action did not end the process; 128 + SIGINT (2) gives 130.
  _exit(128 + signalNumber);
}
