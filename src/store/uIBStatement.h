#pragma once
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <map>
#include <vector>

#include "store/uIBObjects.h"

namespace Firebird {
class IStatement;
class IResultSet;
class IMessageMetadata;
}  // namespace Firebird

// A statement prepared once and run many times with "?" parameters, in
// whichever transaction the caller gives.  Parameters travel in the types the
// engine declared for them (no SQL text is built per value); a text longer
// than its column is refused with a clear error before the engine sees it.
class TIBStatement {
 public:
  // Prepared in the transaction given (which must be active); it runs in any.
  TIBStatement(TIBTransaction& transaction, const QString& sql);
  ~TIBStatement();
  TIBStatement(const TIBStatement&) = delete;
  TIBStatement& operator=(const TIBStatement&) = delete;

  QString SQL() const { return Text; }
  int ParamCount() const { return static_cast<int>(InParams.size()); }
  // Numbers, texts (windows-1251), QDateTime/QDate; a null variant is NULL.
  void SetParam(int index, const QVariant& value);
  void SetParams(const std::vector<QVariant>& values);

  // Runs a statement without a result set (an EXECUTE PROCEDURE's one row is kept).
  void Execute(TIBTransaction& transaction);
  // Runs a select; Fetch moves to the next row (false past the last).
  void Open(TIBTransaction& transaction);
  bool Fetch();
  void CloseCursor();
  // The engine's plan for the statement ("PLAN (T INDEX (...))").
  QString Plan() const;
  // A column of the current row: integer, double, QDateTime or text; null variant for NULL.
  QVariant Value(int column) const;
  // A date or timestamp column as ticks (tenths of a millisecond since the
  // engine's epoch) that order as the moments do: rows compared by their
  // moments need no QDateTime each, whose local time costs a time-zone look-up.
  // -1 for NULL or a column of another type.
  qint64 MomentTicks(int column) const;
  static constexpr qint64 TicksPerDay = qint64(86400) * 10000;
  static qint64 TicksOf(const QDateTime& moment);
  static QDateTime MomentOfTicks(qint64 ticks);

 private:
  struct TSlot {
    unsigned Type = 0, SubType = 0, Length = 0, Offset = 0, NullOffset = 0;
    int Scale = 0;
    QString Name;
  };
  TIBConnection& Database;
  QString Text;
  Firebird::IStatement* Stmt = nullptr;
  Firebird::IMessageMetadata* InMeta = nullptr;
  Firebird::IMessageMetadata* OutMeta = nullptr;
  Firebird::IResultSet* Cursor = nullptr;
  std::vector<TSlot> InParams, OutColumns;
  std::vector<unsigned char> InBuffer, OutBuffer;
  std::map<int, QByteArray> Blobs;  // blob parameters, written when the statement runs
  bool HasRow = false;

  static std::vector<TSlot> SlotsOf(Firebird::IMessageMetadata* meta);
};
