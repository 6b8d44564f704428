#pragma once
#include "pages/wObjectsTreeFrame.h"

class QPushButton;
class TPeriodRecord;
class TPeriodsManager;

// The period panel: every year 2000..2030 as a heading with its spring
// (April) and autumn (September) months.
class TPeriodsTreeFrame : public TObjectsTreeFrame {
  Q_OBJECT
 public:
  explicit TPeriodsTreeFrame(QWidget* parent = nullptr);

  TPeriodsManager* Periods = nullptr;  // not owned
  QPushButton* btSelectPeriod;
  QPushButton* btCancel;

  void FillSeasons();
  // The first object node, depth first, standing for that period.
  QTreeWidgetItem* FindPeriodNode(const QString& periodId) const;
  TPeriodRecord* SelectedPeriod() const { return static_cast<TPeriodRecord*>(Selected); }

  void btSelectPeriodClick();
  void btCancelClick() { ClosePanel(); }
  void ObjectsTreeDblClick() override;
};
