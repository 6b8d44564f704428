#include "store/uIBEngine.h"

#include <QStringDecoder>

#include "platform/uCodec.h"

namespace fbapi {

namespace {

// Engine texts carry file names (UTF-8 here) and object names (windows-1251).
QString DecodeEngineText(const QByteArray& bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString text = utf8(bytes);
  return utf8.hasError() ? Win1251Decode(bytes) : text;
}

std::vector<long> ErrorCodes(const intptr_t* v) {
  std::vector<long> codes;
  while (v && *v != isc_arg_end) {
    const intptr_t kind = *v++;
    if (kind == isc_arg_gds) codes.push_back(static_cast<long>(*v));
    v += kind == isc_arg_cstring ? 2 : 1;
  }
  return codes;
}

// The engine's texts are English: the operator reads a sentence of the
// program's own, chosen by the first code the table knows.
struct TEngineSentence {
  long Code;
  const char16_t* Text;
};
constexpr TEngineSentence kEngineSentences[] = {
    {isc_lock_conflict, u"Данные заняты другим рабочим местом"},
    {isc_deadlock, u"Данные заняты другим рабочим местом"},
    {isc_update_conflict, u"Данные заняты другим рабочим местом"},
    {isc_unique_key_violation, u"Такая запись в базе данных уже есть"},
    {isc_no_dup, u"Такая запись в базе данных уже есть"},
    {isc_foreign_key, u"Запись связана с другими данными базы данных"},
    {isc_not_valid, u"Значение не допускается базой данных"},
    {isc_check_constraint, u"Значение не допускается базой данных"},
    {isc_arith_except, u"Значение не помещается в поле базы данных или не может быть вычислено"},
    {isc_convert_error, u"Значение не преобразуется к типу поля базы данных"},
    {isc_login, u"Сервер баз данных не принял имя пользователя или пароль"},
    {isc_network_error, u"Нет связи с сервером баз данных"},
    {isc_io_error, u"Файл базы данных не читается или не записывается"},
    {isc_bad_db_format, u"Файл не является базой данных"},
    {isc_no_priv, u"Недостаточно прав для работы с базой данных"},
    {isc_dsql_error, u"Запрос к базе данных составлен неверно"},
};

// A user exception raised by a trigger or a procedure of the database: its
// own message (the third line of the engine's text) is what the database's
// administrator wrote for the operator.
QString ExceptionMessage(const QString& engineText) {
  const QStringList lines = engineText.split(u'\n');
  return lines.size() > 2 && lines[2].startsWith(u'-') ? lines[2].mid(1).trimmed() : QString();
}

QString EngineSentence(const std::vector<long>& codes, const QString& engineText) {
  if (!codes.empty() && codes.front() == isc_except) {
    const QString message = ExceptionMessage(engineText);
    return message.isEmpty() ? QStringLiteral("База данных отклонила изменение")
                             : QStringLiteral("База данных отклонила изменение: ") + message;
  }
  for (const long code : codes)
    for (const TEngineSentence& sentence : kEngineSentences)
      if (sentence.Code == code)
        return QString::fromUtf16(sentence.Text) + QStringLiteral(" (код ошибки %1)").arg(codes.front());
  return QStringLiteral("Ошибка базы данных (код ошибки %1)").arg(codes.empty() ? 0 : codes.front());
}

}  // namespace

void Raise(const FbException& e) {
  char text[4096];
  Master()->getUtilInterface()->formatStatus(text, sizeof text, e.getStatus());
  text[sizeof text - 1] = 0;
  const QString engineText = DecodeEngineText(QByteArray(text));
  std::vector<long> codes = ErrorCodes(e.getStatus()->getErrors());
  const QString sentence = EngineSentence(codes, engineText);
  throw EDBError(engineText, sentence, std::move(codes));
}

}  // namespace fbapi
