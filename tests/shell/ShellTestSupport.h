#pragma once
#include <chrono>
#include <memory>
#include <thread>

#include "ShippedStoreFixture.h"
#include "exchange/uServManager.h"
#include "uDemoService.h"

// The demo central service running in-process on a loopback port.
class TRunningDemo {
 public:
  explicit TRunningDemo(const QString& dataFolder) : Service(LoadDemoFixtures(TALVEX_DEMO_FIXTURES), dataFolder) {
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

// The shipped store with a request manager published as the program does.
class ShippedStoreWithRequests : public ShippedStoreFixture {
 protected:
  void SetUp() override {
    ShippedStoreFixture::SetUp();
    Requests = std::make_unique<TRDataManager>();
    App().RequestManager = Requests.get();
  }
  void TearDown() override {
    Requests.reset();
    ShippedStoreFixture::TearDown();
  }
  void PointRequestsAt(int port) {
    Requests->SetHost("127.0.0.1");
    Requests->SetPort(port);
  }
  std::unique_ptr<TRDataManager> Requests;
};
