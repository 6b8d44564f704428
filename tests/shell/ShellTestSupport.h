#pragma once
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <memory>

#include "DemoRunner.h"
#include "ExchangeTestSupport.h"
#include "StoreFixture.h"
#include "TestDoubles.h"
#include "TestSupport.h"
#include "exchange/uServManager.h"
#include "shell/wLoginForm.h"
#include "shell/wMainForm.h"
#include "shell/wSelectProcessForm.h"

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

// Runs `answer` on the next modal dialog of the given type, from inside its exec().
template <typename Dialog>
void OnNextDialog(std::function<void(Dialog*)> answer) {
  QTimer::singleShot(0, [answer] {
    auto* dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    answer(dialog);
  });
}

// The program's main window started as `main` starts it: the first process of
// the dialog chosen, then shown at a working size; the login dialog follows.
inline std::unique_ptr<TMainForm> StartMainWindowOnFirstProcess() {
  auto form = std::make_unique<TMainForm>();
  form->SetLoginStep(LoginWithDialog);
  OnNextDialog<TSelectProcessForm>([](TSelectProcessForm* dialog) {
    dialog->ListBox1->setCurrentRow(0);
    dialog->btOk->click();
  });
  EXPECT_TRUE(form->Startup());
  form->resize(1280, 800);
  form->show();
  return form;
}

// The program started as `main` starts it on the data folder, with the
// service settings pointing at a local port, and logged in as the demo school
// sch5081 (the "is this your school?" question answered through `dialogs`).
inline std::unique_ptr<TMainForm> StartLoggedInAsDemoSchool(const TTempFolder& folder, int servicePort,
                                                            TRecordingDialogs& dialogs) {
  App().AppDir = folder.Path();
  WriteFileBytes(folder.File("TALVSrv.ini"),
                 QStringLiteral("[RDService]\r\nAddr=127.0.0.1\r\nPort=%1\r\n").arg(servicePort).toLatin1());
  auto form = StartMainWindowOnFirstProcess();
  OnNextDialog<TLoginForm>([&dialogs](TLoginForm* dialog) {
    dialog->eLogin->setText("sch5081");
    dialog->ePass->setText("kolokol17");
    dialogs.Answers = {TMsgResult::Yes};  // "is this your school?"
    dialog->btOk->click();
  });
  QApplication::processEvents();
  return form;
}

// A workstation test against the demo service running in this process: a
// fixed day, recorded dialogs, and the service settings and the program's
// globals put back afterwards.
class TDemoWorkstationTest : public ::testing::Test {
 protected:
  explicit TDemoWorkstationTest(QDate today = QDate(2018, 4, 20)) : Today(today) {}
  void TearDown() override { ResetAppGlobals(); }
  // The texts of the messages shown so far.
  QStringList MessageTexts() const {
    QStringList texts;
    for (const auto& m : Dialogs.Recorder.Messages) texts << m.Text;
    return texts;
  }

  TTempFolder ServiceData;
  TRunningDemo Demo{ServiceData.Path()};
  TFixedClockScope Today;
  TDialogsRecorderScope Dialogs;
  TServiceSettingsScope Settings;
};
