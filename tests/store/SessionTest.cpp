/*
 * Runs a database session wrapper against a real database file that the suite creates once in a
 * temporary folder. SetUpTestSuite creates the T_ROWS table. Each test then gets a fresh session
 * whose log lines are collected in Log, which is connected and has T_ROWS emptied, and TearDown
 * destroys that session. The tests cover reading fields through the shared query cursor and
 * through separate datasets, when the query, update and direct transactions commit or stay open,
 * error texts, parameter markers, blob and Windows-1251 round trips, and the exact log lines. A
 * second connection from Other shows what has really been committed.
 */
#include <gtest/gtest.h>

#include <QBuffer>

#include "StoreTestDb.h"
#include "TestSupport.h"
#include "platform/uCodec.h"

namespace {

// One database for the whole suite; every test works on its own scratch rows.
class Session : public ::testing::Test {
 protected:
  // Runs once before any SetUp connects, so the folder and the table exist for every test. The
  // connection used to create the table lives only inside this function.
  static void SetUpTestSuite() {
    Folder = new TTempFolder;
    auto db = OpenLocal(File());
    db->ExecDirect(
        "CREATE TABLE T_ROWS (ID INTEGER NOT NULL, C CHAR(6), V VARCHAR(60), N NUMERIC(9,2), F DOUBLE PRECISION, "
        "D DATE, B BLOB SUB_TYPE 1, BB BLOB SUB_TYPE 0)");
  }
  // Runs after the last test, when each test's TearDown has already released its session. After
  // this, File must not be called, because Folder is null.
  static void TearDownTestSuite() {
    delete Folder;
    Folder = nullptr;
  }
  // Every connection in the suite, the fixture's own and those from Other, opens this one path.
  static QString File() { return Folder->File("TALVEXDB.FDB"); }

  // The log callback is set before Connect so that every line the session logs lands in Log. The
  // DELETE goes through UpdateSQL, which commits on success, so rows left by the previous test are
  // gone for good.
  void SetUp() override {
    Db = NewSession(File());
    // The lambda captures this, which stays valid because Db never outlives the fixture object.
    Db->OnLogLine = [this](const QString& text) { Log << text; };
    Db->Connect();
    Db->UpdateSQL("DELETE FROM T_ROWS");
  }
  // Destroying the session ends it. CloseQueryAndDestructionCommit relies on this step committing
  // pending work.
  void TearDown() override { Db.reset(); }

  // A second, independent connection (another program's view of the file).
  static std::unique_ptr<T_IBDataBase> Other() {
    // This connection shares no transaction with Db, so it sees only what Db has committed.
    auto db = NewSession(File());
    db->Connect();
    return db;
  }
  // The count runs on the given session's shared query, which is then closed, and closing commits
  // that read. Each call therefore sees a fresh snapshot. The where text is pasted into the SQL
  // unquoted.
  static int CountRows(T_IBDataBase& db, const QString& where = "1=1") {
    db.DoQuery("SELECT COUNT(*) AS N FROM T_ROWS WHERE " + where);
    const int n = db.FieldAsInteger("N");
    db.CloseQuery();
    return n;
  }

  // Owned by the suite: created in SetUpTestSuite and deleted in TearDownTestSuite.
  static TTempFolder* Folder;
  // A new session for each test, owned by the fixture.
  std::unique_ptr<T_IBDataBase> Db;
  // Every line from OnLogLine, in the order it was logged. Tests clear it when they compare the
  // whole list.
  QStringList Log;
};

TTempFolder* Session::Folder = nullptr;

}  // namespace

