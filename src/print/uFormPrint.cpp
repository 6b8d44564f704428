/*
 * Lays out and paints a grid form on paper. Layout collects the shown rows and columns, picks a
 * scale, splits the columns into bands and the body rows into slices, and answers bands × slices
 * pages. PaintPage draws band Index / slices and slice Index % slices under the repeated header
 * rows. Scale, Bands and Slices are shared state, so Layout must run before any PaintPage. A
 * merged cell is painted once per page, over the part of it on that page.
 */
#include "print/uFormPrint.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <set>

#include "grid/uVGrid.h"

using namespace Qt::Literals::StringLiterals;

namespace {

const QColor LockedShade(0xD9, 0xD9, 0xD9);
constexpr double CellPadding = 1.5;  // points between a border and the text
constexpr double SignaturesGap = 8;

// Fixed means at or before the axis's FixedItem by absolute index; an axis without a FixedItem has
// nothing fixed.
bool IsFixed(const TVirtualGridAxis& Axis, PVirtualAxisItem Item) {
  return Axis.FixedItem && Item->AbsoluteIndex <= Axis.FixedItem->AbsoluteIndex;
}

double Extent(const std::vector<PVirtualAxisItem>& Items) {
  double sum = 0;
  for (PVirtualAxisItem item : Items) sum += item->Size;
  return sum;
}

// Inclusive rectangle test on absolute indexes, so it also holds for items hidden from the page.
bool Covers(const TMergedCell& M, PVirtualAxisItem Row, PVirtualAxisItem Col) {
  return Row->AbsoluteIndex >= M.FirstRow->AbsoluteIndex && Row->AbsoluteIndex <= M.LastRow->AbsoluteIndex &&
         Col->AbsoluteIndex >= M.FirstCol->AbsoluteIndex && Col->AbsoluteIndex <= M.LastCol->AbsoluteIndex;
}

}  // namespace

TFormPrint::TFormPrint(const TCustomVirtualGrid& AGrid, TPrintTable ACells, TPrintHeading AHeading, bool ABlank)
    : Grid(AGrid), Cells(std::move(ACells)), Heading(std::move(AHeading)), Blank(ABlank) {}

QString TFormPrint::Title() const {
  return (Blank ? u"Бланк: "_s : QString()) + Heading.Form + u", "_s + Heading.ClassName + u", "_s + Heading.Period;
}

void TFormPrint::CollectItems() {
  FixedCols.clear();
  OtherCols.clear();
  HeaderRows.clear();
  BodyRows.clear();
  // What the screen shows: items of opened branches that take room.
  for (PVirtualAxisItem c = Grid.Cols->GetFirst(); c; c = TVirtualGridAxis::NextShown(c))
    if (c->Has(asVisible) && c->Size > 0) (IsFixed(*Grid.Cols, c) ? FixedCols : OtherCols).push_back(c);
  for (PVirtualAxisItem r = Grid.Rows->GetFirst(); r; r = TVirtualGridAxis::NextShown(r))
    if (r->Has(asVisible) && r->Size > 0) (IsFixed(*Grid.Rows, r) ? HeaderRows : BodyRows).push_back(r);
}

int TFormPrint::Layout(const QSizeF& Points) {
  CollectItems();
  SplitColumns(Points.width());
  SliceRows(Points.height());
  // For example, 2 bands and 3 slices give 6 pages.
  return static_cast<int>(Bands.size() * Slices.size());
}

void TFormPrint::SplitColumns(double Width) {
  Bands.clear();
  const double total = Extent(FixedCols) + Extent(OtherCols);
  // With no width to fit, the screen scale is used.
  const double fit = total > 0 ? Width / total : ScreenPointsPerPixel;
  // Worked case: columns of 1000 px on 800 pt give fit 0.8, a 10.67 pt font, kept at scale 0.75;
  // on 500 pt, fit 0.5 gives 6.67 pt, below 7, so the columns are split.
  if (fit * ScreenFontPoints / ScreenPointsPerPixel >= MinFontPoints) {
    Scale = std::min(fit, ScreenPointsPerPixel);
    Bands.push_back(FixedCols);
    Bands.back().insert(Bands.back().end(), OtherCols.begin(), OtherCols.end());
    return;
  }
  // 7 × 0.75 / 10 = 0.525 points per pixel, which makes the cell font exactly MinFontPoints.
  Scale = MinFontPoints * ScreenPointsPerPixel / ScreenFontPoints;
  const double room = Width - Extent(FixedCols) * Scale;
  std::vector<PVirtualAxisItem> band;
  double used = 0;
  for (PVirtualAxisItem col : OtherCols) {
    const double width = col->Size * Scale;
    // A band always takes at least one column, even one wider than the room on its own.
    if (!band.empty() && used + width > room) {
      Bands.push_back(FixedCols);
      Bands.back().insert(Bands.back().end(), band.begin(), band.end());
      band.clear();
      used = 0;
    }
    band.push_back(col);
    used += width;
  }
  Bands.push_back(FixedCols);
  Bands.back().insert(Bands.back().end(), band.begin(), band.end());
}

