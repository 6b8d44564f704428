#pragma once
#include <QString>

// Folder for temporary files, with a trailing separator.
QString TempPath();

// A new GUID in the 38-character registry form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
QString NewGuidText();
