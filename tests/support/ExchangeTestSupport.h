#pragma once
#include <httplib.h>

#include <QByteArray>
#include <QString>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "exchange/uExchangeMessage.h"
#include "exchange/uServManager.h"

#include "TestSupport.h"

// A cpp-httplib server on a loopback port, listening on its own thread.
class TTestServer {
 public:
  TTestServer() = default;
  ~TTestServer();
  void Start();  // after the handlers are registered
  httplib::Server Server;
  int Port = 0;

 private:
  std::thread Thread;
};

// A plain socket server for what a well-behaved HTTP server never does.
class TRawServer {
 public:
  enum class TMode {
    Silent,       // accepts and reads the request, never answers
    DropMidBody,  // announces a longer body than it sends, then closes
  };
  explicit TRawServer(TMode mode);
  ~TRawServer();
  int Port = 0;

 private:
  void Run();
  TMode Mode;
  int Listener = -1;
  std::atomic<bool> Stopping{false};
  std::thread Thread;
};

// An HTTP proxy that only tunnels (CONNECT host:port), as HTTPS goes
// through a proxy; one thread per client.
class TConnectProxy {
 public:
  TConnectProxy();
  ~TConnectProxy();
  int Port = 0;
  // The "host:port" of every tunnel asked for, and the first line of any
  // other request (which it refuses).
  std::vector<std::string> Requests() const;

 private:
  void Run();
  void Serve(int client);
  int Listener = -1;
  std::atomic<bool> Stopping{false};
  mutable std::mutex Mutex;
  std::vector<std::string> Seen;
  std::vector<std::thread> Clients;
  std::thread Thread;
};

// A loopback port that refuses connections.
int RefusedPort();

// Sets the service settings for one test and restores the defaults afterwards.
class TServiceSettingsScope {
 public:
  explicit TServiceSettingsScope(const TServiceSettings& settings = TServiceSettings()) {
    ServiceSettings() = settings;
  }
  ~TServiceSettingsScope() { ServiceSettings() = TServiceSettings(); }
};

// Readable messages in test failure output.
#include <ostream>
inline void PrintTo(const TExchangeMessage& message, std::ostream* out) {
  *out << '{' << message.Text.toStdString() << " | " << message.Caption.toStdString() << '}';
}
