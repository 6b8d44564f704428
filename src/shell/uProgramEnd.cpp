#include "shell/uProgramEnd.h"

#include "platform/uAppGlobals.h"
#include "platform/uDialogs.h"
#include "platform/uSignalEnd.h"
#include "store/uDBShutdown.h"
#include "store/uTALVEXDB.h"

namespace {
void RequestEndFromDatabaseLibrary() { TSignalEnd::Request(0); }

// Nobody is there to answer while the program ends on a signal, and the
// session is already rolled back: the windows released then ask nothing
// (a form with unsaved values would otherwise wait on its question forever).
class TUnattendedDialogs : public IDialogs {
 public:
  TMsgResult Message(const QString&, const QString&, TMsgButtons buttons, TMsgKind) override {
    return buttons == TMsgButtons::Ok         ? TMsgResult::Ok
           : buttons == TMsgButtons::OkCancel ? TMsgResult::Cancel
                                              : TMsgResult::No;
  }
  int Choose(const QString&, const QString&, const QStringList& buttons, TMsgKind) override {
    return static_cast<int>(buttons.size()) - 1;
  }
  QString OpenFileName(const QString&, const QString&, const QString&) override { return QString(); }
  QString SaveFileName(const QString&, const QString&, const QString&) override { return QString(); }
};
}  // namespace

void InstallSignalEnd(std::function<void()> releaseWindows) {
  TSignalEnd& end = TSignalEnd::Instance();
  end.Install();  // first, so the database library chains to our handler
  end.OnRelease = [releaseWindows = std::move(releaseWindows)] {
    // Rolled back, not committed as at a normal close: a save cut short
    // leaves nothing of itself.
    if (App().Store) AbandonSession(*App().Store);
    static TUnattendedDialogs unattended;
    SetDialogs(&unattended);
    if (releaseWindows) releaseWindows();
    ShutdownDBEngine();
  };
  RegisterDBSignalShutdown(RequestEndFromDatabaseLibrary);
}