// In dialect 1 a double-quoted token is a string literal, not a quoted identifier, so
// "is_class_of" and "01.09.2017" are both text. Single and double quotes mix freely in the same
// WHERE. The date reads day.month.year, so 01.09.2017 is 1 September 2017, which also passes
// D>'31.08.2017'.
TEST_F(Session, DialectOneTakesDoubleQuotedLiterals) {
  EXPECT_EQ(Db->Database->Dialect(), 1u);
  Db->UpdateSQL("INSERT INTO T_ROWS (ID, V, D) VALUES (1, \"is_class_of\", \"01.09.2017\");");
  Db->DoQuery("SELECT ID, V, D FROM T_ROWS WHERE V=\"is_class_of\" and D<=\"01.09.2017\" and D>'31.08.2017'");
  ASSERT_FALSE(Db->Eof());
  EXPECT_EQ(Db->FieldAsInteger("ID"), 1);
  EXPECT_EQ(Db->FieldAsString("V"), "is_class_of");
  EXPECT_EQ(Db->FieldAsDateTime("D"), ToDateTime(QDate(2017, 9, 1)));
  // Only one row matches, so one Next reaches Eof.
  Db->Next();
  EXPECT_TRUE(Db->Eof());
}

// FieldAsString drops trailing blanks from CHAR and VARCHAR alike but keeps leading ones.
// FieldAsText returns the CHAR(6) padding. For example, 'abc' is stored as "abc" plus three blanks
// and reads back as "abc", and '   ' becomes six blanks, which trims to "".
TEST_F(Session, FieldAsStringTrimsTrailingBlanksOnly) {
  Db->UpdateSQL("INSERT INTO T_ROWS (ID, C, V) VALUES (1, 'abc', 'abc   ')");
  Db->UpdateSQL("INSERT INTO T_ROWS (ID, C, V) VALUES (2, '   ', '   ')");
  Db->UpdateSQL("INSERT INTO T_ROWS (ID, C, V) VALUES (3, NULL, NULL)");
  Db->UpdateSQL("INSERT INTO T_ROWS (ID, C, V) VALUES (4, '  x', '  x ')");
  const struct {
    int id;
    const char* trimmed;
    const char* charText;  // FieldAsText of the CHAR(6) column: no trimming
  } cases[] = {{1, "abc", "abc   "}, {2, "", "      "}, {3, "", ""}, {4, "  x", "  x   "}};
  for (const auto& c : cases) {
    Db->DoQuery("SELECT C, V FROM T_ROWS WHERE ID=" + QString::number(c.id));
    EXPECT_EQ(Db->FieldAsString("C"), c.trimmed) << c.id;
    EXPECT_EQ(Db->FieldAsString("V"), c.trimmed) << c.id;
    EXPECT_EQ(Db->FieldAsText("C"), c.charText) << c.id;
  }
}

// When there is no current row, each typed reader returns its empty value (0, "", 0.0, false, a
// null variant) instead of throwing. Only an unknown column name raises EDBError.
TEST_F(Session, EmptyResultReadsAsNullValues) {
  Db->DoQuery("SELECT ID, V, F, D FROM T_ROWS WHERE ID=-1");
  EXPECT_TRUE(Db->Eof());
  EXPECT_EQ(Db->FieldAsInteger("ID"), 0);
  EXPECT_EQ(Db->FieldAsString("V"), "");
  EXPECT_EQ(Db->FieldAsFloat("F"), 0.0);
  EXPECT_EQ(Db->FieldAsDateTime("D"), 0.0);
  EXPECT_FALSE(Db->FieldAsBoolean("ID"));
  EXPECT_TRUE(Db->FieldAsVariant("V").isNull());
  EXPECT_THROW(Db->FieldAsInteger("NO_SUCH_COLUMN"), EDBError);
}

