#pragma once
#include <QWidget>
#include <functional>

class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;
class TTreeItem;

// A drop-down panel with a tree of TTreeItem nodes.  Only object nodes
// (TCustomObjectTreeItem) can be selected; the panel reports a selection
// and its own closing to the owner.  Hidden when created.
class TObjectsTreeFrame : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kEdge = 5;  // the strip along a free edge that resizes the panel

  explicit TObjectsTreeFrame(QWidget* parent = nullptr);
  ~TObjectsTreeFrame() override;

  QTreeWidget* ObjectsTree;
  QTreeWidgetItem* CurrentNode = nullptr;
  void* Selected = nullptr;  // the Data of the selected object node
  std::function<void(TObjectsTreeFrame*)> OnSelect;
  std::function<void(TObjectsTreeFrame*)> OnClose;

  // Removes every node; descendants fill the tree in their override.
  virtual void Clear();

  void ObjectsTreeClick();
  virtual void ObjectsTreeDblClick();
  void ObjectsTreeFocusChanged(QTreeWidgetItem* node);
  // Hides the panel and tells the owner.
  void ClosePanel();
  // Puts the selection back on the node of Data without telling the owner
  // (the owner could not take the operator's pick).
  void Reselect(void* Data);

 protected:
  // The object node the last press or focus change picked, or nullptr.
  TTreeItem* PickedObjectItem() const;
  // Sets the selection from the picked object node; false when there is none.
  bool TakePicked();
  void RaiseSelect();
  // The row above the tree for buttons of descendants.
  QWidget* ButtonBar;

  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void ObjectsTreeMouseDown(const QPoint& position);
  void ObjectsTreeKeyDown(int key);
  // Which edges a point on the panel would drag (Qt::Edges), none when the
  // panel is laid out by its parent or the point is not on a free edge.
  Qt::Edges EdgesAt(const QPoint& position) const;

  bool PressedOnButton = false;  // the last press fell on an expand button or the indent
  Qt::Edges Dragging;
  QPoint DragStart;
  QRect GeometryAtDragStart;
};
