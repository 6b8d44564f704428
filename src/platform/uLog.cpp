/*
 * Routes Qt's messages through one handler, Write, which appends lines to a file with a size limit
 * and passes each message on to the handler installed before it. OpenLogFile names the file and
 * installs Write once; CloseLogFile puts the earlier handler back and closes the file. The shared
 * TLogFile lives on the heap, and its mutex guards the file and the limit. FailureText and
 * LogSwallowed turn a caught failure into a log line without throwing.
 */
#include "platform/uLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include "platform/uErrors.h"

using namespace Qt::Literals::StringLiterals;

Q_LOGGING_CATEGORY(lcPlatform, "talvex.platform", QtInfoMsg)
Q_LOGGING_CATEGORY(lcCatalogue, "talvex.catalogue", QtInfoMsg)
Q_LOGGING_CATEGORY(lcStore, "talvex.store", QtInfoMsg)
Q_LOGGING_CATEGORY(lcGrid, "talvex.grid", QtInfoMsg)
Q_LOGGING_CATEGORY(lcForms, "talvex.forms", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPages, "talvex.pages", QtInfoMsg)
Q_LOGGING_CATEGORY(lcExchange, "talvex.exchange", QtInfoMsg)
Q_LOGGING_CATEGORY(lcShell, "talvex.shell", QtInfoMsg)

namespace {
// Never destroyed: messages may come while static objects are torn down.
struct TLogFile {
  // Held by each thread that writes, rotates or reopens the file, and while the limit is changed.
  QMutex Lock;
  QFile File;
  qint64 Limit = kLogFileLimit;
  // The handler that Write replaced; it gets every message after the file, so the console keeps
  // its output.
  QtMessageHandler Console = nullptr;
  bool Installed = false;
};

TLogFile& Log() {
  static auto* log = new TLogFile;
  return *log;
}

const char* LevelName(QtMsgType type) {
  switch (type) {
    case QtDebugMsg: return "debug";
    case QtInfoMsg: return "info";
    case QtWarningMsg: return "warning";
    case QtCriticalMsg: return "critical";
    case QtFatalMsg: return "fatal";
  }
  return "?";
}

// Called with the lock held.
void Rotate(TLogFile& log) {
  const QString name = log.File.fileName();
  log.File.close();
  // The old ".1" is removed first so the rename can succeed; at most the current file and one
  // earlier file remain.
  QFile::remove(name + u".1"_s);
  QFile::rename(name, name + u".1"_s);
  log.File.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);  // closed: the console only
}

void Write(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  TLogFile& log = Log();
  const char* category = context.category ? context.category : "default";
  // Messages of the program's own categories are filed at any level; those of other categories
  // only from warning up.
  const bool ours = qstrncmp(category, "talvex.", 7) == 0;
  if (ours || type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) {
    // Built before the lock is taken, which keeps the locked section short.
    const QByteArray line = QDateTime::currentDateTime().toString(u"yyyy-MM-dd hh:mm:ss.zzz"_s).toUtf8() + ' ' +
                            LevelName(type) + ' ' + category + ": " + text.toUtf8() + '\n';
    const QMutexLocker locker(&log.Lock);
    if (log.File.isOpen()) {
      // Rotates before a write that would pass the limit, and never on an empty file, so a line
      // longer than the limit still goes into a fresh file.
      if (log.File.size() > 0 && log.File.size() + line.size() > log.Limit) Rotate(log);
      // Tested again because Rotate may have failed to reopen the file.
      if (log.File.isOpen()) {
        log.File.write(line);
        // Flushed after each line so the file is complete even if the process dies next.
        log.File.flush();
      }
    }
  }
  // Called outside the lock, for every message whether or not it was filed.
  if (log.Console) log.Console(type, context, text);
}
}  // namespace

QString LogFileName() { return u"talvex.log"_s; }

bool OpenLogFile(const QString& folder, qint64 limit) {
  TLogFile& log = Log();
  {
    const QMutexLocker locker(&log.Lock);
    log.File.close();
    log.Limit = limit;
    log.File.setFileName(QDir(folder).filePath(LogFileName()));
    // On failure the old file stays closed; Write, if it is already installed, then goes to the
    // console only.
    if (!log.File.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) return false;
    log.File.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);  // it may name the operator's files
  }
  // Installing only once keeps Console pointing at the handler from before Write; a second install
  // would store Write itself, and it would call itself.
  if (!log.Installed) {
    log.Console = qInstallMessageHandler(Write);
    log.Installed = true;
  }
  return true;
}

void CloseLogFile() {
  TLogFile& log = Log();
  if (log.Installed) {
    // Restores the handler saved at installation.
    qInstallMessageHandler(log.Console);
    log.Installed = false;
  }
  const QMutexLocker locker(&log.Lock);
  log.File.close();
}

QString FailureText(const std::exception_ptr& failure) {
  try {
    // An empty pointer skips the rethrow and gives an empty string.
    if (failure) std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    return ErrorText(error);
  } catch (...) {
    // Something not derived from std::exception has no text to read.
    return u"неизвестная ошибка"_s;
  }
  return {};
}

void LogSwallowed(const QLoggingCategory& category, const char* doing) noexcept {
  try {
    // Inside a catch block, current_exception is the failure being handled.
    qCWarning(category).noquote() << "swallowed while" << doing << "-" << FailureText(std::current_exception());
  } catch (...) {
    // Logging itself failed (no memory): nothing more can be done here.
  }
}
