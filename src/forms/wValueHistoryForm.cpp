/*
 * Shows a cell's earlier values in a three-column list and lets the operator pick one to put back.
 * The constructor takes the lines and adds one list row per line, in the same order. The put-back
 * button and a double click both go through btPutBackClick, which maps the current list row back
 * to its line by index.
 */
#include "forms/wValueHistoryForm.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TValueHistoryForm::TValueHistoryForm(const QString& Title, std::vector<TValueHistoryLine> Lines, QWidget* Parent)
    : QDialog(Parent), FLines(std::move(Lines)) {
  setObjectName(QStringLiteral("ValueHistoryForm"));
  setWindowTitle(QStringLiteral("История значения"));
  lTitle = new QLabel(Title, this);
  lTitle->setObjectName(QStringLiteral("lTitle"));
  lTitle->setWordWrap(true);
  lvHistory = new QTreeWidget(this);
  lvHistory->setObjectName(QStringLiteral("lvHistory"));
  lvHistory->setRootIsDecorated(false);
  lvHistory->setHeaderLabels({QStringLiteral("Значение"), QStringLiteral("Введено"), QStringLiteral("Заменено")});
  for (const TValueHistoryLine& line : FLines) {
    // An empty display text is shown as a placeholder word, so a cleared value still reads as a
    // row.
    auto* item = new QTreeWidgetItem(
        lvHistory, {line.Shown.isEmpty() ? QStringLiteral("(пусто)") : line.Shown, line.Entered, line.Replaced});
    item->setTextAlignment(0, Qt::AlignCenter);
  }
  lvHistory->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // The first line is preselected, so putting back works without a click. With no lines the button
  // stays disabled.
  if (!FLines.empty()) lvHistory->setCurrentItem(lvHistory->topLevelItem(0));
  btPutBack = new QPushButton(QStringLiteral("Вернуть значение"), this);
  btPutBack->setObjectName(QStringLiteral("btPutBack"));
  btPutBack->setEnabled(!FLines.empty());
  btClose = new QPushButton(QStringLiteral("Закрыть"), this);
  btClose->setObjectName(QStringLiteral("btClose"));
  connect(btPutBack, &QPushButton::clicked, this, [this] { btPutBackClick(); });
  connect(btClose, &QPushButton::clicked, this, &QDialog::reject);
  connect(lvHistory, &QTreeWidget::itemDoubleClicked, this, [this] { btPutBackClick(); });

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btPutBack);
  buttons->addWidget(btClose);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lTitle);
  layout->addWidget(lvHistory);
  layout->addLayout(buttons);
  resize(420, 260);
}

void TValueHistoryForm::btPutBackClick() {
  const int row = lvHistory->indexOfTopLevelItem(lvHistory->currentItem());
  // With no current item the index is -1, and nothing happens.
  if (row < 0 || row >= static_cast<int>(FLines.size())) return;
  // The line is copied before the dialog is accepted, and the callback then receives the copy
  // rather than an element of FLines.
  const TValueHistoryLine line = FLines[static_cast<size_t>(row)];
  accept();
  if (OnPutBack) OnPutBack(line);
}
