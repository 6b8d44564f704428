#pragma once
#include <QObject>
#include <functional>

class QSocketNotifier;

// Ending the program on SIGINT (Ctrl+C) or SIGTERM (kill, the end of the
// desktop session).  The signal handler only records the signal and wakes the
// user-interface thread through a pipe; that thread then runs the release step
// (no operator questions: unsaved edits are lost, as with any killed program)
// and ends the process with the signal's own status.
class TSignalEnd : public QObject {
 public:
  static TSignalEnd& Instance();

  // Takes SIGINT and SIGTERM.  Call once the application object exists and
  // before the database library is loaded, so the library chains to us.
  void Install();

  // The release step, run once on the user-interface thread.
  std::function<void()> OnRelease;

  // Asks for the end from any thread or a signal handler; 0 = signal unknown
  // (the one recorded by the handler is used, SIGTERM when there is none).
  static void Request(int signalNumber);
  // True from the moment the end starts: windows ask no questions then.
  static bool Ending();

  // Runs the release step and ends the process (tests call it directly).
  [[noreturn]] void End();

 private:
  TSignalEnd() = default;
  void PipeReadable();
  QSocketNotifier* Notifier = nullptr;
};
