/*
 * Checks that Qt's own texts can be switched to Russian and that a window can be shown maximised
 * at the full size of the screen. InstallQtRussianTexts reports whether it loaded, and a failed
 * load leaves the texts already in use untouched. The file dialog's Save button serves as a live
 * sample. The last test also checks the size a window keeps after showNormal().
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

#include "TestSupport.h"
#include "shell/uQtTexts.h"

namespace {
// translate gives back the source text when no translator has it, so an unchanged result means
// nothing was loaded.
QString Translated(const char* context, const char* text) { return QCoreApplication::translate(context, text); }

// Gives an empty string when the dialog has no button box or no Save button, so the comparison
// below fails instead of dereferencing null.
QString SaveButtonText(QFileDialog& dialog) {
  auto* buttons = dialog.findChild<QDialogButtonBox*>();
  if (!buttons || !buttons->button(QDialogButtonBox::Save)) return {};
  return buttons->button(QDialogButtonBox::Save)->text();
}
}  // namespace

TEST(QtTextsTest, MissingTranslationChangesNothing) {
  TTempFolder empty;
  // Taken before the attempts, so the test holds whether or not an earlier test already installed
  // Russian texts.
  const QString before = Translated("QFileDialog", "Save As");
  EXPECT_FALSE(InstallQtRussianTexts(empty.Path()));
  EXPECT_FALSE(InstallQtRussianTexts(empty.Path() + "no_such_folder"));
  EXPECT_EQ(Translated("QFileDialog", "Save As"), before);
}

TEST(QtTextsTest, QtTextsBecomeRussian) {
  ASSERT_TRUE(InstallQtRussianTexts()) << "qtbase_ru not found in "
                                       << QLibraryInfo::path(QLibraryInfo::TranslationsPath).toStdString();
  const struct {
    const char* context;
    const char* english;
    const char* russian;
  } cases[] = {
      {"QFileDialog", "Save As", "Сохранить как"}, {"QFileDialog", "File &name:", "&Имя файла:"},
      {"QPlatformTheme", "Cancel", "Отмена"},      {"QWidgetTextControl", "Select All", "Выделить всё"},
      {"QLineEdit", "&Paste", "В&ставить"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Translated(c.context, c.english), QString::fromUtf8(c.russian)) << c.context << " / " << c.english;

  QFileDialog dialog(nullptr, QStringLiteral("Сохранение"));
  // Without this option no Qt widgets are built, and findChild would find no button box.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  EXPECT_EQ(SaveButtonText(dialog), QString::fromUtf8("&Сохранить"));

  // A later failed load keeps the translation in use.
  TTempFolder empty;
  EXPECT_FALSE(InstallQtRussianTexts(empty.Path()));
  EXPECT_EQ(Translated("QFileDialog", "Save As"), QString::fromUtf8("Сохранить как"));
  // Loading again replaces the translation rather than stacking a second one.
  EXPECT_TRUE(InstallQtRussianTexts());
  EXPECT_EQ(Translated("QFileDialog", "Save As"), QString::fromUtf8("Сохранить как"));
}

TEST(QtTextsTest, MaximisedWindowFillsScreenEvenWhenMaximisingIsIgnored) {
  QWidget window;
  // Starts smaller than the screen, so a full-size result can only come from the call.
  window.resize(1024, 700);
  ShowMaximizedFillingScreen(window);
  const QRect available = window.screen()->availableGeometry();
  EXPECT_TRUE(window.isMaximized());
  EXPECT_EQ(window.size(), available.size());
  EXPECT_EQ(window.frameGeometry().topLeft(), available.topLeft());
  // What the window is when the maximised state does not take.
  window.showNormal();
  EXPECT_EQ(window.size(), available.size());
  EXPECT_EQ(window.frameGeometry().topLeft(), available.topLeft());
}
