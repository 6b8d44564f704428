#pragma once
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRectF>
#include <QString>
#include <memory>
#include <vector>

#include "print/uFormPrint.h"

class QChartView;
class QPainter;
class QWidget;
class TTALVEX_QBASE;

// Printing a form view: its cells as the printed table takes them, the
// heading, the preview and the PDF file.

// The cells of the view as the screen shows them: the pupils' rows from its
// form document (derived values computed), the header rows from its grid.
TPrintTable ViewPrintTable(TTALVEX_QBASE& View);
// School, class, period and form of the view, the process, printed now.
TPrintHeading ViewPrintHeading(const TTALVEX_QBASE& View);
// The view's form (or, Blank, its empty form) ready to print.
std::unique_ptr<TFormPrint> ViewPrint(TTALVEX_QBASE& View, bool Blank);

// Charts drawn side by side, two in a line, into a rectangle of a page.
void PaintCharts(QPainter& Painter, const QRectF& Target, const std::vector<QChartView*>& Charts);

// The preview window of a job on landscape A4, with "Сохранить в PDF" on
// its toolbar; not shown yet.  The printer outlives the window.
struct TPrintPreview {
  std::unique_ptr<QPrinter> Printer;
  std::unique_ptr<QPrintPreviewDialog> Dialog;
};
TPrintPreview PrintPreview(TPrintJob& Job, QWidget* Parent);
// Asks for a file name and writes the job there; a failure is told to the
// operator.  False when nothing was written.
bool SaveJobAsPdf(TPrintJob& Job, const QString& Author);
