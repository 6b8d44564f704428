/*
 * Builds a private Firebird server in a folder for tests, and starts, finds, stops, kills or
 * restarts it. StartTestServer links the installed engine's files into the folder and copies its
 * character set modules. It writes the folder's own firebird.conf and databases.conf pointing at a
 * fresh security database, and creates that database and the SYSDBA user through isql-fb run
 * embedded. It then launches the server detached and waits until its port accepts connections. The
 * port and process id go to server.port and server.pid, so TestServerIn can describe the same
 * server from another process.
 */
#include "TestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <csignal>
#include <stdexcept>

namespace {

const QString kEngineRoot = QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0");
const QString kServerBinary = QStringLiteral("/usr/sbin/firebird");
const QString kSecuritySql = QStringLiteral("/usr/share/firebird/3.0/security.sql");

// Every failure in this file ends here, so callers see one std::runtime_error carrying the reason.
[[noreturn]] void Fail(const QString& why) { throw std::runtime_error(why.toStdString()); }

// Binding to port 0 makes the kernel choose an unused loopback port, which getsockname reads back;
// the socket is closed before returning, so the server binds that port afresh.
int FreePort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
    ::close(s);
    Fail(QStringLiteral("no free local port"));
  }
  ::close(s);
  return ntohs(a.sin_port);
}

// A completed TCP connect to the loopback port is taken as proof that the server is listening.
bool Accepts(int port) {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(s);
  return ok;
}

void WriteText(const QString& file, const QString& text) {
  QFile f(file);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) Fail("cannot write " + file);
  f.write(text.toUtf8());
}

// An unreadable or missing file gives the empty string, which TestServerIn turns into port 0 or
// pid 0.
QString ReadText(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
}

// FIREBIRD makes the engine take the folder as its root and read its firebird.conf there;
// FIREBIRD_LOCK keeps its lock files in the folder's lock subfolder.
QProcessEnvironment EngineEnvironment(const QString& dir) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("FIREBIRD"), dir);
  env.insert(QStringLiteral("FIREBIRD_LOCK"), dir + QStringLiteral("/lock"));
  return env;
}

// isql-fb run embedded against the folder's own configuration.
void Isql(const QString& dir, const QStringList& args, const QString& input) {
  QProcess isql;
  isql.setProcessEnvironment(EngineEnvironment(dir));
  isql.setProcessChannelMode(QProcess::MergedChannels);
  isql.start(QStringLiteral("isql-fb"), QStringList{"-q", "-user", "SYSDBA"} + args);
  if (!isql.waitForStarted()) Fail(QStringLiteral("isql-fb is not installed"));
  isql.write(input.toUtf8());
  isql.closeWriteChannel();
  // Waits up to 60 seconds; output of both channels is merged, and a "Statement failed" line
  // counts as failure even when the exit code is 0.
  isql.waitForFinished(60000);
  const QString output = QString::fromUtf8(isql.readAll());
  if (isql.exitCode() != 0 || output.contains(QStringLiteral("Statement failed"))) Fail("isql-fb: " + output);
}

void Launch(TFirebirdTestServer& server) {
  QProcess process;
  process.setProgram(kServerBinary);
  process.setProcessEnvironment(EngineEnvironment(server.Dir));
  process.setStandardOutputFile(server.Dir + QStringLiteral("/server.log"), QIODevice::Append);
  process.setStandardErrorFile(server.Dir + QStringLiteral("/server.log"), QIODevice::Append);
  if (!process.startDetached(&server.Pid)) Fail("cannot start " + kServerBinary);
  WriteText(server.Dir + QStringLiteral("/server.pid"), QString::number(server.Pid));
  for (int i = 0; i < 200 && !Accepts(server.Port); ++i) QThread::msleep(50);
  if (!Accepts(server.Port)) Fail("the server does not answer on port " + QString::number(server.Port));
}

}  // namespace