void TFormPrint::SliceRows(double Height) {
  Slices.assign(1, {});
  const double header = Extent(HeaderRows) * Scale;
  auto room = [&](size_t slice) {
    // Each page loses the footer and the header rows; the first page also loses the heading.
    return Height - PrintFrame::FooterHeight - header - (slice == 0 ? PrintFrame::HeadingHeight : 0);
  };
  double used = 0;
  for (PVirtualAxisItem row : BodyRows) {
    const double height = row->Size * Scale;
    // As with bands, a slice always takes at least one row, so an over-tall row is never split.
    if (!Slices.back().empty() && used + height > room(Slices.size() - 1)) {
      Slices.emplace_back();
      used = 0;
    }
    Slices.back().push_back(row);
    used += height;
  }
  // The signatures go under the last row: when they do not fit there, the
  // last row goes with them to a page of its own.
  const double signatures = SignaturesGap + PrintFrame::SignaturesHeight;
  // Moves the row only when the slice keeps another row, so a lone last row stays where it is.
  if (used + signatures > room(Slices.size() - 1) && Slices.back().size() > 1) {
    PVirtualAxisItem last = Slices.back().back();
    Slices.back().pop_back();
    Slices.push_back({last});
  }
}

void TFormPrint::PaintPage(const TPageSurface& S, int Index) {
  const int slices = static_cast<int>(Slices.size());
  const int pages = static_cast<int>(Bands.size()) * slices;
  double top = 0;
  if (Index == 0) {
    PrintFrame::PaintHeading(S, Heading);
    top = PrintFrame::HeadingHeight;
  }
  std::vector<PVirtualAxisItem> rows = HeaderRows;
  // Index % slices runs down the rows first: with 3 slices, pages 0 to 2 are band 0 and pages 3 to
  // 5 are band 1.
  rows.insert(rows.end(), Slices[Index % slices].begin(), Slices[Index % slices].end());
  const double bottom = PaintTable(S, top, Bands[Index / slices], rows);
  // Only the last band's last slice gets the signatures, just below that table's bottom.
  if (Index == pages - 1) PrintFrame::PaintSignatures(S, bottom + SignaturesGap);
  PrintFrame::PaintFooter(S, Index + 1, pages);
}

double TFormPrint::PaintTable(const TPageSurface& S, double Top, const std::vector<PVirtualAxisItem>& Cols,
                              const std::vector<PVirtualAxisItem>& Rows) const {
  // Edge positions: n items give n + 1 edges, and cell (i, j) spans x[j] to x[j + 1] and y[i] to
  // y[i + 1].
  std::vector<double> x{0}, y{Top};
  for (PVirtualAxisItem col : Cols) x.push_back(x.back() + col->Size * Scale);
  for (PVirtualAxisItem row : Rows) y.push_back(y.back() + row->Size * Scale);
  std::set<const TMergedCell*> drawn;
  for (size_t i = 0; i < Rows.size(); ++i) {
    for (size_t j = 0; j < Cols.size(); ++j) {
      const TMergedCell* merged = Grid.GetMergedCell(Rows[i], Cols[j]);
      if (!merged) {
        PaintCell(S, QRectF(x[j], y[i], x[j + 1] - x[j], y[i + 1] - y[i]), Rows[i], Cols[j]);
        continue;
      }
      // Only the merged area's first cell on this page paints it. The area's extent is then grown
      // down and right while the merged cell still covers the next row or column of this page.
      if (!drawn.insert(merged).second) continue;
      // The part of the merged cell on this page: its rows and columns here.
      size_t lastRow = i, lastCol = j;
      while (lastRow + 1 < Rows.size() && Covers(*merged, Rows[lastRow + 1], Cols[j])) ++lastRow;
      while (lastCol + 1 < Cols.size() && Covers(*merged, Rows[i], Cols[lastCol + 1])) ++lastCol;
      // Content and look come from the merged cell's own first row and column, which may lie on
      // another page.
      PaintCell(S, QRectF(x[j], y[i], x[lastCol + 1] - x[j], y[lastRow + 1] - y[i]), merged->FirstRow,
                merged->FirstCol);
    }
  }
  return y.back();
}

void TFormPrint::PaintCell(const TPageSurface& S, const QRectF& R, PVirtualAxisItem Row, PVirtualAxisItem Col) const {
  QPainter& p = S.Painter;
  const TPrintCell* cell = Cells.At(Row, Col);
  const QRectF area = S.Map(R);
  if (cell && cell->Shaded) p.fillRect(area, LockedShade);
  p.setPen(QPen(Qt::black, S.Map(0.5)));
  p.setBrush(Qt::NoBrush);
  p.drawRect(area);
  // Border and shading are drawn even for empty cells; a blank form leaves out value texts but
  // keeps the names.
  if (!cell || cell->Text.isEmpty() || (Blank && cell->Value)) return;
  int flags = Qt::AlignVCenter | Qt::TextWordWrap;
  // HAlign 0 is left, 1 is right, any other value is centred.
  flags |= cell->HAlign == 0 ? Qt::AlignLeft : (cell->HAlign == 1 ? Qt::AlignRight : Qt::AlignHCenter);
  p.save();
  p.setClipRect(area);
  // The paper's font measures a little wider than the screen's: a text that
  // no longer fits its cell is drawn smaller rather than cut.
  const QRectF inner = R.adjusted(CellPadding, 0, -CellPadding, 0);
  QFont font = PrintFont(FontPoints(), cell->Bold);
  // Steps down by 0.25 pt while the size stays above 60% of the cell font: from 10 pt the last
  // size tried is 6.25. If nothing fits, the last size tried is kept.
  for (double size = FontPoints(); size > FontPoints() * 0.6; size -= 0.25) {
    font.setPointSizeF(size);
    const QFontMetricsF metrics(font, p.device());
    // Measured in device units at the mapped rectangle, against the cell's device height.
    if (metrics.boundingRect(S.Map(inner), flags, cell->Text).height() <= area.height()) break;
  }
  p.setFont(font);
  S.Text(inner, flags, cell->Text);
  p.restore();
}
