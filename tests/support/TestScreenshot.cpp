/*
 * Saves a PNG of a widget into the folder TALVEX_SCREENSHOTS names, only when set.
 */
#include <QDir>
#include <QWidget>

#include "TestSupport.h"

void SaveScreenshot(QWidget* widget, const QString& name) {
  const QString dir = qEnvironmentVariable("TALVEX_SCREENSHOTS");
  if (dir.isEmpty()) return;
  QDir().mkpath(dir);
  widget->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}
