#include <gtest/gtest.h>

#include "ExchangeTestSupport.h"
#include "TestSupport.h"
#include "platform/uErrors.h"
#include "shell/uGuardedApplication.h"

// An error that a handler lets out reaches the operator as a message at the
// event loop, and the program goes on: a button pressed through the loop
// and a queued call, in the program's own application object.
TEST(GuardedApplicationTest, ErrorsReachingTheEventLoopAreShownAndTheProgramGoesOn) {
  int exitCode = -1;
  QStringList lines;  // the probe's report, without what Qt says on the way
  for (const QString& line : QString::fromUtf8(RunProgram(GUARD_PROBE_EXE, {}, &exitCode)).split('\n'))
    if (line.startsWith("message: ") || line == "alive") lines << line.mid(line == "alive" ? 0 : 9);
  EXPECT_EQ(exitCode, 0);
  ASSERT_EQ(lines.size(), 3) << lines.join(" / ");
  EXPECT_TRUE(lines[0].startsWith("Внимание!|Действие не выполнено из-за ошибки:\\nОшибка разбора XML (строка 1)"))
      << lines[0];
  EXPECT_TRUE(lines[0].endsWith("\\nПрограмма продолжает работу.")) << lines[0];
  EXPECT_EQ(lines[1],
            "Внимание!|Действие не выполнено из-за ошибки:\\nошибка отложенного вызова\\nПрограмма "
            "продолжает работу.");
  EXPECT_EQ(lines[2], "alive");
}

// The delivery itself: its result when it goes through, false and one
// message when it raises, whatever it raises.
TEST(GuardedApplicationTest, DeliveryAnswersFalseAfterAnError) {
  TDialogsRecorderScope dialogs;
  EXPECT_TRUE(DeliverGuarded([] { return true; }));
  EXPECT_FALSE(DeliverGuarded([]() -> bool { throw EAppError(QStringLiteral("сбой")); }));
  EXPECT_FALSE(DeliverGuarded([]() -> bool { throw 42; }));
  ASSERT_EQ(dialogs.Recorder.Messages.size(), 2u);
  EXPECT_EQ(dialogs.Recorder.Messages[0].Text, UnhandledErrorText("сбой"));
  EXPECT_EQ(dialogs.Recorder.Messages[1].Text, UnhandledErrorText("неизвестная ошибка"));
}
