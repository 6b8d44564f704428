#pragma once
#include <QDateTime>
#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>

class QPagedPaintDevice;
class QPainter;

// What the first page says about the table under it.
struct TPrintHeading {
  QString School;
  QString ClassName;
  QString Period;
  QString Form;
  QString Process;
  QDateTime Printed;
};

// Where a page is drawn.  Layouts work in points from the top left corner of
// the printable area; Map turns them into the device's own units.
class TPageSurface {
 public:
  TPageSurface(QPainter& APainter, double DotsPerPoint, QSizeF APoints)
      : Painter(APainter), Dots(DotsPerPoint), Points(APoints) {}
  QPainter& Painter;
  double Dots;    // device units per point
  QSizeF Points;  // the printable area

  QRectF Map(const QRectF& R) const { return {R.x() * Dots, R.y() * Dots, R.width() * Dots, R.height() * Dots}; }
  double Map(double V) const { return V * Dots; }
  // Text in a rectangle of points, clipped to it.
  void Text(const QRectF& R, int Flags, const QString& S) const;
  void Line(double X1, double Y1, double X2, double Y2) const;
};

// The printed font of the given size in points.
QFont PrintFont(double Points, bool Bold = false);

// The heading, the footer and the signature lines every printed form shares.
namespace PrintFrame {
// Height in points of the heading on the first page, with the space under it.
constexpr double HeadingHeight = 62;
constexpr double FooterHeight = 18;
constexpr double SignaturesHeight = 60;
void PaintHeading(const TPageSurface& S, const TPrintHeading& H);
// "Страница N из M" at the bottom of the page (1-based N).
void PaintFooter(const TPageSurface& S, int Page, int Pages);
// The teacher's and the head's signature lines from Top down.
void PaintSignatures(const TPageSurface& S, double Top);
QString FooterText(int Page, int Pages);
}  // namespace PrintFrame

// Something printed: laid out for a printable area, then drawn page by page.
class TPrintJob {
 public:
  virtual ~TPrintJob() = default;
  virtual QString Title() const = 0;
  // Lays the pages out for a printable area in points; answers their number.
  virtual int Layout(const QSizeF& Points) = 0;
  virtual void PaintPage(const TPageSurface& S, int Index) = 0;
};

// Every page of the job on a paged device (a printer or a PDF writer),
// landscape as the device's layout says; false when the device cannot be
// painted on.
bool PrintPages(TPrintJob& Job, QPagedPaintDevice& Device);
// The job as a landscape A4 PDF file with its title and author set; false
// when the file cannot be written.
bool WritePdf(TPrintJob& Job, const QString& Path, const QString& Author);

// One page: the heading, then a picture drawn into the rest of the page by
// the caller (device units), then the footer.
class TPicturePrint : public TPrintJob {
 public:
  TPicturePrint(QString ATitle, TPrintHeading AHeading, std::function<void(QPainter&, const QRectF&)> APaint)
      : FTitle(std::move(ATitle)), FHeading(std::move(AHeading)), FPaint(std::move(APaint)) {}
  QString Title() const override { return FTitle; }
  int Layout(const QSizeF& Points) override;
  void PaintPage(const TPageSurface& S, int Index) override;

 private:
  QString FTitle;
  TPrintHeading FHeading;
  std::function<void(QPainter&, const QRectF&)> FPaint;
};
