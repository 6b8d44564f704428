#pragma once
#include <vector>

#include "pages/wObjectsTreeFrame.h"

class QPushButton;
class TDObject;

// The class panel: the current school's classes of the process's grade
// (codes beginning with the process's class code), sorted by code.
class TClassesTreeFrame : public TObjectsTreeFrame {
  Q_OBJECT
 public:
  explicit TClassesTreeFrame(QWidget* parent = nullptr);

  QPushButton* btSelectClass;
  QPushButton* btCancel;

  // Refills the tree from the store.
  void Clear() override;
  // True when a refill would list other classes than the tree shows.
  bool IsStale();
  QTreeWidgetItem* FindClassNode(const TDObject* classObject) const;
  TDObject* SelectedClass() const { return static_cast<TDObject*>(Selected); }
  void SelectClass(TDObject* classObject);

  void btSelectClassClick();
  void btCancelClick() { ClosePanel(); }
  void ObjectsTreeDblClick() override;

  // The classes to list: related to the school on the first day of the
  // process's period, of the process's grade, in code order.
  static std::vector<TDObject*> ListedClasses();
};
