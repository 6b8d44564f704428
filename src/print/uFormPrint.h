#pragma once
#include <QString>
#include <map>
#include <utility>
#include <vector>

#include "grid/uVGridTypes.h"
#include "print/uPrintPages.h"

class TCustomVirtualGrid;

// What a printed cell shows.
struct TPrintCell {
  QString Text;
  bool Shaded = false;  // a locked (derived) column: grey
  bool Bold = false;
  bool Value = false;  // an entered or derived value: left empty on a blank
  int HAlign = 2;      // 0 left, 1 right, other centre
};

// The cells' texts and looks, keyed by the grid's (row, column) items.
class TPrintTable {
 public:
  void Set(PVirtualAxisItem Row, PVirtualAxisItem Col, TPrintCell Cell) { FCells[{Row, Col}] = std::move(Cell); }
  // None for a cell without content.
  const TPrintCell* At(PVirtualAxisItem Row, PVirtualAxisItem Col) const {
    auto found = FCells.find({Row, Col});
    return found == FCells.end() ? nullptr : &found->second;
  }

 private:
  std::map<std::pair<PVirtualAxisItem, PVirtualAxisItem>, TPrintCell> FCells;
};

// A form's table on paper, with the geometry the screen uses: the header
// rows (the grid's fixed rows) and the fixed columns, merged cells, column
// widths and row heights, scaled so the columns fill the page width at a
// size no larger than the screen's.  When that would make the text smaller
// than MinFontPoints the table is printed at that size and its columns are
// split over several pages, each repeating the fixed columns; every page
// repeats the header rows.  A row is never cut: the rows that do not fit go
// on to the next page.  Pages run down the rows first, then across.  The
// first page has the heading, the last row the signature lines under it.
class TFormPrint : public TPrintJob {
 public:
  static constexpr double ScreenFontPoints = 10;  // the grid's font on screen
  static constexpr double MinFontPoints = 7;
  static constexpr double ScreenPointsPerPixel = 0.75;  // a 96 dpi pixel

  // Blank leaves the values out (the rows and their names stay).
  TFormPrint(const TCustomVirtualGrid& AGrid, TPrintTable ACells, TPrintHeading AHeading, bool ABlank);

  QString Title() const override;
  int Layout(const QSizeF& Points) override;
  void PaintPage(const TPageSurface& S, int Index) override;

  // After Layout: points per grid pixel, the font size of the cells, the
  // columns of each band across and the body rows of each slice down.
  double Scale = ScreenPointsPerPixel;
  double FontPoints() const { return ScreenFontPoints * Scale / ScreenPointsPerPixel; }
  std::vector<std::vector<PVirtualAxisItem>> Bands;
  std::vector<std::vector<PVirtualAxisItem>> Slices;
  std::vector<PVirtualAxisItem> HeaderRows;

 private:
  const TCustomVirtualGrid& Grid;
  TPrintTable Cells;
  TPrintHeading Heading;
  bool Blank;
  std::vector<PVirtualAxisItem> FixedCols, OtherCols, BodyRows;

  void CollectItems();
  void SplitColumns(double Width);
  void SliceRows(double Height);
  // The rows of a page: the header rows, then its slice.
  double PaintTable(const TPageSurface& S, double Top, const std::vector<PVirtualAxisItem>& Cols,
                    const std::vector<PVirtualAxisItem>& Rows) const;
  void PaintCell(const TPageSurface& S, const QRectF& R, PVirtualAxisItem Row, PVirtualAxisItem Col) const;
};
