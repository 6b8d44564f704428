#pragma once
#include <QDialog>
#include <functional>
#include <vector>

#include "exchange/uSchoolProgress.h"

class QLabel;
class QPushButton;
class QTableWidget;
class QFrame;

// "Ход работы": the school's classes by the process's forms for one period,
// each cell coloured by its state, with a legend.  A double click on a cell
// opens that class and form on the results page at its first problem.
class TSchoolProgressForm : public QDialog {
  Q_OBJECT

 public:
  explicit TSchoolProgressForm(QWidget* parent = nullptr);

  // Reads the table anew: the builder gives it (the store, the classes and
  // the period of the moment).
  std::function<TSchoolProgress()> Build;
  // The class and form of a double-clicked cell, with where its first problem is.
  std::function<void(TDObject* schoolClass, const QString& formName, const TFormProgress& where)> OnOpen;

  void Refresh();
  void SetPeriodText(const QString& text);
  const TSchoolProgress& Table() const { return Progress; }
  // A double click on a cell (row = class, column = form).
  void tbProgressCellDoubleClicked(int row, int column);

  QLabel* lPeriod;
  QPushButton* btRefreshProgress;
  QTableWidget* tbProgress;
  QFrame* pLegend;

 private:
  void Fill();
  TSchoolProgress Progress;
};
