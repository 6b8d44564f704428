#pragma once
#include <QString>
#include <functional>

class QTreeWidget;
class QTreeWidgetItem;

// One node of an object tree.  The item creates its node when it is
// constructed and the node owns the item: removing the node (or clearing
// the tree) releases the item.  The node shows what GetText and GetHint say.
class TTreeItem {
 public:
  // parentNode nullptr: a root node of the tree.
  TTreeItem(QTreeWidget* tree, QTreeWidgetItem* parentNode);
  virtual ~TTreeItem() = default;
  TTreeItem(const TTreeItem&) = delete;
  TTreeItem& operator=(const TTreeItem&) = delete;

  QTreeWidget* Tree;
  QTreeWidgetItem* Node;
  int ImageIndex = -1;
  int Tag = 0;
  std::function<void(TTreeItem*)> OnClick;

  virtual QString GetText(int column) const;
  virtual void SetText(int column, const QString& text);
  virtual int GetImageIndex() const { return ImageIndex; }
  virtual void SetImageIndex(int index) { ImageIndex = index; }
  virtual QString GetHint(int column) const;
  virtual bool HasChildren(int /*count*/) const { return false; }
  virtual int ItemKind() const { return -1; }
  virtual void Click();
  virtual int GetTag() const { return Tag; }
  virtual void SetTag(int value) { Tag = value; }
  virtual QString Caption() const { return QStringLiteral("Node"); }
  virtual void SetCaption(const QString&) {}

  // The item a node of an object tree carries; nullptr for none.
  static TTreeItem* Of(QTreeWidgetItem* node);
};

// A node standing for a domain object or a period: the only kind that can
// be selected in an object tree.
class TCustomObjectTreeItem : public TTreeItem {
 public:
  static constexpr int kKind = -125;
  TCustomObjectTreeItem(QTreeWidget* tree, QTreeWidgetItem* parentNode, void* data, const QString& text);

  void* Data;  // not owned
  QString Text;

  QString Caption() const override { return Text; }
  int ItemKind() const override { return kKind; }
};

// A plain heading.
class TNamedTreeItem : public TTreeItem {
 public:
  static constexpr int kKind = -2;
  TNamedTreeItem(QTreeWidget* tree, QTreeWidgetItem* parentNode, const QString& name);

  QString Name;

  QString Caption() const override { return Name; }
  void SetCaption(const QString& text) override { Name = text; }
  int ItemKind() const override { return kKind; }
  bool HasChildren(int count) const override { return count > 0; }
};
