/*
 * Turns a form view into printable pieces and drives the print preview and the PDF export.
 * ViewPrintTable walks the view's grid rows and columns, taking pupils' cells from the form
 * document and header cells from the grid's own values. ViewPrintHeading gathers the caption
 * lines, and ViewPrint joins both with the grid into a TFormPrint. PrintPreview builds a landscape
 * A4 printer and a preview dialog that repaints through PrintPages, and its added toolbar action
 * goes through SaveJobAsPdf.
 */
#include "pages/wFormPrinting.h"

#include <QAction>
#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QGraphicsScene>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>

#include "catalogue/uObjsManager.h"
#include "catalogue/uPeriodsManager.h"
#include "catalogue/uProcessManager.h"
#include "forms/uFormDocument.h"
#include "forms/uGridValueCell.h"
#include "forms/wTALVEX_QBASE.h"
#include "grid/uVDrawGrid.h"
#include "platform/uAppGlobals.h"
#include "platform/uClock.h"
#include "platform/uDialogs.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// A header cell as the grid shows it: the header rows are the view's own.
TPrintCell HeaderCell(const TBaseCellValue& Value) {
  // Alignment and boldness are copied only from a TCellValue; any other value type prints just its
  // display text.
  TPrintCell cell;
  cell.Text = Value.GetDisplayText();
  if (auto* shown = dynamic_cast<const TCellValue*>(&Value)) {
    cell.HAlign = shown->Interior->HAlign;
    cell.Bold = (shown->Interior->FontStyle & 1) != 0;
  }
  return cell;
}

// Linear search by name, where the first match wins; nullptr sends the cell to the view's own
// value instead.
const TFormColumn* DocumentColumn(const TFormDocument& Document, const QString& Name) {
  for (const TFormColumn& column : Document.Columns)
    if (column.Name == Name) return &column;
  return nullptr;
}

}  // namespace

TPrintTable ViewPrintTable(TTALVEX_QBASE& View) {
  // Done first, so the DisplayText calls below read current derived values.
  View.RecalculateAll();  // the document's derived values, for the view's period
  const TFormDocument& document = View.Document;
  TPrintTable table;
  const TVirtualGridAxis& rows = *View.VG->Rows;
  for (PVirtualAxisItem row = rows.GetFirst(); row; row = TVirtualGridAxis::NextInOrder(row)) {
    // Every row at or above the fixed item's position is a header row; with no fixed item, no row
    // is.
    const bool header = rows.FixedItem && row->AbsoluteIndex <= rows.FixedItem->AbsoluteIndex;
    // A pupil's row comes from the document; the header rows, and the rows
    // of a form of questions, are the view's.
    TDObject* object = header || document.QuestionForm ? nullptr : View.RowObject(row);
    for (const auto& column : View.Columns) {
      const TFormColumn* data = object ? DocumentColumn(document, column->Name) : nullptr;
      TPrintCell cell;
      if (data) {
        cell.Text = document.DisplayText(object, *data);
        cell.HAlign = column->Alignment;
        cell.Shaded = column->Locked;
        cell.Value = column->Indicator != nullptr;
      } else if (TBaseCellValue* value = View.ValueAt(row, column->Item)) {
        cell = HeaderCell(*value);
        // Header cells are never shaded, even in a locked column.
        cell.Shaded = column->Locked && !header;
        cell.Value = dynamic_cast<TGridValueCell*>(value) != nullptr;
      } else {
        // A cell with neither a document value nor a view value is left out of the table.
        continue;
      }
      table.Set(row, column->Item, std::move(cell));
    }
  }
  return table;
}

TPrintHeading ViewPrintHeading(const TTALVEX_QBASE& View) {
  TPrintHeading heading;
  // Each part of the heading stays empty when its source is missing, such as when no school is
  // current.
  if (App().CurrentSchool) heading.School = App().CurrentSchool->Text(u"caption"_s);
  if (View.ClassObject) heading.ClassName = View.ClassObject->Text(u"caption"_s);
  if (View.Period) heading.Period = View.Period->Caption;
  if (View.FormItem) heading.Form = View.FormItem->Caption;
  if (App().ProcessManager && App().ProcessManager->CurrentProcess)
    heading.Process = App().ProcessManager->CurrentProcess->Caption;
  heading.Printed = Clock().Now();
  return heading;
}

