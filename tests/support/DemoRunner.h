#pragma once
#include <QString>
#include <chrono>
#include <thread>

#include "uDemoService.h"

// The demo service running in-process on a loopback port (HTTPS with tls on).
class TRunningDemo {
 public:
  explicit TRunningDemo(const QString& dataFolder, const TDemoTls& tls = {})
      : Service(LoadDemoFixtures(TALVEX_DEMO_FIXTURES), dataFolder, tls) {
    Port = Service.Bind("127.0.0.1", 0);
    Thread = std::thread([this] { Service.Serve(); });
    while (!Service.IsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~TRunningDemo() {
    Service.Stop();
    Thread.join();
  }
  TDemoService Service;
  int Port = 0;

 private:
  std::thread Thread;
};
