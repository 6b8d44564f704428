/*
 * Splits an isql-style schema script into statements and runs them, and turns engine open and
 * connection errors into messages for the operator. SplitSqlScript scans character by character;
 * SkipLiteralOrComment copies literals and comments whole, so terminators inside them are ignored,
 * and WithoutLeadingComments strips what precedes each statement. RunSqlScript executes the pieces
 * in order and rethrows a failure together with its statement. HeldByAnotherProgram and
 * DamagedDataBase classify an EDBError by its engine codes, and LocalOpenError and ServerError add
 * a Russian sentence when a class matches.
 */
#include "store/uNewDataBase.h"

#include <ibase.h>
#include <QFileInfo>
#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace {

// No database file is shorter than its header page (the smallest page size);
// the engine reports such a file as a failed read.
constexpr qint64 kSmallestPage = 1024;

// Index just past a literal or comment starting at i, or i when there is none.
int SkipLiteralOrComment(const QString& s, int i) {
  const int n = static_cast<int>(s.size());
  const QChar ch = s[i];
  // A quoted literal runs to the next identical quote. A doubled quote, as in 'it''s', closes the
  // literal and opens another at once, so the text is still copied whole. An unclosed literal or
  // comment takes the rest of the string.
  if (ch == u'\'' || ch == u'"') {
    const int end = s.indexOf(ch, i + 1);
    return end < 0 ? n : end + 1;
  }
  // A "--" comment includes its newline; with no newline after it, it runs to the end of the text.
  if (ch == u'-' && i + 1 < n && s[i + 1] == u'-') {
    const int end = s.indexOf(u'\n', i);
    return end < 0 ? n : end + 1;
  }
  if (ch == u'/' && i + 1 < n && s[i + 1] == u'*') {
    const int end = s.indexOf(QLatin1String("*/"), i + 2);
    return end < 0 ? n : end + 2;
  }
  return i;
}

QString WithoutLeadingComments(QString s) {
  for (;;) {
    s = s.trimmed();
    if (s.isEmpty()) return s;
    const int after = SkipLiteralOrComment(s, 0);
    // The loop also stops at a leading quote: SkipLiteralOrComment would step over that token, but
    // it belongs to the statement and is not a comment.
    if (after == 0 || s[0] == u'\'' || s[0] == u'"') return s;
    s = s.mid(after);
  }
}

}  // namespace

QStringList SplitSqlScript(const QString& script) {
  // Matched against the whole trimmed statement, so "SET TERM ^ ;" yields the head "SET TERM ^"
  // and switches the terminator to "^" for the rest of the script.
  static const QRegularExpression setTerm(QStringLiteral("^SET\\s+TERM\\s+(\\S+)$"),
                                          QRegularExpression::CaseInsensitiveOption);
  // SET must be followed by whitespace and COMMIT by a word boundary, so statements beginning with
  // words such as SETTINGS or COMMITTED are kept.
  static const QRegularExpression isqlOnly(QStringLiteral("^(SET\\s|COMMIT\\b)"),
                                           QRegularExpression::CaseInsensitiveOption);
  QStringList statements;
  QString term = QStringLiteral(";");
  QString current;
  const int n = static_cast<int>(script.size());
  int i = 0;
  while (i < n) {
    const int after = SkipLiteralOrComment(script, i);
    if (after > i) {
      current += script.mid(i, after - i);
      i = after;
      continue;
    }
    // The comparison ignores case, so a terminator made of letters matches in either case.
    if (script.mid(i, term.size()).compare(term, Qt::CaseInsensitive) != 0) {
      current += script[i++];
      continue;
    }
    i += static_cast<int>(term.size());
    // Leading comments are stripped before matching, so a comment above SET TERM does not hide it;
    // an empty piece, such as the one between ";;", is dropped.
    const QString head = WithoutLeadingComments(current);
    const auto m = setTerm.match(head);
    if (m.hasMatch())
      term = m.captured(1);
    else if (!head.isEmpty() && !isqlOnly.match(head).hasMatch())
      statements << head;
    current.clear();
  }
  // Text after the last terminator still becomes a statement, so a script does not have to end
  // with one.
  const QString rest = WithoutLeadingComments(current);
  if (!rest.isEmpty() && !isqlOnly.match(rest).hasMatch()) statements << rest;
  return statements;
}

void RunSqlScript(const QString& script, const std::function<void(const QString&)>& execute) {
  for (const QString& statement : SplitSqlScript(script)) {
    try {
      execute(statement);
    } catch (const EDBError& e) {
      // The rethrown error keeps the operator message and codes and appends the first 200
      // characters of the failed statement to the engine text.
      throw EDBError(e.Text + u"\n\r"_s + statement.left(200), e.OperatorMessage(), e.Codes);
    }
  }
}

bool HeldByAnotherProgram(const EDBError& error) {
  return error.HasCode(isc_already_opened) || error.HasCode(isc_lock_timeout) || error.HasCode(isc_lock_conflict);
}

bool DamagedDataBase(const QString& fileName, const EDBError& error) {
  // A file shorter than the smallest page counts as damaged whatever the codes say. A general I/O
  // error counts only when neither the open-error nor the access-error code is present as well.
  return error.HasCode(isc_bad_db_format) || error.HasCode(isc_wrong_ods) || error.HasCode(isc_io_read_err) ||
         error.HasCode(isc_db_corrupt) ||
         (error.HasCode(isc_io_error) && !error.HasCode(isc_io_open_err) && !error.HasCode(isc_io_access_err)) ||
         QFileInfo(fileName).size() < kSmallestPage;
}

EDBError LocalOpenError(const QString& fileName, const EDBError& error) {
  QString sentence;
  // The "held" test runs first, so a locked file under 1024 bytes still gets the "busy" sentence
  // and not the "damaged" one.
  if (HeldByAnotherProgram(error))
    sentence = u"Файл базы данных \""_s + fileName +
               u"\" занят другой программой (возможно, уже запущена другая копия). "
               "Закройте её и запустите программу снова."_s;
  else if (DamagedDataBase(fileName, error))
    sentence = u"Файл \""_s + fileName +
               u"\" не является базой данных программы или повреждён. Файл не изменён. "
               "Восстановите базу данных из резервной копии или переместите этот файл в другую папку: "
               "тогда программа создаст новую пустую базу данных."_s;
  else
    return error;
  return error.After(sentence + u"\n\r"_s);
}

EDBError ServerError(const QString& server, const EDBError& error) {
  QString sentence;
  // The tests run in order, so a login failure takes precedence over network codes carried in the
  // same error.
  if (error.HasCode(isc_login))
    sentence =
        u"Сервер баз данных \""_s + server +
        u"\" не принял имя пользователя или пароль. Проверьте значения Login и Password в файле DBSettings.ini."_s;
  else if (error.HasCode(isc_network_error) || error.HasCode(isc_net_connect_err) || error.HasCode(isc_connect_reject))
    sentence =
        u"Сервер баз данных \""_s + server +
        u"\" недоступен. Проверьте адрес сервера (DBServer в файле DBSettings.ini), сеть и что сервер запущен."_s;
  else if (error.HasCode(isc_conn_lost) || error.HasCode(isc_net_read_err) || error.HasCode(isc_net_write_err) ||
           error.HasCode(isc_lost_db_connection) || error.HasCode(isc_shutdown) || error.HasCode(isc_att_shutdown))
    sentence =
        u"Связь с сервером баз данных \""_s + server +
        u"\" потеряна; последние изменения не сохранены. Перезапустите программу, когда сервер будет доступен."_s;
  else
    return error;
  return error.After(sentence + u"\n\r"_s);
}
