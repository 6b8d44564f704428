// The paint pass of the drawing grid.
#include <QPainter>
#include <climits>

#include "grid/uVDrawGrid.h"
#include "grid/uVGImages.h"

namespace {
const TColor kSelectedHeaderColor = 0x00A4A0A0;

// True only when Item is set and its AbsoluteIndex lies in the closed range from First's to
// Last's; First and Last must not be null.
bool Between(PVirtualAxisItem Item, PVirtualAxisItem First, PVirtualAxisItem Last) {
  return Item && Item->AbsoluteIndex >= First->AbsoluteIndex && Item->AbsoluteIndex <= Last->AbsoluteIndex;
}
}  // namespace

// Walks shown items from First, skipping any without asVisible, and records each start. The next
// start is Start + Size + 1, which leaves one pixel for the grid line. Example: at Start 5, an
// item of Size 20 puts the next one at 26. The walk stops once Start reaches Edge, so the last
// line may run past the edge.
std::vector<TVirtualDGrid::TLine> TVirtualDGrid::LinesOf(PVirtualAxisItem First, int Start, int Edge) const {
  std::vector<TLine> lines;
  for (PVirtualAxisItem item = First; item && Start < Edge; item = TVirtualGridAxis::NextShown(item)) {
    if (!item->Has(asVisible)) continue;
    lines.push_back({item, Start});
    Start += item->Size + 1;
  }
  return lines;
}

// Returns the half-open index span [First, Last) of the lines that meet the pixel range [From,
// To). Example: lines at 0 and 21, both of Size 20, with From 25: the first line ends at 21, which
// is not past 25, so the band is {1, 2}. An empty vector gives {0, 0}.
TVirtualDGrid::TSpan TVirtualDGrid::BandOf(const std::vector<TLine>& Lines, int From, int To) {
  // A line reaches one pixel past its item (the grid line).
  TSpan band{0, Lines.size()};
  while (band.First < band.Last && Lines[band.First].Start + Lines[band.First].Item->Size + 1 <= From) ++band.First;
  while (band.Last > band.First && Lines[band.Last - 1].Start >= To) --band.Last;
  return band;
}

// Paints in a fixed order: backgrounds, then the scrollable area, then its headers, the fixed
// rows, the fixed columns, the crossing of both, and the header corner. The fixed grid lines come
// last so that nothing covers them. An empty region means the whole widget.
void TVirtualDGrid::PaintGrid(QPainter& P, const QRect& Region) {
  P.setFont(font());
  ExcludeState(gsDirty);
  const int w = ClientWidth(), h = ClientHeight();
  const QRect all = Region.isEmpty() ? QRect(0, 0, width(), height()) : Region;
  P.fillRect(all, palette().color(QPalette::Window));
  // The cell background is limited to the client size; anything beyond it keeps the window colour.
  P.fillRect(all.intersected(QRect(0, 0, w, h)), ToQBrush(BackGround.BGColor, 0));

  // Only the rows and columns that meet the region are painted; a merged
  // cell met there is painted whole (clipped), so the lines on screen are all
  // kept for finding its extent.
  const TGridRect scroll = ScrollArea();
  const std::vector<TLine> scrollRows = LinesOf(FirstScrollRow(), scroll.Top + 1, h);
  const std::vector<TLine> scrollCols = LinesOf(FirstScrollCol(), scroll.Left + 1, w);
  // QRect's bottom() is inclusive while BandOf's To is exclusive, hence the +1.
  const TSpan rowBand = BandOf(scrollRows, all.top(), all.bottom() + 1);
  const TSpan colBand = BandOf(scrollCols, all.left(), all.right() + 1);
  std::vector<TLine> fixedRows, fixedCols;
  // Fixed lines run from the axis's first item and stop at the fixed extent past DataTop/DataLeft.
  if (Rows->FixedItem) fixedRows = LinesOf(Rows->GetFirst(), DataTop() + 1, DataTop() + FixedRowsExtent());
  if (Cols->FixedItem) fixedCols = LinesOf(Cols->GetFirst(), DataLeft() + 1, DataLeft() + FixedColsExtent());
  const TSpan fixedRowBand = BandOf(fixedRows, all.top(), all.bottom() + 1);
  const TSpan fixedColBand = BandOf(fixedCols, all.left(), all.right() + 1);

  PaintArea(P, scroll, scrollRows, rowBand, scrollCols, colBand);
  PaintRowHeaders(P, scrollRows, rowBand, {0, scroll.Top, DataLeft(), h});
  PaintColHeaders(P, scrollCols, colBand, {scroll.Left, 0, w, DataTop()});
  if (Rows->FixedItem) {
    PaintArea(P, FixedRowsArea(), fixedRows, fixedRowBand, scrollCols, colBand);
    PaintRowHeaders(P, fixedRows, fixedRowBand, {0, DataTop(), DataLeft(), DataTop() + FixedRowsExtent()});
  }
  if (Cols->FixedItem) {
    PaintArea(P, FixedColsArea(), scrollRows, rowBand, fixedCols, fixedColBand);
    PaintColHeaders(P, fixedCols, fixedColBand, {DataLeft(), 0, DataLeft() + FixedColsExtent(), DataTop()});
  }
  // The crossing of the fixed rows and the fixed columns takes the fixed lines of both axes.
  if (Rows->FixedItem && Cols->FixedItem) PaintArea(P, CornerArea(), fixedRows, fixedRowBand, fixedCols, fixedColBand);
  if (DisplayTopHeader() || DisplayLeftHeader()) PaintCorner(P);
  PaintFixedLines(P);
}