TEST_F(Session, NullAndTypedValues) {
  Db->UpdateSQL("INSERT INTO T_ROWS (ID, V, N, F, D) VALUES (1, '42', 2.5, 0.125, '24.09.2015 10:05:00')");
  Db->UpdateSQL("INSERT INTO T_ROWS (ID) VALUES (2)");
  Db->DoQuery("SELECT ID, V, N, F, D FROM T_ROWS ORDER BY ID");
  EXPECT_EQ(Db->FieldAsInteger("v"), 42);  // column names match in any letter case
  EXPECT_EQ(Db->FieldAsFloat("N"), 2.5);
  EXPECT_EQ(Db->FieldAsString("N"), "2,5");
  EXPECT_EQ(Db->FieldAsFloat("F"), 0.125);
  EXPECT_EQ(FromDateTime(Db->FieldAsDateTime("D")), QDateTime(QDate(2015, 9, 24), QTime(10, 5)));
  EXPECT_EQ(Db->FieldAsString("D"), "24.09.2015 10:05:00");
  // ID is 1 on this row, which reads as true.
  EXPECT_TRUE(Db->FieldAsBoolean("ID"));
  // Row 2 set only ID, so every other column is NULL and each reader must give its empty value.
  Db->Next();
  for (const char* column : {"V", "N", "F", "D"}) {
    EXPECT_TRUE(Db->FieldAsVariant(column).isNull()) << column;
    EXPECT_EQ(Db->FieldAsInteger(column), 0) << column;
    EXPECT_EQ(Db->FieldAsFloat(column), 0.0) << column;
    EXPECT_EQ(Db->FieldAsString(column), "") << column;
    EXPECT_FALSE(Db->FieldAsBoolean(column)) << column;
  }
  Db->UpdateSQL("INSERT INTO T_ROWS (ID, V) VALUES (3, 'abc')");
  Db->DoQuery("SELECT V FROM T_ROWS WHERE ID=3");
  // Unlike NULL, text that is not a number makes FieldAsInteger throw.
  EXPECT_THROW(Db->FieldAsInteger("V"), EDBError);
}

// The DoQuery leaves an open read, which PrepareQuery replaces with a prepared but unopened
// statement. Until OpenQuery runs there is no row and no column list, so Eof is true and field
// access throws.
TEST_F(Session, PrepareQueryCommitsAndOpenQueryReads) {
  Db->UpdateSQL("INSERT INTO T_ROWS (ID, V) VALUES (1, 'one')");
  Db->DoQuery("SELECT V FROM T_ROWS");
  Db->PrepareQuery("SELECT ID, V FROM T_ROWS WHERE ID=1");
  EXPECT_TRUE(Db->Eof());
  EXPECT_THROW(Db->FieldAsString("V"), EDBError);  // prepared, not open: no columns yet
  Db->OpenQuery();
  ASSERT_FALSE(Db->Eof());
  EXPECT_EQ(Db->FieldAsString("V"), "one");
}

TEST_F(Session, FirstReturnsToTheFirstRow) {
  for (int id = 1; id <= 3; ++id) Db->UpdateSQL("INSERT INTO T_ROWS (ID) VALUES (" + QString::number(id) + ")");
  Db->DoQuery("SELECT ID FROM T_ROWS ORDER BY ID");
  QList<int> seen;
  for (; !Db->Eof(); Db->Next()) seen << Db->FieldAsInteger("ID");
  EXPECT_EQ(seen, QList<int>({1, 2, 3}));
  // First rewinds the shared cursor after it has run to Eof, so ID is 1 again.
  Db->First();
  EXPECT_FALSE(Db->Eof());
  EXPECT_EQ(Db->FieldAsInteger("ID"), 1);
}

// The first DoQuery's transaction holds a snapshot. The other connection commits a row, and it is
// destroyed when its block ends. GetData reads in that same transaction and so still counts 0.
TEST_F(Session, DoQueryCommitsThePreviousRead) {
  Db->DoQuery("SELECT COUNT(*) AS N FROM T_ROWS");
  EXPECT_EQ(Db->FieldAsInteger("N"), 0);
  {
    auto other = Other();
    other->UpdateSQL("INSERT INTO T_ROWS (ID) VALUES (1)");
  }
  // Still the first read's snapshot: a dataset in the same transaction misses the new row.
  auto sameSnapshot = Db->GetData("SELECT COUNT(*) AS N FROM T_ROWS");
  ASSERT_NE(sameSnapshot, nullptr);
  EXPECT_EQ(Db->FieldAsInteger("N", sameSnapshot.get()), 0);
  // The next DoQuery commits that transaction and reads in a new one.
  Db->DoQuery("SELECT COUNT(*) AS N FROM T_ROWS");
  EXPECT_EQ(Db->FieldAsInteger("N"), 1);
  EXPECT_TRUE(sameSnapshot->Eof());  // the commit closed the dataset
  EXPECT_THROW(Db->FieldAsInteger("N", sameSnapshot.get()), EDBError);
}

