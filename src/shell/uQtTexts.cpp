#include "shell/uQtTexts.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QScreen>
#include <QTranslator>
#include <QWidget>
#include <memory>

namespace {
// The translation in use; kept for the life of the program.
std::unique_ptr<QTranslator>& InstalledTranslator() {
  static std::unique_ptr<QTranslator> translator;
  return translator;
}
}  // namespace

bool InstallQtRussianTexts(const QString& folder) {
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(QStringLiteral("qtbase_ru"), folder)) return false;
  auto& installed = InstalledTranslator();
  if (installed) QCoreApplication::removeTranslator(installed.get());
  if (!QCoreApplication::installTranslator(translator.get())) return false;
  installed = std::move(translator);
  return true;
}

bool InstallQtRussianTexts() { return InstallQtRussianTexts(QLibraryInfo::path(QLibraryInfo::TranslationsPath)); }

void ShowMaximizedFillingScreen(QWidget& window) {
  QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  // Under a window manager the maximised state wins over this geometry.
  if (screen) window.setGeometry(screen->availableGeometry());
  window.showMaximized();
}
