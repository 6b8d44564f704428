#pragma once
// The database library's part in ending the program on a signal.

class T_IBDataBase;

// The embedded client library catches SIGINT and SIGTERM itself and, unless a
// program registers with it, shuts the engine down under the program's feet
// without ending it.  Registered, it hands the signal to `onSignal` (called on
// the library's own thread) and leaves the engine to the program's release.
void RegisterDBSignalShutdown(void (*onSignal)());

// Rolls back every open transaction of the session (so a save in progress
// leaves nothing of itself) and detaches from the database.  Never raises.
void AbandonSession(T_IBDataBase& session);

// Shuts the engine down in this process (whatever is still attached is rolled
// back and detached); false when it reported a problem.
bool ShutdownDBEngine();
