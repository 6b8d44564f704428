#pragma once
#include <QLoggingCategory>
#include <QString>
#include <exception>

// One logging category per library; info and above are on by default.
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)   // talvex.platform
Q_DECLARE_LOGGING_CATEGORY(lcCatalogue)  // talvex.catalogue
Q_DECLARE_LOGGING_CATEGORY(lcStore)      // talvex.store
Q_DECLARE_LOGGING_CATEGORY(lcGrid)       // talvex.grid
Q_DECLARE_LOGGING_CATEGORY(lcForms)      // talvex.forms
Q_DECLARE_LOGGING_CATEGORY(lcPages)      // talvex.pages
Q_DECLARE_LOGGING_CATEGORY(lcExchange)   // talvex.exchange
Q_DECLARE_LOGGING_CATEGORY(lcShell)      // talvex.shell

// The program's log: "talvex.log" in the data folder.  Every message of the
// categories above, and Qt's own warnings, go there besides the console.
// When the file would outgrow the limit it becomes "talvex.log.1" (replacing
// an older one) and a new file starts, so the log never takes more than
// twice the limit.
inline constexpr qint64 kLogFileLimit = qint64{1024} * 1024;
QString LogFileName();
// False when the file cannot be written: the program goes on, logging to the
// console only.  Opening another folder's log closes the one before.
bool OpenLogFile(const QString& folder, qint64 limit = kLogFileLimit);
void CloseLogFile();

// The text of a failure, whatever was thrown.
QString FailureText(const std::exception_ptr& failure);

// Call inside a catch block that deliberately goes on without the failure:
// logs what was being done and what failed, and never throws itself.
void LogSwallowed(const QLoggingCategory& category, const char* doing) noexcept;

// Runs the step; a failure of it is logged (see LogSwallowed) and goes no
// further.  For clean-ups whose failure changes nothing for the operator.
template <class F>
void Quietly(const QLoggingCategory& category, const char* doing, F&& step) noexcept {
  try {
    step();
  } catch (...) {
    LogSwallowed(category, doing);
  }
}
