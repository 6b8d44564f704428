#pragma once
#include <QString>
#include <vector>

class TDObject;

// The login a school types is its object name with "sch" in place of
// "scid_"; both directions replace every occurrence, whatever the case.
QString LoginToName(const QString& login);
QString NameToLogin(const QString& name);

// The sign sent with a login: lower-case hex MD5 of the password's bytes.
QString PasswordSign(const QString& password);

// The login decision without a window: which schools are known, which one
// was used last, and what pressing "Войти" does.  It works on the store,
// the object manager and the request manager of the application globals;
// messages go through the platform dialogs.
class TSchoolLogin {
 public:
  static const QString kSchoolClass;  // "objects.EduObject"

  // The sign last computed or read from the environment, and the password
  // text it came from (after Restore: the stored sign itself).  Before
  // either, the sign is that of the empty password: a school without a
  // password logs in on a fresh database with an untouched password field.
  QString Sign = PasswordSign(QString());
  QString PasswordText;

  // Schools of the local database in identifier order, captions loaded.
  std::vector<TDObject*> KnownSchools() const;
  // The school of the environment value "school" if it still exists; takes
  // the stored sign into Sign and PasswordText.  None otherwise.
  TDObject* Restore();
  // The object a login names, among the objects of every class.
  TDObject* FindByLogin(const QString& login) const;

  enum class TResult {
    Accepted,  // CurrentSchool set, environment written: close with OK
    Failed,    // a message was shown; nothing written
    Declined,  // the fetched school is stored but the operator said no
  };
  struct TOutcome {
    TResult Result = TResult::Failed;
    TDObject* School = nullptr;  // the school logged in or declined
  };
  // "Войти": listed is the school selected in the list (none for a login
  // not known locally); passwordText is what the password field holds.
  TOutcome Login(TDObject* listed, const QString& loginText, const QString& passwordText);

 private:
  TOutcome LoginFromService(const QString& name, const QString& loginText);
  void Remember(TDObject* school);
};
