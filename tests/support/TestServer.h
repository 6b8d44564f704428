#pragma once
#include <QString>

// A Firebird server of the tests' own: the installed server binary started
// on a free local port, with its own configuration, security database and
// SYSDBA password in a folder.  Nothing of the machine's own server is used.
struct TFirebirdTestServer {
  QString Dir;
  int Port = 0;
  qint64 Pid = 0;
  QString Password = QStringLiteral("talvex-test");
  QString Host() const { return QStringLiteral("127.0.0.1/%1").arg(Port); }
  // A database path on the server, inside its folder.
  QString DatabasePath(const QString& name) const { return Dir + u'/' + name; }
};

// Sets the folder up and starts the server; throws std::runtime_error saying why not.
TFirebirdTestServer StartTestServer(const QString& dir);
// The server described in the folder by StartTestServer (another process may have started it).
TFirebirdTestServer TestServerIn(const QString& dir);
void StopTestServer(const TFirebirdTestServer& server);
// Stops the server process abruptly (the "server down" case) and starts it again.
void KillTestServer(const TFirebirdTestServer& server);
TFirebirdTestServer RestartTestServer(const TFirebirdTestServer& server);
