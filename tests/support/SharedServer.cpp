/*
 * Gives the test process one Firebird test server. On the first call, SharedServer either attaches
 * to the server folder named by TALVEX_TEST_SERVER_DIR or starts its own server in a new temp
 * folder. A gtest global environment then stops and deletes only that self-started server when the
 * run ends.
 */
#include "SharedServer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QUuid>
#include <memory>
#include <optional>

namespace {
std::optional<TFirebirdTestServer> Server;
std::unique_ptr<QDir> OwnFolder;  // set when this process started the server itself

class TServerEnvironment : public ::testing::Environment {
 public:
  void TearDown() override {
    if (Server && OwnFolder) {
      StopTestServer(*Server);
      OwnFolder->removeRecursively();
    }
  }
};
[[maybe_unused]] auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new TServerEnvironment);
}  // namespace

const TFirebirdTestServer& SharedServer() {
  if (Server) return *Server;
  const QByteArray dir = qgetenv("TALVEX_TEST_SERVER_DIR");
  if (!dir.isEmpty()) {
    Server = TestServerIn(QString::fromLocal8Bit(dir));
  } else {
    OwnFolder = std::make_unique<QDir>(QDir::tempPath() + "/talvex_server_" +
                                       QUuid::createUuid().toString(QUuid::WithoutBraces).left(8));
    Server = StartTestServer(OwnFolder->path());
  }
  return *Server;
}

QString NewServerDatabaseName() {
  return SharedServer().DatabasePath("db_" + QUuid::createUuid().toString(QUuid::WithoutBraces) + ".fdb");
}
