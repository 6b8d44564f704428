/*
 * Implements TFlowLayout as a QLayout that owns its items in Items and places them in wrapped
 * rows. Qt passes the final rectangle to setGeometry and asks heightForWidth while sizing; both
 * call Arrange, which measures the rows and moves the items only in the first case. minimumSize
 * and sizeHint give the two extremes: one item per row, and all items on a single row.
 */
#include "platform/uFlowLayout.h"

#include <QWidget>
#include <algorithm>
#include <vector>

TFlowLayout::TFlowLayout(QWidget* parent, int gap) : QLayout(parent), Gap(gap) {}

// The layout owns its items, so each one taken out is deleted. takeAt returns null once the list
// is empty, which ends the loop.
TFlowLayout::~TFlowLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void TFlowLayout::addItem(QLayoutItem* item) { Items.append(item); }

QLayoutItem* TFlowLayout::takeAt(int index) {
  if (index < 0 || index >= Items.size()) return nullptr;
  QLayoutItem* item = Items.takeAt(index);
  invalidate();
  return item;
}

// A zero-height rectangle is enough, since Arrange needs only the width to decide where rows
// break.
int TFlowLayout::heightForWidth(int width) const { return Arrange(QRect(0, 0, width, 0), false); }

QSize TFlowLayout::minimumSize() const {
  // The widest item alone on its row.
  QSize size;
  for (const QLayoutItem* item : Items)
    if (!item->isEmpty()) size = size.expandedTo(item->minimumSize());
  const QMargins margins = contentsMargins();
  return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize TFlowLayout::sizeHint() const {
  // Everything on one row.
  int width = 0;
  int height = 0;
  int shown = 0;
  for (const QLayoutItem* item : Items) {
    if (item->isEmpty()) continue;
    const QSize hint = item->sizeHint();
    width += hint.width();
    height = std::max(height, hint.height());
    ++shown;
  }
  // Gaps fall only between shown items: three items 50 wide with gap 6 give 162.
  if (shown > 1) width += Gap * (shown - 1);
  const QMargins margins = contentsMargins();
  return QSize(width + margins.left() + margins.right(), height + margins.top() + margins.bottom());
}

void TFlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  Arrange(rect, true);
}

int TFlowLayout::Arrange(const QRect& rect, bool apply) const {
  const QRect area = rect.marginsRemoved(contentsMargins());
  struct TPlaced {
    QLayoutItem* Item;
    int Width;
  };
  std::vector<TPlaced> row;
  int rowWidth = 0;
  int y = area.top();

  auto finishRow = [&] {
    if (row.empty()) return;
    int height = 0;
    // The row takes the tallest preferred height in it, and every item of the row is stretched to
    // that height.
    for (const TPlaced& placed : row) height = std::max(height, placed.Item->sizeHint().height());
    int x = area.left();
    for (const TPlaced& placed : row) {
      if (apply) placed.Item->setGeometry(QRect(x, y, placed.Width, height));
      x += placed.Width + Gap;
    }
    y += height + Gap;
    row.clear();
    rowWidth = 0;
  };

  for (QLayoutItem* item : Items) {
    if (item->isEmpty()) continue;
    // An item wider than the area gets the area's width, but not less than its minimum.
    const int width = std::max(std::min(item->sizeHint().width(), area.width()), item->minimumSize().width());
    // The width the row would reach with this item. With area 200 and gap 6, items of 120 and 80
    // need 120+6+80 = 206, which exceeds 200, so the 80 starts a new row.
    const int needed = row.empty() ? width : rowWidth + Gap + width;
    // A first item is never pushed on, so an item wider than the area still gets a row of its own.
    if (!row.empty() && needed > area.width()) finishRow();
    // After finishRow the row is empty again, so the width restarts from this item alone.
    rowWidth = row.empty() ? width : rowWidth + Gap + width;
    row.push_back({item, width});
  }
  finishRow();
  // y carries one gap after the last row, and that gap is removed here; with no shown item the
  // height used is zero.
  const int used = y == area.top() ? 0 : y - Gap - area.top();
  const QMargins margins = contentsMargins();
  return used + margins.top() + margins.bottom();
}
