#include <gtest/gtest.h>

#include <QGuiApplication>

#include "PrivateFirebirdLock.h"

// For the tests of libraries without widgets: a Qt Gui application only
// (fonts and painting into images), offscreen unless told otherwise.  Linking
// no widget library proves that the code under test needs none.
int main(int argc, char** argv) {
  const TPrivateFirebirdLock lock;  // before any engine starts
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
