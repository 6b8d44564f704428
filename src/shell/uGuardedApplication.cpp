/*
 * Wraps every event delivery of the application in DeliverGuarded, which turns an escaping
 * exception into one message box and a false return. Tell uses the Showing flag so that errors
 * raised while that box is open go to standard error instead.
 */
#include "shell/uGuardedApplication.h"

#include <cstdio>

#include "platform/uDialogs.h"
#include "platform/uErrors.h"
#include "platform/uLog.h"

namespace {
bool Showing = false;

void Tell(const QString& error) {
  if (Showing) {
    std::fprintf(stderr, "talvex: %s\n", error.toLocal8Bit().constData());
    return;
  }
  Showing = true;
  try {
    ShowError(UnhandledErrorText(error));
  } catch (...) {
    LogSwallowed(lcShell(), "showing an error");
    std::fprintf(stderr, "talvex: %s\n", error.toLocal8Bit().constData());
  }
  // Cleared whether the box closed or failed, so the next error gets a box again.
  Showing = false;
}
}  // namespace

TGuardedApplication::TGuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TGuardedApplication::notify(QObject* receiver, QEvent* event) {
  return DeliverGuarded([&] { return QApplication::notify(receiver, event); });
}

bool DeliverGuarded(const std::function<bool()>& deliver) {
  try {
    return deliver();
  } catch (const std::exception& error) {
    Tell(OperatorText(error, lcShell()));
  } catch (...) {
    Tell(QStringLiteral("неизвестная ошибка"));
  }
  return false;
}

QString UnhandledErrorText(const QString& error) {
  return QStringLiteral("Действие не выполнено из-за ошибки:\n") + error +
         QStringLiteral("\nПрограмма продолжает работу.");
}
