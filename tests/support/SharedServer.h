#pragma once
#include <QString>

#include "TestServer.h"

// The server the store tests run against in a server build of the suite:
// the one named by TALVEX_TEST_SERVER_DIR (started by the test run), or one
// this process starts for itself and stops at its end.
const TFirebirdTestServer& SharedServer();
// A new database path on that server (the database is created by the store).
QString NewServerDatabaseName();