// The merged cell's parts among the lines, grown from the part at (I, J).
TGridRect TVirtualDGrid::MergedBounds(const TMergedCell* M, const std::vector<TLine>& RowLines, size_t I,
                                      const std::vector<TLine>& ColLines, size_t J) const {
  // Tests whether the cell at line indices (i, j) belongs to M.
  auto inside = [&](size_t i, size_t j) { return GetMergedCell(RowLines[i].Item, ColLines[j].Item) == M; };
  size_t top = I, bottom = I, left = J, right = J;
  while (top > 0 && inside(top - 1, J)) --top;
  while (bottom + 1 < RowLines.size() && inside(bottom + 1, J)) ++bottom;
  while (left > 0 && inside(I, left - 1)) --left;
  while (right + 1 < ColLines.size() && inside(I, right + 1)) ++right;
  // Right and bottom stop at Start + Size and exclude the grid-line pixel.
  return {ColLines[left].Start, RowLines[top].Start, ColLines[right].Start + ColLines[right].Item->Size,
          RowLines[bottom].Start + RowLines[bottom].Item->Size};
}

void TVirtualDGrid::PaintArea(QPainter& P, const TGridRect& Area, const std::vector<TLine>& RowLines, TSpan RowBand,
                              const std::vector<TLine>& ColLines, TSpan ColBand) {
  if (Area.Right <= Area.Left || Area.Bottom <= Area.Top) return;
  P.save();
  // Clipping keeps grid lines and partly shown cells inside this area.
  P.setClipRect(ToQRect(Area));
  if (VertGridLines.Enabled) {
    P.setPen(ToQPen(VertGridLines.Color, VertGridLines.Style, VertGridLines.Width));
    for (size_t j = ColBand.First; j < ColBand.Last; ++j) {
      // The vertical line falls on the pixel between this column and the next.
      const int x = ColLines[j].Start + ColLines[j].Item->Size;
      P.drawLine(x, Area.Top, x, Area.Bottom);
    }
  }
  if (HorizGridLines.Enabled) {
    P.setPen(ToQPen(HorizGridLines.Color, HorizGridLines.Style, HorizGridLines.Width));
    for (size_t i = RowBand.First; i < RowBand.Last; ++i) {
      const int y = RowLines[i].Start + RowLines[i].Item->Size;
      P.drawLine(Area.Left, y, Area.Right, y);
    }
  }
  FPaintMerged.clear();
  const bool anyMerged = !MergedCells.empty();
  for (size_t i = RowBand.First; i < RowBand.Last; ++i) {
    const TLine& r = RowLines[i];
    for (size_t j = ColBand.First; j < ColBand.Last; ++j) {
      const TLine& c = ColLines[j];
      if (anyMerged) {
        if (TMergedCell* m = GetMergedCell(r.Item, c.Item)) {
          // An INT_MAX left edge marks a merged cell not yet met in this area. The first part met
          // computes the joined bounds and queues the cell, and every part is then skipped here.
          if (m->PaintBounds.Left == INT_MAX) {
            m->PaintBounds = MergedBounds(m, RowLines, i, ColLines, j);
            FPaintMerged.push_back(m);
          }
          continue;
        }
      }
      // A plain cell spans its row and column sizes, without the grid-line pixel.
      PaintCell(P, r.Item, c.Item, {c.Start, r.Start, c.Start + c.Item->Size, r.Start + r.Item->Size});
    }
  }
  for (TMergedCell* m : FPaintMerged) {
    // The painted bounds are kept as DrawRect.
    m->DrawRect = m->PaintBounds;
    // Merged cells are painted after all plain cells, as their first cell, over the joined bounds.
    PaintCell(P, m->FirstRow, m->FirstCol, m->PaintBounds);
    // PaintCell frames the focus only on the exact focused cell, so focus on a non-first part of a
    // merged cell gets a dotted frame around the whole merged cell here.
    if (Between(FocusedRow, m->FirstRow, m->LastRow) && Between(FocusedCol, m->FirstCol, m->LastCol) &&
        !(FocusedRow == m->FirstRow && FocusedCol == m->FirstCol)) {
      P.setPen(QPen(Qt::black, 1, Qt::DotLine));
      P.setBrush(Qt::NoBrush);
      P.drawRect(ToQRect(m->PaintBounds).adjusted(0, 0, -1, -1));
    }
    m->ResetPaintBounds();
  }
  FPaintMerged.clear();
  P.restore();
}

