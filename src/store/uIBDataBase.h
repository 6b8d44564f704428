#pragma once
#include <functional>
#include <map>
#include <memory>

#include "store/uIBDataSet.h"
#include "store/uIBObjects.h"
#include "store/uIBSQL.h"
#include "store/uIBStatement.h"
#include "store/uUDataBase.h"

// The database session on one Firebird connection.  Three transactions:
// DirectTransaction (ExecDirect only), QueryTransaction (reads outside a unit
// of work) and UpdateTransaction (the unit of work: every write, and the reads
// made inside the unit so that they see its own writes).  Transactions start
// lazily.  A write outside a unit is a unit of its own.  Prepared selects
// outside a unit read in LatestTransaction, which always sees the last commits.
class T_IBDataBase : public TUDataBase {
 public:
  T_IBDataBase();
  ~T_IBDataBase() override;

  std::unique_ptr<TIBConnection> Database;
  std::unique_ptr<TIBTransaction> DirectTransaction;
  std::unique_ptr<TIBTransaction> QueryTransaction;
  std::unique_ptr<TIBTransaction> UpdateTransaction;
  std::unique_ptr<TIBTransaction> LatestTransaction;  // prepared selects outside a unit
  std::unique_ptr<TIBDataSet> Query;
  std::unique_ptr<TIBSQL> Update;
  std::unique_ptr<TIBSQL> Direct;

  void Connect() override;
  void Disconnect() override;
  bool Connected() override;
  void First() override;
  void Next() override;
  bool Eof() const override;
  QVariant FieldAsVariant(const QString& name, TUDataSet* dataSet = nullptr) const override;
  double FieldAsFloat(const QString& name, TUDataSet* dataSet = nullptr) const override;
  int FieldAsInteger(const QString& name, TUDataSet* dataSet = nullptr) const override;
  QString FieldAsString(const QString& name, TUDataSet* dataSet = nullptr) const override;
  bool FieldAsBoolean(const QString& name, TUDataSet* dataSet = nullptr) const override;
  QString FieldAsText(const QString& name, TUDataSet* dataSet = nullptr) const override;
  std::unique_ptr<QIODevice> FieldAsBlobStream(const QString& name, TUDataSet* dataSet = nullptr) const override;
  TDateTime FieldAsDateTime(const QString& name, TUDataSet* dataSet = nullptr) const override;
  // Never raises: a failure is logged and gives none.
  std::unique_ptr<TUDataSet> GetData(const QString& sql) override;
  void DoQuery(const QString& sql) override;
  void PrepareQuery(const QString& sql) override;
  void OpenQuery() override;
  void UpdateSQL(const QString& sql) override;
  void PrepareUpdate(const QString& sql) override;
  void ExecPrepared() override;

  // Sets a parameter of the statement given to PrepareUpdate, by position
  // from 0 (a QString goes into a text blob as windows-1251).
  void SetUpdateParam(int index, const QVariant& value);
  void CommitDirect();
  void CloseQuery();
  void CloseUpdate();
  // Runs the text as given (a colon is not a parameter marker) and commits.
  void ExecDirect(const QString& sql);

  // Unit of work.  Every write made inside `work` shares one transaction,
  // committed when work returns; an exception rolls all of it back and is
  // rethrown.  Nested calls join the outer unit.  When the outermost unit
  // meets another seat (a row it holds, an update conflict, a key that seat
  // has just stored) it is rolled back and run again until WorkBudgetMs has
  // passed; then it gives up with an EDBError saying only that another
  // workstation holds the data.  Keep in-memory effects in
  // AfterCommit/AfterRollback.
  void InTransaction(const std::function<void()>& work);
  bool InWork() const { return WorkDepth > 0; }
  // Runs when the outermost unit has committed / has been rolled back; outside
  // a unit AfterCommit runs at once.
  void AfterCommit(std::function<void()> action);
  void AfterRollback(std::function<void()> action);
  // Seconds a write waits for a row another seat holds (well below the
  // engine's deadlock timer), and the time a unit keeps trying in all.
  int LockWaitSeconds = 2;
  int WorkBudgetMs = 6000;
  // Called before a unit runs again after meeting another seat, with the
  // time spent and the budget (a window shows that it waits).
  std::function<void(qint64 elapsedMs, qint64 budgetMs)> OnWorkWait;
  // Units of work committed by every session of this process: whether a
  // session saved something (the program then makes a backup as it ends).
  static inline int CommittedUnits = 0;

