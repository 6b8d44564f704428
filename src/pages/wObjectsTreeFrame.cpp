/*
 * Runs a drop-down panel that lets the operator pick one object node from a tree and resize the
 * panel by its free edges. Mouse presses and keys reach it through an event filter on the tree and
 * its viewport. A press records CurrentNode and whether it fell on the indent. A click or focus
 * change reports the pick through OnSelect, and a double click or Enter also closes the panel
 * through OnClose. Selected holds the picked node's Data, and Reselect sets it back without
 * telling the owner.
 */
#include "pages/wObjectsTreeFrame.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include "pages/uTreeItem.h"

TObjectsTreeFrame::TObjectsTreeFrame(QWidget* parent) : QWidget(parent) {
  setMinimumHeight(25);
  // A drop-down panel has no layout to size it: it opens where a school's
  // classes or a year's months can be read, and may be dragged larger.
  resize(300, 400);
  setAutoFillBackground(true);
  // Without tracking, moves over the edge strips would arrive only while a button is held, so the
  // resize cursor would not show on hover.
  setMouseTracking(true);

  ButtonBar = new QWidget(this);
  auto* bar = new QHBoxLayout(ButtonBar);
  bar->setContentsMargins(0, 0, 0, 0);

  ObjectsTree = new QTreeWidget(this);
  ObjectsTree->setObjectName(QStringLiteral("ObjectsTree"));
  ObjectsTree->setColumnCount(1);
  ObjectsTree->setHeaderLabels({QStringLiteral("Период")});
  ObjectsTree->header()->setStretchLastSection(false);
  ObjectsTree->setSelectionBehavior(QAbstractItemView::SelectRows);
  ObjectsTree->setSelectionMode(QAbstractItemView::SingleSelection);
  ObjectsTree->setAllColumnsShowFocus(true);
  // The viewport gets the mouse presses, and the tree itself gets keys and resizes; both go
  // through eventFilter.
  ObjectsTree->viewport()->installEventFilter(this);
  ObjectsTree->installEventFilter(this);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(kEdge, kEdge, kEdge, kEdge);  // the free edges stay grabbable
  layout->setSpacing(2);
  layout->addWidget(ButtonBar);
  layout->addWidget(ObjectsTree, 1);

  connect(ObjectsTree, &QTreeWidget::itemClicked, this, [this] { ObjectsTreeClick(); });
  connect(ObjectsTree, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* node) { ObjectsTreeFocusChanged(node); });
  hide();
}

TObjectsTreeFrame::~TObjectsTreeFrame() = default;

void TObjectsTreeFrame::Clear() {
  CurrentNode = nullptr;
  const QSignalBlocker quiet(ObjectsTree);  // emptying the tree is not the operator's focus change
  ObjectsTree->clear();
}

TTreeItem* TObjectsTreeFrame::PickedObjectItem() const {
  // A press on the indent or expand button picks nothing, even though CurrentNode still holds the
  // earlier node.
  if (!CurrentNode || PressedOnButton) return nullptr;
  TTreeItem* item = TTreeItem::Of(CurrentNode);
  return item && item->ItemKind() == TCustomObjectTreeItem::kKind ? item : nullptr;
}

bool TObjectsTreeFrame::TakePicked() {
  auto* item = static_cast<TCustomObjectTreeItem*>(PickedObjectItem());
  if (!item) return false;
  // Selected changes only when an object node was picked; heading nodes leave it as it was.
  Selected = item->Data;
  return true;
}

void TObjectsTreeFrame::RaiseSelect() {
  if (OnSelect) OnSelect(this);
}

void TObjectsTreeFrame::ClosePanel() {
  hide();
  if (OnClose) OnClose(this);
}

void TObjectsTreeFrame::Reselect(void* Data) {
  QTreeWidgetItem* node = nullptr;
  // Depth first, stopping at the first object node whose Data matches.
  for (QTreeWidgetItemIterator it(ObjectsTree); *it && !node; ++it) {
    TTreeItem* item = TTreeItem::Of(*it);
    if (item && item->ItemKind() == TCustomObjectTreeItem::kKind &&
        static_cast<TCustomObjectTreeItem*>(item)->Data == Data)
      node = *it;
  }
  // Selected takes Data even when no node holds it; in that case the current item and the
  // selection end up cleared.
  Selected = Data;
  CurrentNode = node;
  // Blocked so that setCurrentItem does not run ObjectsTreeFocusChanged, which would report the
  // pick to the owner.
  const QSignalBlocker quiet(ObjectsTree);
  ObjectsTree->clearSelection();
  ObjectsTree->setCurrentItem(node);
  if (node) node->setSelected(true);
}

void TObjectsTreeFrame::ObjectsTreeClick() {
  if (TakePicked()) RaiseSelect();
}

