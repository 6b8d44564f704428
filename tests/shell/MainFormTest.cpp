/*
 * Tests the main form's start-up. The constructor only builds the three tabs. Startup asks an
 * IProcessChooser for a process and school year, opens the database under App().AppDir, and sets
 * the period, school year and window title. A login step given with SetLoginStep runs later from
 * the event loop, and only after a successful start. AnswerProcessDialog answers the real
 * selection dialog from a zero-delay timer, while TScriptedChooser picks a process by id and
 * counts how often it was asked.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>

#include "TestSupport.h"
#include "catalogue/uProcessManager.h"
#include "platform/uAppGlobals.h"
#include "platform/uClock.h"
#include "platform/uDialogs.h"
#include "shell/wMainForm.h"
#include "shell/wSelectProcessForm.h"
#include "store/uTALVEXDB.h"

namespace {
// Answers the process dialog as an operator would: picks a row, presses the button.
void AnswerProcessDialog(int row) {
  // The timer fires once the modal process dialog is running its own loop inside Startup.
  QTimer::singleShot(0, [row] {
    auto* dialog = qobject_cast<TSelectProcessForm*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->ListBox1->setCurrentRow(row);
    dialog->btOk->click();
  });
}

// Answers the start-up's process question without a dialog and counts the calls.
class TScriptedChooser : public IProcessChooser {
 public:
  explicit TScriptedChooser(const char* processId, int schoolYear = 2017) : Id(processId), Year(schoolYear) {}
  TProcessChoice Choose(QWidget*, const TProcessManager& processes) override {
    ++Calls;
    // An id that matches no process yields an empty choice, which Startup reports as no process
    // chosen.
    for (const auto& process : processes.Items)
      if (process->Id == Id) return {process.get(), Year};
    return {};
  }
  QString Id;
  int Year;
  int Calls = 0;
};
}  // namespace

class MainFormTest : public ::testing::Test {
 protected:
  void SetUp() override { App().AppDir = Folder.Path(); }
  void TearDown() override { ResetAppGlobals(); }
  TTempFolder Folder;
};

// With the clock fixed, each row picks one process. The p_id processes get period month_2018_4 and
// p_sd1 gets month_2017_9, while the window title and the three tab captions stay the same.
TEST_F(MainFormTest, StartupChoosesProcessAndRebuildsPeriod) {
  const struct {
    int row;
    const char* id;
    const char* period;
  } cases[] = {{0, "p_id1", "month_2018_4"},
               {1, "p_id2", "month_2018_4"},
               {2, "p_id3", "month_2018_4"},
               {3, "p_sd1", "month_2017_9"}};
  for (const auto& c : cases) {
    TTempFolder fresh;  // each process starts on a new database
    App().AppDir = fresh.Path();
    // 15 March 2018 lies in the school year that starts on 1 September 2017, giving SchoolYear
    // 2017 and SchoolYearStart 2017-09-01.
    TFixedClockScope fixed(QDate(2018, 3, 15));  // school year 2017/2018 preselected
    AnswerProcessDialog(c.row);
    TMainForm form;
    form.Startup();
    ASSERT_TRUE(form.StartupCompleted());
    ASSERT_NE(App().ProcessManager, nullptr);
    EXPECT_EQ(App().ProcessManager->CurrentProcess->Id, c.id);
    EXPECT_EQ(App().ProcessManager->CurrentProcess->Period, c.period);
    EXPECT_EQ(form.SchoolYear, 2017);
    ASSERT_EQ(form.tabsMain->count(), 3);
    EXPECT_EQ(form.tabsMain->tabText(0), "Общие сведения");
    EXPECT_EQ(form.tabsMain->tabText(1), "Образовательные результаты");
    EXPECT_EQ(form.tabsMain->tabText(2), "Обмен данными / Выгрузка результатов");
    EXPECT_EQ(form.tabsMain->currentIndex(), 0);
    EXPECT_EQ(form.windowTitle(), TMainForm::kBaseCaption + " (версия ПО: April_2018; БД:02-OCT-2019 0:00:00.0000)");
    ASSERT_NE(App().Store, nullptr);
    EXPECT_EQ(App().Store->SchoolYearStart, QDate(2017, 9, 1));
    form.resize(900, 500);
    form.show();
    SaveScreenshot(&form, QString("main_form_") + c.id);
  }
  EXPECT_EQ(App().ProcessManager, nullptr);  // released with the window
}

// ShowTabPage with an index beyond the three tabs changes nothing and keeps the current tab.
TEST_F(MainFormTest, TabsWithoutPagesSwitchQuietly) {
  TScriptedChooser chooser("p_id1");
  TMainForm form;
  form.SetProcessChooser(&chooser);
  ASSERT_TRUE(form.Startup());
  form.tabsMain->setCurrentIndex(2);
  form.ShowTabPage(7, false);
  EXPECT_EQ(form.tabsMain->currentIndex(), 2);
}

// A file that is not a database makes Startup fail with one message naming the file. The title
// stays the base caption, no store is kept, and the file's bytes are left as they were.
TEST_F(MainFormTest, StartupFailureIsShownAndWindowStaysWithoutPages) {
  WriteFileBytes(Folder.File("TALVEXDB.FDB"), "this is not a database");
  TDialogsRecorderScope dialogs;
  TScriptedChooser chooser("p_id1");
  TMainForm form;
  form.SetProcessChooser(&chooser);
  EXPECT_FALSE(form.Startup());
  EXPECT_FALSE(form.StartupCompleted());
  ASSERT_EQ(dialogs.Recorder.Messages.size(), 1u);
  EXPECT_EQ(dialogs.Recorder.Messages[0].Caption, "Внимание!");
  EXPECT_TRUE(dialogs.Recorder.Messages[0].Text.contains("TALVEXDB.FDB")) << dialogs.Recorder.Messages[0].Text;
  EXPECT_EQ(form.windowTitle(), TMainForm::kBaseCaption);
  EXPECT_EQ(App().Store, nullptr);
  EXPECT_EQ(ReadFileBytes(Folder.File("TALVEXDB.FDB")), QByteArray("this is not a database"));
}

// Constructing the form calls neither the chooser nor the database and shows no message. All of
// that waits for Startup.
TEST_F(MainFormTest, ConstructorOnlyBuildsWidgets) {
  TDialogsRecorderScope dialogs;
  TScriptedChooser chooser("p_id1");
  TMainForm form;
  form.SetProcessChooser(&chooser);
  EXPECT_FALSE(form.StartupCompleted());
  EXPECT_EQ(chooser.Calls, 0);
  EXPECT_EQ(App().ProcessManager, nullptr);
  EXPECT_EQ(App().Store, nullptr);
  EXPECT_EQ(form.tabsMain->count(), 3);
  EXPECT_TRUE(dialogs.Recorder.Messages.empty());
  EXPECT_TRUE(QDir(Folder.Path()).entryList(QDir::Files).isEmpty());  // no database yet
}

// Startup asks the chooser exactly once. A known process opens the store with SchoolYearStart on 1
// September of the chosen year, while an unknown id shows one message and opens no store.
TEST_F(MainFormTest, ProcessChoiceDecidesStartup) {
  const struct {
    const char* processId;
    int schoolYear;
    bool completed;
    const char* message;  // empty: none
  } cases[] = {{"p_sd1", 2016, true, ""},
               {"p_id2", 2017, true, ""},
               {"no_such_process", 2017, false, "Процедура диагностики не выбрана"}};
  for (const auto& c : cases) {
    TTempFolder fresh;
    App().AppDir = fresh.Path();
    TDialogsRecorderScope dialogs;
    TScriptedChooser chooser(c.processId, c.schoolYear);
    TMainForm form;
    form.SetProcessChooser(&chooser);
    EXPECT_EQ(form.Startup(), c.completed) << c.processId;
    EXPECT_EQ(chooser.Calls, 1);
    if (c.completed) {
      EXPECT_TRUE(dialogs.Recorder.Messages.empty());
      EXPECT_EQ(form.SchoolYear, c.schoolYear);
      ASSERT_NE(App().Store, nullptr);
      EXPECT_EQ(App().Store->SchoolYearStart, QDate(c.schoolYear, 9, 1));
      EXPECT_EQ(App().ProcessManager->CurrentProcess->Id, c.processId);
    } else {
      ASSERT_EQ(dialogs.Recorder.Messages.size(), 1u);
      EXPECT_EQ(dialogs.Recorder.Messages[0].Text, c.message);
      EXPECT_EQ(dialogs.Recorder.Messages[0].Caption, "Внимание!");
      EXPECT_EQ(App().Store, nullptr);
    }
  }
}

// Startup queues the login step, which runs on the next processEvents with the store open and the
// form as its argument. A second Startup call neither asks the chooser again nor queues the step
// again.
TEST_F(MainFormTest, LoginStepRunsOnceFromTheMessageLoopWithTheStoreOpen) {
  TScriptedChooser chooser("p_id1");
  TMainForm form;
  form.SetProcessChooser(&chooser);
  int calls = 0;
  bool storeOpen = false;
  TMainForm* seen = nullptr;
  form.SetLoginStep([&](TMainForm& mainForm) {
    ++calls;
    seen = &mainForm;
    storeOpen = App().Store != nullptr;
  });
  ASSERT_TRUE(form.Startup());
  EXPECT_EQ(calls, 0);  // not before the message loop runs
  QApplication::processEvents();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seen, &form);
  EXPECT_TRUE(storeOpen);
  EXPECT_TRUE(form.Startup());  // a second call does not start again
  QApplication::processEvents();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(chooser.Calls, 1);
}

// When Startup fails, the login step never runs, even after the event loop turns.
TEST_F(MainFormTest, FailedStartupSkipsLogin) {
  WriteFileBytes(Folder.File("TALVEXDB.FDB"), "this is not a database");
  TDialogsRecorderScope dialogs;
  TScriptedChooser chooser("p_id1");
  TMainForm form;
  form.SetProcessChooser(&chooser);
  int calls = 0;
  form.SetLoginStep([&](TMainForm&) { ++calls; });
  EXPECT_FALSE(form.Startup());
  QApplication::processEvents();
  EXPECT_EQ(calls, 0);
}
