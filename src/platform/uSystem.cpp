/*
 * Small system helpers: the native temporary folder with a trailing separator, and a new
 * upper-case braced GUID.
 */
#include "platform/uSystem.h"

#include <QDir>
#include <QUuid>

QString TempPath() {
  QString path = QDir::toNativeSeparators(QDir::tempPath());
  if (!path.endsWith(QDir::separator())) path += QDir::separator();
  return path;
}

QString NewGuidText() { return QUuid::createUuid().toString(QUuid::WithBraces).toUpper(); }
