#include "platform/uErrors.h"

#include "platform/uLog.h"

using namespace Qt::Literals::StringLiterals;

QString OperatorText(const std::exception& error, const QLoggingCategory& category) {
  qCWarning(category).noquote() << "shown to the operator:" << ErrorText(error);
  if (const auto* own = dynamic_cast<const EAppError*>(&error)) return own->OperatorMessage();
  // A library's or the language's own error (out of memory, a bad index):
  // its words are for the developer.
  return u"Непредвиденная ошибка программы. Подробности записаны в журнал %1."_s.arg(LogFileName());
}

QString OperatorText(const std::exception& error) { return OperatorText(error, lcPlatform()); }
