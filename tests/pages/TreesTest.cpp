/*
 * Tests the tree items and the two tree panels: the periods panel, which lists years with spring
 * and autumn nodes, and the classes panel, which lists the current school's classes. Each panel
 * fixture builds its data, binds TPanelEvents to count OnSelect and OnClose calls, and shows the
 * frame so that real mouse and key events reach it. Warnings go to Dialogs.Recorder, so a test can
 * check the text of a message without a modal box. The class fixture first fills a store with
 * schools, classes and dated relations, and the tree is then built from that store.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "StoreFixture.h"
#include "TestDoubles.h"
#include "catalogue/uPeriodsManager.h"
#include "pages/uTreeItem.h"
#include "pages/wClassesTreeFrame.h"
#include "pages/wPeriodsTreeFrame.h"
#include "platform/uDialogs.h"

namespace {
// Counts the panel's events.
struct TPanelEvents {
  // Selects counts OnSelect calls and Closes counts OnClose calls; tests compare them before and
  // after each action.
  int Selects = 0;
  int Closes = 0;
  // Bind sets the frame's two handlers; the lambdas capture this, so the counts land in this
  // object.
  void Bind(TObjectsTreeFrame& frame) {
    frame.OnSelect = [this](TObjectsTreeFrame*) { ++Selects; };
    frame.OnClose = [this](TObjectsTreeFrame*) { ++Closes; };
  }
};

// Collects the column-0 text of each top-level node in tree order, so one comparison checks both
// the contents and the sort order.
QStringList RootTexts(const QTreeWidget* tree) {
  QStringList texts;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) texts << tree->topLevelItem(i)->text(0);
  return texts;
}

// A press and release at a point of a node's row, as the operator clicks.
void ClickNode(QTreeWidget* tree, QTreeWidgetItem* node, int x) {
  // visualItemRect is in viewport coordinates, so the press goes to the viewport; y is the row's
  // centre, so only x picks where in the row it lands.
  const QRect row = tree->visualItemRect(node);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(x, row.center().y()));
}
}  // namespace

TEST(TreeItems, BaseBehaviourAndOwnershipByTheNode) {
  QTreeWidget tree;
  // A nullptr parent makes the item top-level; the child passes heading->Node as its parent node.
  auto* heading = new TNamedTreeItem(&tree, nullptr, "2018");
  auto* child = new TCustomObjectTreeItem(&tree, heading->Node, &tree, "Весна (Апрель 2018)");
  auto* plain = new TTreeItem(&tree, nullptr);

  const struct {
    TTreeItem* item;
    const char* text;
    int kind;
  } cases[] = {{heading, "2018", -2}, {child, "Весна (Апрель 2018)", -125}, {plain, "Node", -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.item->GetText(0), c.text);
    // Column -1 reads like column 0, any other column is empty, and the hint ignores its column.
    EXPECT_EQ(c.item->GetText(-1), c.text);
    EXPECT_TRUE(c.item->GetText(1).isEmpty());
    EXPECT_EQ(c.item->GetHint(3), c.text);
    EXPECT_EQ(c.item->ItemKind(), c.kind);
    EXPECT_EQ(c.item->GetImageIndex(), -1);
    EXPECT_EQ(c.item->Node->text(0), c.text);  // the tree shows the item's text
    // Of maps the widget node back to the TTreeItem that made it.
    EXPECT_EQ(TTreeItem::Of(c.item->Node), c.item);
  }
  EXPECT_EQ(child->Node->parent(), heading->Node);
  // The heading has one child: HasChildren gives true for 1 and false for 0, and the childless
  // plain item gives false for 5.
  EXPECT_TRUE(heading->HasChildren(1));
  EXPECT_FALSE(heading->HasChildren(0));
  EXPECT_FALSE(plain->HasChildren(5));

  // Only column 0 is written, and the tooltip follows the text; the plain item's Caption stays
  // "Node" after SetCaption.
  heading->SetText(0, "2019");
  heading->SetText(1, "ignored");
  EXPECT_EQ(heading->Node->text(0), "2019");
  EXPECT_EQ(heading->Node->toolTip(0), "2019");
  plain->SetCaption("changed");
  EXPECT_EQ(plain->Caption(), "Node");
  plain->SetTag(7);
  plain->SetImageIndex(3);
  EXPECT_EQ(plain->GetTag(), 7);
  EXPECT_EQ(plain->GetImageIndex(), 3);

  int clicks = 0;
  // With OnClick unset, Click does nothing; once it is bound, each Click calls it once.
  plain->Click();  // no handler bound: nothing happens
  plain->OnClick = [&clicks](TTreeItem*) { ++clicks; };
  plain->Click();
  EXPECT_EQ(clicks, 1);

  // A node not made through TTreeItem, and null, both give nullptr from Of.
  QTreeWidgetItem foreign(&tree);
  EXPECT_EQ(TTreeItem::Of(&foreign), nullptr);
  EXPECT_EQ(TTreeItem::Of(nullptr), nullptr);
  // Deleting the heading's node also deletes the child under it, which leaves the plain item and
  // the foreign node at top level.
  delete heading->Node;  // releases both items under it
  EXPECT_EQ(tree.topLevelItemCount(), 2);
}

class PeriodsTreeTest : public ::testing::Test {
 protected:
  // Periods must be set before FillSeasons reads it; the frame is shown so that layout and clicks
  // are handled.
  void SetUp() override {
    Frame.Periods = &Periods;
    Frame.FillSeasons();
    Events.Bind(Frame);
    Frame.resize(300, 400);
    Frame.show();
  }
  TPeriodsManager Periods;
  TPeriodsTreeFrame Frame;
  TPanelEvents Events;
  TDialogsRecorderScope Dialogs;
};

TEST_F(PeriodsTreeTest, YearsWithSpringAndAutumn) {
  QTreeWidget* tree = Frame.ObjectsTree;
  // Thirty-one headings, 2000 to 2030, so index 18 is 2018; each has an April and a September
  // node.
  ASSERT_EQ(tree->topLevelItemCount(), 31);
  for (int i = 0; i < 31; ++i) {
    QTreeWidgetItem* heading = tree->topLevelItem(i);
    EXPECT_EQ(heading->text(0), QString::number(2000 + i));
    EXPECT_EQ(heading->childCount(), 2);
  }
  QTreeWidgetItem* year2018 = tree->topLevelItem(18);
  EXPECT_EQ(year2018->child(0)->text(0), "Весна (Апрель 2018)");
  EXPECT_EQ(year2018->child(1)->text(0), "Осень (Сентябрь 2018)");
  EXPECT_EQ(tree->headerItem()->text(0), "Период");
  QApplication::processEvents();
  // processEvents lets the resize run first; the column then fills the tree width less 18, and it
  // does so again after the resize.
  EXPECT_EQ(tree->columnWidth(0), tree->width() - 18);
  Frame.resize(420, 400);
  QApplication::processEvents();
  EXPECT_EQ(tree->columnWidth(0), tree->width() - 18);
  EXPECT_EQ(Frame.btSelectPeriod->text(), "   Выбрать период");

  const struct {
    const char* id;
    int year;  // heading index, -1: none
    int child;
  } cases[] = {{"month_2018_4", 18, 0}, {"month_2000_9", 0, 1}, {"month_2030_4", 30, 0},
               {"month_2018_5", -1, 0}, {"year_2018", -1, 0},   {"", -1, 0}};
  for (const auto& c : cases) {
    QTreeWidgetItem* expected = c.year < 0 ? nullptr : tree->topLevelItem(c.year)->child(c.child);
    EXPECT_EQ(Frame.FindPeriodNode(c.id), expected) << c.id;
  }
  // A second fill still gives 31 headings.
  Frame.FillSeasons();  // refilling replaces, never adds
  EXPECT_EQ(tree->topLevelItemCount(), 31);
}

TEST_F(PeriodsTreeTest, ClicksSelectOnlyPeriodNodes) {
  QTreeWidget* tree = Frame.ObjectsTree;
  QTreeWidgetItem* year = tree->topLevelItem(18);
  tree->expandItem(year);
  QApplication::processEvents();

  // A heading can be clicked but never becomes the selection.
  ClickNode(tree, year, tree->visualItemRect(year).center().x());
  EXPECT_EQ(Frame.CurrentNode, year);
  EXPECT_EQ(Frame.SelectedPeriod(), nullptr);
  EXPECT_EQ(Events.Selects, 0);

  QTreeWidgetItem* spring = year->child(0);
  ClickNode(tree, spring, tree->visualItemRect(spring).center().x());
  ASSERT_NE(Frame.SelectedPeriod(), nullptr);
  EXPECT_EQ(Frame.SelectedPeriod()->Id, "month_2018_4");
  // At least one select event is expected, since the click may report more than once.
  EXPECT_GE(Events.Selects, 1);
  EXPECT_EQ(Events.Closes, 0);

  // A press in the indent of another period's row changes nothing.
  QTreeWidgetItem* autumn = year->child(1);
  const int selects = Events.Selects;
  // x is three pixels left of the row, in the indent, so both the selection and the select count
  // stay unchanged.
  ClickNode(tree, autumn, tree->visualItemRect(autumn).left() - 3);
  EXPECT_EQ(Frame.SelectedPeriod()->Id, "month_2018_4");
  EXPECT_EQ(Events.Selects, selects);

  // Double click picks and closes.
  const QRect row = tree->visualItemRect(autumn);
  // A double-click on autumn selects it and hides the panel, with one close and no message.
  QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, row.center());
  EXPECT_EQ(Frame.SelectedPeriod()->Id, "month_2018_9");
  EXPECT_FALSE(Frame.isVisible());
  EXPECT_EQ(Events.Closes, 1);
  EXPECT_TRUE(Dialogs.Recorder.Messages.empty());
}

TEST_F(PeriodsTreeTest, ButtonsEnterAndEscape) {
  // Nothing selected yet: the button says so and the panel stays.
  Frame.btSelectPeriod->click();
  ASSERT_EQ(Dialogs.Recorder.Messages.size(), 1u);
  EXPECT_EQ(Dialogs.Recorder.Messages[0].Text, "Период не выбран");
  EXPECT_EQ(Dialogs.Recorder.Messages[0].Caption, "Внимание!");
  EXPECT_TRUE(Frame.isVisible());
  EXPECT_EQ(Events.Closes, 0);

  // Enter on a period node selects it and closes the panel.
  QTreeWidget* tree = Frame.ObjectsTree;
  tree->setFocus();
  tree->setCurrentItem(Frame.FindPeriodNode("month_2017_9"));
  // Making a period node current is enough to select it.
  EXPECT_EQ(Frame.SelectedPeriod()->Id, "month_2017_9");  // the focus change selects
  QTest::keyClick(tree, Qt::Key_Return);
  EXPECT_FALSE(Frame.isVisible());
  EXPECT_EQ(Events.Closes, 1);

  // Escape closes without changing the selection, even on another node.
  Frame.show();
  {
    // QSignalBlocker keeps the current-item change from selecting, so Escape is tested with the
    // current node differing from the selection.
    const QSignalBlocker quiet(tree);
    tree->setCurrentItem(Frame.FindPeriodNode("month_2016_4"));
  }
  QTest::keyClick(tree, Qt::Key_Escape);
  EXPECT_FALSE(Frame.isVisible());
  EXPECT_EQ(Events.Closes, 2);
  EXPECT_EQ(Frame.SelectedPeriod()->Id, "month_2017_9");

  // With a selection the buttons close.
  Frame.show();
  Frame.btSelectPeriod->click();
  EXPECT_FALSE(Frame.isVisible());
  Frame.show();
  Frame.btCancel->click();
  EXPECT_FALSE(Frame.isVisible());
  // Four closes so far: Enter, Escape, the select button and Cancel; the only message is still the
  // first warning.
  EXPECT_EQ(Events.Closes, 4);
  EXPECT_EQ(Dialogs.Recorder.Messages.size(), 1u);
}

TEST_F(PeriodsTreeTest, DoubleClickBelowTheNodesActsAsTheButton) {
  // The taller frame leaves empty viewport space below the collapsed rows, five pixels above the
  // bottom edge; the assert confirms no node is there.
  Frame.resize(300, 800);
  QApplication::processEvents();
  QWidget* viewport = Frame.ObjectsTree->viewport();
  const QPoint below(20, viewport->height() - 5);
  ASSERT_EQ(Frame.ObjectsTree->itemAt(below), nullptr);

  // No period chosen yet: it says so and the panel stays.
  QTest::mouseDClick(viewport, Qt::LeftButton, {}, below);
  ASSERT_EQ(Dialogs.Recorder.Messages.size(), 1u);
  EXPECT_EQ(Dialogs.Recorder.Messages[0].Text, "Период не выбран");
  EXPECT_TRUE(Frame.isVisible());
  EXPECT_EQ(Events.Closes, 0);

  // A period chosen: the panel closes and the period stays.
  Frame.ObjectsTree->setCurrentItem(Frame.FindPeriodNode("month_2018_4"));
  QTest::mouseDClick(viewport, Qt::LeftButton, {}, below);
  EXPECT_FALSE(Frame.isVisible());
  EXPECT_EQ(Events.Closes, 1);
  EXPECT_EQ(Frame.SelectedPeriod()->Id, "month_2018_4");
  EXPECT_EQ(Dialogs.Recorder.Messages.size(), 1u);
}

TEST(ObjectsTreePanel, FreePanelResizesByItsEdgesWithinLimits) {
  QWidget host;
  host.resize(600, 600);
  TPeriodsTreeFrame frame(&host);
  frame.setGeometry(100, 100, 200, 200);
  frame.show();
  host.show();
  const struct {
    QPoint press;
    QPoint move;
    QRect expected;
  } cases[] = {
      {{199, 100}, {50, 0}, {100, 100, 250, 200}},   // right edge
      {{2, 100}, {-30, 0}, {70, 100, 230, 200}},     // left edge
      {{100, 198}, {0, 40}, {100, 100, 200, 240}},   // bottom edge
      {{199, 199}, {10, 10}, {100, 100, 210, 210}},  // lower right corner
      {{100, 198}, {0, -500}, {100, 100, 200, 25}},  // never below the minimum height
      {{100, 60}, {40, 40}, {100, 100, 200, 200}},   // inside: no resize
  };
  for (const auto& c : cases) {
    // The geometry is reset each time, so the cases do not depend on one another.
    frame.setGeometry(100, 100, 200, 200);
    QTest::mousePress(&frame, Qt::LeftButton, {}, c.press);
    // The move is sent by hand with the left button in the held-buttons state, as in a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(c.press + c.move), frame.mapToGlobal(QPointF(c.press + c.move)),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(&frame, &move);
    QTest::mouseRelease(&frame, Qt::LeftButton, {}, c.press + c.move);
    EXPECT_EQ(frame.geometry(), c.expected) << c.press.x() << "," << c.press.y();
  }
}

class ClassesTreeTest : public ShippedStoreFixture {
 protected:
  void SetUp() override {
    ShippedStoreFixture::SetUp();
    // School becomes App().CurrentSchool; other holds the class that must not be listed.
    School = AddObject("objects.EduObject", "scid_5081", {{"caption", "Школа № 17"}});
    TDObject* other = AddObject("objects.EduObject", "scid_77", {{"caption", "Гимназия"}});
    App().CurrentSchool = School;
    const QDate september(2017, 9, 1);
    // Added out of order; "01в" sorts between "01Б" and "01Г" whatever its case.
    for (const auto& [name, code, caption] :
         std::initializer_list<std::tuple<const char*, const char*, const char*>>{{"cls_g", "01Г", "1Г"},
                                                                                  {"cls_a", "01А", "1А"},
                                                                                  {"cls_v", "01в", "1в"},
                                                                                  {"cls_b", "01Б", "1Б"},
                                                                                  {"cls_2b", "02Б", "2Б"}}) {
      // Each class is linked to School from 1 September 2017. Only 02Б is outside the 01 codes.
      Classes[name] = AddObject("objects.EduClass", name, {{"code", code}, {"caption", caption}});
      Store->AddRelation("is_class_of", Classes[name], School, september);
    }
    // Not on the first day of the period (01.04.2018): opened later, or closed before.
    Classes["cls_late"] = AddObject("objects.EduClass", "cls_late", {{"code", "01Д"}, {"caption", "1Д"}});
    // cls_late starts on 2 April 2018, one day after the period's first day.
    Store->AddRelation("is_class_of", Classes["cls_late"], School, QDate(2018, 4, 2));
    Classes["cls_gone"] = AddObject("objects.EduClass", "cls_gone", {{"code", "01Е"}, {"caption", "1Е"}});
    Store->AddRelation("is_class_of", Classes["cls_gone"], School, september);
    // cls_gone's link is ended in January 2018, before the period.
    Store->EndRelation("is_class_of", Classes["cls_gone"], School, QDate(2018, 1, 10), QDate(2018, 1, 9));
    // Another school's class.
    Classes["cls_other"] = AddObject("objects.EduClass", "cls_other", {{"code", "01Ж"}, {"caption", "1Ж"}});
    Store->AddRelation("is_class_of", Classes["cls_other"], other, september);

    Frame = std::make_unique<TClassesTreeFrame>();
    Events.Bind(*Frame);
    Frame->resize(300, 300);
    // Clear rebuilds the tree from the store; the tests below rely on it to list the classes.
    Frame->Clear();
    Frame->show();
  }
  void TearDown() override {
    // The frame is destroyed before the base teardown releases the store.
    Frame.reset();
    ShippedStoreFixture::TearDown();
  }
  std::map<std::string, TDObject*> Classes;
  TDObject* School = nullptr;
  std::unique_ptr<TClassesTreeFrame> Frame;
  TPanelEvents Events;
  TDialogsRecorderScope Dialogs;
};

TEST_F(ClassesTreeTest, SchoolClassesOfTheGradeOnThePeriodsFirstDayByCode) {
  // Nodes read "code (caption)", sorted by code. 01Д, 01Е, 01Ж and 02Б are absent.
  EXPECT_EQ(RootTexts(Frame->ObjectsTree), QStringList({"01А (1А)", "01Б (1Б)", "01в (1в)", "01Г (1Г)"}));
  EXPECT_EQ(Frame->FindClassNode(Classes["cls_2b"]), nullptr);
  EXPECT_EQ(Frame->FindClassNode(Classes["cls_b"]), Frame->ObjectsTree->topLevelItem(1));
  EXPECT_EQ(Frame->btSelectClass->text(), "   Выбрать класс");
  EXPECT_FALSE(Frame->IsStale());

  // Without a school there is nothing to list.
  App().CurrentSchool = nullptr;
  // With no current school, Clear leaves the tree empty.
  Frame->Clear();
  EXPECT_EQ(Frame->ObjectsTree->topLevelItemCount(), 0);
}

TEST_F(ClassesTreeTest, StaleWhenTheClassesOfTheSchoolChange) {
  // Three changes: ending cls_b's link, adding a class 01З without a caption, and renaming cls_a's
  // code. Each one must mark the tree stale until Clear rebuilds it.
  const std::function<void()> changes[] = {
      [&] { Store->EndRelation("is_class_of", Classes["cls_b"], School, QDate(2018, 3, 1), QDate(2018, 2, 1)); },
      [&] {
        Store->AddRelation("is_class_of", AddObject("objects.EduClass", "cls_new", {{"code", "01З"}}), School,
                           QDate(2018, 3, 1));
      },
      [&] {
        Classes["cls_a"]->FieldByName("code")->SetValue(QString("01Я"));
        Classes["cls_a"]->Store();
      },
  };
  for (const auto& change : changes) {
    Frame->Clear();
    ASSERT_FALSE(Frame->IsStale());
    change();
    EXPECT_TRUE(Frame->IsStale()) << RootTexts(Frame->ObjectsTree).join(", ");
    Frame->Clear();
    EXPECT_FALSE(Frame->IsStale());
  }
  // A class of another grade does not make the tree stale.
  Store->AddRelation("is_class_of", AddObject("objects.EduClass", "cls_3a", {{"code", "03А"}}), School,
                     QDate(2018, 3, 1));
  EXPECT_FALSE(Frame->IsStale());
  EXPECT_EQ(RootTexts(Frame->ObjectsTree), QStringList({"01в (1в)", "01Г (1Г)", "01З ()", "01Я (1А)"}));
}

TEST_F(ClassesTreeTest, SelectClassAndTheButtons) {
  Frame->btSelectClass->click();
  ASSERT_EQ(Dialogs.Recorder.Messages.size(), 1u);
  EXPECT_EQ(Dialogs.Recorder.Messages[0].Text, "Класс не выбран");
  EXPECT_TRUE(Frame->isVisible());
  EXPECT_EQ(Events.Closes, 0);

  // SelectClass makes the class's node current and the only selected node, and fires one select
  // event.
  Frame->SelectClass(Classes["cls_v"]);
  EXPECT_EQ(Frame->SelectedClass(), Classes["cls_v"]);
  EXPECT_EQ(Events.Selects, 1);
  EXPECT_EQ(Frame->ObjectsTree->currentItem(), Frame->FindClassNode(Classes["cls_v"]));
  EXPECT_EQ(Frame->ObjectsTree->selectedItems().size(), 1);
  EXPECT_TRUE(Frame->FindClassNode(Classes["cls_v"])->isSelected());

  // Selecting the same class again, or a class that is not listed, fires nothing and keeps the
  // selection.
  Frame->SelectClass(Classes["cls_v"]);   // already selected
  Frame->SelectClass(Classes["cls_2b"]);  // not listed
  EXPECT_EQ(Events.Selects, 1);
  EXPECT_EQ(Frame->SelectedClass(), Classes["cls_v"]);

  // A click on another class selects it; the button then closes the panel.
  QTreeWidgetItem* first = Frame->ObjectsTree->topLevelItem(0);
  // A click on the first row selects cls_a, the lowest code.
  ClickNode(Frame->ObjectsTree, first, Frame->ObjectsTree->visualItemRect(first).center().x());
  EXPECT_EQ(Frame->SelectedClass(), Classes["cls_a"]);
  Frame->btSelectClass->click();
  EXPECT_FALSE(Frame->isVisible());
  EXPECT_EQ(Events.Closes, 1);

  // Escape closes and keeps the class.
  Frame->show();
  QTest::keyClick(Frame->ObjectsTree, Qt::Key_Escape);
  EXPECT_FALSE(Frame->isVisible());
  EXPECT_EQ(Frame->SelectedClass(), Classes["cls_a"]);
  EXPECT_EQ(Dialogs.Recorder.Messages.size(), 1u);
  // Saves an image of the panel named classes_tree.
  SaveScreenshot(Frame.get(), "classes_tree");
}

TEST_F(ClassesTreeTest, DoubleClickBelowTheNodesActsAsTheButton) {
  QWidget* viewport = Frame->ObjectsTree->viewport();
  const QPoint below(20, viewport->height() - 5);
  ASSERT_EQ(Frame->ObjectsTree->itemAt(below), nullptr);
  // As in the periods panel, a double-click below the rows acts as the select button: first a
  // warning, then, once cls_b is selected, a close.
  QTest::mouseDClick(viewport, Qt::LeftButton, {}, below);
  ASSERT_EQ(Dialogs.Recorder.Messages.size(), 1u);
  EXPECT_EQ(Dialogs.Recorder.Messages[0].Text, "Класс не выбран");
  EXPECT_TRUE(Frame->isVisible());

  Frame->SelectClass(Classes["cls_b"]);
  QTest::mouseDClick(viewport, Qt::LeftButton, {}, below);
  EXPECT_FALSE(Frame->isVisible());
  EXPECT_EQ(Events.Closes, 1);
  EXPECT_EQ(Frame->SelectedClass(), Classes["cls_b"]);
  EXPECT_EQ(Dialogs.Recorder.Messages.size(), 1u);
}
