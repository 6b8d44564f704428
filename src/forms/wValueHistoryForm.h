#pragma once
#include <QDialog>
#include <QString>
#include <vector>

#include "forms/uFormValue.h"

class QTreeWidget;
class QPushButton;
class QLabel;

// One line of a value's history as the operator reads it.
struct TValueHistoryLine {
  TFormValue Value;  // cleared for a value that had been cleared
  QString Shown;     // the value as its cell shows it
  QString Entered;   // "10.04.2018 10:05:00"
  QString Replaced;
};

// The earlier values of one cell, newest first, with the moment each was
// entered and replaced.  "Вернуть значение" hands the chosen line to
// OnPutBack and closes the list.
class TValueHistoryForm : public QDialog {
  Q_OBJECT

 public:
  TValueHistoryForm(const QString& Title, std::vector<TValueHistoryLine> Lines, QWidget* Parent = nullptr);

  QLabel* lTitle;
  QTreeWidget* lvHistory;
  QPushButton* btPutBack;
  QPushButton* btClose;
  std::function<void(const TValueHistoryLine&)> OnPutBack;

  const std::vector<TValueHistoryLine>& Lines() const { return FLines; }
  void btPutBackClick();

 private:
  std::vector<TValueHistoryLine> FLines;
};
