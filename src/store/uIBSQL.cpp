/*
 * Runs a SQL text that takes named ":name" parameters, preparing it again on each run.
 * ParseParamMarkers replaces each marker outside literals and comments with "?" and records which
 * distinct name it refers to. SetSQL stores that text in windows-1251 and sizes Values to the
 * names, and SetParam fills them. ExecQuery expands Values to one value per marker and sends them
 * through TInputMessage. Every non-NULL parameter except a blob is sent as text for the engine to
 * convert; a blob is written first and passed by its id.
 */
#include "store/uIBSQL.h"

#include <QDateTime>
#include <cstring>

#include "platform/uCodec.h"
#include "store/uIBEngine.h"

using namespace Qt::Literals::StringLiterals;

using namespace fbapi;

// For example, "WHERE A = :a AND B = :A" becomes "WHERE A = ? AND B = ?" with Names ["A"] and
// Markers [0, 0], because names are uppercased and a repeated name shares one index. A colon not
// followed by a letter, digit, '_' or '$' is copied as it is.
TParsedSQL ParseParamMarkers(const QString& sql) {
  TParsedSQL r;
  const int n = static_cast<int>(sql.size());
  auto isNameChar = [](QChar ch) { return ch.isLetterOrNumber() || ch == u'_' || ch == u'$'; };
  int i = 0;
  while (i < n) {
    const QChar ch = sql[i];
    if (ch == u'\'' || ch == u'"') {  // a literal (a doubled quote inside reopens it at once)
      const int end = sql.indexOf(ch, i + 1);
      // An unclosed literal or comment runs to the end of the text.
      const int stop = end < 0 ? n : end + 1;
      r.Text += sql.mid(i, stop - i);
      i = stop;
    } else if (ch == u'-' && i + 1 < n && sql[i + 1] == u'-') {
      const int end = sql.indexOf(u'\n', i);
      // The newline itself is left for the main loop to copy.
      const int stop = end < 0 ? n : end;
      r.Text += sql.mid(i, stop - i);
      i = stop;
    } else if (ch == u'/' && i + 1 < n && sql[i + 1] == u'*') {
      const int end = sql.indexOf(QLatin1String("*/"), i + 2);
      const int stop = end < 0 ? n : end + 2;
      r.Text += sql.mid(i, stop - i);
      i = stop;
    } else if (ch == u':' && i + 1 < n && isNameChar(sql[i + 1])) {
      int j = i + 1;
      while (j < n && isNameChar(sql[j])) ++j;
      const QString name = sql.mid(i + 1, j - i - 1).toUpper();
      int index = static_cast<int>(r.Names.indexOf(name));
      if (index < 0) {
        index = static_cast<int>(r.Names.size());
        r.Names << name;
      }
      r.Markers.push_back(index);
      r.Text += u'?';
      i = j;
    } else {
      r.Text += ch;
      ++i;
    }
  }
  return r;
}

TIBSQL::~TIBSQL() { Close(); }

void TIBSQL::SetSQL(const QString& sql) {
  Close();
  Text = sql;
  ParamNames.clear();
  Markers.clear();
  // With ParamCheck off, the text goes to the engine unchanged and has no named parameters.
  if (ParamCheck) {
    TParsedSQL parsed = ParseParamMarkers(sql);
    EngineText = Win1251Encode(parsed.Text);
    ParamNames = parsed.Names;
    Markers = parsed.Markers;
  } else {
    EngineText = Win1251Encode(sql);
  }
  // There is one value per distinct name, and each stays NULL until set; setting a new text
  // discards the earlier values.
  Values.assign(ParamNames.size(), QVariant());
}

void TIBSQL::SetParam(int index, const QVariant& value) {
  if (index < 0 || index >= ParamCount()) throw EDBError(u"Нет параметра с номером "_s + QString::number(index));
  Values[static_cast<size_t>(index)] = value;
}

void TIBSQL::Close() { Release(Stmt); }

namespace {

QByteArray ParamBytes(const QVariant& v, unsigned targetType) {
  switch (v.typeId()) {
    case QMetaType::QByteArray: return v.toByteArray();
    // Seventeen significant digits let the double round-trip exactly through the text.
    case QMetaType::Double: return QByteArray::number(v.toDouble(), 'g', 17);
    case QMetaType::Bool:
      // A bool goes as TRUE or FALSE only to a BOOLEAN parameter; any other type gets 1 or 0.
      if (targetType == SQL_BOOLEAN) return v.toBool() ? "TRUE" : "FALSE";
      return v.toBool() ? "1" : "0";
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss.zzz")).toLatin1();
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("dd.MM.yyyy")).toLatin1();
    default: return Win1251Encode(v.toString());
  }
}

ISC_QUAD CreateBlob(IAttachment* att, ITransaction* tra, const QByteArray& bytes) {
  ISC_QUAD id{};
  TStatus st;
  IBlob* blob = Call([&] { return att->createBlob(&st, tra, &id, 0, nullptr); });
  try {
    // The value is written in segments of at most 32768 bytes, so 70000 bytes go as 32768, 32768
    // and 4464. An empty value gives a blob with no segments.
    for (int pos = 0; pos < bytes.size(); pos += 32768) {
      const int part = std::min<int>(32768, static_cast<int>(bytes.size()) - pos);
      blob->putSegment(&st, static_cast<unsigned>(part), bytes.constData() + pos);
    }
    blob->close(&st);
  } catch (const FbException& e) {
    blob->release();
    Raise(e);
  }
  return id;
}

