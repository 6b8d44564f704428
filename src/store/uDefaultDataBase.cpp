/*
 * Keeps the "DefaultDataBase" settings of an ini file and turns them into a connection. TDBParams
 * reads its fields when constructed and writes them back when destroyed. Load and Save do nothing
 * without an ini file. DBConnectionOf chooses between a local file in the given folder, with fixed
 * credentials, and a server database with the stored login.
 */
#include "store/uDefaultDataBase.h"

#include "platform/uAppGlobals.h"
#include "store/uIniFile.h"

using namespace Qt::Literals::StringLiterals;

namespace {
const QString kSection = QStringLiteral("DefaultDataBase");
}

TDBParams::TDBParams(const QString& fileName) : TDefaultIniValue(fileName) { ReadFromStore(); }

TDBParams::~TDBParams() { WriteBackToStore(); }

void TDBParams::Load() {
  if (!IniFile) return;
  DBName = IniFile->ReadString(kSection, QStringLiteral("DBName"), QStringLiteral("MIRVOL.gdb"));
  DBServer = IniFile->ReadString(kSection, QStringLiteral("DBServer"), QStringLiteral("localhost"));
  Login = IniFile->ReadString(kSection, QStringLiteral("Login"), QStringLiteral("SYSDBA"));
  Password = IniFile->ReadString(kSection, QStringLiteral("Password"), QStringLiteral("pinewoods"));
  UseLocal = IniFile->ReadBool(kSection, QStringLiteral("UseLocal"), true);
}

void TDBParams::Save() {
  if (!IniFile) return;
  IniFile->WriteString(kSection, QStringLiteral("DBName"), DBName);
  IniFile->WriteString(kSection, QStringLiteral("DBServer"), DBServer);
  IniFile->WriteString(kSection, QStringLiteral("Login"), Login);
  IniFile->WriteString(kSection, QStringLiteral("Password"), Password);
  IniFile->WriteBool(kSection, QStringLiteral("UseLocal"), UseLocal);
}

TDBConnection DBConnectionOf(const TDBParams& params, const QString& appDir) {
  TDBConnection c;
  c.Local = params.UseLocal;
  if (params.UseLocal) {
    c.DatabaseName = appDir + LocalDBFileName;
    // For a local database, the stored Login and Password are ignored.
    c.Params << QStringLiteral("USER_NAME=SYSDBA") << QStringLiteral("PASSWORD=pinewoods");
  } else {
    // With a server, the name becomes "server:name", e.g. "srv" and "x.gdb" give "srv:x.gdb"; with
    // an empty server, DBName is used alone.
    c.DatabaseName = params.DBServer.isEmpty() ? params.DBName : params.DBServer + u':' + params.DBName;
    c.Params << u"USER_NAME="_s + params.Login << u"PASSWORD="_s + params.Password;
  }
  // The character set is added in both cases.
  c.Params << QStringLiteral("lc_ctype=WIN1251");
  return c;
}

// The local file is looked for in the application's folder.
TDBConnection DBConnectionOf(const TDBParams& params) { return DBConnectionOf(params, App().AppDir); }
