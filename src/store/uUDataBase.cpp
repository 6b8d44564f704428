#include "store/uUDataBase.h"
#include "platform/uLog.h"

using namespace Qt::Literals::StringLiterals;

TUDataBase::TUDataBase() = default;

TUDataBase::~TUDataBase() { FlushLog(); }

void TUDataBase::Connect() { LogLine(QStringLiteral("Начало сеанса обращения к БД")); }
void TUDataBase::Disconnect() { LogLine(QStringLiteral("Сеанс завершен")); }
bool TUDataBase::Connected() { return false; }
void TUDataBase::First() {}
void TUDataBase::Next() {}
bool TUDataBase::Eof() const { return true; }
QVariant TUDataBase::FieldAsVariant(const QString&, TUDataSet*) const { return {}; }
double TUDataBase::FieldAsFloat(const QString&, TUDataSet*) const { return 0; }
int TUDataBase::FieldAsInteger(const QString&, TUDataSet*) const { return 0; }
QString TUDataBase::FieldAsString(const QString&, TUDataSet*) const { return {}; }
bool TUDataBase::FieldAsBoolean(const QString&, TUDataSet*) const { return false; }
QString TUDataBase::FieldAsText(const QString&, TUDataSet*) const { return {}; }
std::unique_ptr<QIODevice> TUDataBase::FieldAsBlobStream(const QString&, TUDataSet*) const { return nullptr; }
TDateTime TUDataBase::FieldAsDateTime(const QString&, TUDataSet*) const { return 0; }

std::unique_ptr<TUDataSet> TUDataBase::GetData(const QString& sql) {
  LogLine(u"GetData ( "_s + sql + u" )"_s);
  return nullptr;
}

void TUDataBase::DoQuery(const QString& sql) { LogLine(u"DoQuery ( "_s + sql + u" )"_s); }
void TUDataBase::PrepareQuery(const QString& sql) { LogLine(u"DoQuery ( "_s + sql + u" )"_s); }
void TUDataBase::OpenQuery() {}
void TUDataBase::UpdateSQL(const QString& sql) { LogLine(u"UpdateSQL ( "_s + sql + u" )"_s); }
void TUDataBase::PrepareUpdate(const QString& sql) { LogLine(u"UpdateSQL ( "_s + sql + u" )"_s); }
void TUDataBase::ExecPrepared() {}

void TUDataBase::LogLine(const QString& text) {
  if (OnLogLine) OnLogLine(text);
}

void TUDataBase::LogError(const QString& text) {
  qCWarning(lcStore).noquote() << text;
  LogLine(u"ERROR! "_s + text);
}

void TUDataBase::FlushLog() {
  // Nothing is ever queued (no log file); kept so a file log can be added here.
  LogLines.clear();
}
