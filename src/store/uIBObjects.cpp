/*
 * Builds a Firebird attachment from the connection settings and runs transactions on it. TDpb
 * turns the "name=value" lines of Params into a database parameter block. Attach adds the
 * creation, forced-write and timeout items, attaches or creates the database, then reads its SQL
 * dialect. A transaction needs an attached connection before StartTransaction, and Commit and
 * Rollback close its open datasets first. Both destructors end whatever is still open, and on
 * failure they log it and release the interface instead of throwing.
 */
#include "store/uIBObjects.h"

#include <QFile>

#include "platform/uLog.h"
#include "store/uIBDataSet.h"
#include "store/uIBEngine.h"

using namespace Qt::Literals::StringLiterals;

using namespace fbapi;

namespace {

// A database parameter block from the "name=value" lines.
class TDpb : public TXpb {
 public:
  // The name is trimmed and lowered, while the value keeps its spaces and is sent as UTF-8. For
  // example, " User_Name =SYSDBA" gives the user_name tag with the value "SYSDBA". An empty or
  // unknown name throws.
  explicit TDpb(const QStringList& params) : TXpb(IXpbBuilder::DPB) {
    for (const QString& line : params) {
      const int eq = line.indexOf(u'=');
      const QString name = line.left(eq).trimmed().toLower();
      const QByteArray value = line.mid(eq + 1).toUtf8();
      unsigned char tag = 0;
      if (name == u"user_name"_s)
        tag = isc_dpb_user_name;
      else if (name == u"password"_s)
        tag = isc_dpb_password;
      else if (name == u"lc_ctype"_s)
        tag = isc_dpb_lc_ctype;
      else if (name == u"sql_role_name"_s)
        tag = isc_dpb_sql_role_name;
      else
        throw EDBError(u"Неизвестный параметр подключения: "_s + line);
      Text(tag, value.constData());
    }
  }
};

}  // namespace

// ---------------------------------------------------------------- connection

TIBConnection::~TIBConnection() {
  // If Close throws, Att is still set, so the catch releases the interface without detaching and
  // the destructor never throws.
  if (!Att) return;
  try {
    Close();
  } catch (...) {
    LogSwallowed(lcStore(), "closing the connection");
    Release(Att);
  }
}

IAttachment* TIBConnection::Handle() const {
  if (!Att) throw EDBError(QStringLiteral("Нет соединения с базой данных"));
  return Att;
}

void TIBConnection::Open(TForcedWrites forcedWrites) { Attach(false, forcedWrites); }

// Open returns quietly through Attach on an open connection, but Create throws instead.
void TIBConnection::Create(TForcedWrites forcedWrites) {
  if (Att) throw EDBError(QStringLiteral("Соединение с базой данных уже открыто"));
  Attach(true, forcedWrites);
}

void TIBConnection::Attach(bool create, TForcedWrites forcedWrites) {
  if (Att) return;
  TDpb dpb(Params);
  // Only a new database gets dialect 1 and the WIN1251 default character set; an existing one
  // keeps its own.
  if (create) {
    dpb.Int(isc_dpb_sql_dialect, 1);
    dpb.Text(isc_dpb_set_db_charset, "WIN1251");
  }
  // This item is sent only when a change is asked for: On sends 1 and Off sends 0.
  if (forcedWrites != TForcedWrites::Unchanged) dpb.Int(isc_dpb_force_write, forcedWrites == TForcedWrites::On);
  if (ConnectTimeout > 0) dpb.Int(isc_dpb_connect_timeout, ConnectTimeout);
  TStatus st;
  IProvider* provider = Master()->getDispatcher();
  const QByteArray file = QFile::encodeName(DatabaseName);
  // The provider is released on both paths: in the catch before Raise rethrows, and after a
  // successful call.
  try {
    Att = create ? provider->createDatabase(&st, file.constData(), dpb.Length(), dpb.Data())
                 : provider->attachDatabase(&st, file.constData(), dpb.Length(), dpb.Data());
  } catch (const FbException& e) {
    provider->release();
    Raise(e);
  }
  provider->release();
  ReadDialect();
}

void TIBConnection::ReadDialect() {
  const unsigned char items[] = {isc_info_db_sql_dialect, isc_info_end};
  unsigned char buffer[32] = {};
  TStatus st;
  Call([&] { Att->getInfo(&st, sizeof items, items, sizeof buffer, buffer); });
  // The reply is the item tag, a two-byte little-endian length, and then the value in
  // little-endian bytes. A length of 4 with bytes 1,0,0,0 gives 1. A reply without the tag, or any
  // value other than 1 or 2, leaves dialect 3.
  SqlDialect = 3;
  if (buffer[0] == isc_info_db_sql_dialect) {
    const int length = buffer[1] | (buffer[2] << 8);
    int value = 0;
    for (int i = length - 1; i >= 0; --i) value = (value << 8) | buffer[3 + i];
    if (value >= 1 && value < 3) SqlDialect = static_cast<unsigned>(value);
  }
}

