#pragma once
#include <QString>
#include <vector>

// What an operation has to tell the operator.  Operations below the widgets
// return these (with whatever else their result holds); the page shows them
// (ShowMessage in platform/uDialogs.h).  Texts are Russian.

enum class TMsgKind { Information, Warning, Error, Question };

struct TOperatorMessage {
  QString Text;
  QString Caption;
  TMsgKind Kind = TMsgKind::Information;

  bool operator==(const TOperatorMessage&) const = default;
};

using TOperatorMessages = std::vector<TOperatorMessage>;

// A warning with the usual caption.
inline TOperatorMessage AttentionMessage(const QString& text, const QString& caption = QStringLiteral("Внимание!")) {
  return {text, caption, TMsgKind::Warning};
}
