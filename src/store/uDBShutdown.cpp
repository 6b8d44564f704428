#include "store/uDBShutdown.h"

#include "platform/uLog.h"
#include "store/uIBDataBase.h"
#include "store/uIBEngine.h"

namespace {
void (*SignalReceiver)() = nullptr;
const int kProgramEnd = 1;  // reasons of our own are positive

int OnLibraryShutdown(const int reason, const int /*mask*/, void*) {
  if (reason != fb_shutrsn_signal) return 0;
  if (SignalReceiver) SignalReceiver();
  return 1;  // not now, not on this thread: the program releases in its own order
}
}  // namespace

void RegisterDBSignalShutdown(void (*onSignal)()) {
  SignalReceiver = onSignal;
  fbapi::Master();  // loads the library, which installs its signal handlers
  ISC_STATUS_ARRAY status = {};
  fb_shutdown_callback(status, OnLibraryShutdown, fb_shut_confirmation, nullptr);
}

void AbandonSession(T_IBDataBase& session) {
  for (TIBTransaction* transaction :
       {session.DirectTransaction.get(), session.QueryTransaction.get(), session.UpdateTransaction.get()}) {
    if (transaction) Quietly(lcStore(), "rolling back an abandoned session", [&] { transaction->Rollback(); });
  }
  if (session.Database) Quietly(lcStore(), "closing an abandoned session", [&] { session.Database->Close(); });
}

bool ShutdownDBEngine() { return fb_shutdown(2000, kProgramEnd) == 0; }