TFirebirdTestServer StartTestServer(const QString& dir) {
  if (!QFile::exists(kServerBinary)) Fail(kServerBinary + " is missing: install firebird3.0-server");
  TFirebirdTestServer server;
  server.Dir = QDir(dir).absolutePath();
  // A folder left by an earlier run (its server is stopped or gone) starts afresh.
  QDir(server.Dir).removeRecursively();
  QDir().mkpath(server.Dir + QStringLiteral("/lock"));
  // Every engine entry is linked except the two configuration files, written below for this
  // folder, and intl, copied below.
  for (const QString& entry : QDir(kEngineRoot).entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
    if (entry == QLatin1String("firebird.conf") || entry == QLatin1String("databases.conf")) continue;
    if (entry == QLatin1String("intl")) continue;
    QFile::link(kEngineRoot + '/' + entry, server.Dir + '/' + entry);
  }
  // The character sets module is not found through a linked folder: a copy.
  QDir().mkpath(server.Dir + QStringLiteral("/intl"));
  // canonicalFilePath follows symbolic links, so the real module file is copied, not a link to it.
  for (const QString& entry : QDir(kEngineRoot + QStringLiteral("/intl")).entryList(QDir::Files))
    QFile::copy(QFileInfo(kEngineRoot + QStringLiteral("/intl/") + entry).canonicalFilePath(),
                server.Dir + QStringLiteral("/intl/") + entry);
  server.Port = FreePort();
  const QString security = server.Dir + QStringLiteral("/security3.fdb");
  // The port fills %1 twice, as service port and IPC name: port 40123 gives IpcName talvex_40123,
  // so servers of different folders keep apart.
  WriteText(server.Dir + QStringLiteral("/firebird.conf"),
            QStringLiteral("RemoteServicePort = %1\nRemoteBindAddress = 127.0.0.1\nSecurityDatabase = %2\n"
                           "AuthServer = Srp\nUserManager = Srp\nWireCrypt = Enabled\nServerMode = Super\n"
                           "IpcName = talvex_%1\n")
                .arg(server.Port)
                .arg(security));
  WriteText(server.Dir + QStringLiteral("/databases.conf"), "security.db = " + security + '\n');
  WriteText(server.Dir + QStringLiteral("/server.port"), QString::number(server.Port));
  // Order matters: create the empty security database, load the engine's security schema into it,
  // then add SYSDBA with the Srp plugin and this server's password; all run embedded before any
  // server starts.
  Isql(server.Dir, {}, "create database '" + security + "';\n");
  Isql(server.Dir, {"-i", kSecuritySql, security}, QString());
  Isql(server.Dir, {security}, "create user SYSDBA password '" + server.Password + "' using plugin Srp;\ncommit;\n");
  Launch(server);
  return server;
}

// Builds the description only from the files StartTestServer wrote; fails unless a positive port
// is recorded and accepts connections.
TFirebirdTestServer TestServerIn(const QString& dir) {
  TFirebirdTestServer server;
  server.Dir = QDir(dir).absolutePath();
  server.Port = ReadText(server.Dir + QStringLiteral("/server.port")).toInt();
  server.Pid = ReadText(server.Dir + QStringLiteral("/server.pid")).toLongLong();
  if (server.Port <= 0 || !Accepts(server.Port)) Fail("no test server runs in " + dir);
  return server;
}

namespace {
// A pid of 0 or less means no process was recorded and nothing is sent; otherwise the process is
// checked every 25 ms, up to 200 times (about 5 seconds), until it no longer exists.
void SignalAndWait(qint64 pid, int signal) {
  if (pid <= 0) return;
  ::kill(static_cast<pid_t>(pid), signal);
  for (int i = 0; i < 200 && ::kill(static_cast<pid_t>(pid), 0) == 0; ++i) {
    ::waitpid(static_cast<pid_t>(pid), nullptr, WNOHANG);  // reaped here when it is our child
    QThread::msleep(25);
  }
}
}  // namespace

void StopTestServer(const TFirebirdTestServer& server) { SignalAndWait(server.Pid, SIGTERM); }

void KillTestServer(const TFirebirdTestServer& server) { SignalAndWait(server.Pid, SIGKILL); }

// The copy keeps folder, port and password, so the same configuration and databases are served
// again; only Pid changes, set by Launch.
TFirebirdTestServer RestartTestServer(const TFirebirdTestServer& server) {
  TFirebirdTestServer restarted = server;
  Launch(restarted);
  return restarted;
}