void TVirtualDGrid::PaintCell(QPainter& P, PVirtualAxisItem Row, PVirtualAxisItem Col, const TGridRect& Rect) {
  QRect r = ToQRect(Rect);
  QRect textRect = CellTextRect(Row, Col, r);
  if (OnCellPaint)
    OnCellPaint(P, r, Row, Col);
  else if (OnBeforeCellPaint)
    OnBeforeCellPaint(P, Row, Col, r);
  else
    P.fillRect(r, ToQBrush(BackGround.Color, BackGround.Style));
  if (Col == MainColumnItem()) PaintTreeLines(P, Row, r, false);
  if (Row == MainRowItem()) PaintTreeLines(P, Col, r, true);
  TakeImage(&P, Row, Col, textRect);
  // When the editor is open on this cell, selection and focus drawing are skipped as well.
  if (Row == EditRow && Col == EditCol && FEditor) return;  // the editor covers the text
  // The text is inset by 3 pixels on the left, 2 at the top and 1 on the right and bottom.
  const QRect inner(QPoint(textRect.left() + 3, textRect.top() + 2),
                    QPoint(textRect.right() - 1, textRect.bottom() - 1));
  if (OnCellTextPaint) {
    QRect t = inner;
    OnCellTextPaint(P, t, Row, Col);
  } else {
    QString text;
    DoGetCellText(Row, Col, text);
    // The text "none " is followed by the row and column AbsoluteIndex, e.g. "none 3:4".
    if (text == QStringLiteral("none "))
      text += QString::number(Row->AbsoluteIndex) + u':' + QString::number(Col->AbsoluteIndex);
    if (!text.isEmpty()) {
      P.setFont(font());
      P.setPen(Qt::black);
      P.drawText(inner, Qt::AlignCenter | Qt::TextWordWrap, text);
    }
  }
  if (IsCellSelected(Row, Col)) {
    P.save();
    // AND-ing the selection colour into the existing pixels tints the cell while keeping black
    // text black.
    P.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    P.fillRect(r, ToQBrush(SelectionStyle.Color, SelectionStyle.Style));
    // The anchor cell's frame takes the background colour; other selected cells take the selection
    // colour.
    const bool anchor = Row == AnchorRow && Col == AnchorCol;
    P.setPen(ToQColor(anchor ? BackGround.Color : SelectionStyle.Color));
    P.setBrush(Qt::NoBrush);
    P.drawRect(r.adjusted(0, 0, -1, -1));
    P.restore();
  }
  if (Row == FocusedRow && Col == FocusedCol) {
    // The inset is half the fixed line width, and at least 1. On the axis's FixedItem the frame's
    // bottom or right edge is pulled in by it, clear of the fixed line that PaintFixedLines draws
    // at the end of the pass.
    const int inset = std::max(1, FixedGridLines.Width / 2);
    QRect frame = r.adjusted(0, 0, -1, -1);
    if (Row == Rows->FixedItem) frame.setBottom(frame.bottom() - inset);
    if (Col == Cols->FixedItem) frame.setRight(frame.right() - inset);
    P.setPen(QPen(Qt::black, 1, Qt::DotLine));
    P.setBrush(Qt::NoBrush);
    P.drawRect(frame);
  }
}

