/*
 * Decides a school login. A school already in the local database is accepted with no request.
 * Otherwise the login is mapped to an object name and checked with the request service using the
 * password's sign, and the school fetched as XML is offered to the operator. Sign and PasswordText
 * live on between calls, so the sign is recomputed only when the password text changes. Remember
 * writes the chosen school and sign into the store's environment, where Restore reads them back on
 * the next start.
 */
#include "shell/uLogin.h"

#include "catalogue/uObjsManager.h"
#include "catalogue/uStringRoutines.h"
#include "exchange/uServManager.h"
#include "platform/uAppGlobals.h"
#include "platform/uDialogs.h"
#include "platform/uErrors.h"
#include "platform/uLog.h"
#include "platform/uXml.h"
#include "store/uTALVEXDB.h"

using namespace Qt::Literals::StringLiterals;

namespace {
const QString kSchoolEnv = QStringLiteral("school");
const QString kSignEnv = QStringLiteral("schoolsgn");
}  // namespace

const QString TSchoolLogin::kSchoolClass = QStringLiteral("objects.EduObject");

QString LoginToName(const QString& login) {
  // Example: "SCH12" becomes "scid_12"; every occurrence is replaced, whatever its case.
  return QString(login).replace(QStringLiteral("sch"), QStringLiteral("scid_"), Qt::CaseInsensitive);
}

QString NameToLogin(const QString& name) {
  // Example: "scid_12" becomes "sch12".
  return QString(name).replace(QStringLiteral("scid_"), QStringLiteral("sch"), Qt::CaseInsensitive);
}

QString PasswordSign(const QString& password) { return Md5Hex(password); }

std::vector<TDObject*> TSchoolLogin::KnownSchools() const {
  // With no object manager, or no such class, the list is empty.
  TMClass* schools = App().ObjsManager ? App().ObjsManager->FindClass(kSchoolClass) : nullptr;
  if (!schools) return {};
  schools->LoadAttributes({QStringLiteral("caption")});
  return schools->Objects();
}

TDObject* TSchoolLogin::Restore() {
  if (!App().Store || !App().ObjsManager) return nullptr;
  TDObject* school = App().ObjsManager->FindObjectByName(App().Store->GetEnv(kSchoolEnv));
  if (!school) return nullptr;
  Sign = App().Store->GetEnv(kSignEnv);
  // PasswordText takes the sign itself. A password field holding that same text then counts as
  // unchanged in Login, and the stored sign is sent without being hashed again.
  PasswordText = Sign;
  return school;
}

TDObject* TSchoolLogin::FindByLogin(const QString& login) const {
  return App().ObjsManager ? App().ObjsManager->FindObjectByName(LoginToName(login)) : nullptr;
}

void TSchoolLogin::Remember(TDObject* school) {
  App().CurrentSchool = school;
  // The school's name and the sign are kept in the environment so that Restore finds them on the
  // next start.
  App().Store->SetEnv(kSchoolEnv, school->Name);
  App().Store->SetEnv(kSignEnv, Sign);
}

TSchoolLogin::TOutcome TSchoolLogin::Login(TDObject* listed, const QString& loginText, const QString& passwordText) {
  try {
    if (listed) {
      // A school of the local database: no request at all.
      Remember(listed);
      return {TResult::Accepted, listed};
    }
    // Hashing happens only when the field differs from the text last seen. For the empty field on
    // a fresh start, the initial Sign already matches.
    if (passwordText != PasswordText) {
      PasswordText = passwordText;
      Sign = PasswordSign(passwordText);
    }
    return LoginFromService(LoginToName(loginText), loginText);
  } catch (const std::exception& error) {
    // A request, the school data or the database failed: the dialog stays open.
    ShowFailure(error, lcShell());
    return {TResult::Failed, nullptr};
  }
}

TSchoolLogin::TOutcome TSchoolLogin::LoginFromService(const QString& name, const QString& loginText) {
  TRDataManager* requests = App().RequestManager;
  if (!requests || !requests->CheckService()) {
    const QString text = QStringLiteral("Не удается подключиться к сервису ВЕКТА");
    ShowError(requests ? WithSecureProblem(text, *requests) : text);
    // A default outcome is Failed with no school.
    return {};
  }
  if (!requests->TryLogin(name, Sign)) {
    ShowError(QStringLiteral("Не удается найти школу по логину ") + loginText);
    return {};
  }
  App().CurrentSchool = App().ObjsManager->FindObjectByName(name);
  const std::optional<QByteArray> answer = requests->GetSchoolInfo(name, Sign);
  TDObject* school = nullptr;
  if (answer) {
    const auto document = TXmlDocument::Parse(*answer);
    const TXmlElement root = document->Root();
    // Only a root element named "root" is read, and only its first "item" child becomes the
    // school.
    if (root && root.Name() == QLatin1String("root"))
      school = App().ObjsManager->ObjectFromXml(root.FirstChild("item"));
  }
  if (!school) {
    // No school item, or one of a class this process does not know.
    ShowError(QStringLiteral("Не удается прочитать данные по школе ") + loginText);
    return {};
  }
  App().CurrentSchool = school;
  // The caption sits between two line breaks inside the yes/no question.
  const QString question = QStringLiteral("Выбрана школа") + QChar(10) + QChar(13) + school->Text(u"caption"_s) +
                           QChar(10) + QChar(13) + QStringLiteral("Продолжить работу с выбранной школой?");
  if (AskYesNo(question)) {
    Remember(school);
    return {TResult::Accepted, school};
  }
  // Declining clears CurrentSchool and leaves the environment untouched, but the fetched school is
  // still returned to the caller.
  App().CurrentSchool = nullptr;
  return {TResult::Declined, school};
}
