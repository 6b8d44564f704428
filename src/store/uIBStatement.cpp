/*
 * Prepares one statement and runs it many times, writing parameters straight into the binary input
 * message that the engine described. The constructor reads the input and output metadata into
 * TSlot records (type, scale, length and offsets), sizes both buffers and marks every parameter
 * NULL. SetParam converts a QVariant into its slot, and blob contents wait until Execute writes
 * them. Execute keeps any single output row. Open, Fetch and CloseCursor walk a result set, and
 * Value and MomentTicks decode the current row from OutBuffer.
 */
#include "store/uIBStatement.h"

#include <QDateTime>
#include <cmath>
#include <cstring>

#include "platform/uCodec.h"
#include "platform/uLog.h"
#include "store/uIBEngine.h"

using namespace Qt::Literals::StringLiterals;

using namespace fbapi;

namespace {

// This is day zero of the engine's date values; a stored date counts days from it.
const QDate kEngineEpoch(1858, 11, 17);

ISC_TIMESTAMP EngineTimestamp(const QDateTime& moment) {
  ISC_TIMESTAMP ts;
  ts.timestamp_date = static_cast<ISC_DATE>(kEngineEpoch.daysTo(moment.date()));
  // The engine's time of day counts tenths of a millisecond. For example, 12:00:00.500 is 43200500
  // ms and is stored as 432005000.
  ts.timestamp_time = static_cast<ISC_TIME>(moment.time().msecsSinceStartOfDay()) * 10;
  return ts;
}

QDateTime MomentOf(const QVariant& v) {
  // A QDate means midnight of that day. Any other value is parsed as text and refused when the
  // result is not valid.
  if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
  if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
  QDateTime parsed = ParseShortDateTime(v.toString());
  if (!parsed.isValid()) throw EDBError(u"\""_s + v.toString() + u"\" не является датой"_s);
  return parsed;
}

double NumberOf(const QVariant& v) {
  bool ok = false;
  const double d =
      v.typeId() == QMetaType::QString ? v.toString().trimmed().replace(u',', u'.').toDouble(&ok) : v.toDouble(&ok);
  if (!ok) throw EDBError(u"\""_s + v.toString() + u"\" не является числом"_s);
  return d;
}

// Dates go without milliseconds, and a bool goes as its text "true" or "false".
QByteArray BytesOf(const QVariant& v) {
  if (v.typeId() == QMetaType::QByteArray) return v.toByteArray();
  if (v.typeId() == QMetaType::Double) return QByteArray::number(v.toDouble(), 'g', 17);
  if (v.typeId() == QMetaType::QDateTime)
    return v.toDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")).toLatin1();
  if (v.typeId() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("dd.MM.yyyy")).toLatin1();
  return Win1251Encode(v.toString());
}

// memcpy keeps these accesses valid at offsets that have no alignment guarantee.
template <class T>
void Put(unsigned char* p, T value) {
  std::memcpy(p, &value, sizeof value);
}

template <class T>
T Get(const unsigned char* p) {
  T value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

}  // namespace

std::vector<TIBStatement::TSlot> TIBStatement::SlotsOf(IMessageMetadata* meta) {
  std::vector<TSlot> result;
  TStatus st;
  Call([&] {
    const unsigned count = meta->getCount(&st);
    for (unsigned i = 0; i < count; ++i) {
      TSlot s;
      s.Type = meta->getType(&st, i);
      s.SubType = static_cast<unsigned>(meta->getSubType(&st, i));
      s.Length = meta->getLength(&st, i);
      s.Offset = meta->getOffset(&st, i);
      s.NullOffset = meta->getNullOffset(&st, i);
      s.Scale = meta->getScale(&st, i);
      const char* alias = meta->getAlias(&st, i);
      // The alias names the column when there is one; otherwise the underlying field name is used.
      s.Name = Win1251Decode(QByteArray(alias && *alias ? alias : meta->getField(&st, i)));
      result.push_back(s);
    }
  });
  return result;
}

TIBStatement::TIBStatement(TIBTransaction& transaction, const QString& sql)
    : Database(transaction.Database), Text(sql) {
  IAttachment* att = Database.Handle();
  ITransaction* tra = transaction.Handle();
  const QByteArray text = Win1251Encode(sql);
  TStatus st;
  try {
    Stmt = Call([&] {
      return att->prepare(&st, tra, 0, text.constData(), Database.Dialect(), IStatement::PREPARE_PREFETCH_METADATA);
    });
    InMeta = Call([&] { return Stmt->getInputMetadata(&st); });
    OutMeta = Call([&] { return Stmt->getOutputMetadata(&st); });
    InParams = SlotsOf(InMeta);
    OutColumns = SlotsOf(OutMeta);
    InBuffer.assign(Call([&] { return InMeta->getMessageLength(&st); }), 0);
    OutBuffer.assign(Call([&] { return OutMeta->getMessageLength(&st); }) + 1, 0);
  } catch (...) {
    Release(OutMeta);
    Release(InMeta);
    Release(Stmt);
    throw;
  }
  // Every parameter starts as NULL, so a parameter that is never set is sent as NULL.
  for (size_t i = 0; i < InParams.size(); ++i) Put<short>(InBuffer.data() + InParams[i].NullOffset, -1);
}

TIBStatement::~TIBStatement() {
  Quietly(lcStore(), "closing the cursor of an ending statement", [&] { CloseCursor(); });
  Release(OutMeta);
  Release(InMeta);
  Release(Stmt);
}

void TIBStatement::SetParams(const std::vector<QVariant>& values) {
  for (size_t i = 0; i < values.size(); ++i) SetParam(static_cast<int>(i), values[i]);
}

void TIBStatement::SetParam(int index, const QVariant& value) {
  if (index < 0 || index >= ParamCount()) throw EDBError(u"Нет параметра с номером "_s + QString::number(index));
  const TSlot& s = InParams[static_cast<size_t>(index)];
  unsigned char* p = InBuffer.data() + s.Offset;
  // Any pending blob for this index is dropped first, so setting NULL or a non-blob value replaces
  // it.
  Blobs.erase(index);
  if (value.isNull()) {
    Put<short>(InBuffer.data() + s.NullOffset, -1);
    return;
  }
  // A scaled integer holds the value times 10^-Scale. For example, 12.5 into scale -2 becomes
  // llround(1250.0) = 1250.
  const double scale = std::pow(10.0, -s.Scale);
  switch (s.Type) {
    case SQL_SHORT: Put(p, static_cast<short>(std::llround(NumberOf(value) * scale))); break;
    case SQL_LONG: Put(p, static_cast<ISC_LONG>(std::llround(NumberOf(value) * scale))); break;
    case SQL_INT64: Put(p, static_cast<ISC_INT64>(std::llround(NumberOf(value) * scale))); break;
    case SQL_FLOAT: Put(p, static_cast<float>(NumberOf(value))); break;
    case SQL_DOUBLE:
    case SQL_D_FLOAT: Put(p, NumberOf(value)); break;
    case SQL_TIMESTAMP: Put(p, EngineTimestamp(MomentOf(value))); break;
    case SQL_TYPE_DATE: Put(p, EngineTimestamp(MomentOf(value)).timestamp_date); break;
    case SQL_BOOLEAN: Put(p, static_cast<unsigned char>(value.toBool() ? 1 : 0)); break;
    // The bytes are only kept here; Execute writes the blob and stores its id in the buffer.
    case SQL_BLOB: Blobs[index] = BytesOf(value); break;
    case SQL_TEXT:
    case SQL_VARYING: {
      const QByteArray bytes = BytesOf(value);
      // Length is the slot's length in bytes, so the check counts windows-1251 bytes.
      if (static_cast<unsigned>(bytes.size()) > s.Length)
        throw EDBError(QStringLiteral("Значение длиной %1 символов не помещается в поле длиной %2 символов")
                           .arg(bytes.size())
                           .arg(s.Length));
      if (s.Type == SQL_VARYING) {
        Put(p, static_cast<unsigned short>(bytes.size()));
        std::memcpy(p + 2, bytes.constData(), static_cast<size_t>(bytes.size()));
      } else {
        // A CHAR value is padded with spaces to its full length, while a VARCHAR value gets a
        // two-byte length before its bytes.
        std::memset(p, ' ', s.Length);
        std::memcpy(p, bytes.constData(), static_cast<size_t>(bytes.size()));
      }
      break;
    }
    default: throw EDBError(u"Параметр "_s + QString::number(index + 1) + u" неподдерживаемого типа"_s);
  }
  // The null flag is cleared only after the value is in place, so a refused value leaves the
  // earlier flag.
  Put<short>(InBuffer.data() + s.NullOffset, 0);
}

void TIBStatement::Execute(TIBTransaction& transaction) {
  CloseCursor();
  IAttachment* att = Database.Handle();
  ITransaction* tra = transaction.Handle();
  TStatus st;
  // Every kept blob is written again as a new engine blob on each run, in segments of 32768 bytes,
  // and its id goes into the slot.
  for (const auto& [index, bytes] : Blobs) {
    ISC_QUAD id{};
    IBlob* blob = Call([&] { return att->createBlob(&st, tra, &id, 0, nullptr); });
    try {
      for (qsizetype pos = 0; pos < bytes.size(); pos += 32768) {
        const auto part = static_cast<unsigned>(std::min<qsizetype>(32768, bytes.size() - pos));
        blob->putSegment(&st, part, bytes.constData() + pos);
      }
      blob->close(&st);
    } catch (const FbException& e) {
      blob->release();
      Raise(e);
    }
    Put(InBuffer.data() + InParams[static_cast<size_t>(index)].Offset, id);
  }
  const bool hasIn = !InParams.empty();
  const bool hasOut = !OutColumns.empty();
  Call([&] {
    Stmt->execute(&st, tra, hasIn ? InMeta : nullptr, hasIn ? InBuffer.data() : nullptr, hasOut ? OutMeta : nullptr,
                  hasOut ? OutBuffer.data() : nullptr);
  });
  // When the statement has outputs, its single returned row stays readable through Value until the
  // next run.
  HasRow = hasOut;
}

void TIBStatement::Open(TIBTransaction& transaction) {
  CloseCursor();
  const bool hasIn = !InParams.empty();
  TStatus st;
  ITransaction* tra = transaction.Handle();
  Cursor = Call([&] {
    // The cursor opens in the transaction given, which may differ from the one that prepared the
    // statement.
    return Stmt->openCursor(&st, tra, hasIn ? InMeta : nullptr, hasIn ? InBuffer.data() : nullptr, OutMeta, 0);
  });
}

bool TIBStatement::Fetch() {
  if (!Cursor) return HasRow = false;
  TStatus st;
  // Any result other than RESULT_OK, such as the end of the data, leaves no current row.
  HasRow = Call([&] { return Cursor->fetchNext(&st, OutBuffer.data()); }) == IStatus::RESULT_OK;
  return HasRow;
}

void TIBStatement::CloseCursor() {
  // HasRow is cleared even when there is no cursor, so Value returns nothing after a close.
  HasRow = false;
  if (!Cursor) return;
  try {
    TStatus st;
    Cursor->close(&st);  // releases on success
    Cursor = nullptr;
  } catch (const FbException&) {
    LogSwallowed(lcStore(), "closing a cursor");
    Release(Cursor);
  }
}

QString TIBStatement::Plan() const {
  TStatus st;
  const char* plan = Call([&] { return Stmt->getPlan(&st, false); });
  // The brief plan is requested rather than the detailed one; an absent plan gives an empty
  // string.
  return plan ? QString::fromUtf8(plan).trimmed() : QString();
}

qint64 TIBStatement::MomentTicks(int column) const {
  if (!HasRow || column < 0 || column >= static_cast<int>(OutColumns.size())) return -1;
  const TSlot& c = OutColumns[static_cast<size_t>(column)];
  if (Get<short>(OutBuffer.data() + c.NullOffset) != 0) return -1;
  const unsigned char* p = OutBuffer.data() + c.Offset;
  switch (c.Type) {
    case SQL_TIMESTAMP: {
      const auto ts = Get<ISC_TIMESTAMP>(p);
      // Ticks are days times TicksPerDay (864000000) plus the time of day. For example, day 2 at
      // 00:00:01 gives 1728000000 + 10000 = 1728010000.
      return ts.timestamp_date * TicksPerDay + ts.timestamp_time;
    }
    case SQL_TYPE_DATE: return Get<ISC_DATE>(p) * TicksPerDay;
    default: return -1;
  }
}

qint64 TIBStatement::TicksOf(const QDateTime& moment) {
  return kEngineEpoch.daysTo(moment.date()) * TicksPerDay + qint64(moment.time().msecsSinceStartOfDay()) * 10;
}

QDateTime TIBStatement::MomentOfTicks(qint64 ticks) {
  return QDateTime(kEngineEpoch.addDays(ticks / TicksPerDay),
                   QTime(0, 0).addMSecs(static_cast<int>(ticks % TicksPerDay / 10)));
}

QVariant TIBStatement::Value(int column) const {
  if (!HasRow || column < 0 || column >= static_cast<int>(OutColumns.size())) return {};
  const TSlot& c = OutColumns[static_cast<size_t>(column)];
  if (Get<short>(OutBuffer.data() + c.NullOffset) != 0) return {};
  const unsigned char* p = OutBuffer.data() + c.Offset;
  // A scaled integer is multiplied back, so a stored 1250 with scale -2 gives 12.5 as a double.
  // Unscaled integers stay integers.
  const double scale = c.Scale == 0 ? 1.0 : std::pow(10.0, c.Scale);
  switch (c.Type) {
    // CHAR returns its full declared length, including trailing pad spaces.
    case SQL_TEXT: return Win1251Decode(QByteArray(reinterpret_cast<const char*>(p), static_cast<int>(c.Length)));
    case SQL_VARYING: return Win1251Decode(QByteArray(reinterpret_cast<const char*>(p) + 2, Get<unsigned short>(p)));
    case SQL_SHORT: return c.Scale == 0 ? QVariant(Get<short>(p)) : QVariant(Get<short>(p) * scale);
    case SQL_LONG: return c.Scale == 0 ? QVariant(Get<ISC_LONG>(p)) : QVariant(Get<ISC_LONG>(p) * scale);
    case SQL_INT64:
      return c.Scale == 0 ? QVariant(static_cast<qint64>(Get<ISC_INT64>(p)))
                          : QVariant(static_cast<double>(Get<ISC_INT64>(p)) * scale);
    case SQL_FLOAT: return static_cast<double>(Get<float>(p));
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return Get<double>(p);
    case SQL_TIMESTAMP: {
      const auto ts = Get<ISC_TIMESTAMP>(p);
      return QDateTime(kEngineEpoch.addDays(ts.timestamp_date),
                       QTime(0, 0).addMSecs(static_cast<int>(ts.timestamp_time / 10)));
    }
    case SQL_TYPE_DATE: return QDateTime(kEngineEpoch.addDays(Get<ISC_DATE>(p)), QTime(0, 0));
    case SQL_BOOLEAN: return Get<unsigned char>(p) != 0;
    default: return {};
  }
}
