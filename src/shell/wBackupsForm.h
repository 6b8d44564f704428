#pragma once
#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

// "Резервные копии": the backups of the data folder's database with their
// date and size; makes one now, or chooses one to restore when the program
// has closed.  For a database on a server it only says who keeps them.
class TBackupsForm : public QDialog {
  Q_OBJECT

 public:
  explicit TBackupsForm(const QString& dataDir, QWidget* parent = nullptr);

  void Refresh();
  void btBackupNowClick();
  void btRestoreClick();

  QLabel* lbNote;
  QTableWidget* tvBackups;
  QPushButton* btBackupNow;
  QPushButton* btRestore;
  QPushButton* btClose;
  // The backup the operator chose to restore; the program restores it once
  // its windows are closed and the database is no longer in use.
  QString ChosenRestore;

 private:
  QString DataDir;
  bool Local = true;
};
