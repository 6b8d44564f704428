#include "shell/uProgramEnd.h"

#include "platform/uAppGlobals.h"
#include "platform/uSignalEnd.h"
#include "store/uDBShutdown.h"
#include "store/uTALVEXDB.h"

namespace {
void RequestEndFromDatabaseLibrary() { TSignalEnd::Request(0); }
}  // namespace

void InstallSignalEnd(std::function<void()> releaseWindows) {
  TSignalEnd& end = TSignalEnd::Instance();
  end.Install();  // first, so the database library chains to our handler
  end.OnRelease = [releaseWindows = std::move(releaseWindows)] {
    // Rolled back, not committed as at a normal close: a save cut short
    // leaves nothing of itself.
    if (App().Store) AbandonSession(*App().Store);
    if (releaseWindows) releaseWindows();
    ShutdownDBEngine();
  };
  RegisterDBSignalShutdown(RequestEndFromDatabaseLibrary);
}