std::unique_ptr<TFormPrint> ViewPrint(TTALVEX_QBASE& View, bool Blank) {
  return std::make_unique<TFormPrint>(*View.VG, ViewPrintTable(View), ViewPrintHeading(View), Blank);
}

void PaintCharts(QPainter& Painter, const QRectF& Target, const std::vector<QChartView*>& Charts) {
  const int count = static_cast<int>(Charts.size());
  const int lines = (count + 1) / 2;
  for (int i = 0; i < count; ++i) {
    const bool alone = i == count - 1 && count % 2 == 1;
    const double width = alone ? Target.width() : Target.width() / 2;
    const double height = Target.height() / lines;
    const int column = i % 2;
    const int line = i / 2;
    const QRectF cell(Target.left() + column * Target.width() / 2, Target.top() + line * height, width, height);
    // The chart is laid out at the size the cell has on paper, in screen
    // pixels, so its texts keep their size; drawn as vectors (its texts stay
    // text), then given back its own size.
    QChart* chart = Charts[i]->chart();
    const QSizeF own = chart->size();
    // Printer units to screen pixels: a cell 2400 units wide on a 1200 dpi device is laid out at
    // 192 pixels.
    const double pixels = 96.0 / Painter.device()->logicalDpiX();
    chart->resize(cell.size() * pixels);
    // Delivers the events the resize posted, so the chart's layout is current before it is
    // rendered.
    QCoreApplication::sendPostedEvents();
    chart->scene()->render(&Painter, cell.adjusted(4, 4, -4, -4), QRectF(chart->pos(), chart->size()));
    chart->resize(own);
  }
}

TPrintPreview PrintPreview(TPrintJob& Job, QWidget* Parent) {
  TPrintPreview preview;
  // The printer is made before the dialog that uses it; TPrintPreview declares Dialog after
  // Printer, so the dialog is destroyed first.
  preview.Printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  preview.Printer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                             QMarginsF(12, 10, 12, 10), QPageLayout::Millimeter));
  preview.Printer->setDocName(Job.Title());
  preview.Dialog = std::make_unique<QPrintPreviewDialog>(preview.Printer.get(), Parent);
  QPrintPreviewDialog* dialog = preview.Dialog.get();
  dialog->setObjectName(u"PrintPreview"_s);
  dialog->setWindowTitle(u"Предварительный просмотр: "_s + Job.Title());
  // The job is held by reference for every repaint and every save, so it must outlive the dialog.
  QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog,
                   [&Job](QPrinter* target) { PrintPages(Job, *target); });
  // When the dialog has no toolbar, no PDF action is added.
  if (auto* toolbar = dialog->findChild<QToolBar*>()) {
    QAction* save = toolbar->addAction(u"Сохранить в PDF"_s);
    save->setObjectName(u"acPreviewSavePdf"_s);
    const QString author = App().CurrentSchool ? App().CurrentSchool->Text(u"caption"_s) : QString();
    QObject::connect(save, &QAction::triggered, dialog, [&Job, author] { SaveJobAsPdf(Job, author); });
  }
  return preview;
}

bool SaveJobAsPdf(TPrintJob& Job, const QString& Author) {
  QString path = Dialogs().SaveFileName(u"Сохранить в PDF"_s, QString(), u"Документ PDF (*.pdf)"_s);
  // An empty path means the operator cancelled; nothing is written and no message is shown.
  if (path.isEmpty()) return false;
  // "report" becomes "report.pdf"; "Report.PDF" is kept as it is.
  if (!path.endsWith(u".pdf"_s, Qt::CaseInsensitive)) path += u".pdf"_s;
  if (WritePdf(Job, path, Author)) return true;
  Dialogs().Message(u"Не удалось записать файл "_s + path, u"Внимание!"_s, TMsgButtons::Ok, TMsgKind::Warning);
  return false;
}
