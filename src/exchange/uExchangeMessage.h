#pragma once
#include <QString>
#include <vector>

#include "platform/uDialogs.h"

// What an exchange operation has to tell the operator: the page shows it in
// a message box with one OK button.
struct TExchangeMessage {
  QString Text;
  QString Caption;
  TMsgKind Kind = TMsgKind::Information;

  bool operator==(const TExchangeMessage&) const = default;
};

using TExchangeMessages = std::vector<TExchangeMessage>;

// A warning with the usual caption.
inline TExchangeMessage AttentionMessage(const QString& text, const QString& caption = QStringLiteral("Внимание!")) {
  return {text, caption, TMsgKind::Warning};
}

// Shows the message through the platform dialogs.
inline void ShowExchangeMessage(const TExchangeMessage& message) {
  Dialogs().Message(message.Text, message.Caption, TMsgButtons::Ok, message.Kind);
}
