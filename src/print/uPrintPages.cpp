/*
 * Shared page machinery. TPageSurface draws in points through Map, PrintFrame paints the heading,
 * footer and signature lines, and PrintPages drives a TPrintJob: Layout once with the printable
 * size in points, then PaintPage for each page on a new device page. WritePdf prints to an A4
 * landscape PDF and then appends a document-information update that adds the author. TPicturePrint
 * scales a caller-supplied picture onto one page.
 */
#include "print/uPrintPages.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

void TPageSurface::Text(const QRectF& R, int Flags, const QString& S) const { Painter.drawText(Map(R), Flags, S); }

void TPageSurface::Line(double X1, double Y1, double X2, double Y2) const {
  Painter.drawLine(QPointF(Map(X1), Map(Y1)), QPointF(Map(X2), Map(Y2)));
}

QFont PrintFont(double Points, bool Bold) {
  // The grid's own face, so a page wraps the texts as the screen does.
  QFont font(u"Times New Roman"_s);
  font.setPointSizeF(Points);
  font.setBold(Bold);
  // Without hinting, glyph widths scale evenly with the size, so measured text wraps alike on
  // every device.
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

namespace PrintFrame {

void PaintHeading(const TPageSurface& S, const TPrintHeading& H) {
  const double width = S.Points.width();
  S.Painter.setPen(Qt::black);
  S.Painter.setFont(PrintFont(12, true));
  // The three heading lines sit at fixed offsets of 0, 17 and 33 points from the page top.
  S.Text({0, 0, width, 16}, Qt::AlignLeft | Qt::AlignVCenter, H.Process);
  S.Painter.setFont(PrintFont(11, true));
  S.Text({0, 17, width, 15}, Qt::AlignLeft | Qt::AlignVCenter, H.Form);
  S.Painter.setFont(PrintFont(9));
  S.Text({0, 33, width, 12}, Qt::AlignLeft | Qt::AlignVCenter,
         u"Школа: "_s + H.School + u"    Класс: "_s + H.ClassName + u"    Период: "_s + H.Period);
  // Same rectangle as the line before but right-aligned, so the print date shares that line.
  S.Text({0, 33, width, 12}, Qt::AlignRight | Qt::AlignVCenter,
         u"Дата печати: "_s + H.Printed.toString(u"dd.MM.yyyy hh:mm"_s));
}

QString FooterText(int Page, int Pages) { return u"Страница %1 из %2"_s.arg(Page).arg(Pages); }

void PaintFooter(const TPageSurface& S, int Page, int Pages) {
  S.Painter.setPen(Qt::black);
  S.Painter.setFont(PrintFont(8));
  // The text area starts 6 points below the top of the footer band and is bottom-aligned.
  const double top = S.Points.height() - FooterHeight + 6;
  S.Text({0, top, S.Points.width(), FooterHeight - 6}, Qt::AlignHCenter | Qt::AlignBottom, FooterText(Page, Pages));
}

void PaintSignatures(const TPageSurface& S, double Top) {
  S.Painter.setPen(Qt::black);
  S.Painter.setFont(PrintFont(9));
  const QString lines[2] = {u"Учитель"_s, u"Руководитель образовательной организации"_s};
  for (int i = 0; i < 2; ++i) {
    // Lines are 22 points apart, at Top + 18 and Top + 40. Each has a label, two blanks for
    // writing in and a slash after each blank.
    const double y = Top + 18 + i * 22;
    S.Text({0, y - 12, 220, 14}, Qt::AlignLeft | Qt::AlignBottom, lines[i]);
    S.Line(225, y, 385, y);
    S.Text({390, y - 12, 10, 14}, Qt::AlignLeft | Qt::AlignBottom, u"/"_s);
    S.Line(400, y, 560, y);
    S.Text({565, y - 12, 10, 14}, Qt::AlignLeft | Qt::AlignBottom, u"/"_s);
  }
}

}  // namespace PrintFrame

bool PrintPages(TPrintJob& Job, QPagedPaintDevice& Device) {
  // The printable area in points (72 per inch), margins excluded.
  const QSizeF points = Device.pageLayout().paintRect(QPageLayout::Point).size();
  const int pages = Job.Layout(points);
  QPainter painter;
  if (!painter.begin(&Device)) return false;
  painter.setRenderHint(QPainter::Antialiasing);
  // Device units per point: at 300 dpi, 300 / 72 ≈ 4.17.
  const TPageSurface surface(painter, Device.logicalDpiX() / 72.0, points);
  for (int page = 0; page < pages; ++page) {
    // A new device page only comes between pages, and a failure there stops the job.
    if (page > 0 && !Device.newPage()) return false;
    Job.PaintPage(surface, page);
  }
  return painter.end();
}

namespace {

// A PDF text string that holds any letter: UTF-16 with its byte order mark.
QByteArray PdfText(const QString& Text) {
  QByteArray hex = "<FEFF";
  // Each UTF-16 unit becomes four upper-case hex digits: "A" gives <FEFF0041>.
  for (QChar c : Text) hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
  return hex + '>';
}

// The writer sets the title and the creator but has no author: a document
// information dictionary with all three is appended as an incremental
// update, which every reader takes in place of the first one.
bool AddDocumentInfo(const QString& Path, const QString& Title, const QString& Author) {
  QFile file(Path);
  if (!file.open(QIODevice::ReadWrite)) return false;
  // Only the last 400 bytes are scanned, where the trailer and startxref sit.
  const QByteArray tail = QByteArray(file.readAll()).right(400);
  const QString tailText = QString::fromLatin1(tail);
  const auto size = QRegularExpression(u"/Size (\\d+)"_s).match(tailText);
  const auto root = QRegularExpression(u"/Root (\\d+ \\d+ R)"_s).match(tailText);
  const auto start = QRegularExpression(u"startxref\\s+(\\d+)"_s).match(tailText);
  if (!size.hasMatch() || !root.hasMatch() || !start.hasMatch()) return false;
  // /Size is the next free object number, so the info object takes it and the new /Size is one
  // more.
  const int object = size.captured(1).toInt();
  QByteArray update = "\n";
  // The object begins after the leading newline, which is why that newline is counted in its
  // offset.
  const qint64 objectAt = file.size() + update.size();
  update += QByteArray::number(object) + " 0 obj\n<<\n/Title " + PdfText(Title) + "\n/Author " + PdfText(Author) +
            "\n/Creator " + PdfText(u"TALVEX"_s) + "\n>>\nendobj\n";
  const qint64 xrefAt = file.size() + update.size();
  // A one-entry xref section for the new object, padded to the 10-digit offsets xref entries need.
  // /Prev points at the earlier xref, so readers keep every older object.
  update += "xref\n" + QByteArray::number(object) + " 1\n" + QByteArray::number(objectAt).rightJustified(10, '0') +
            " 00000 n \ntrailer\n<<\n/Size " + QByteArray::number(object + 1) + "\n/Root " +
            root.captured(1).toLatin1() + "\n/Info " + QByteArray::number(object) + " 0 R\n/Prev " +
            start.captured(1).toLatin1() + "\n>>\nstartxref\n" + QByteArray::number(xrefAt) + "\n%%EOF\n";
  file.seek(file.size());
  return file.write(update) == update.size();
}

}  // namespace

bool WritePdf(TPrintJob& Job, const QString& Path, const QString& Author) {
  {
    QPdfWriter writer(Path);
    writer.setTitle(Job.Title());
    writer.setCreator(u"TALVEX"_s);
    writer.setResolution(300);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(12, 10, 12, 10),
                                     QPageLayout::Millimeter));
    if (!PrintPages(Job, writer)) return false;
  }
  return AddDocumentInfo(Path, Job.Title(), Author);
}

int TPicturePrint::Layout(const QSizeF& /*Points*/) { return 1; }  // the picture is scaled to one page

void TPicturePrint::PaintPage(const TPageSurface& S, int Index) {
  PrintFrame::PaintHeading(S, FHeading);
  const double top = PrintFrame::HeadingHeight;
  const QRectF body(0, top, S.Points.width(), S.Points.height() - top - PrintFrame::FooterHeight);
  S.Painter.save();
  S.Painter.setClipRect(S.Map(body));
  // The callback gets the body in device coordinates, clipped to it; without one, only the heading
  // and footer appear.
  if (FPaint) FPaint(S.Painter, S.Map(body));
  S.Painter.restore();
  PrintFrame::PaintFooter(S, Index + 1, 1);
}
