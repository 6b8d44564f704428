#pragma once
#include <QString>
#include <functional>

// What the program asks of the desktop session: the clipboard and the
// default application for a file.

// Clipboard text (Unicode).  Copying an empty text empties the clipboard.
void CopyTextToClipboard(const QString& text);
QString ClipboardText();

// Opens a file with the desktop's default application (the spreadsheet for
// exported tables).  Tests replace the launcher; returns false on failure.
using TFileLauncher = std::function<bool(const QString& path)>;
bool OpenWithDefaultApplication(const QString& path);
void SetFileLauncher(TFileLauncher launcher);  // empty restores the desktop's
