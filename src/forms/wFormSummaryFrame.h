#pragma once
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include "forms/uFormSummary.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QChartView;
class QTimer;

// "Сводка": the class's results in the shown form at a glance, as bar
// charts: the share of pupils with a result and the mean of every numeric
// column, and the pupils per level of every level column.  It follows the
// form's values as they are entered and can be saved as a PNG picture.
class TFormSummaryFrame : public QWidget {
  Q_OBJECT

 public:
  explicit TFormSummaryFrame(QWidget* Parent = nullptr);

  QLabel* lCaption;
  QLabel* lNoNumbers;  // "В форме нет числовых граф"
  QPushButton* btSavePicture;
  QChartView* chShares;
  QChartView* chMeans;
  QChartView* chLevels;

  // Shows the summary of this view (none: nothing) and follows its edits.
  void SetView(TTALVEX_QBASE* View);
  // Recomputes and redraws at once (edits are collected and redrawn once
  // control returns to the event loop).
  void Refresh();
  const TFormSummary& Summary() const { return FSummary; }
  // The caption: "Сводка: " with the form, class and period shown and the
  // number of pupils ("Сводка: Математика, 01А, Апрель 2018, учеников 3").
  QString Subject() const;
  // The charts as one picture; false when it could not be written.
  bool SavePicture(const QString& Path);
  void btSavePictureClick();

 private:
  void Redraw();
  QPixmap Picture();
  QWidget* FCharts;
  QScrollArea* FScroll;
  QPointer<TTALVEX_QBASE> FView;
  QMetaObject::Connection FConnection;
  QTimer* FRefreshTimer;
  TFormSummary FSummary;
};
