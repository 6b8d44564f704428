/*
 * Fills an object tree with one top-level node per class of the current school whose code starts
 * with the current process's class code, and lets the operator pick one. Clear rebuilds the nodes
 * from ListedClasses, IsStale compares that list with the nodes in order, and SelectClass moves
 * the selection from code. Each path that picks a class sets CurrentNode and Selected before
 * RaiseSelect, so select handlers read the new class.
 */
#include "pages/wClassesTreeFrame.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>

#include "catalogue/uObjsManager.h"
#include "catalogue/uProcessManager.h"
#include "pages/uTreeItem.h"
#include "platform/uAppGlobals.h"
#include "platform/uDialogs.h"
#include "store/uTALVEXDB.h"

using namespace Qt::Literals::StringLiterals;

namespace {
QString CodeOf(const TDObject* classObject) { return classObject->Text(QStringLiteral("code")); }

QString ClassCaption(const TDObject* classObject) {
  return CodeOf(classObject) + u" ("_s + classObject->Text(QStringLiteral("caption")) + u")"_s;
}
}  // namespace

TClassesTreeFrame::TClassesTreeFrame(QWidget* parent) : TObjectsTreeFrame(parent) {
  btCancel = new QPushButton(ButtonBar);
  btCancel->setObjectName(QStringLiteral("btCancel"));
  btCancel->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
  btCancel->setFlat(true);
  btSelectClass = new QPushButton(QStringLiteral("   Выбрать класс"), ButtonBar);
  btSelectClass->setObjectName(QStringLiteral("btSelectClass"));
  auto* bar = static_cast<QHBoxLayout*>(ButtonBar->layout());
  bar->addWidget(btCancel);
  bar->addStretch();
  bar->addWidget(btSelectClass);
  connect(btSelectClass, &QPushButton::clicked, this, &TClassesTreeFrame::btSelectClassClick);
  connect(btCancel, &QPushButton::clicked, this, &TClassesTreeFrame::btCancelClick);
}

std::vector<TDObject*> TClassesTreeFrame::ListedClasses() {
  std::vector<TDObject*> classes;
  TTALVEXDB* store = App().Store;
  const TProcessItem* process = App().ProcessManager ? App().ProcessManager->CurrentProcess : nullptr;
  // Without a store, a current process or a current school the list is empty, and Clear then
  // leaves the tree empty.
  if (!store || !process || !App().CurrentSchool) return classes;
  for (TDObject* classObject : store->SchoolClasses(App().CurrentSchool, store->ProcessPeriodStart()))
    if (CodeOf(classObject).startsWith(process->ClassCode)) classes.push_back(classObject);
  return classes;
}

// The base clear runs first, then one top-level node per listed class; each node owns its new
// item.
void TClassesTreeFrame::Clear() {
  TObjectsTreeFrame::Clear();
  for (TDObject* classObject : ListedClasses())
    new TCustomObjectTreeItem(ObjectsTree, nullptr, classObject, ClassCaption(classObject));
}

bool TClassesTreeFrame::IsStale() {
  const std::vector<TDObject*> classes = ListedClasses();
  // A different count means a class was added or removed.
  if (static_cast<int>(classes.size()) != ObjectsTree->topLevelItemCount()) return true;
  for (int i = 0; i < ObjectsTree->topLevelItemCount(); ++i) {
    // Clear adds only TCustomObjectTreeItem nodes at the top level; Of gives nullptr for any other
    // node, which the next line counts as stale.
    auto* item = static_cast<TCustomObjectTreeItem*>(TTreeItem::Of(ObjectsTree->topLevelItem(i)));
    // Order matters: the same classes in another order, or a changed code or caption, also count
    // as stale.
    if (!item || item->Data != classes[i] || item->Text != ClassCaption(classes[i])) return true;
  }
  return false;
}

QTreeWidgetItem* TClassesTreeFrame::FindClassNode(const TDObject* classObject) const {
  for (int i = 0; i < ObjectsTree->topLevelItemCount(); ++i) {
    QTreeWidgetItem* node = ObjectsTree->topLevelItem(i);
    TTreeItem* item = TTreeItem::Of(node);
    if (item && item->ItemKind() == TCustomObjectTreeItem::kKind &&
        static_cast<TCustomObjectTreeItem*>(item)->Data == classObject)
      return node;
  }
  return nullptr;
}

void TClassesTreeFrame::SelectClass(TDObject* classObject) {
  // Selecting the class that is already selected does nothing and raises no second OnSelect.
  if (classObject == Selected) return;
  QTreeWidgetItem* node = FindClassNode(classObject);
  // A class the tree does not list leaves the selection as it is.
  if (!node) return;
  {
    // Moving the focus from here is not the operator's pick: one OnSelect below.
    const QSignalBlocker quiet(ObjectsTree);
    ObjectsTree->clearSelection();
    ObjectsTree->setCurrentItem(node);
    node->setSelected(true);
  }
  // The fields are set before RaiseSelect, so its handlers see the new class.
  CurrentNode = node;
  Selected = classObject;
  RaiseSelect();
}

void TClassesTreeFrame::btSelectClassClick() {
  if (SelectedClass())
    ClosePanel();
  else
    ShowInfo(QStringLiteral("Класс не выбран"));
}

// When TakePicked gives false, the double-click does what the button does: close with a class, or
// report that none is selected.
void TClassesTreeFrame::ObjectsTreeDblClick() {
  // A class node selects and closes; anything else acts as the button.
  if (TakePicked()) {
    RaiseSelect();
    ClosePanel();
    return;
  }
  btSelectClassClick();
}
