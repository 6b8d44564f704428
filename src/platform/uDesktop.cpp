/*
 * Wraps the Qt clipboard and the desktop's file opener; the replaceable launcher lives in a
 * function-local static.
 */
#include "platform/uDesktop.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

namespace {
TFileLauncher& Launcher() {
  static TFileLauncher launcher;
  return launcher;
}
}  // namespace

void CopyTextToClipboard(const QString& text) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (text.isEmpty())
    clipboard->clear();
  else
    clipboard->setText(text);
}

QString ClipboardText() { return QGuiApplication::clipboard()->text(); }

bool OpenWithDefaultApplication(const QString& path) {
  // An installed launcher replaces the desktop call entirely. An empty std::function tests false,
  // which restores QDesktopServices.
  if (Launcher()) return Launcher()(path);
  return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void SetFileLauncher(TFileLauncher launcher) { Launcher() = std::move(launcher); }