QRect TVirtualDGrid::CellTextRect(PVirtualAxisItem Row, PVirtualAxisItem Col, const QRect& CellRect) const {
  QRect textRect = CellRect;
  // Example: a level-2 row with Indent 15 moves the text 30 pixels right in the main column.
  if (Col == MainColumnItem()) textRect.setLeft(textRect.left() + TVirtualGridAxis::GetLevel(Row) * Indent());
  if (Row == MainRowItem()) textRect.setTop(textRect.top() + TVirtualGridAxis::GetLevel(Col) * Indent());
  return textRect;
}

// The host's image of the cell, drawn at the start of the text rectangle
// (without a painter only the room it takes); the text moves past it.
void TVirtualDGrid::TakeImage(QPainter* P, PVirtualAxisItem Row, PVirtualAxisItem Col, QRect& TextRect) const {
  if (!OnImage) return;
  const TVGImageList* list = nullptr;
  const int index = OnImage(TextRect, Row, Col, list);
  // A negative index or no list leaves TextRect unchanged.
  if (index < 0 || !list) return;
  if (P) list->Draw(*P, TextRect.left(), TextRect.top(), index);
  // The shift applies even without a painter, so the text rectangle can be measured.
  TextRect.setLeft(TextRect.left() + list->Width());
}

void TVirtualDGrid::PaintHeaderCell(QPainter& P, const QRect& R, PVirtualAxisItem Item) {
  // QRect's own right() and bottom() are one less, so these coordinates lie on the grid-line
  // pixel.
  const int right = R.left() + R.width(), bottom = R.top() + R.height();
  if (TVirtualGridAxis::IsSelected(Item)) {
    P.fillRect(R, ToQBrush(kSelectedHeaderColor, SelectionStyle.Style));
  } else {
    P.fillRect(R, ToQColor(clBtnFace));
  }
  // Flat headers get right and bottom lines in HeadersStyle.BGColor; otherwise shadow lines on the
  // right and bottom and highlight lines on the top and left give a raised face.
  if (FlatHeaders) {
    P.setPen(ToQColor(HeadersStyle.BGColor));
    P.drawLine(right, R.top(), right, bottom);
    P.drawLine(R.left(), bottom, right, bottom);
  } else {
    P.setPen(ToQColor(clBtnShadow));
    P.drawLine(right, R.top(), right, bottom);
    P.drawLine(R.left(), bottom, right, bottom);
    P.setPen(ToQColor(clBtnHighlight));
    P.drawLine(R.left(), R.top(), right - 1, R.top());
    P.drawLine(R.left(), R.top(), R.left(), bottom - 1);
  }
  QRect textRect = R;
  if (Item->SortMark == 1 || Item->SortMark == 2) {
    // A 16-pixel image is centred vertically, and the text starts 11 pixels further right.
    GridUtilityImages().Draw(P, R.left(), R.top() + (R.height() - 16) / 2, Item->SortMark == 1 ? 3 : 2);
    textRect.setLeft(textRect.left() + 11);
  }
  P.setPen(Qt::black);
  const QString text = QString::number(Item->AbsoluteIndex);
  // The caption is the item's AbsoluteIndex, elided to the width.
  P.drawText(textRect, Qt::AlignCenter, P.fontMetrics().elidedText(text, Qt::ElideRight, textRect.width()));
}

