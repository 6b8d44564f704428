#pragma once
#include <QDialog>

#include "shell/uLogin.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Вход в систему": pick a school the local database knows, or type the
// login of a new one, which the central service checks and describes.
// The decisions live in TSchoolLogin; the dialog shows and dispatches.
class TLoginForm : public QDialog {
  Q_OBJECT
 public:
  explicit TLoginForm(QWidget* parent = nullptr);

  // Fills the list of known schools and presets the last login.
  void Prepare();

  QComboBox* cbLogin;
  QLineEdit* eLogin;
  QLineEdit* ePass;
  QPushButton* btOk;
  QPushButton* btCancel;
  QPushButton* btConnectionSettings;
  QLabel* Picture;

  TSchoolLogin Logic;

  void btOkClick();
  void cbLoginChange();
  void eLoginChange();
  void btConnectionSettingsClick();

 private:
  // The list entry carrying the school; -1 when it is not listed.
  int EntryOf(const TDObject* school) const;
  TDObject* SelectedSchool() const;
  void AddEntry(TDObject* school);
};

class TMainForm;
// The start-up's login step: reads the service settings, creates the request
// manager and shows the login dialog over the main window.  Logged in: the
// pages are built and the results tab is selected; cancelled: the main
// window closes, which ends the program.
void LoginWithDialog(TMainForm& mainForm);
