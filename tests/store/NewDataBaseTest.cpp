/*
 * Tests the database session T_IBDataBase on its own, without the domain store. OpenLocal and
 * NewSession give sessions on a file in a temporary folder, and ConnectOrCreate opens an existing
 * file or builds a new one from its schema resource. Queries share one cursor: DoQuery opens it,
 * the FieldAs readers take the current row, Next and Eof walk it, and CloseQuery ends it. The
 * helpers here use CloseQuery to commit a NEW_OBJECT call. The tests cover the new file's schema,
 * settings and permissions, history-keeping in the attribute procedures, and the errors for
 * damaged, held, leftover and unwritable files.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include "StoreTestDb.h"
#include "TestSupport.h"
#include "platform/uAppGlobals.h"
#include "platform/uDateTime.h"
#include "store/uDefaultDataBase.h"

namespace {

// Runs a query with a single integer column N and returns the first row's value. It closes the
// query so the shared cursor is free for the next call.
int IntOf(T_IBDataBase& db, const QString& sql) {
  db.DoQuery(sql);
  const int n = db.FieldAsInteger("N");
  db.CloseQuery();
  return n;
}

// The store's object creation: NEW_OBJECT read through the shared query, committed by CloseQuery.
int NewObject(T_IBDataBase& db, const QString& cls, const QString& name) {
  db.DoQuery("SELECT ID FROM NEW_OBJECT('" + cls + "','" + name + "');");
  // Gives -1 when the procedure returns no row, otherwise the new object's ID.
  const int id = db.Eof() ? -1 : db.FieldAsInteger("ID");
  db.CloseQuery();
  return id;
}

}  // namespace

// A missing file is created with dialect 1, the WIN1251 character set, exactly these eight tables
// and six procedures, and forced writes on.
TEST(NewDataBase, CreatedWithTheSchemaWhenMissing) {
  TTempFolder folder;
  const QString file = folder.File("TALVEXDB.FDB");
  auto db = OpenLocal(file);
  EXPECT_TRUE(QFile::exists(file));
  EXPECT_EQ(db->Database->Dialect(), 1u);
  db->DoQuery("SELECT RDB$CHARACTER_SET_NAME AS CS FROM RDB$DATABASE");
  EXPECT_EQ(db->FieldAsString("CS"), "WIN1251");
  QStringList tables;
  db->DoQuery("SELECT RDB$RELATION_NAME AS NAME FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG=0 ORDER BY 1");
  for (; !db->Eof(); db->Next()) tables << db->FieldAsString("NAME");
  EXPECT_EQ(tables, QStringList({"TB_INDICATORS", "TB_OATTRS_BLOB", "TB_OATTRS_DATE", "TB_OATTRS_FLOAT",
                                 "TB_OATTRS_INT", "TB_OATTRS_STR", "TB_OBJECTS", "TB_RELATIONS"}));
  QStringList procedures;
  db->DoQuery("SELECT RDB$PROCEDURE_NAME AS NAME FROM RDB$PROCEDURES ORDER BY 1");
  for (; !db->Eof(); db->Next()) procedures << db->FieldAsString("NAME");
  EXPECT_EQ(procedures, QStringList({"NEW_OBJECT", "SET_ATTR_BLOB", "SET_ATTR_DATE", "SET_ATTR_FLOAT", "SET_ATTR_INT",
                                     "SET_ATTR_STR"}));
  db->DoQuery("SELECT MON$FORCED_WRITES AS N FROM MON$DATABASE");
  EXPECT_EQ(db->FieldAsInteger("N"), 1);
  // Only the database file is left in the folder, so creation leaves no temporary or side file
  // behind.
  EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files), QStringList({"TALVEXDB.FDB"}));
  // The environment table is the store's to create.
  EXPECT_THROW(db->DoQuery("SELECT VARVALUE FROM ST_ENVIRONMENT WHERE VARNAME='dbversion'"), EDBError);
}

TEST(NewDataBase, DefaultSettingsGiveTheLocalFileInTheProgramFolder) {
  TTempFolder folder;
  App().AppDir = folder.Path();
  TDBParams params(App().AppDir + "DBSettings.ini");  // no such file
  // Keeps the params from being written back when they are released.
  params.SaveOnDestroy = false;
  const TDBConnection c = DBConnectionOf(params);
  T_IBDataBase db;
  db.Database->DatabaseName = c.DatabaseName;
  db.Database->Params = c.Params;
  db.ConnectOrCreate(c.Local);
  // The globals are reset right after connecting, so the changed AppDir does not reach later
  // tests.
  ResetAppGlobals();
  EXPECT_TRUE(db.Connected());
  EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files), QStringList({"TALVEXDB.FDB"}));
  db.DoQuery(
      "SELECT CURRENT_USER AS U, C.RDB$CHARACTER_SET_NAME AS CS FROM MON$ATTACHMENTS A JOIN RDB$CHARACTER_SETS C "
      "ON C.RDB$CHARACTER_SET_ID = A.MON$CHARACTER_SET_ID WHERE A.MON$ATTACHMENT_ID = CURRENT_CONNECTION");
  EXPECT_EQ(db.FieldAsString("U"), "SYSDBA");
  EXPECT_EQ(db.FieldAsString("CS"), "WIN1251");
}

// Opening an existing file reuses it: the object created by the first session is still there.
TEST(NewDataBase, ExistingFileIsOpenedNotRecreated) {
  TTempFolder folder;
  const QString file = folder.File("TALVEXDB.FDB");
  // The first session is a temporary that lives only for this full expression, so it is released
  // before the file is opened again.
  const int id = NewObject(*OpenLocal(file), "objects.EduObject", "scid_1001");
  auto db = OpenLocal(file);
  EXPECT_EQ(IntOf(*db, "SELECT COUNT(*) AS N FROM TB_OBJECTS WHERE ID=" + QString::number(id)), 1);
}

// The school's data are for its operator alone: a new file, and one that an
// older version left readable to others, are made 0600.
TEST(NewDataBase, FileReadableByItsOwnerOnly) {
  TTempFolder folder;
  const QString file = folder.File("TALVEXDB.FDB");
  const auto mode = [&file] { return QFile::permissions(file) & 0x7777; };
  // Qt keeps owner and user flags apart, so owner-only read and write means both pairs are set and
  // nothing for group or others.
  const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
  OpenLocal(file);
  EXPECT_EQ(mode(), ownerOnly);
  // The file is opened up to group and others before a second OpenLocal, which must narrow it
  // back.
  QFile::setPermissions(file, ownerOnly | QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther);
  OpenLocal(file);
  EXPECT_EQ(mode(), ownerOnly);
}

// NEW_OBJECT gives each new object a larger ID than the last one, and its rows are committed and
// visible to another session.
TEST(NewDataBase, NewObjectGivesIncreasingIdentifiers) {
  TTempFolder folder;
  auto db = OpenLocal(folder.File("TALVEXDB.FDB"));
  const int first = NewObject(*db, "objects.EduClass", "Класс 1А");
  const int second = NewObject(*db, "objects.EduClass", "Класс 1Б");
  const int third = NewObject(*db, "objects.EduStudent", "{6F9619FF-8B86-D011-B42D-00CF4FC964FF}");
  EXPECT_GT(first, 0);
  EXPECT_GT(second, first);
  EXPECT_GT(third, second);
  // Committed by CloseQuery, active, with class and name as given.
  auto other = OpenLocal(folder.File("TALVEXDB.FDB"));
  // An active object has DISABLED equal to the 01.01.1900 marker.
  other->DoQuery("SELECT ID,IDNAME FROM TB_OBJECTS WHERE CLASS='objects.EduClass' and (DISABLED=\"01.01.1900\");");
  QStringList names;
  for (; !other->Eof(); other->Next()) names << other->FieldAsString("IDNAME");
  EXPECT_EQ(names, QStringList({"Класс 1А", "Класс 1Б"}));
}

TEST(NewDataBase, SetAttrKeepsOneCurrentRowAndTheHistory) {
  TTempFolder folder;
  auto db = OpenLocal(folder.File("TALVEXDB.FDB"));
  const int id = NewObject(*db, "objects.EduStudent", "pupil");
  const QString sid = QString::number(id);
  // first and second are literals as written into the statement; firstRead and secondRead are what
  // FieldAsString returns, e.g. the float " 2.50000000000000E+0000" reads back as 2,5.
  const struct {
    const char* procedure;
    const char* table;
    const char* first;  // the value as the store writes it into the statement
    const char* second;
    const char* firstRead;  // FieldAsString of AVALUE
    const char* secondRead;
  } cases[] = {
      {"SET_ATTR_STR", "tb_oattrs_STR", "'Иванов'", "'Иванов-Петров'", "Иванов", "Иванов-Петров"},
      {"SET_ATTR_INT", "tb_oattrs_INT", "3", "4", "3", "4"},
      {"SET_ATTR_FLOAT", "tb_oattrs_FLOAT", " 2.50000000000000E+0000", " 2.75000000000000E+0000", "2,5", "2,75"},
      {"SET_ATTR_DATE", "tb_oattrs_DATE", "'01.09.2017'", "'31.05.2018'", "01.09.2017", "31.05.2018"},
      {"SET_ATTR_BLOB", "tb_oattrs_BLOB", "'первый текст'", "'второй текст'", "первый текст", "второй текст"},
  };
  for (const auto& c : cases) {
    const QString table = c.table;
    // Each call is built as execute procedure NAME(id,'attr',value); with the value closing the
    // argument list.
    const QString set = QString("execute procedure %1(%2,'attr',").arg(c.procedure, sid);
    const QString rows = "SELECT COUNT(*) AS N FROM " + table + " WHERE OBJECT_ID=" + sid + " AND ATRNAME='attr'";
    const QString current = "SELECT OBJECT_ID,ATRNAME,AVALUE FROM " + table + " WHERE (OBJECT_ID in (" + sid +
                            ")) AND (ATRNAME in ('attr')) and (UPDATEDATE='01.01.1900') ORDER by object_id;";
    db->UpdateSQL(set + c.first + ");");
    EXPECT_EQ(IntOf(*db, rows), 1) << c.procedure;
    db->UpdateSQL(set + c.first + ");");
    EXPECT_EQ(IntOf(*db, rows), 1) << c.procedure << ": the same value writes nothing";
    db->UpdateSQL(set + c.second + ");");
    EXPECT_EQ(IntOf(*db, rows), 2) << c.procedure;
    // Only rows with the 01.01.1900 marker are current; exactly one must come back, holding the
    // second value.
    db->DoQuery(current);
    ASSERT_FALSE(db->Eof()) << c.procedure;
    EXPECT_EQ(db->FieldAsString("AVALUE"), c.secondRead) << c.procedure;
    db->Next();
    EXPECT_TRUE(db->Eof()) << c.procedure << ": one current row";
    // The replaced row holds the first value and a real UPDATEDATE later than 01.01.2000 instead
    // of the marker.
    db->DoQuery("SELECT AVALUE, UPDATEDATE FROM " + table + " WHERE OBJECT_ID=" + sid +
                " AND ATRNAME='attr' AND UPDATEDATE>'01.01.1900'");
    ASSERT_FALSE(db->Eof()) << c.procedure;
    EXPECT_EQ(db->FieldAsString("AVALUE"), c.firstRead) << c.procedure;
    EXPECT_GT(db->FieldAsDateTime("UPDATEDATE"), ToDateTime(QDate(2000, 1, 1))) << c.procedure;
    db->CloseQuery();
  }
}

// A blob bound as a parameter is stored whole, with its XML header, quotes and \n\r break, and a
// second identical call adds no row.
TEST(NewDataBase, BlobAttributeAsParameter) {
  TTempFolder folder;
  auto db = OpenLocal(folder.File("TALVEXDB.FDB"));
  const QString sid = QString::number(NewObject(*db, "objects.EduObject", "scid_7"));
  const QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n\r<a t='школа'/>");
  for (int round = 0; round < 2; ++round) {  // the second time writes nothing
    // The statement is prepared and its parameter bound again in each round; index 0 is the
    // :param1 placeholder.
    db->PrepareUpdate("execute procedure SET_ATTR_BLOB(" + sid + ",'doc',:param1);");
    db->SetUpdateParam(0, xml);
    db->ExecPrepared();
  }
  db->DoQuery("SELECT AVALUE FROM tb_oattrs_BLOB WHERE OBJECT_ID=" + sid + " and (UPDATEDATE='01.01.1900')");
  EXPECT_EQ(db->FieldAsText("AVALUE"), xml);
  db->Next();
  EXPECT_TRUE(db->Eof());
  EXPECT_EQ(IntOf(*db, "SELECT COUNT(*) AS N FROM tb_oattrs_BLOB WHERE OBJECT_ID=" + sid), 1);
}

// A file that is not a usable database fails with an EDBError, either at connect or at the first
// query. The error names the file, asks for a restore from a backup and carries the engine's
// message on a later line. The file's bytes stay exactly as they were, even when it is empty.
TEST(NewDataBase, FileThatIsNotADatabaseIsLeftAlone) {
  QByteArray database;  // a sound database file, to damage
  {
    TTempFolder folder;
    // A real database is made once and read into memory; the damaged copies are cut from it.
    OpenLocal(folder.File("SOUND.FDB"))->Disconnect();
    database = ReadFileBytes(folder.File("SOUND.FDB"));
  }
  // The cut-short copy keeps a third of more than 64 KB, which is still more than the 8192-byte
  // header-only case.
  ASSERT_GT(database.size(), 64 * 1024);
  QByteArray zeroed = database;
  // Everything after the first 8192 bytes is zeroed.
  for (qsizetype i = 8192; i < zeroed.size(); ++i) zeroed[i] = 0;
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"short text", "this is not a database\n"},        {"empty file", QByteArray()},
      {"64 KB of text", QByteArray(65536, 'x')},         {"header page only", database.left(8192)},
      {"cut short", database.left(database.size() / 3)}, {"pages zeroed", zeroed},
  };
  for (const auto& c : cases) {
    TTempFolder folder;
    const QString file = folder.File("TALVEXDB.FDB");
    WriteFileBytes(file, c.bytes);
    // NewSession gives an unconnected session, so the failure happens inside the try.
    auto db = NewSession(file);
    try {
      db->ConnectOrCreate(true);
      db->DoQuery("SELECT COUNT(*) AS N FROM TB_INDICATORS");
      ADD_FAILURE() << c.name << ": no error";
    } catch (const EDBError& e) {
      EXPECT_TRUE(e.Text.startsWith("Файл \"" + file + "\" не является базой данных программы или повреждён."))
          << c.name << ": " << e.Text.toStdString();
      EXPECT_TRUE(e.Text.contains("Восстановите базу данных из резервной копии")) << c.name;
      // Splitting on \n\r must give more than one part, so the engine's text follows the first
      // line.
      EXPECT_GT(e.Text.split("\n\r").size(), 1) << c.name << ": the engine's text as a detail line";
    }
    // The session is released before the bytes are compared.
    db.reset();
    EXPECT_EQ(ReadFileBytes(file), c.bytes) << c.name;
  }
}

// A file held by another process gives an EDBError saying it is in use, and the session stays
// unconnected. Once that process ends, the same session connects and sees the earlier data.
TEST(NewDataBase, FileHeldByAnotherProcess) {
  TTempFolder folder;
  const QString file = folder.File("TALVEXDB.FDB");
  const int id = NewObject(*OpenLocal(file), "objects.EduObject", "scid_held");
  QProcess holder;
  // The helper program gets the file and must print ready within 20 seconds before the attempt is
  // made.
  holder.start(DB_HOLDER_EXE, {file});
  ASSERT_TRUE(holder.waitForReadyRead(20000));
  ASSERT_EQ(holder.readLine().trimmed(), "ready");

  auto db = NewSession(file);
  try {
    db->ConnectOrCreate(true);
    ADD_FAILURE() << "no error";
  } catch (const EDBError& e) {
    EXPECT_TRUE(e.Text.startsWith("Файл базы данных \"" + file + "\" занят другой программой")) << e.Text.toStdString();
  }
  EXPECT_FALSE(db->Connected());

  // Once the other program is gone the same file opens with its data.
  holder.closeWriteChannel();
  // The helper is expected to end once its input is closed; the test waits for it to exit before
  // retrying.
  ASSERT_TRUE(holder.waitForFinished(20000));
  db->ConnectOrCreate(true);
  EXPECT_EQ(IntOf(*db, "SELECT COUNT(*) AS N FROM TB_OBJECTS WHERE ID=" + QString::number(id)), 1);
}

// Two sessions on one file in the same process both connect, and an object committed through one
// is seen through the other.
TEST(NewDataBase, SecondAttachmentInTheSameProcessShares) {
  TTempFolder folder;
  const QString file = folder.File("TALVEXDB.FDB");
  auto first = OpenLocal(file);
  auto second = OpenLocal(file);
  const int id = NewObject(*first, "objects.EduObject", "scid_2");
  EXPECT_EQ(IntOf(*second, "SELECT COUNT(*) AS N FROM TB_OBJECTS WHERE ID=" + QString::number(id)), 1);
}

// Opening a file removes leftovers named after it with a numeric process id and .tmp when that
// process no longer runs. A live process's file, a non-numeric middle part and another database's
// name are all kept.
TEST(NewDataBase, LeftoversOfAKilledCreationAreRemoved) {
  TTempFolder folder;
  const QString file = folder.File("TALVEXDB.FDB");
  QProcess alive;  // a creation still running in another process
  // A running sleep supplies a live process id.
  alive.start("sleep", {"30"});
  ASSERT_TRUE(alive.waitForStarted());
  const struct {
    QString name;
    bool kept;
  } cases[] = {
      {"TALVEXDB.FDB.999999999.tmp", false},  // its process is gone
      {"TALVEXDB.FDB." + QString::number(alive.processId()) + ".tmp", true},
      {"TALVEXDB.FDB.notapid.tmp", true},
      {"OTHER.FDB.999999999.tmp", true},
  };
  for (const auto& c : cases) WriteFileBytes(folder.File(c.name), QByteArray(2048, 'x'));
  OpenLocal(file)->Disconnect();
  for (const auto& c : cases) EXPECT_EQ(QFileInfo::exists(folder.File(c.name)), c.kept) << c.name.toStdString();
  // The sleeping process is killed and reaped so it does not outlive the test.
  alive.kill();
  alive.waitForFinished();
}

// When the schema fails to apply, ConnectOrCreate throws an error that starts with the
// could-not-create text and includes the engine's complaint. The session stays unconnected and no
// file is left in the folder.
TEST(NewDataBase, FailedSetUpLeavesNoFile) {
  TTempFolder folder;
  const QString file = folder.File("TALVEXDB.FDB");
  auto db = NewSession(file);
  db->SchemaResource = "RC_BROKEN_SCHEMA";
  try {
    db->ConnectOrCreate(true);
    ADD_FAILURE() << "no error";
  } catch (const EDBError& e) {
    EXPECT_TRUE(e.Text.startsWith("Не удалось создать базу данных \"" + file + "\".")) << e.Text.toStdString();
    EXPECT_TRUE(e.Text.contains("NO_SUCH_TABLE")) << e.Text.toStdString();
  }
  EXPECT_FALSE(db->Connected());
  EXPECT_TRUE(QDir(folder.Path()).entryList(QDir::Files).isEmpty());
}

// A path through folders that do not exist gives the same could-not-create error, and the session
// stays unconnected.
TEST(NewDataBase, FolderThatCannotHoldTheFile) {
  TTempFolder folder;
  const QString file = folder.File("no/such/folder/TALVEXDB.FDB");
  auto db = NewSession(file);
  try {
    db->ConnectOrCreate(true);
    ADD_FAILURE() << "no error";
  } catch (const EDBError& e) {
    EXPECT_TRUE(e.Text.startsWith("Не удалось создать базу данных \"" + file + "\".")) << e.Text.toStdString();
  }
  EXPECT_FALSE(db->Connected());
}