void TVirtualDGrid::PaintRowHeaders(QPainter& P, const std::vector<TLine>& RowLines, TSpan Band,
                                    const TGridRect& Clip) {
  // Nothing is drawn when neither the left header nor a tree area is shown.
  if (!DisplayLeftHeader() && TreeAreaWidth() == 0) return;
  P.save();
  P.setClipRect(ToQRect(Clip));
  QFont headerFont = font();
  headerFont.setPointSize(8);
  P.setFont(headerFont);
  // The header strip is filled over the whole clip height, right of the tree area, so space below
  // the last row also takes the header colour.
  if (DisplayLeftHeader())
    P.fillRect(QRect(TreeAreaWidth(), Clip.Top, Cols->Root->Size, Clip.Bottom - Clip.Top),
               ToQColor(HeadersStyle.Color));
  for (size_t i = Band.First; i < Band.Last; ++i) {
    const TLine& r = RowLines[i];
    if (DisplayLeftHeader())
      PaintHeaderCell(P, QRect(TreeAreaWidth(), r.Start, Cols->Root->Size, r.Item->Size), r.Item);
    // Row tree lines go into the tree area only when no main column carries them.
    if (!MainColumnItem() && TreeAreaWidth() > 0)
      PaintTreeLines(P, r.Item, QRect(0, r.Start, TreeAreaWidth(), r.Item->Size + 1), false);
  }
  P.restore();
}

void TVirtualDGrid::PaintColHeaders(QPainter& P, const std::vector<TLine>& ColLines, TSpan Band,
                                    const TGridRect& Clip) {
  if (!DisplayTopHeader() && TreeAreaHeight() == 0) return;
  P.save();
  P.setClipRect(ToQRect(Clip));
  QFont headerFont = font();
  headerFont.setPointSize(8);
  P.setFont(headerFont);
  if (DisplayTopHeader())
    P.fillRect(QRect(Clip.Left, TreeAreaHeight(), Clip.Right - Clip.Left, Rows->Root->Size),
               ToQColor(HeadersStyle.Color));
  for (size_t j = Band.First; j < Band.Last; ++j) {
    const TLine& c = ColLines[j];
    if (DisplayTopHeader())
      PaintHeaderCell(P, QRect(c.Start, TreeAreaHeight(), c.Item->Size, Rows->Root->Size), c.Item);
    // Column tree lines go into the tree area only when no main row carries them.
    if (!MainRowItem() && TreeAreaHeight() > 0)
      PaintTreeLines(P, c.Item, QRect(c.Start, 0, c.Item->Size + 1, TreeAreaHeight()), true);
  }
  P.restore();
}

