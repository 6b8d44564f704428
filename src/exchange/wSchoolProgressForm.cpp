/*
 * Shows a dialog with one row per class and one column per form, whose cells are coloured and
 * described by the progress helpers. Build supplies the whole table. Refresh stores what Build
 * returns in Progress, and Fill then rebuilds the grid from it. A double click maps the cell back
 * through Progress to its class, its form name and the cell's progress, and hands them to OnOpen.
 * Nothing is shown until Build is set and Refresh is called.
 */
#include "exchange/wSchoolProgressForm.h"

#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QVBoxLayout>

#include "catalogue/uObjsManager.h"
#include "catalogue/uProcessManager.h"
#include "platform/uDialogs.h"
#include "platform/uErrors.h"
#include "platform/uFlowLayout.h"

using namespace Qt::Literals::StringLiterals;

namespace {
// The row header reads as the class code with its caption in brackets: code "7Б" and caption
// "седьмой Б" give "7Б (седьмой Б)". The class must not be null.
QString ClassTitle(const TDObject* schoolClass) {
  return schoolClass->Text(u"code"_s) + u" ("_s + schoolClass->Text(u"caption"_s) + u")"_s;
}

constexpr int kColumnWidth = 150;

// A form's caption broken into lines that fit the column (at blanks and
// after hyphens), so that a long name is read whole instead of being cut.
QString FittedCaption(const QString& caption, const QFontMetrics& metrics, int width) {
  // The lookbehind splits after each blank or hyphen and keeps the separator at the end of its
  // piece: "Итоговая контрольная работа" gives "Итоговая ", "контрольная " and "работа".
  static const QRegularExpression breaks(u"(?<=[ -])"_s);
  QStringList lines;
  for (const QString& word : caption.split(breaks, Qt::SkipEmptyParts)) {
    // A piece joins the last line only while the joined text fits the width, trailing blank
    // included. A piece wider than the width on its own still gets its own line and is not cut.
    if (!lines.isEmpty() && metrics.horizontalAdvance(lines.last() + word) <= width)
      lines.last() += word;
    else
      lines << word;
  }
  // The blanks kept at the piece ends are dropped only once the lines are formed.
  for (QString& line : lines) line = line.trimmed();
  return lines.join(u'\n');
}
}  // namespace

TSchoolProgressForm::TSchoolProgressForm(QWidget* parent) : QDialog(parent) {
  setObjectName(u"SchoolProgressForm"_s);
  setWindowTitle(u"Ход работы"_s);
  auto* layout = new QVBoxLayout(this);

  auto* top = new QHBoxLayout;
  auto* periodLabel = new QLabel(u"Период оценки:"_s, this);
  periodLabel->setObjectName(u"lPeriodCaption"_s);
  lPeriod = new QLabel(this);
  lPeriod->setObjectName(u"lPeriod"_s);
  lPeriod->setStyleSheet(u"color: blue;"_s);
  btRefreshProgress = new QPushButton(u"Обновить"_s, this);
  btRefreshProgress->setObjectName(u"btRefreshProgress"_s);
  auto* note = new QLabel(u"В ячейке: учеников заполнено полностью / частично / без результатов"_s, this);
  note->setObjectName(u"lNote"_s);
  top->addWidget(periodLabel);
  top->addWidget(lPeriod);
  top->addSpacing(16);
  top->addWidget(note, 1);
  top->addWidget(btRefreshProgress);
  layout->addLayout(top);

  tbProgress = new QTableWidget(this);
  tbProgress->setObjectName(u"tbProgress"_s);
  tbProgress->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tbProgress->setSelectionMode(QAbstractItemView::SingleSelection);
  tbProgress->setWordWrap(true);
  tbProgress->horizontalHeader()->setDefaultSectionSize(kColumnWidth);
  // Row heights follow their content, so class titles and cells are never clipped vertically.
  tbProgress->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  layout->addWidget(tbProgress, 1);

  pLegend = new QFrame(this);
  pLegend->setObjectName(u"pLegend"_s);
  auto* legend = new TFlowLayout(pLegend);
  int index = 0;
  // Each legend label is named lLegend0, lLegend1 and so on, in the order LegendColours gives.
  for (TProgressColour colour : LegendColours()) {
    auto* entry = new QLabel(ColourMeaning(colour), pLegend);
    entry->setObjectName(u"lLegend"_s + QString::number(index++));
    entry->setStyleSheet(u"background: "_s + ColourValue(colour).name() +
                         u"; border: 1px solid gray; padding: 2px 6px;"_s);
    legend->addWidget(entry);
  }
  layout->addWidget(pLegend);

  connect(btRefreshProgress, &QPushButton::clicked, this, &TSchoolProgressForm::Refresh);
  connect(tbProgress, &QTableWidget::cellDoubleClicked, this, &TSchoolProgressForm::tbProgressCellDoubleClicked);
  resize(1200, 600);
}

