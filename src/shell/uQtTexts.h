#pragma once
#include <QString>

class QWidget;

// Qt's own texts (file dialogs, the context menus of edit boxes) in Russian,
// from Qt's translation file "qtbase_ru" in `folder`.  Returns false and
// changes nothing when the file is missing: the program then runs with Qt's
// English texts.  A second call replaces the translation of the first.
bool InstallQtRussianTexts(const QString& folder);
// The same from the folder where Qt keeps its translations.
bool InstallQtRussianTexts();

// Shows the window maximised.  Without a window manager maximising does
// nothing, so the window is first given the available area of its screen:
// it then fills that area either way.
void ShowMaximizedFillingScreen(QWidget& window);
