/*
 * Small helpers for tests: a temporary folder that must exist, whole-file reads and writes that
 * throw on failure, a file's permission bits, and running a program with merged output.
 */
#include "TestSupport.h"

#include <sys/stat.h>

#include <QFile>
#include <QProcess>
#include <stdexcept>

TTempFolder::TTempFolder() {
  if (!Dir.isValid()) throw std::runtime_error("cannot create a temporary folder");
}

QByteArray ReadFileBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(("cannot read " + path).toStdString());
  return file.readAll();
}

void WriteFileBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error(("cannot write " + path).toStdString());
  file.write(bytes);
}

int FileMode(const QString& path) {
  struct stat info {};
  // Masking st_mode keeps the permission bits only: a file created 0600 gives 384, which is octal
  // 0600; -1 when stat fails.
  return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? static_cast<int>(info.st_mode & 0777) : -1;
}

QByteArray RunProgram(const QString& program, const QStringList& args, int* exitCode, const QString& workDir) {
  QProcess process;
  if (!workDir.isEmpty()) process.setWorkingDirectory(workDir);
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, args);
  // A program still running after 60 seconds is killed; a crash or kill reports exit code -1.
  if (!process.waitForFinished(60000)) process.kill();
  if (exitCode) *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  return process.readAll();
}
