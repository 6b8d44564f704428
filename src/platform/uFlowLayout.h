#pragma once
#include <QLayout>
#include <QList>

// Lays its widgets out left to right at their preferred widths and starts a
// new row where the next one no longer fits, so that a band of controls stays
// whole on a narrow window.  The widgets of a row share its height.
class TFlowLayout : public QLayout {
 public:
  explicit TFlowLayout(QWidget* parent = nullptr, int gap = 6);
  ~TFlowLayout() override;

  void addItem(QLayoutItem* item) override;
  int count() const override { return static_cast<int>(Items.size()); }
  QLayoutItem* itemAt(int index) const override { return Items.value(index); }
  QLayoutItem* takeAt(int index) override;

  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize minimumSize() const override;
  QSize sizeHint() const override;
  void setGeometry(const QRect& rect) override;

 private:
  // Places the items in `rect` (only measures unless `apply`); returns the height used.
  int Arrange(const QRect& rect, bool apply) const;

  QList<QLayoutItem*> Items;
  int Gap;
};
