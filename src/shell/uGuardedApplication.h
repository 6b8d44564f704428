#pragma once
#include <QApplication>
#include <functional>

// The program's application object.  An error that an event handler lets
// through is caught here, at the event loop, as the last line of defence:
// the operator is shown its text and the program goes on with its next
// event instead of ending.
class TGuardedApplication : public QApplication {
 public:
  TGuardedApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// Delivers one event; an error it raises is shown and the event counts as
// not handled.  While one such message is on screen, further errors (the
// box's own events reaching a broken window) are written to the standard
// error instead of stacking boxes.
bool DeliverGuarded(const std::function<bool()>& deliver);

// The text shown for an error that reached the event loop.
QString UnhandledErrorText(const QString& error);
