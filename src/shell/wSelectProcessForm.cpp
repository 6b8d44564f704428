/*
 * Lets the operator pick a diagnostic process and a school year before start-up. Fill lists every
 * process of the manager, keeping its pointer in the entry's data, and offers the school years
 * that SchoolYearChoices derives from the clock's date. The event filter and keyPressEvent work
 * together: Enter in the list or a double click presses Продолжить when a process is selected,
 * Enter and Escape elsewhere are ignored, and a click below the entries cannot clear the
 * selection.
 */
#include "shell/wSelectProcessForm.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "catalogue/uProcessManager.h"
#include "platform/uClock.h"

// The school year starts in September. In month 10 of year Y the list runs from Y-3 to Y with Y
// selected; in month 3 it runs from Y-4 to Y with Y-1 selected. In both cases the selected index
// is 3. Each entry's text is "B - B+1" and its value is B.
std::vector<TSchoolYearChoice> SchoolYearChoices(const QDate& today, int* selectedIndex) {
  const int y = today.year();
  const bool autumn = today.month() >= 9;
  const int first = autumn ? y - 3 : y - 4;
  const int current = autumn ? y : y - 1;
  std::vector<TSchoolYearChoice> choices;
  for (int b = first; b <= y; ++b) {
    // selectedIndex may be null, in which case it is left untouched.
    if (b == current && selectedIndex) *selectedIndex = static_cast<int>(choices.size());
    choices.push_back({QStringLiteral("%1 - %2").arg(b).arg(b + 1), b});
  }
  return choices;
}

TSelectProcessForm::TSelectProcessForm(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Выбор процедуры диагностики"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);  // no close box
  QFont big(QStringLiteral("Tahoma"), 12);
  big.setBold(true);
  setFont(big);
  resize(560, 360);

  cbSTYear = new QComboBox(this);  // a fixed choice: no free text to misread
  cbSTYear->setObjectName(QStringLiteral("cbSTYear"));
  auto* yearRow = new QHBoxLayout;
  yearRow->addWidget(new QLabel(QStringLiteral("Учебный год"), this));
  yearRow->addWidget(cbSTYear, 1);
  auto* hint = new QLabel(QStringLiteral("Выберите процедуру диагностики"), this);
  hint->setAlignment(Qt::AlignCenter);

  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  ListBox1->installEventFilter(this);
  // A double click anywhere in the list, on an entry or below them.
  ListBox1->viewport()->installEventFilter(this);

  btOk = new QPushButton(QStringLiteral(" Продолжить"), this);
  btOk->setObjectName(QStringLiteral("btOk"));
  btOk->setAutoDefault(false);
  connect(btOk, &QPushButton::clicked, this, &QDialog::accept);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(yearRow);
  layout->addWidget(hint);
  layout->addWidget(ListBox1, 1);
  layout->addWidget(btOk);
}

void TSelectProcessForm::Fill(const TProcessManager& processes) {
  ListBox1->clear();
  for (const auto& process : processes.Items) {
    auto* entry = new QListWidgetItem(process->Caption, ListBox1);
    entry->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(process.get())));
  }
  // The first process starts out selected, so Продолжить works without a click.
  if (ListBox1->count() > 0) ListBox1->setCurrentRow(0);
  ListBox1->setFocus();

  cbSTYear->clear();
  int selected = -1;
  for (const TSchoolYearChoice& choice : SchoolYearChoices(Clock().Today(), &selected))
    cbSTYear->addItem(choice.Text, choice.FirstYear);
  // Each item's data is the first year of its school year, and that is what SelectedSchoolYear
  // returns.
  cbSTYear->setCurrentIndex(selected);
}

TProcessItem* TSelectProcessForm::SelectedProcess() const {
  const QListWidgetItem* entry = ListBox1->currentItem();
  // A current entry that is not selected counts as no process.
  if (!entry || !entry->isSelected()) return nullptr;
  return static_cast<TProcessItem*>(entry->data(Qt::UserRole).value<void*>());
}

// An empty selection has an invalid QVariant, which converts to 0.
int TSelectProcessForm::SelectedSchoolYear() const { return cbSTYear->currentData().toInt(); }

void TSelectProcessForm::ListBox1DblClick() {
  if (SelectedProcess()) btOk->click();
}

bool TSelectProcessForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ListBox1->viewport()) {
    if (event->type() == QEvent::MouseButtonDblClick) {
      ListBox1DblClick();
      // The double click is consumed here, so the list does not handle it as well.
      return true;
    }
    // A click on the empty space below the entries keeps the selected one.
    const bool pressOrRelease =
        event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease;
    // Presses and releases outside every entry are consumed before the list sees them, so they
    // cannot deselect the current entry.
    if (pressOrRelease && !ListBox1->itemAt(static_cast<QMouseEvent*>(event)->position().toPoint())) return true;
  }
  if (watched == ListBox1 && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      // Enter in the list is consumed even when nothing is selected, so it never reaches the
      // dialog's own key handling.
      if (SelectedProcess()) btOk->click();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TSelectProcessForm::keyPressEvent(QKeyEvent* event) {
  // Enter anywhere but the list must not end the dialog without a process.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) return;
  QDialog::keyPressEvent(event);
}
