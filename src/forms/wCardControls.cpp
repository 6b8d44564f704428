/*
 * Builds two small card widgets from Qt parts. The first is a group box of radio buttons whose
 * checked state is kept by a QButtonGroup, with button ids equal to item indices. The second is a
 * line edit with arrow buttons. Clicks on the radio buttons reach OnClick by their id, and the
 * arrow buttons step the number through Step, which clamps it to the range and writes it back
 * through SetPosition.
 */
#include "forms/wCardControls.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

TRadioGroup::TRadioGroup(QWidget* parent)
    : QGroupBox(parent), Group(new QButtonGroup(this)), Grid(new QGridLayout(this)) {
  Grid->setContentsMargins(6, 4, 6, 4);
  Grid->setHorizontalSpacing(12);
  Grid->setVerticalSpacing(2);
  QObject::connect(Group, &QButtonGroup::idClicked, this, [this](int id) {
    if (OnClick) OnClick(id);
  });
}

void TRadioGroup::SetItems(const QStringList& items, int columns, int cellWidth) {
  // Old buttons are taken out of the group before deletion so that the button ids, which are item
  // indices, start afresh.
  for (QRadioButton* button : Buttons) {
    Group->removeButton(button);
    delete button;
  }
  Buttons.clear();
  ItemTexts = items;
  if (columns < 1) columns = 1;
  // Rows are rounded up: five items in two columns give three rows, so item 3 lands in row 0 of
  // column 1.
  const int rows = (int(items.size()) + columns - 1) / columns;
  for (int i = 0; i < items.size(); ++i) {
    auto* button = new QRadioButton(this);
    if (cellWidth > 0) {
      button->setToolTip(items[i]);
      button->setAccessibleName(items[i]);
    } else {
      button->setText(items[i]);
    }
    Group->addButton(button, i);
    Buttons.push_back(button);
    // items run down the first column, then the next, like a radio group's columns
    const int row = cellWidth > 0 ? 0 : i % rows;
    const int column = cellWidth > 0 ? i : i / rows;
    // With a cell width, all buttons share row 0, one column each, centred in columns of at least
    // that width.
    if (cellWidth > 0) {
      Grid->setColumnMinimumWidth(column, cellWidth);
      Grid->addWidget(button, row, column, Qt::AlignHCenter);
    } else {
      Grid->addWidget(button, row, column);
    }
  }
}

int TRadioGroup::ItemIndex() const { return Group->checkedId(); }

void TRadioGroup::SetItemIndex(int index) {
  if (index >= 0 && index < int(Buttons.size())) {
    Buttons[index]->setChecked(true);
    return;
  }
  // an exclusive group never unchecks its last button by itself
  Group->setExclusive(false);
  for (QRadioButton* button : Buttons) button->setChecked(false);
  Group->setExclusive(true);
}

QRadioButton* TRadioGroup::Button(int index) const {
  return index >= 0 && index < int(Buttons.size()) ? Buttons[index] : nullptr;
}

TNumberField::TNumberField(const QString& editName, int min, int max, QWidget* parent)
    : QWidget(parent),
      Editor(new QLineEdit(this)),
      Up(new QToolButton(this)),
      Down(new QToolButton(this)),
      Min(min),
      Max(max) {
  Editor->setObjectName(editName);
  Editor->setFixedWidth(60);
  Editor->setMaxLength(6);
  // digits and a sign only; the range itself is checked when the edit is left
  Editor->setValidator(new QIntValidator(-99999, 999999, Editor));
  // The button names take the edit's name without its first character: an edit named "eCount"
  // gives "udCountUp" and "udCountDown".
  Up->setObjectName(QStringLiteral("ud") + editName.mid(1) + QStringLiteral("Up"));
  Down->setObjectName(QStringLiteral("ud") + editName.mid(1) + QStringLiteral("Down"));
  Up->setArrowType(Qt::UpArrow);
  Down->setArrowType(Qt::DownArrow);
  for (QToolButton* b : {Up, Down}) {
    b->setFixedSize(16, 11);
    // The buttons never take focus, and Step hands focus back to the edit after each step.
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRepeat(true);
  }
  QObject::connect(Up, &QToolButton::clicked, this, [this] { Step(1); });
  QObject::connect(Down, &QToolButton::clicked, this, [this] { Step(-1); });
  auto* buttons = new QVBoxLayout;
  buttons->setSpacing(0);
  buttons->setContentsMargins(0, 0, 0, 0);
  buttons->addWidget(Up);
  buttons->addWidget(Down);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(1);
  layout->addWidget(Editor);
  layout->addLayout(buttons);
  layout->addStretch();
}

int TNumberField::Position() const {
  bool ok = false;
  const int value = Editor->text().trimmed().toInt(&ok);
  // A negative integer is reported as -1, the same as no integer.
  return ok && value >= 0 ? value : -1;
}

void TNumberField::SetPosition(int position) { Editor->setText(position < 0 ? QString() : QString::number(position)); }

bool TNumberField::HasValidText() const {
  const QString text = Editor->text().trimmed();
  if (text.isEmpty()) return true;
  bool ok = false;
  const int value = text.toInt(&ok);
  return ok && value >= Min && value <= Max;
}

void TNumberField::Step(int delta) {
  // Without an integer the first step, up or down, lands on the minimum. Otherwise the result is
  // clamped: with range 1 to 10 and text "10", Up gives 10.
  int value = Position() < 0 ? Min : Position() + delta;
  if (value < Min) value = Min;
  if (value > Max) value = Max;
  SetPosition(value);
  Editor->setFocus();
}
