#include "store/uDBService.h"

#include <QFile>
#include <QThread>
#include <cstdio>
#include <cstdlib>

#include "store/uIBEngine.h"

using namespace fbapi;

namespace {
bool Used = false;

QByteArray ParamValue(const QStringList& params, const QString& name) {
  for (const QString& line : params) {
    const int eq = line.indexOf(u'=');
    if (line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0) return line.mid(eq + 1).toUtf8();
  }
  return {};
}

using TSpb = TXpb;  // a services parameter block

// Reads the service's output until it has finished; the engine reports a
// failed backup or restore as the error of this query.  The service runs
// verbose: without output to wait for, a query answers at once with an empty
// line, running or not, and the end could not be told.
void WaitUntilDone(IService* service) {
  const unsigned char items[] = {isc_info_svc_line};
  unsigned char buffer[8192];
  for (;;) {
    TStatus st;
    Call([&] { service->query(&st, 0, nullptr, sizeof items, items, sizeof buffer, buffer); });
    if (buffer[0] != isc_info_svc_line) return;
    const int length = buffer[1] | (buffer[2] << 8);
    if (length == 0) break;  // a verbose service has no more lines only once it has ended
  }
  // Its thread may still be ending: detaching before it has would leave it
  // running into the engine's unloading at the program's end.
  const unsigned char running[] = {isc_info_svc_running};
  for (;;) {
    TStatus st;
    Call([&] { service->query(&st, 0, nullptr, sizeof running, running, sizeof buffer, buffer); });
    if (buffer[0] != isc_info_svc_running || isc_portable_integer(buffer + 1, 4) == 0) return;
    QThread::msleep(5);
  }
}

void RunService(TSpb& action, const QStringList& params) {
  Used = true;
  TSpb attach(IXpbBuilder::SPB_ATTACH);
  attach.Text(isc_spb_user_name, ParamValue(params, QStringLiteral("user_name")));
  attach.Text(isc_spb_password, ParamValue(params, QStringLiteral("password")));
  TStatus st;
  IProvider* provider = Master()->getDispatcher();
  IService* service = nullptr;
  try {
    service = provider->attachServiceManager(&st, "service_mgr", attach.Length(), attach.Data());
    service->start(&st, action.Length(), action.Data());
    WaitUntilDone(service);
    service->detach(&st);
    service = nullptr;
  } catch (const FbException& e) {
    if (service) service->release();
    provider->release();
    Raise(e);
  }
  provider->release();
}
}  // namespace

void ServiceBackup(const QString& database, const QString& backupFile, const QStringList& params) {
  TSpb action(IXpbBuilder::SPB_START);
  action.Tag(isc_action_svc_backup);
  action.Text(isc_spb_dbname, QFile::encodeName(database));
  action.Text(isc_spb_bkp_file, QFile::encodeName(backupFile));
  action.Int(isc_spb_options, 0);
  action.Tag(isc_spb_verbose);
  RunService(action, params);
}

void ServiceRestore(const QString& backupFile, const QString& database, const QStringList& params) {
  TSpb action(IXpbBuilder::SPB_START);
  action.Tag(isc_action_svc_restore);
  action.Text(isc_spb_bkp_file, QFile::encodeName(backupFile));
  action.Text(isc_spb_dbname, QFile::encodeName(database));
  action.Int(isc_spb_options, isc_spb_res_create);
  action.Tag(isc_spb_verbose);
  RunService(action, params);
}

bool DBServiceUsed() { return Used; }

void EndProcessAfterService(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(status);
}
