// talvex_demo_service: a stand-in for the central data service, for trying
// the workstation without the real one.
//
//   talvex_demo_service --port 8091 --fixtures tools/demo_service/fixtures --data run/service_data
#include <pthread.h>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "uDemoService.h"

namespace {
// Command line settings, each starting at the default that Usage prints; Tls collects --tls-cert
// and --tls-key.
struct TOptions {
  std::string Host = "127.0.0.1";
  int Port = 8091;
  QString Fixtures = QStringLiteral("tools/demo_service/fixtures");
  QString Data = QStringLiteral("service_data");
  bool Quiet = false;
  TDemoTls Tls;
};

// Prints the problem, when given, then the usage to stderr; exit code 2 marks a bad command line.
int Usage(const char* problem) {
  if (problem) std::fprintf(stderr, "%s\n", problem);
  std::fprintf(stderr,
               "usage: talvex_demo_service [--port P] [--host ADDRESS] [--fixtures DIR] [--data DIR] [--quiet]\n"
               "                           [--tls-cert FILE --tls-key FILE]\n"
               "  --port      port to listen on (default 8091)\n"
               "  --host      address to listen on (default 127.0.0.1)\n"
               "  --fixtures  folder holding service.xml (default tools/demo_service/fixtures)\n"
               "  --data      folder where uploaded archives are kept (default service_data)\n"
               "  --tls-cert  certificate (PEM) to serve HTTPS with\n"
               "  --tls-key   its private key (PEM)\n");
  return 2;
}

// Every option except --quiet takes the next argument as its value, and a repeated option
// overrides the earlier one; the first problem sets *problem to a fixed message and returns false.
bool ParseOptions(int argc, char** argv, TOptions& o, const char** problem) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--quiet") {
      o.Quiet = true;
      continue;
    }
    if (i + 1 >= argc) return (*problem = "missing value after an option"), false;
    const char* value = argv[++i];
    if (arg == "--port") {
      char* end = nullptr;
      const long port = std::strtol(value, &end, 10);
      // strtol must consume the whole text: "80x" stops at 'x' and is refused, and 0 or 70000 fall
      // outside the range; an empty value parses to 0 and is refused too.
      if (*end || port < 1 || port > 65535) return (*problem = "--port needs a number from 1 to 65535"), false;
      o.Port = static_cast<int>(port);
    } else if (arg == "--host") {
      o.Host = value;
    } else if (arg == "--fixtures") {
      o.Fixtures = QString::fromLocal8Bit(value);
    } else if (arg == "--data") {
      o.Data = QString::fromLocal8Bit(value);
    } else if (arg == "--tls-cert") {
      o.Tls.CertFile = QString::fromLocal8Bit(value);
    } else if (arg == "--tls-key") {
      o.Tls.KeyFile = QString::fromLocal8Bit(value);
    } else {
      return (*problem = "unknown option"), false;
    }
  }
  // Giving only one of certificate and key is refused, since HTTPS needs both.
  if (o.Tls.IsOn() && (o.Tls.CertFile.isEmpty() || o.Tls.KeyFile.isEmpty()))
    return (*problem = "--tls-cert and --tls-key go together"), false;
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  TOptions options;
  const char* problem = nullptr;
  if (!ParseOptions(argc, argv, options, &problem)) return Usage(problem);

  // SIGINT and SIGTERM are taken by a waiting thread, which stops the server.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // The stop signals are blocked before any thread starts, so every later thread inherits the mask
  // and they reach only the waiter's sigwait instead of ending the process.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  try {
    // Reading the fixtures, creating the data folder or an unusable certificate throw; the catch
    // below turns that into exit code 1.
    TDemoService service(LoadDemoFixtures(options.Fixtures), options.Data, options.Tls);
    service.Verbose = !options.Quiet;
    // Bind gives a negative result when the address or port cannot be taken.
    if (service.Bind(options.Host, options.Port) < 0) {
      std::fprintf(stderr, "cannot listen on %s:%d\n", options.Host.c_str(), options.Port);
      return 1;
    }
    // On the first SIGINT or SIGTERM the waiter calls service.Stop(); it is detached because main
    // never joins it.
    std::thread waiter([&] {
      int signal = 0;
      sigwait(&stopSignals, &signal);
      service.Stop();
    });
    waiter.detach();
    std::printf("demo service on %s://%s:%d/ (fixtures %s, data %s)\n", options.Tls.IsOn() ? "https" : "http",
                options.Host.c_str(), options.Port, qPrintable(options.Fixtures), qPrintable(options.Data));
    std::fflush(stdout);
    // Serve blocks while requests are answered; its result becomes exit code 0 or 1.
    return service.Serve() ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "demo service: %s\n", e.what());
    return 1;
  }
}