void TSchoolProgressForm::SetPeriodText(const QString& text) { lPeriod->setText(text); }

void TSchoolProgressForm::Refresh() {
  // With no builder the table stays as it was.
  if (!Build) return;
  try {
    // If Build throws, Progress keeps its previous table, the grid is left untouched and only the
    // error is shown.
    Progress = Build();
  } catch (const std::exception& error) {
    ShowError(ErrorText(error));
    return;
  }
  Fill();
}

void TSchoolProgressForm::Fill() {
  // clear() removes the items and headers but not the counts, so both counts are set anew from
  // Progress.
  tbProgress->clear();
  tbProgress->setColumnCount(static_cast<int>(Progress.Forms.size()));
  tbProgress->setRowCount(static_cast<int>(Progress.Rows.size()));
  const QFontMetrics metrics(tbProgress->horizontalHeader()->font());
  for (int column = 0; column < static_cast<int>(Progress.Forms.size()); ++column) {
    const QString& caption = Progress.Forms[static_cast<size_t>(column)]->Caption;
    // Captions are fitted to 138 pixels in a 150-pixel column. The full caption stays available as
    // the tooltip.
    auto* header = new QTableWidgetItem(FittedCaption(caption, metrics, kColumnWidth - 12));
    header->setToolTip(caption);
    tbProgress->setHorizontalHeaderItem(column, header);
  }
  for (int row = 0; row < static_cast<int>(Progress.Rows.size()); ++row) {
    const TProgressRow& line = Progress.Rows[static_cast<size_t>(row)];
    tbProgress->setVerticalHeaderItem(row, new QTableWidgetItem(ClassTitle(line.Class)));
    // A row with fewer cells than there are forms leaves the remaining cells empty.
    for (int column = 0; column < static_cast<int>(line.Cells.size()); ++column) {
      const TProgressCell& cell = line.Cells[static_cast<size_t>(column)];
      auto* item = new QTableWidgetItem(CellText(cell));
      item->setBackground(ColourValue(ColourOf(cell)));
      item->setForeground(Qt::black);
      item->setToolTip(CellHint(cell));
      item->setTextAlignment(Qt::AlignCenter);
      tbProgress->setItem(row, column, item);
    }
  }
  tbProgress->resizeRowsToContents();
}

void TSchoolProgressForm::tbProgressCellDoubleClicked(int row, int column) {
  // Stray indices, such as those of a header or a table emptied by a failed Build, are checked
  // against Progress rather than against the widget.
  if (row < 0 || column < 0 || row >= static_cast<int>(Progress.Rows.size()) ||
      column >= static_cast<int>(Progress.Forms.size()))
    return;
  const TProgressRow& line = Progress.Rows[static_cast<size_t>(row)];
  if (OnOpen)
    OnOpen(line.Class, Progress.Forms[static_cast<size_t>(column)]->Name,
           line.Cells[static_cast<size_t>(column)].Progress);
}