// The input message of a statement.  Each parameter travels as text (the
// engine converts it to the declared type) or, for a blob, as the id of a
// blob written first.
struct TInputMessage {
  TInputMessage(IAttachment* att, ITransaction* tra, IStatement* stmt, const std::vector<QVariant>& values) {
    TStatus st;
    TRef<IMessageMetadata> declared{Call([&] { return stmt->getInputMetadata(&st); })};
    const unsigned count = Call([&] { return declared->getCount(&st); });
    Data.resize(count);
    IsNull.assign(count, true);
    // The builder starts from the declared metadata, and only the entries rewritten below change.
    TRef<IMetadataBuilder> builder{Call([&] { return declared->getBuilder(&st); })};
    for (unsigned i = 0; i < count; ++i) {
      // A parameter with no value given is sent as NULL and keeps its declared type.
      const QVariant& v = i < values.size() ? values[i] : QVariant();
      IsNull[i] = v.isNull();
      if (IsNull[i]) continue;
      const unsigned type = Call([&] { return declared->getType(&st, i); });
      if (type == SQL_BLOB) {
        const ISC_QUAD id = CreateBlob(att, tra, ParamBytes(v, type));
        Data[i] = QByteArray(reinterpret_cast<const char*>(&id), sizeof id);
        continue;
      }
      Data[i] = ParamBytes(v, type);
      Call([&] {
        // The parameter is redeclared as VARYING text of exactly its byte length, with a minimum
        // of 1, so the engine converts it to the declared type.
        builder->setType(&st, i, SQL_VARYING);
        builder->setSubType(&st, i, 0);
        builder->setScale(&st, i, 0);
        builder->setLength(&st, i, static_cast<unsigned>(std::max<qsizetype>(1, Data[i].size())));
      });
    }
    Meta = Call([&] { return builder->getMetadata(&st); });
    Fill();
  }
  ~TInputMessage() {
    if (Meta) Meta->release();
  }
  TInputMessage(const TInputMessage&) = delete;
  TInputMessage& operator=(const TInputMessage&) = delete;

  IMessageMetadata* Meta = nullptr;
  std::vector<unsigned char> Buffer;

 private:
  std::vector<QByteArray> Data;
  std::vector<bool> IsNull;

  void Fill() {
    TStatus st;
    // Offsets and the message length come from the final Meta, not from the declared metadata, so
    // Fill runs only after Meta exists.
    Buffer.assign(Call([&] { return Meta->getMessageLength(&st); }), 0);
    for (unsigned i = 0; i < Data.size(); ++i) {
      const short flag = IsNull[i] ? -1 : 0;
      std::memcpy(Buffer.data() + Call([&] { return Meta->getNullOffset(&st, i); }), &flag, sizeof flag);
      if (IsNull[i]) continue;
      unsigned char* p = Buffer.data() + Call([&] { return Meta->getOffset(&st, i); });
      // A VARYING value is preceded by its two-byte length, while a blob entry is the raw bytes of
      // its id.
      if (Call([&] { return Meta->getType(&st, i); }) == SQL_VARYING) {
        const auto length = static_cast<unsigned short>(Data[i].size());
        std::memcpy(p, &length, sizeof length);
        p += sizeof length;
      }
      std::memcpy(p, Data[i].constData(), static_cast<size_t>(Data[i].size()));
    }
  }
};

}  // namespace

void TIBSQL::ExecQuery() {
  // Any statement from an earlier run is released, and the text is prepared again on every call.
  Close();
  IAttachment* att = Transaction.Database.Handle();
  ITransaction* tra = Transaction.Handle();
  const unsigned dialect = Transaction.Database.Dialect();
  TStatus st;
  Stmt = Call([&] {
    return att->prepare(&st, tra, 0, EngineText.constData(), dialect, IStatement::PREPARE_PREFETCH_METADATA);
  });
  std::vector<QVariant> values;  // one per "?" in the text
  // Values are expanded in marker order. With Markers [0, 0], the single value of A is sent for
  // both "?".
  for (int marker : Markers) values.push_back(Values[static_cast<size_t>(marker)]);
  TInputMessage in(att, tra, Stmt, values);
  const bool hasIn = !values.empty();
  // EXECUTE PROCEDURE of a procedure with outputs returns one row, not read here.
  TRef<IMessageMetadata> outMeta{Call([&] { return Stmt->getOutputMetadata(&st); })};
  const bool hasOut = Call([&] { return outMeta->getCount(&st); }) > 0;
  // Any output row goes into a buffer one byte longer than the message and is then discarded.
  std::vector<unsigned char> out(Call([&] { return outMeta->getMessageLength(&st); }) + 1, 0);
  Call([&] {
    Stmt->execute(&st, tra, hasIn ? in.Meta : nullptr, hasIn ? in.Buffer.data() : nullptr, hasOut ? outMeta.P : nullptr,
                  hasOut ? out.data() : nullptr);
  });
}
