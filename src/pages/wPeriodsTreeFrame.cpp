/*
 * Fills the base tree panel with one heading per year and that year's spring and autumn nodes,
 * looked up by id in Periods. It also puts a close button and a select button on the base's
 * ButtonBar. A pick goes through the base's click handling, while the select button and the double
 * click close the panel, the button only once a period is selected.
 */
#include "pages/wPeriodsTreeFrame.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "catalogue/uPeriodsManager.h"
#include "pages/uTreeItem.h"
#include "platform/uDialogs.h"

using namespace Qt::Literals::StringLiterals;

namespace {
// The close button at the top left of a tree panel.
QPushButton* NewCancelButton(QWidget* parent) {
  auto* button = new QPushButton(parent);
  button->setObjectName(QStringLiteral("btCancel"));
  button->setIcon(parent->style()->standardIcon(QStyle::SP_TitleBarCloseButton));
  button->setFlat(true);
  return button;
}
}  // namespace

TPeriodsTreeFrame::TPeriodsTreeFrame(QWidget* parent) : TObjectsTreeFrame(parent) {
  btCancel = NewCancelButton(ButtonBar);
  btSelectPeriod = new QPushButton(QStringLiteral("   Выбрать период"), ButtonBar);
  btSelectPeriod->setObjectName(QStringLiteral("btSelectPeriod"));
  // The base constructor gave ButtonBar a QHBoxLayout, so this cast holds.
  auto* bar = static_cast<QHBoxLayout*>(ButtonBar->layout());
  bar->addWidget(btCancel);
  bar->addStretch();
  bar->addWidget(btSelectPeriod);
  connect(btSelectPeriod, &QPushButton::clicked, this, &TPeriodsTreeFrame::btSelectPeriodClick);
  connect(btCancel, &QPushButton::clicked, this, &TPeriodsTreeFrame::btCancelClick);
}

void TPeriodsTreeFrame::FillSeasons() {
  Clear();
  // Without a periods manager, the tree stays empty.
  if (!Periods) return;
  for (int year = TPeriodsManager::kFirstYear; year <= TPeriodsManager::kLastYear; ++year) {
    auto* heading = new TNamedTreeItem(ObjectsTree, nullptr, QString::number(year));
    TPeriodRecord* spring = Periods->FindById(QStringLiteral("month_%1_4").arg(year));
    // A year without a spring record keeps its heading but gets no nodes, even when its autumn
    // record exists.
    if (!spring) continue;
    new TCustomObjectTreeItem(ObjectsTree, heading->Node, spring, u"Весна ("_s + spring->Caption + u")"_s);
    if (TPeriodRecord* autumn = Periods->FindById(QStringLiteral("month_%1_9").arg(year)))
      new TCustomObjectTreeItem(ObjectsTree, heading->Node, autumn, u"Осень ("_s + autumn->Caption + u")"_s);
  }
}

QTreeWidgetItem* TPeriodsTreeFrame::FindPeriodNode(const QString& periodId) const {
  for (QTreeWidgetItemIterator it(ObjectsTree); *it; ++it) {
    TTreeItem* item = TTreeItem::Of(*it);
    if (!item || item->ItemKind() != TCustomObjectTreeItem::kKind) continue;
    const auto* period = static_cast<const TPeriodRecord*>(static_cast<TCustomObjectTreeItem*>(item)->Data);
    if (period && period->Id == periodId) return *it;
  }
  return nullptr;
}

void TPeriodsTreeFrame::btSelectPeriodClick() {
  // Only closes the panel; it raises no OnSelect of its own.
  if (SelectedPeriod())
    ClosePanel();
  else
    ShowInfo(QStringLiteral("Период не выбран"));
}

void TPeriodsTreeFrame::ObjectsTreeDblClick() {
  // A period node selects and closes; anything else acts as the button.
  if (TakePicked()) {
    RaiseSelect();
    ClosePanel();
    return;
  }
  // A double click off a period node closes the panel only when a period is already selected;
  // otherwise it shows the notice.
  btSelectPeriodClick();
}
