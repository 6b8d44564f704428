#include "exchange/uServiceAnswers.h"

#include "exchange/uServManager.h"
#include "platform/uCodec.h"
#include "platform/uXml.h"

namespace {
const int kQuotedChars = 100;

// The first characters of the body on one line, for the operator to pass on.
QString Beginning(const QByteArray& body) {
  QString text = QString::fromUtf8(body.left(qsizetype{4} * kQuotedChars));
  if (text.contains(QChar::ReplacementCharacter)) text = Win1251Decode(body.left(qsizetype{4} * kQuotedChars));
  text = text.simplified();
  if (text.size() > kQuotedChars) text = text.left(kQuotedChars) + QStringLiteral("…");
  return QStringLiteral(" Начало ответа: «") + text + QStringLiteral("».");
}

// A body that begins as the service's documents do but does not parse was
// cut off or damaged on the way; anything else is simply not XML.
bool BeginsAsServiceDocument(const QByteArray& trimmed) {
  return trimmed.startsWith("<?xml") || trimmed.startsWith("<root");
}
}  // namespace

QString AnswerProblem(const QByteArray& body) {
  const QByteArray trimmed = body.trimmed();
  if (trimmed.isEmpty()) return QStringLiteral("Сервер вернул пустой ответ.");
  const auto document = TXmlDocument::TryParse(body);
  if (!document) {
    if (BeginsAsServiceDocument(trimmed))
      return QStringLiteral("Ответ сервера оборван или поврежден.") + Beginning(body);
    return QStringLiteral("Ответ сервера не является документом XML.") + Beginning(body);
  }
  const TXmlElement root = document->Root();
  if (root && root.Name() == QLatin1String("root")) return QString();
  return QStringLiteral("Ответ сервера не является ответом сервиса данных.") + Beginning(body);
}

TServiceProbe ProbeService(TRDataManager& service) {
  try {
    if (service.CheckService()) return {TServiceProbe::Reached, QString()};
  } catch (const EXmlError&) {
    return {TServiceProbe::Unusable, AnswerProblem(service.LastAnswer())};
  }
  // No body: the transport failed.  A body without "root": not the service.
  // A refused secure connection says why (nothing was sent then).
  if (!service.LastError().isEmpty()) return {TServiceProbe::Unreachable, service.SecureProblem()};
  return {TServiceProbe::Unusable, AnswerProblem(service.LastAnswer())};
}

QString WithProblem(const QString& text, const QString& problem) {
  return problem.isEmpty() ? text : text + QStringLiteral("\n") + problem;
}
