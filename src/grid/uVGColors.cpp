/*
 * Converts the grid's packed TColor values into Qt colours, brushes and pens, mapping numbered
 * brush and pen styles through fixed tables.
 */
#include "grid/uVGColors.h"

#include <QGuiApplication>
#include <QPalette>

QColor ToQColor(TColor Color) {
  // A high byte of 0xFF marks a system colour. The low byte selects a palette role, and any value
  // not listed falls back to the Window colour.
  if ((Color >> 24) == 0xFF) {
    const QPalette palette = QGuiApplication::palette();
    switch (Color & 0xFF) {
      case 0x0F: return palette.color(QPalette::Button);
      case 0x10: return palette.color(QPalette::Dark);
      case 0x14: return palette.color(QPalette::Light);
      case 0x05: return palette.color(QPalette::Base);
      case 0x08: return palette.color(QPalette::Text);
      case 0x0D: return palette.color(QPalette::Highlight);
      case 0x0E: return palette.color(QPalette::HighlightedText);
      case 0x12: return palette.color(QPalette::ButtonText);
      default: return palette.color(QPalette::Window);
    }
  }
  // Otherwise the low three bytes are red, green and blue from low to high: 0x000000FF gives pure
  // red and 0x00808080 gives grey (128,128,128).
  return QColor(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
}

QBrush ToQBrush(TColor Color, int Style) {
  static const Qt::BrushStyle styles[] = {Qt::SolidPattern, Qt::NoBrush,      Qt::HorPattern,   Qt::VerPattern,
                                          Qt::FDiagPattern, Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
  // Style 0 is solid and 1 is no brush, as TInterior numbers them. Values outside 0..7 paint
  // solid.
  const Qt::BrushStyle style = (Style >= 0 && Style < 8) ? styles[Style] : Qt::SolidPattern;
  return QBrush(ToQColor(Color), style);
}

QPen ToQPen(TColor Color, int Style, int Width) {
  static const Qt::PenStyle styles[] = {Qt::SolidLine,   Qt::DashLine,       Qt::DotLine,
                                        Qt::DashDotLine, Qt::DashDotDotLine, Qt::NoPen};
  // Style 5 is no pen, which matches TInterior's BorderStyle 5. Any value outside 0..5 draws a
  // solid line.
  const Qt::PenStyle style = (Style >= 0 && Style < 6) ? styles[Style] : Qt::SolidLine;
  QPen pen(ToQColor(Color), Width, style);
  pen.setCapStyle(Qt::FlatCap);
  return pen;
}
