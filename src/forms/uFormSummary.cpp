/*
 * Builds a TFormSummary from the pupil rows of a form view, reading each cell as the view holds
 * it. Of classifies each indicator column by its first pupil's cell. Sets of answers are skipped.
 * Plain numbers and codes of a points book get a count and a sum. A coded column with a formula
 * gets pupil counts per level of its book, and other coded columns are skipped. HeaderLines gives
 * each summary its caption and lowest header line from the rows above the first pupil, and
 * ChartLabels shortens such lines to at most five characters for a chart's axis.
 */
#include "forms/uFormSummary.h"

#include "catalogue/uCalcsManager.h"
#include "catalogue/uObjsManager.h"
#include "catalogue/uRefBookManager.h"
#include "forms/uGridValueCell.h"
#include "forms/wTALVEX_QBASE.h"
#include "platform/uAppGlobals.h"

namespace {
// False when there is no calculations manager, so without one no coded column is summarised by
// levels.
bool IsDerived(const TGridColumn& Column) {
  return Column.Indicator && App().CalcsManager && !App().CalcsManager->FormulaOf(Column.Indicator->Name).isEmpty();
}

// A book of points ("Баллы за задание (0-2)"): every caption is its own
// code, so its values are scores.
bool IsPointsBook(const TRBook& Book) {
  // A book with no items is not a points book, so its column is summarised by levels or not at
  // all.
  const std::vector<TRBItem*> items = Book.SortedItems();
  if (items.empty()) return false;
  for (const TRBItem* item : items)
    if (item->Caption.trimmed() != QString::number(item->Code)) return false;
  return true;
}

// The column's header read top-down through the header rows ("Задания 1"):
// a merged header counts once, with the text of its first cell.
QStringList HeaderLines(const TTALVEX_QBASE& View, const TGridColumn& Column) {
  QStringList parts;
  TVirtualDGrid* grid = View.VG;
  const std::vector<PVirtualAxisItem> pupils = View.PupilRows();
  const PVirtualAxisItem firstPupil = pupils.empty() ? nullptr : pupils.front();
  // Only top-level rows above the first pupil row are read; with no pupil rows every top-level row
  // is read.
  for (PVirtualAxisItem row = grid->Rows->Root->FirstChild; row && row != firstPupil; row = row->NextSibling) {
    PVirtualAxisItem col = Column.Item;
    if (TMergedCell* merged = grid->GetMergedCell(row, col)) {
      // A merged header is read once, at its first row and from its first column, so every column
      // under it gets the same text.
      if (merged->FirstRow != row) continue;
      col = merged->FirstCol;
    }
    const QString text = View.DisplayText(row, col).simplified();
    // Only a repeat of the line just before is dropped; equal lines further apart are both kept.
    if (!text.isEmpty() && (parts.isEmpty() || parts.back() != text)) parts << text;
  }
  // Guarantees at least one line, so header.back() in Of always has an element.
  if (parts.isEmpty()) parts << (Column.Caption.isEmpty() ? Column.Name : Column.Caption);
  return parts;
}
}  // namespace

namespace {
constexpr qsizetype kLabelLength = 5;

QString ShortLabel(const QString& Header) {
  // A header of up to five characters is its own label.
  if (Header.size() <= kLabelLength) return Header;
  QString initials;
  bool wordStart = true;
  for (const QChar c : Header) {
    const bool inWord = c.isLetterOrNumber() || c == QLatin1Char('%');
    // At most five initials, upper-cased: in "Общий балл", 'О' and 'б' start words, giving "ОБ".
    if (inWord && wordStart && initials.size() < kLabelLength) initials += c.toUpper();
    wordStart = !inWord;
  }
  // A single word, or a header with no letters or digits, ends with its first four characters and
  // a point: "Здоровье" gives "Здор.".
  if (initials.size() > 1) return initials;
  return Header.left(kLabelLength - 1) + QLatin1Char('.');
}
}  // namespace

QStringList ChartLabels(const QStringList& Headers) {
  QStringList labels;
  for (qsizetype i = 0; i < Headers.size(); ++i) {
    const QString label = ShortLabel(Headers[i].simplified());
    // Only labels already produced are checked, so the first column keeps its label and a later
    // duplicate at index 6 becomes "№7".
    labels << (labels.contains(label) ? QStringLiteral("№%1").arg(i + 1) : label);
  }
  return labels;
}

TFormSummary TFormSummary::Of(const TTALVEX_QBASE& View) {
  TFormSummary summary;
  const std::vector<PVirtualAxisItem> rows = View.PupilRows();
  summary.Pupils = static_cast<int>(rows.size());
  for (const auto& column : View.Columns) {
    if (!column->Indicator || rows.empty()) continue;
    const TGridValueCell* first = View.ValueCellAt(rows.front(), column->Item);
    if (!first) continue;
    // The first pupil's cell decides the kind of the whole column.
    if (first->Faceted) continue;  // a set of answers is not a score
    if (!first->RefBook || IsPointsBook(*first->RefBook)) {
      const QStringList header = HeaderLines(View, *column);
      // Pupils is the whole class, so Share counts pupils without a result too.
      TNumericSummary s{column->Name, header.join(u' '), header.back(), 0, summary.Pupils, 0};
      for (PVirtualAxisItem row : rows) {
        const TGridValueCell* cell = View.ValueCellAt(row, column->Item);
        // Absent and cleared cells are neither counted nor summed, so Mean is over the pupils with
        // a result.
        if (!cell || cell->CellValue().IsEmpty()) continue;
        ++s.WithResult;
        s.Sum += cell->CellValue().AsNumber();
      }
      summary.Numeric.push_back(std::move(s));
    } else if (IsDerived(*column)) {
      const QStringList header = HeaderLines(View, *column);
      TLevelSummary s{column->Name, header.join(u' '), header.back(), {}, {}, 0};
      // codes runs parallel to Levels and Counts, so a code's index is its level's index.
      std::vector<int> codes;
      for (const TRBItem* item : first->RefBook->SortedItems()) {
        s.Levels << item->Caption;
        codes.push_back(item->Code);
      }
      s.Counts.assign(codes.size(), 0);
      for (PVirtualAxisItem row : rows) {
        const TGridValueCell* cell = View.ValueCellAt(row, column->Item);
        // The value is cut to an int and looked up among the book's codes: with codes 1 to 4, a 3
        // adds to Counts[2]. An empty cell, or a code the book lacks, adds to WithoutLevel.
        const auto level = cell && !cell->CellValue().IsEmpty()
                               ? std::find(codes.begin(), codes.end(), static_cast<int>(cell->CellValue().AsNumber()))
                               : codes.end();
        if (level == codes.end())
          ++s.WithoutLevel;
        else
          ++s.Counts[static_cast<size_t>(level - codes.begin())];
      }
      summary.Levels.push_back(std::move(s));
    }
  }
  return summary;
}