bool TIBConnection::ForcedWrites() const {
  const unsigned char items[] = {isc_info_forced_writes, isc_info_end};
  unsigned char buffer[16] = {};
  TStatus st;
  Call([&] { Handle()->getInfo(&st, sizeof items, items, sizeof buffer, buffer); });
  // Only the first value byte is checked, the one after the tag and its two length bytes; nonzero
  // means forced writes are on.
  return buffer[0] == isc_info_forced_writes && buffer[3] != 0;
}

void TIBConnection::Close() {
  if (!Att) return;
  TStatus st;
  Call([&] { Att->detach(&st); });  // releases the interface on success
  // This line is reached only when detach succeeds. After a failure Att keeps the interface, so
  // the destructor can release it.
  Att = nullptr;
}

void TIBConnection::Drop() {
  if (!Att) return;
  TStatus st;
  Call([&] { Att->dropDatabase(&st); });  // releases the interface on success
  Att = nullptr;
}

// --------------------------------------------------------------- transaction

TIBTransaction::~TIBTransaction() {
  // The loop iterates over a copy, so it stays valid if Orphan changes OpenDataSets. The list is
  // then emptied, so the Commit below closes none of these datasets.
  for (TIBDataSet* ds : std::vector<TIBDataSet*>(OpenDataSets)) ds->Orphan();
  OpenDataSets.clear();
  if (Tra) {
    try {
      // An active transaction that ends with its object is committed, not rolled back.
      Commit();
    } catch (...) {
      LogSwallowed(lcStore(), "committing an ending transaction");
      Release(Tra);
    }
  }
}

ITransaction* TIBTransaction::Handle() const {
  if (!Tra) throw EDBError(QStringLiteral("Транзакция не активна"));
  return Tra;
}

void TIBTransaction::StartTransaction() {
  if (Tra) return;
  IAttachment* att = Database.Handle();
  TStatus st;
  // When there is no lock timeout, no ReadsLatest and no reserved table, no TPB is built and the
  // engine's defaults apply.
  if (LockTimeout <= 0 && !ReadsLatest && WriteReserved.isEmpty()) {
    Tra = Call([&] { return att->startTransaction(&st, 0, nullptr); });
    return;
  }
  IXpbBuilder* tpb =
      Call([&] { return Master()->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::TPB, nullptr, 0); });
  try {
    Call([&] {
      // ReadsLatest takes precedence, so LockTimeout and WriteReserved are ignored when it is set.
      if (ReadsLatest) {
        for (const unsigned char tag : {isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_read})
          tpb->insertTag(&st, tag);
        return;
      }
      for (const unsigned char tag : {isc_tpb_concurrency, isc_tpb_write, isc_tpb_wait}) tpb->insertTag(&st, tag);
      if (LockTimeout > 0) tpb->insertInt(&st, isc_tpb_lock_timeout, LockTimeout);
      for (const QString& table : WriteReserved) {
        // Each table name is sent as Latin-1 and followed by the protected tag, which makes one
        // protected-write reservation per table.
        tpb->insertString(&st, isc_tpb_lock_write, table.toLatin1().constData());
        tpb->insertTag(&st, isc_tpb_protected);
      }
    });
    Tra = Call([&] { return att->startTransaction(&st, tpb->getBufferLength(&st), tpb->getBuffer(&st)); });
  } catch (...) {
    // The builder is disposed on every path, and the bare rethrow keeps the original error.
    tpb->dispose();
    throw;
  }
  tpb->dispose();
}

void TIBTransaction::CloseDataSets() {
  for (TIBDataSet* ds : std::vector<TIBDataSet*>(OpenDataSets)) ds->Close();
}

void TIBTransaction::Commit() {
  if (!Tra) return;
  CloseDataSets();
  TStatus st;
  Call([&] { Tra->commit(&st); });  // releases the interface on success
  Tra = nullptr;
}

void TIBTransaction::Rollback() {
  if (!Tra) return;
  CloseDataSets();
  TStatus st;
  try {
    // Unlike Commit, a failed rollback releases Tra before the error leaves.
    Call([&] { Tra->rollback(&st); });
  } catch (...) {
    Release(Tra);  // the connection is gone: the server drops the transaction itself
    throw;
  }
  Tra = nullptr;
}
