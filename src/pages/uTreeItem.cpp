/*
 * Ties each TTreeItem to a QTreeWidgetItem subclass that owns it. Constructing an item creates its
 * node, under the given parent or as a top-level node of the tree, and the node's unique_ptr
 * deletes the item when Qt deletes the node. The node reads its display text and tooltip from the
 * item's GetText and GetHint on each request, so a changed caption shows on the next repaint. Of
 * finds the item again from a node.
 */
#include "pages/uTreeItem.h"

#include <QTreeWidget>
#include <memory>

namespace {
// The tree's node: owns its item and asks it for text and hint.
class TTreeNode : public QTreeWidgetItem {
 public:
  // A type id of its own lets Of tell these nodes from plain QTreeWidgetItems before it casts.
  static constexpr int kType = QTreeWidgetItem::UserType + 1;
  explicit TTreeNode(QTreeWidget* tree) : QTreeWidgetItem(tree, kType) {}
  explicit TTreeNode(QTreeWidgetItem* parent) : QTreeWidgetItem(parent, kType) {}

  std::unique_ptr<TTreeItem> Item;

  QVariant data(int column, int role) const override {
    if (Item) {
      if (role == Qt::DisplayRole) return Item->GetText(column);
      if (role == Qt::ToolTipRole) return Item->GetHint(column);
    }
    return QTreeWidgetItem::data(column, role);
  }
};
}  // namespace

TTreeItem::TTreeItem(QTreeWidget* tree, QTreeWidgetItem* parentNode) : Tree(tree) {
  TTreeNode* node = parentNode ? new TTreeNode(parentNode) : new TTreeNode(tree);
  // From here the node deletes the item, so an item has to be created with new and never deleted
  // by hand.
  node->Item.reset(this);
  Node = node;
}

TTreeItem* TTreeItem::Of(QTreeWidgetItem* node) {
  if (!node || node->type() != TTreeNode::kType) return nullptr;
  return static_cast<TTreeNode*>(node)->Item.get();
}

// Only column 0 (or a negative column) shows the caption; every other column is blank.
QString TTreeItem::GetText(int column) const { return column <= 0 ? Caption() : QString(); }

void TTreeItem::SetText(int column, const QString& text) {
  if (column <= 0) SetCaption(text);
}

QString TTreeItem::GetHint(int) const { return Caption(); }

void TTreeItem::Click() {
  if (OnClick) OnClick(this);
}

TCustomObjectTreeItem::TCustomObjectTreeItem(QTreeWidget* tree, QTreeWidgetItem* parentNode, void* data,
                                             const QString& text)
    : TTreeItem(tree, parentNode), Data(data), Text(text) {}

TNamedTreeItem::TNamedTreeItem(QTreeWidget* tree, QTreeWidgetItem* parentNode, const QString& name)
    : TTreeItem(tree, parentNode), Name(name) {}