// A NOT NULL violation throws EDBError whose text names the column, and the update transaction is
// rolled back. The next UpdateSQL starts clean and commits, so the other connection counts exactly
// 1 row, the one with ID=5.
TEST_F(Session, FailedUpdateThenSuccessfulOneCommits) {
  try {
    Db->UpdateSQL("INSERT INTO T_ROWS (ID, V) VALUES (NULL, 'no id')");
    FAIL() << "no error";
  } catch (const EDBError& e) {
    EXPECT_TRUE(e.Text.contains("ID")) << e.Text.toStdString();
  }
  EXPECT_FALSE(Db->UpdateTransaction->InTransaction());  // the failed write was rolled back whole
  Db->UpdateSQL("INSERT INTO T_ROWS (ID, V) VALUES (5, 'ok')");
  EXPECT_FALSE(Db->UpdateTransaction->InTransaction());
  auto other = Other();
  EXPECT_EQ(CountRows(*other), 1);
  EXPECT_EQ(CountRows(*other, "ID=5"), 1);
}

// Errors from both DoQuery and UpdateSQL carry the engine's message text. For the syntax error,
// Codes also holds at least one status code.
TEST_F(Session, SyntaxErrorCarriesTheEngineText) {
  try {
    Db->DoQuery("SELECT FROM WHERE");
    FAIL() << "no error";
  } catch (const EDBError& e) {
    EXPECT_TRUE(e.Text.contains("Token unknown")) << e.Text.toStdString();
    EXPECT_FALSE(e.Codes.empty());
  }
  try {
    Db->UpdateSQL("UPDATE T_ROWZ SET ID=1");
    FAIL() << "no error";
  } catch (const EDBError& e) {
    EXPECT_TRUE(e.Text.contains("T_ROWZ")) << e.Text.toStdString();
  }
}

// GetData does not throw on an unknown table. It logs the call line and then an error line, and
// returns null. Log is cleared first so that only these two lines are compared.
TEST_F(Session, GetDataOnMisspeltTableGivesNone) {
  Log.clear();
  std::unique_ptr<TUDataSet> ds;
  EXPECT_NO_THROW(ds = Db->GetData("SELECT ID FROM T_ROWZ"));
  EXPECT_EQ(ds, nullptr);
  EXPECT_EQ(Log, QStringList({"GetData ( SELECT ID FROM T_ROWZ )", "ERROR! Не удалось получить данные"}));
}

// GetData opens its own dataset, and the dataset pointer is passed to FieldAsString. The shared
// query stays on its ID=2 row throughout.
TEST_F(Session, GetDataReadsBesideTheSharedQuery) {
  for (int id = 1; id <= 3; ++id)
    Db->UpdateSQL("INSERT INTO T_ROWS (ID, V) VALUES (" + QString::number(id) + ", 'r" + QString::number(id) + "')");
  Db->DoQuery("SELECT ID FROM T_ROWS WHERE ID=2");
  auto ds = Db->GetData("SELECT ID, V FROM T_ROWS ORDER BY ID");
  ASSERT_NE(ds, nullptr);
  QStringList values;
  for (ds->First(); !ds->Eof(); ds->Next()) values << Db->FieldAsString("V", ds.get());
  EXPECT_EQ(values, QStringList({"r1", "r2", "r3"}));
  EXPECT_EQ(Db->FieldAsInteger("ID"), 2);  // the shared query is untouched
  EXPECT_TRUE(Log.contains("GetData ( SELECT ID, V FROM T_ROWS ORDER BY ID )"));
}

