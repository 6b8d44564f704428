// Starts or stops the tests' own Firebird server in a folder:
//   talvex_test_server start DIR   (prints the port)
//   talvex_test_server stop DIR
#include <cstdio>
#include <exception>

#include "TestServer.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s start|stop DIR\n", argv[0]);
    return 2;
  }
  const QString command = QString::fromLocal8Bit(argv[1]);
  const QString dir = QString::fromLocal8Bit(argv[2]);
  try {
    if (command == QLatin1String("start")) {
      const TFirebirdTestServer server = StartTestServer(dir);
      std::printf("%d\n", server.Port);
      return 0;
    }
    if (command == QLatin1String("stop")) {
      StopTestServer(TestServerIn(dir));
      return 0;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 2;
}
