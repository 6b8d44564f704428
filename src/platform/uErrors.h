#pragma once
#include <QLoggingCategory>
#include <QString>
#include <stdexcept>
#include <string>

// The operator's sentence for an error whose own text is technical.
struct TForOperator {
  QString Text;
};

// Every error the program raises derives from EAppError.  Its message is
// fit to show the operator as it stands (UTF-8 inside what()), unless it is
// raised with a sentence for the operator: then what() keeps the technical
// text (an engine's or a library's own words, often English) for the log and
// the command line, and a dialog shows OperatorMessage().  It stays a
// std::runtime_error so that a handler of std::exception also sees it.
class EAppError : public std::runtime_error {
 public:
  explicit EAppError(const QString& message) : std::runtime_error(message.toStdString()) {}
  explicit EAppError(const std::string& message) : std::runtime_error(message) {}
  explicit EAppError(const char* message) : std::runtime_error(message) {}
  EAppError(const QString& text, TForOperator forOperator)
      : std::runtime_error(text.toStdString()), Operator(std::move(forOperator.Text)) {}
  QString Message() const { return QString::fromUtf8(what()); }
  QString OperatorMessage() const { return Operator.isNull() ? Message() : Operator; }

 private:
  QString Operator;  // null: what() is the operator's message
};

// The whole text of an error, technical detail included (logs, the console).
inline QString ErrorText(const std::exception& error) { return QString::fromUtf8(error.what()); }

// The text a dialog shows for a failure, always Russian: the operator's
// message of an EAppError, a plain sentence for anything else.  The whole
// text goes to the log under the category of the caller.
QString OperatorText(const std::exception& error, const QLoggingCategory& category);
QString OperatorText(const std::exception& error);
