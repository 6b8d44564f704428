#include <gtest/gtest.h>

#include <QWidget>
#include <memory>
#include <vector>

#include "platform/uFlowLayout.h"

namespace {
// A control that asks for a size and can shrink to half of it.
class TBlock : public QWidget {
 public:
  TBlock(QWidget* parent, QSize hint) : QWidget(parent), Hint(hint) {}
  QSize sizeHint() const override { return Hint; }
  QSize minimumSizeHint() const override { return Hint / 2; }

 private:
  QSize Hint;
};

// A host with blocks of 100x30, 200x50 and 150x40, 10 px apart, no margins.
struct TFlowHost {
  TFlowHost() {
    layout = new TFlowLayout(&host, 10);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QSize size : {QSize(100, 30), QSize(200, 50), QSize(150, 40)}) {
      blocks.push_back(new TBlock(&host, size));
      layout->addWidget(blocks.back());
    }
  }
  void LayOut(int width) {
    host.resize(width, 400);
    layout->setGeometry(QRect(0, 0, width, 400));
  }
  QWidget host;
  TFlowLayout* layout;
  std::vector<TBlock*> blocks;
};
}  // namespace

TEST(FlowLayoutTest, WrapsWhereTheNextBlockNoLongerFits) {
  const struct {
    int width;
    std::vector<QRect> expected;
    int height;
  } cases[] = {
      // All on one row, each as tall as the row.
      {470, {QRect(0, 0, 100, 50), QRect(110, 0, 200, 50), QRect(320, 0, 150, 50)}, 50},
      // One pixel short: the last block starts the second row.
      {469, {QRect(0, 0, 100, 50), QRect(110, 0, 200, 50), QRect(0, 60, 150, 40)}, 100},
      // One block a row.
      {250, {QRect(0, 0, 100, 30), QRect(0, 40, 200, 50), QRect(0, 100, 150, 40)}, 140},
      // Narrower than a block: it gets the width there is, but not less than its minimum.
      {120, {QRect(0, 0, 100, 30), QRect(0, 40, 120, 50), QRect(0, 100, 120, 40)}, 140},
      {80, {QRect(0, 0, 80, 30), QRect(0, 40, 100, 50), QRect(0, 100, 80, 40)}, 140},
  };
  for (const auto& c : cases) {
    TFlowHost flow;
    flow.LayOut(c.width);
    for (size_t i = 0; i < flow.blocks.size(); ++i)
      EXPECT_EQ(flow.blocks[i]->geometry(), c.expected[i]) << "width " << c.width << ", block " << i;
    EXPECT_EQ(flow.layout->heightForWidth(c.width), c.height) << "width " << c.width;
  }
}

TEST(FlowLayoutTest, SizesCountMarginsAndSkipHiddenBlocks) {
  TFlowHost flow;
  EXPECT_EQ(flow.layout->sizeHint(), QSize(470, 50));
  EXPECT_EQ(flow.layout->minimumSize(), QSize(100, 25));

  flow.layout->setContentsMargins(2, 3, 4, 5);
  EXPECT_EQ(flow.layout->sizeHint(), QSize(476, 58));
  EXPECT_EQ(flow.layout->heightForWidth(476), 58);

  flow.blocks[1]->hide();
  EXPECT_EQ(flow.layout->sizeHint(), QSize(100 + 10 + 150 + 6, 48));
  flow.LayOut(266);
  EXPECT_EQ(flow.blocks[2]->geometry(), QRect(112, 3, 150, 40));
}
