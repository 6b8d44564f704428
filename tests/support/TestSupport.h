#pragma once
#include <QString>
#include <QTemporaryDir>

#include "TestDoubles.h"

// A fresh folder for one test, removed afterwards; Path() ends with "/".
class TTempFolder {
 public:
  TTempFolder();
  QString Path() const { return Dir.path() + u'/'; }
  QString File(const QString& name) const { return Dir.filePath(name); }

 private:
  QTemporaryDir Dir;
};

// Reads and writes whole files (bytes).
QByteArray ReadFileBytes(const QString& path);
void WriteFileBytes(const QString& path, const QByteArray& bytes);
// Runs a program and returns its standard output; exit code in *exitCode.
QByteArray RunProgram(const QString& program, const QStringList& args, int* exitCode = nullptr,
                      const QString& workDir = QString());
// The file's access bits as ls shows them in octal (0600), or -1 when it is missing.
int FileMode(const QString& path);

// Sets an environment variable for the life of the object.
class TEnvVar {
 public:
  TEnvVar(const char* name, const QByteArray& value) : Name(name), Had(qEnvironmentVariableIsSet(name)) {
    Old = qgetenv(name);
    if (value.isNull())
      qunsetenv(name);
    else
      qputenv(name, value);
  }
  ~TEnvVar() {
    if (Had)
      qputenv(Name, Old);
    else
      qunsetenv(Name);
  }

 private:
  const char* Name;
  bool Had;
  QByteArray Old;
};

class QWidget;
// Saves a picture of the widget to $TALVEX_SCREENSHOTS/<name>.png when that
// variable is set (to look at what a test built); otherwise does nothing.
// Defined with the widget tests' entry point (talvex_test_main).
void SaveScreenshot(QWidget* widget, const QString& name);

// Readable QString values in test failure messages.
#include <ostream>
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
inline std::ostream& operator<<(std::ostream& out, const QString& text) { return out << text.toStdString(); }
