/*
 * Pushes the wait cursor for the guard's lifetime, but only when the application is a GUI
 * application; Shown makes the destructor pop only what was pushed.
 */
#include "platform/uWaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

TWaitCursor::TWaitCursor() : Shown(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
  if (Shown) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

TWaitCursor::~TWaitCursor() {
  if (Shown) QGuiApplication::restoreOverrideCursor();
}
