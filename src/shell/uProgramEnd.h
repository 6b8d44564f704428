#pragma once
#include <functional>

// Takes SIGINT and SIGTERM for the whole program.  On either, on the
// user-interface thread: the store's open transactions are rolled back and it
// detaches, `releaseWindows` releases the main window and what it owns (in
// its usual order), the database engine shuts down, and the process ends with
// the signal's own status.  Call after the application object exists and
// before anything opens the database.
void InstallSignalEnd(std::function<void()> releaseWindows);
