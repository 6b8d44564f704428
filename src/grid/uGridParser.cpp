/*
 * Extends the expression parser with cell links R[r]C[c], one-row or one-column ranges and a COUNT
 * function, and gives these nodes their grid evaluation. Parse stores the base row and column,
 * upper-cases the text and hands it to TExParser, whose factor step here tries the base factors,
 * then a range, then a single link. ResolveRef turns the offsets into axis items while parsing, so
 * a parsed node holds items rather than offsets.
 */
#include "grid/uGridParser.h"

#include <QLocale>

namespace {
// Counts the non-empty strings over all array arguments and skips null and empty ones; any other
// kind throws. Ranges {"1","","x"} and {"2"} give 3.
void CountCallback(const TVArray& Args, TExVariant& Result) {
  int64_t count = 0;
  for (const TExVariant& a : Args) {
    if (a.IsNull() || a.IsEmpty()) continue;
    if (a.Kind != TExVariant::vkArray) throw EExEvalError("COUNT needs a range");
    for (const QString& s : a.Array)
      if (!s.isEmpty()) ++count;
  }
  Result = TExVariant::Integer(count);
}
}  // namespace

double TExLink::CellNumber(QString Text) {
  Text.remove(QChar(0x00A0));
  // The first point becomes a comma and any further point gives 0; then commas become points for
  // the C locale, so "1.5" and "1,5" both read 1.5 and "1.2.3" reads 0.
  const qsizetype dot = Text.indexOf(u'.');
  if (dot >= 0) Text[dot] = u',';
  if (Text.contains(u'.')) return 0;
  Text.replace(u',', u'.');
  bool ok = false;
  const double v = QLocale::c().toDouble(Text.trimmed(), &ok);
  return ok ? v : 0;
}

void TExLink::Evaluate(TExVariant& Value) {
  QString text;
  if (Grid) Grid->DoGetCellText(Row, Col, text);
  Value = TExVariant::FromReal(CellNumber(text));
}

QString TExLink::GetText(PVirtualAxisItem BaseRow, PVirtualAxisItem BaseCol) {
  const int r = Row->AbsoluteIndex - (BaseRow ? BaseRow->AbsoluteIndex : 0);
  const int c = Col->AbsoluteIndex - (BaseCol ? BaseCol->AbsoluteIndex : 0);
  return QStringLiteral("R[%1]C[%2]").arg(r).arg(c);
}

void TExRange::Evaluate(TExVariant& Value) {
  QStringList texts;
  // Only a single row or a single column is walked, in axis order, while indexes stay within the
  // last item; the first cell is read even when the last lies before it.
  if (FirstRow == LastRow) {
    PVirtualAxisItem c = FirstCol;
    do {
      texts << Grid->GetCellText(FirstRow, c);
      c = TVirtualGridAxis::NextInOrder(c);
    } while (c && c->AbsoluteIndex <= LastCol->AbsoluteIndex);
  } else if (FirstCol == LastCol) {
    PVirtualAxisItem r = FirstRow;
    do {
      texts << Grid->GetCellText(r, FirstCol);
      r = TVirtualGridAxis::NextInOrder(r);
    } while (r && r->AbsoluteIndex <= LastRow->AbsoluteIndex);
  } else {
    Value = TExVariant::Null();
    return;
  }
  Value = TExVariant::FromArray(texts);
}

TGridParser::TGridParser(TCustomVirtualGrid* AGrid) : Grid(AGrid) {
  RegisterFunction(QStringLiteral("COUNT"), 0, 100000, CountCallback, this);
}

PExResult TGridParser::Parse(PVirtualAxisItem ABaseRow, PVirtualAxisItem ABaseCol, const QString& Text) {
  BaseRow = ABaseRow;
  BaseCol = ABaseCol;
  QString upper = Text;
  // Only ASCII a to z are raised; other letters stay as typed.
  for (QChar& c : upper)
    if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - u'a' + u'A');
  return TExParser::Parse(upper);
}

PExResult TGridParser::ParseFactor() {
  // A range is tried before a link because a range begins with a link, and a link alone would stop
  // at the colon.
  if (PExResult r = TExParser::ParseFactor()) return r;
  if (PExResult r = ParseRange()) return r;
  return ParseLink();
}

std::unique_ptr<TExInteger> TGridParser::ParseInteger() {
  // A '$' starts a hex number, otherwise an optional sign and decimal digits follow; either way a
  // delimiter must come next, else the position is restored and null is returned.
  const qsizetype start = FPos;
  int32_t value = 0;
  if (Cur() == u'$') {
    if (ReadHex(value) && IsDelimiter(Cur())) return std::make_unique<TExInteger>(value);
    FPos = start;
    return nullptr;
  }
  QString digits;
  if (Cur() == u'+' || Cur() == u'-') {
    digits += Cur();
    Advance();
  }
  while (Cur() >= u'0' && Cur() <= u'9') {
    digits += Cur();
    Advance();
  }
  bool ok = false;
  value = digits.toInt(&ok);
  if (!ok || !IsDelimiter(Cur())) {
    FPos = start;
    return nullptr;
  }
  return std::make_unique<TExInteger>(value);
}

bool TGridParser::ParseCellRef(int& R, int& C) {
  const qsizetype start = FPos;
  // Reads one letter, '[', an integer and ']'. A missing ']' after a valid integer also reports
  // error 2; other mismatches only fail, and the caller restores the position.
  auto part = [&](QChar letter, int& out) {
    if (Cur() != letter) return false;
    Advance();
    if (Cur() != u'[') return false;
    Advance();
    std::unique_ptr<TExInteger> n = ParseInteger();
    if (!n) return false;
    if (Cur() != u']') {
      Error(2);
      return false;
    }
    Advance();
    out = n->Number;
    return true;
  };
  if (part(u'R', R) && part(u'C', C)) return true;
  FPos = start;
  return false;
}

void TGridParser::ResolveRef(int R, int C, PVirtualAxisItem& Row, PVirtualAxisItem& Col) const {
  const int b = BaseRow ? BaseRow->AbsoluteIndex : 0;
  const int k = BaseCol ? BaseCol->AbsoluteIndex : 0;
  // Offset 1 is the base item itself: with base index 5, R[1] is item 5 and R[3] is item 7. A null
  // item makes the link or range fail.
  Row = Grid ? Grid->Rows->GetItem(b + R - 1) : nullptr;
  Col = Grid ? Grid->Cols->GetItem(k + C - 1) : nullptr;
}

PExResult TGridParser::ParseLink() {
  int r = 0, c = 0;
  if (!ParseCellRef(r, c)) return nullptr;
  PVirtualAxisItem row = nullptr, col = nullptr;
  ResolveRef(r, c, row, col);
  if (!row || !col) return nullptr;  // consumed, but no operand
  return std::make_unique<TExLink>(row, col, Grid);
}

PExResult TGridParser::ParseRange() {
  const qsizetype start = FPos;
  int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
  if (!ParseCellRef(r1, c1)) return nullptr;
  if (Cur() != u':') {
    FPos = start;
    return nullptr;
  }
  Advance();
  if (!ParseCellRef(r2, c2)) {
    FPos = start;
    return nullptr;
  }
  PVirtualAxisItem firstRow, firstCol, lastRow, lastCol;
  ResolveRef(r1, c1, firstRow, firstCol);
  ResolveRef(r2, c2, lastRow, lastCol);
  if (!firstRow || !firstCol || !lastRow || !lastCol) return nullptr;
  return std::make_unique<TExRange>(firstRow, firstCol, lastRow, lastCol, Grid);
}
