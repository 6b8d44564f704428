// Runs the program's application object with a button whose handler lets
// an error out, and a queued call that does the same.  Presses the button
// through the event loop, then prints every message the operator was shown,
// one per line after "message: ", and "alive" when the loop went on after both errors.
//
//   talvex_guard_probe
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>

#include "TestDoubles.h"
#include "platform/uErrors.h"
#include "platform/uXml.h"
#include "shell/uGuardedApplication.h"

int main(int argc, char** argv) {
  if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
  TGuardedApplication application(argc, argv);
  TRecordingDialogs dialogs;
  SetDialogs(&dialogs);

  QPushButton button(QStringLiteral("Отправить"));
  QObject::connect(&button, &QPushButton::clicked, [] { TXmlDocument::Parse("proxy error"); });
  button.show();
  QTimer::singleShot(0, &button, [&button] { QTest::mouseClick(&button, Qt::LeftButton); });
  QTimer::singleShot(10, &button, [] { throw EAppError(QStringLiteral("ошибка отложенного вызова")); });
  QTimer::singleShot(50, &button, [&dialogs] {
    for (const TRecordingDialogs::TRecord& message : dialogs.Messages)
      std::printf("message: %s|%s\n", message.Caption.toUtf8().constData(),
                  QString(message.Text).replace('\n', "\\n").toUtf8().constData());
    std::printf("alive\n");
    std::fflush(stdout);
    QApplication::quit();
  });
  return application.exec();
}