  // Prepared statements, kept for the session and run in the current unit
  // (a write outside a unit is a unit of its own).  Select leaves the cursor
  // open on the returned statement: read it with Fetch and Value.  Exec returns
  // the statement too: inside a unit, Value reads the row an EXECUTE PROCEDURE
  // or a RETURNING clause gave back.
  TIBStatement& Exec(const QString& sql, const std::vector<QVariant>& params = {});
  TIBStatement& Select(const QString& sql, const std::vector<QVariant>& params = {});
  // The prepared statement for the text (run it in UpdateTransaction inside a unit).
  TIBStatement& Statement(const QString& sql);

  // Connect, for the local database file also creating it when it is missing
  // (dialect 1, default character set WIN1251, the schema script "RC_SCHEMA").
  // A local file that is not a database or is held by another program gives
  // an EDBError naming the file; nothing is overwritten.
  // On a server (ServerName set) a missing database is created there the same
  // way, with the login given; failures to reach the server or to log in give
  // an EDBError naming the server.  A database found on the server that holds
  // nothing at all (a first start killed before its schema was committed) is
  // built the same way; one holding tables that are not all ours is left as
  // it is, with an EDBError naming the server and the database.
  void ConnectOrCreate(bool local);
  // On a server, ConnectOrCreate also takes the start lock: a seat holds it
  // from before it looks at the database until its start has ended (its
  // definitions loaded and its updates walked), so a second seat starting at
  // the same moment waits and then reads what the first one built.  The
  // engine releases it when a seat dies; EndStart releases it (Disconnect does too).
  void EndStart();
  int StartLockWaitSeconds = 60;
  // With FinishNewLater set, a new local database stays under its temporary
  // name, without forced writes, connected, so that the work of a first start
  // costs no disk flushes; FinishNewDataBase then puts it in place and
  // connects to it.  It answers false when another copy of the program put
  // its own new file there first: this session is then connected to that one,
  // and what was read from the discarded file must be read again.
  bool FinishNewLater = false;
  bool BuildingNewDataBase() const { return !BuildingTarget.isEmpty(); }
  bool FinishNewDataBase();
  // Removes the database being built (a first start that failed half-way).
  void AbandonNewDataBase();
  // Connects again with forced writes switched on in the database.
  void SwitchForcedWritesOn();
  QString ServerName;
  QString SchemaResource = QStringLiteral("RC_SCHEMA");

 private:
  TIBDataSet& DataSetOf(TUDataSet* dataSet) const;
  // A lost connection to a server, told with the server's name.
  EDBError OnServer(const EDBError& e) const;
  TIBTransaction& ReadTransaction();
  TIBTransaction& SelectTransaction();
  void EndWork(bool commit);
  int WorkDepth = 0;
  std::vector<std::function<void()>> CommitActions, RollbackActions;
  std::map<QString, std::unique_ptr<TIBStatement>> Statements;
  void ResetQuery(const QString& sql);
  void CreateLocalDataBase();
  void CloseAndRollBackAll();
  bool PutInPlace(const QString& building, const QString& name);
  QString BuildingTarget;  // the real name of the file being built
  static void RemoveStrayBuildFiles(const QString& name);
  void CreateServerDataBase();
  void RunSchema();
  void RollbackSchema();
  enum class TFoundSchema { Empty, Ours, Other };
  TFoundSchema FoundSchema(QStringList& names);
  void BuildFoundServerDataBase();
  bool DropOnAbandon = true;  // false for a database found on the server
  std::unique_ptr<TIBTransaction> StartLockTransaction;
  std::unique_ptr<TIBSQL> StartLock;
  void LockStart();
};