void TObjectsTreeFrame::ObjectsTreeDblClick() {
  if (!TakePicked()) return;
  RaiseSelect();
  ClosePanel();
}

void TObjectsTreeFrame::ObjectsTreeFocusChanged(QTreeWidgetItem* node) {
  CurrentNode = node;
  // A move by keys picks like a click, so OnSelect runs on each move onto an object node unless
  // the last press fell on the indent.
  if (node) node->setSelected(true);
  ObjectsTreeClick();
}

void TObjectsTreeFrame::ObjectsTreeMouseDown(const QPoint& position) {
  QTreeWidgetItem* node = ObjectsTree->itemAt(position);
  // The text cell starts after the indent and the expand button of its level.
  PressedOnButton = node && position.x() < ObjectsTree->visualItemRect(node).left();
  if (!node || PressedOnButton) return;
  CurrentNode = node;
}

void TObjectsTreeFrame::ObjectsTreeKeyDown(int key) {
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    // Enter picks the focused node wherever the last mouse press fell.
    PressedOnButton = false;
    ObjectsTreeDblClick();
  } else if (key == Qt::Key_Escape) {
    ClosePanel();
  }
}

bool TObjectsTreeFrame::eventFilter(QObject* watched, QEvent* event) {
  // The second press of a double click arrives as the double click itself.
  const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
  if (watched == ObjectsTree->viewport() && press)
    ObjectsTreeMouseDown(static_cast<QMouseEvent*>(event)->position().toPoint());
  if (watched == ObjectsTree->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    // Anywhere in the tree, on a node or not: the descendants' rules decide.
    ObjectsTreeDblClick();
    // The event is consumed, so the tree's own double-click handling never runs.
    return true;
  }
  if (watched == ObjectsTree && event->type() == QEvent::Resize)
    ObjectsTree->setColumnWidth(0, std::max(0, ObjectsTree->width() - 18));
  if (watched == ObjectsTree && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
      ObjectsTreeKeyDown(key);
      return true;
    }
    PressedOnButton = false;  // moving by keys picks the focused node whatever the last press was
  }
  return QWidget::eventFilter(watched, event);
}

// ---- resizing by the free edges -----------------------------------------------

Qt::Edges TObjectsTreeFrame::EdgesAt(const QPoint& p) const {
  Qt::Edges edges;
  // A panel in its parent's layout is sized by the layout.
  if (parentWidget() && parentWidget()->layout() && parentWidget()->layout()->indexOf(this) >= 0) return edges;
  if (p.x() < kEdge) edges |= Qt::LeftEdge;
  if (p.x() >= width() - kEdge) edges |= Qt::RightEdge;
  if (p.y() >= height() - kEdge) edges |= Qt::BottomEdge;
  return edges;
}

void TObjectsTreeFrame::mousePressEvent(QMouseEvent* event) {
  Dragging = EdgesAt(event->position().toPoint());
  DragStart = event->globalPosition().toPoint();
  GeometryAtDragStart = geometry();
  // A press inside an edge strip starts a drag and is not passed on.
  if (!Dragging) QWidget::mousePressEvent(event);
}

void TObjectsTreeFrame::mouseMoveEvent(QMouseEvent* event) {
  if (!Dragging) {
    const Qt::Edges edges = EdgesAt(event->position().toPoint());
    const bool corner = (edges & Qt::BottomEdge) && (edges & (Qt::LeftEdge | Qt::RightEdge));
    if (corner)
      setCursor((edges & Qt::LeftEdge) ? Qt::SizeBDiagCursor : Qt::SizeFDiagCursor);
    else if (edges & Qt::BottomEdge)
      setCursor(Qt::SizeVerCursor);
    else if (edges)
      setCursor(Qt::SizeHorCursor);
    else
      unsetCursor();
    return;
  }
  const QPoint delta = event->globalPosition().toPoint() - DragStart;
  QRect g = GeometryAtDragStart;
  // The left edge stops minimumWidth() short of the right edge.
  if (Dragging & Qt::LeftEdge) g.setLeft(std::min(g.left() + delta.x(), g.right() - minimumWidth()));
  if (Dragging & Qt::RightEdge) g.setRight(g.right() + delta.x());
  // A QRect's bottom is top + height - 1: with top 50 and a minimum height of 25, the bottom stops
  // at 74, which keeps 25 rows.
  if (Dragging & Qt::BottomEdge) g.setBottom(std::max(g.bottom() + delta.y(), g.top() + minimumHeight() - 1));
  setGeometry(g);
}

void TObjectsTreeFrame::mouseReleaseEvent(QMouseEvent* event) {
  // Ends any drag, so later moves only update the cursor.
  Dragging = {};
  QWidget::mouseReleaseEvent(event);
}