// ExecDirect sends the text as written. Colons inside a literal and in the procedure body (:A) are
// not parameter markers. P_NEXT(41) yields 41 + 1 = 42 through SUSPEND, so it can be selected
// from.
TEST_F(Session, ExecDirectTakesAColonAsText) {
  Db->ExecDirect("INSERT INTO T_ROWS (ID, V) VALUES (7, 'time 10:05 :param1')");
  Db->ExecDirect("CREATE OR ALTER PROCEDURE P_NEXT (A INTEGER) RETURNS (B INTEGER) AS BEGIN B = :A + 1; SUSPEND; END");
  Db->DoQuery("SELECT V FROM T_ROWS WHERE ID=7");
  EXPECT_EQ(Db->FieldAsString("V"), "time 10:05 :param1");
  Db->DoQuery("SELECT B FROM P_NEXT(41)");
  EXPECT_EQ(Db->FieldAsInteger("B"), 42);
  // After a successful direct statement its transaction is already closed.
  EXPECT_FALSE(Db->DirectTransaction->InTransaction());
  // A failed direct statement leaves its transaction for CommitDirect.
  EXPECT_THROW(Db->ExecDirect("CREATE TABLE T_ROWS (ID INTEGER)"), EDBError);
  EXPECT_TRUE(Db->DirectTransaction->InTransaction());
  Db->CommitDirect();
  EXPECT_FALSE(Db->DirectTransaction->InTransaction());
}

// P_TWICE has no SUSPEND, yet EXECUTE PROCEDURE through DoQuery returns its outputs as one row: 21
// * 2 = 42. Next reaches Eof, and First brings the row back.
TEST_F(Session, DoQueryOnAnExecutedProcedureGivesItsOneRow) {
  Db->ExecDirect("CREATE OR ALTER PROCEDURE P_TWICE (A INTEGER) RETURNS (B INTEGER) AS BEGIN B = :A * 2; END");
  Db->DoQuery("EXECUTE PROCEDURE P_TWICE(21)");
  ASSERT_FALSE(Db->Eof());
  EXPECT_EQ(Db->FieldAsInteger("B"), 42);
  Db->Next();
  EXPECT_TRUE(Db->Eof());
  Db->First();
  EXPECT_EQ(Db->FieldAsInteger("B"), 42);
}

// UpdateSQL parses markers. The colon inside 'at 10:05' is text, while :unset outside a literal is
// a marker that never gets a value, so N is stored as NULL.
TEST_F(Session, UpdateSqlTakesAColonOutsideLiteralsAsAnUnsetParameter) {
  Db->UpdateSQL("INSERT INTO T_ROWS (ID, V, N) VALUES (8, 'at 10:05', :unset)");
  Db->DoQuery("SELECT V, N FROM T_ROWS WHERE ID=8");
  EXPECT_EQ(Db->FieldAsString("V"), "at 10:05");
  EXPECT_TRUE(Db->FieldAsVariant("N").isNull());
}

// PrepareUpdate turns :param1 and :param2 into indexes 0 and 1. The text blob gets 4000 Cyrillic
// lines with both quote kinds and CRLF endings, and the binary blob gets bytes that include zeros.
// ExecPrepared commits, and it logs under UpdateSQL with the original marker text.
TEST_F(Session, BlobParameterRoundTrip) {
  QString text;
  for (int i = 0; i < 4000; ++i) text += QStringLiteral("Строка %1: «ёлка» 'кавычки' \"двойные\"\r\n").arg(i);
  Db->PrepareUpdate("INSERT INTO T_ROWS (ID, B, BB) VALUES (9, :param1, :param2)");
  Db->SetUpdateParam(0, text);
  // The explicit length keeps the embedded zero bytes that a plain C string would cut off.
  const QByteArray binary("\x00\x01\xff zero inside\x00", 17);
  Db->SetUpdateParam(1, binary);
  Db->ExecPrepared();
  EXPECT_FALSE(Db->UpdateTransaction->InTransaction());
  EXPECT_TRUE(Log.contains("UpdateSQL ( INSERT INTO T_ROWS (ID, B, BB) VALUES (9, :param1, :param2) )"));

  auto other = Other();
  other->DoQuery("SELECT ID, B, BB FROM T_ROWS WHERE ID=9");
  EXPECT_EQ(other->FieldAsText("B"), text);
  // The raw stream of the text blob holds Windows-1251 bytes, while FieldAsText decodes them back
  // to the original string.
  auto stream = other->FieldAsBlobStream("B");
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(stream->readAll(), Win1251Encode(text));
  auto binaryStream = other->FieldAsBlobStream("BB");
  ASSERT_NE(binaryStream, nullptr);
  EXPECT_EQ(binaryStream->readAll(), binary);
  // A column that is not a blob gives no stream.
  EXPECT_EQ(other->FieldAsBlobStream("ID"), nullptr);
  EXPECT_THROW(Db->SetUpdateParam(0, 1), EDBError);  // the statement ran; no parameters now
}

