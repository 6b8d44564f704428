#pragma once
#include <QString>
#include <stdexcept>
#include <string>

// Every error the program raises derives from EAppError: its message is fit
// to show the operator as it stands (UTF-8 inside what()).  It stays a
// std::runtime_error so that a handler of std::exception also sees it.
class EAppError : public std::runtime_error {
 public:
  explicit EAppError(const QString& message) : std::runtime_error(message.toStdString()) {}
  explicit EAppError(const std::string& message) : std::runtime_error(message) {}
  explicit EAppError(const char* message) : std::runtime_error(message) {}
  QString Message() const { return QString::fromUtf8(what()); }
};

inline QString ErrorText(const std::exception& error) { return QString::fromUtf8(error.what()); }