// Row tree lines in R (Vertical false) or the column tree turned by 90 degrees.
void TVirtualDGrid::PaintTreeLines(QPainter& P, PVirtualAxisItem Item, const QRect& R, bool Vertical) {
  // Along a the levels step by Indent; b runs across the item's length len. Vertical swaps them
  // when drawing.
  const TDrawLines& lines = Vertical ? HorizTreeLines : VertTreeLines;
  if (!lines.Enabled) return;
  const int level = TVirtualGridAxis::GetLevel(Item);
  const int a0 = Vertical ? R.top() : R.left();
  const int b0 = Vertical ? R.left() : R.top();
  const int len = Vertical ? R.width() : R.height();
  const int indent = Indent();
  // Centres an 11-pixel box within the first min(len, 20) pixels. Example: len 18 gives offset 3
  // and mid b0 + 8; len 8 gives 0.
  const int boxOffset = std::max(0, (std::min(len, 20) - 11) / 2);
  const int mid = b0 + boxOffset + 5;
  auto levelStart = [&](int j) { return a0 + 5 + (j - 1) * indent; };
  // Example with Indent 15: level 1 starts at a0 + 5 with centre a0 + 10, and level 2 starts at a0
  // + 20 with centre a0 + 25.
  auto centre = [&](int j) { return levelStart(j) + 5; };
  auto line = [&](int a1, int b1, int a2, int b2) {
    if (Vertical)
      P.drawLine(b1, a1, b2, a2);
    else
      P.drawLine(a1, b1, a2, b2);
  };
  P.setPen(ToQPen(lines.Color, lines.Style, lines.Width));
  PVirtualAxisItem path = Item;
  // At each depth k, a full-length line continues when the ancestor one level below it (starting
  // with Item at level - 1) has a next sibling.
  for (int k = level - 1; k >= 1 && path; --k) {
    if (path->NextSibling) line(centre(k), b0, centre(k), b0 + len);
    path = path->Parent;
  }
  // The elbow runs from the parent's centre down to mid, then across to this item's box, or 10
  // pixels further where a leaf has no box.
  if (level >= 2) {
    line(centre(level - 1), b0, centre(level - 1), mid);
    line(centre(level - 1), mid, Item->FirstChild ? levelStart(level) : levelStart(level) + 10, mid);
  }
  if (!Item->FirstChild) return;
  const int box = levelStart(level);
  // When expanded, a line runs from the box's bottom towards the children.
  if (Item->Has(asExpanded)) line(centre(level), b0 + boxOffset + 10, centre(level), b0 + len);
  line(box + 10, mid, levelStart(level + 1), mid);
  P.setBrush(Qt::white);
  if (Vertical)
    P.drawRect(b0 + boxOffset, box, 10, 10);
  else
    P.drawRect(box, b0 + boxOffset, 10, 10);
  // The minus stroke is always drawn, and the vertical stroke below is added when collapsed,
  // making a plus.
  P.setPen(Qt::black);
  line(box + 2, mid, box + 8, mid);
  if (!Item->Has(asExpanded)) line(centre(level), mid - 3, centre(level), mid + 3);
  P.setBrush(Qt::NoBrush);
}

void TVirtualDGrid::PaintCorner(QPainter& P) {
  const QRect corner(0, 0, DataLeft(), DataTop());
  // The corner is empty when neither header nor any tree area takes room.
  if (corner.isEmpty()) return;
  if (FlatHeaders) {
    P.fillRect(corner, ToQColor(HeadersStyle.Color));
    return;
  }
  P.fillRect(corner, ToQColor(clBtnFace));
  P.setPen(ToQColor(clBtnShadow));
  // Shadow on the right and bottom, highlight on the top and left, one pixel inside the corner.
  P.drawLine(DataLeft() - 1, 0, DataLeft() - 1, DataTop() - 1);
  P.drawLine(0, DataTop() - 1, DataLeft() - 1, DataTop() - 1);
  P.setPen(ToQColor(clBtnHighlight));
  P.drawLine(0, 0, DataLeft() - 2, 0);
  P.drawLine(0, 0, 0, DataTop() - 2);
}

void TVirtualDGrid::PaintFixedLines(QPainter& P) {
  if (!FixedGridLines.Enabled) return;
  P.setPen(ToQPen(FixedGridLines.Color, FixedGridLines.Style, FixedGridLines.Width));
  const int half = FixedGridLines.Width / 2;
  if (Rows->FixedItem) {
    // Subtracting half the width centres a thick pen on the fixed edge; e.g. width 3 draws one
    // pixel above the edge.
    const int y = DataTop() + FixedRowsExtent() - half;
    P.drawLine(0, y, ClientWidth(), y);
  }
  if (Cols->FixedItem) {
    const int x = DataLeft() + FixedColsExtent() - half;
    P.drawLine(x, 0, x, ClientHeight());
  }
}