// Text travels through the connection's Windows-1251 character set. OCTET_LENGTH therefore equals
// the character count, and the server's UPPER matches QString::toUpper, including for Ё and ё.
TEST_F(Session, CyrillicTextTravelsAsWindows1251) {
  const QString name = QStringLiteral("Ёжиков Пётр «№5»");
  Db->UpdateSQL("INSERT INTO T_ROWS (ID, V) VALUES (10, '" + name + "')");
  Db->DoQuery("SELECT V, OCTET_LENGTH(V) AS BYTES, UPPER(V) AS U FROM T_ROWS WHERE V='" + name + "'");
  ASSERT_FALSE(Db->Eof());
  EXPECT_EQ(Db->FieldAsString("V"), name);
  EXPECT_EQ(Db->FieldAsInteger("BYTES"), name.size());  // one byte per character
  EXPECT_EQ(Db->FieldAsString("U"), name.toUpper());
}

// DoQuery and PrepareQuery both log as "DoQuery ( sql )", while OpenQuery adds no line. Disconnect
// logs a closing line and leaves the session disconnected.
TEST_F(Session, LogLinesOfTheOperations) {
  Log.clear();
  Db->DoQuery("SELECT ID FROM T_ROWS");
  Db->PrepareQuery("SELECT V FROM T_ROWS");
  Db->OpenQuery();
  EXPECT_TRUE(Db->Eof());
  Db->UpdateSQL("DELETE FROM T_ROWS WHERE ID=1");
  Db->Disconnect();
  EXPECT_EQ(Log, QStringList({"DoQuery ( SELECT ID FROM T_ROWS )", "DoQuery ( SELECT V FROM T_ROWS )",
                              "UpdateSQL ( DELETE FROM T_ROWS WHERE ID=1 )", "Сеанс завершен"}));
  EXPECT_FALSE(Db->Connected());
}

// CloseQuery commits the query transaction.
TEST_F(Session, CloseQueryAndDestructionCommit) {
  Db->DoQuery("SELECT ID FROM T_ROWS");
  EXPECT_TRUE(Db->QueryTransaction->InTransaction());
  Db->CloseQuery();
  EXPECT_FALSE(Db->QueryTransaction->InTransaction());
  // A failed statement leaves its transaction open; the session's end commits
  // the rest of it without losing the connection.
  Db->UpdateSQL("INSERT INTO T_ROWS (ID) VALUES (11)");
  EXPECT_THROW(Db->UpdateSQL("INSERT INTO T_ROWS (ID) VALUES (NULL)"), EDBError);
  Db.reset();
  auto other = Other();
  EXPECT_EQ(CountRows(*other, "ID=11"), 1);
}

// Connecting to a missing file throws with the path in the text, leaves the session disconnected
// and creates no file.
TEST_F(Session, ConnectFailureCarriesTheEngineText) {
  auto db = NewSession(Folder->File("missing.fdb"));
  try {
    db->Connect();
    FAIL() << "no error";
  } catch (const EDBError& e) {
    EXPECT_TRUE(e.Text.contains("missing.fdb")) << e.Text.toStdString();
  }
  EXPECT_FALSE(db->Connected());
  EXPECT_FALSE(QFile::exists(Folder->File("missing.fdb")));
}
