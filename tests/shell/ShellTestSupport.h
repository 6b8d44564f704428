#pragma once
#include <memory>

#include "DemoRunner.h"
#include "ShippedStoreFixture.h"
#include "exchange/uServManager.h"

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
