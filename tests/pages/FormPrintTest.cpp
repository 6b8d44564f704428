// Printed forms: the mathematics form of a class of 40 written as a PDF and
// read back as text by poppler's pdftotext, the blank form, the summary page,
// and the page's print controls (preview, PDF through the file dialog).
#include <QAction>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QFile>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include "FormsFixture.h"
#include "forms/wFormSummaryFrame.h"
#include "pages/wClassesTreeFrame.h"
#include "pages/wFormPrinting.h"
#include "pages/wResultsPageFrame.h"
#include "print/uFormPrint.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// A4 landscape less the margins of 12 and 10 mm, in points.
const double PageWidth = (297 - 24) * 72 / 25.4;
const double PageHeight = (210 - 20) * 72 / 25.4;

QString RunTool(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  EXPECT_TRUE(process.waitForFinished(30000)) << program.toStdString();
  EXPECT_EQ(process.exitCode(), 0) << QString::fromUtf8(process.readAllStandardError()).toStdString();
  return QString::fromUtf8(process.readAllStandardOutput());
}

// The text of a PDF, laid out as on the pages; pages end with a form feed.
QString PdfText(const QString& path) { return RunTool(u"pdftotext"_s, {u"-layout"_s, path, u"-"_s}); }

QString Simplified(const QString& line) { return line.simplified(); }

// With TALVEX_KEEP_PDF=<path> a test leaves a copy of its file there.
void KeepCopy(const QString& path, const QString& suffix = QString()) {
  const QString keep = qEnvironmentVariable("TALVEX_KEEP_PDF");
  if (keep.isEmpty()) return;
  const QString target = suffix.isEmpty() ? keep : QString(keep).replace(u".pdf"_s, suffix + u".pdf"_s);
  QFile::remove(target);
  EXPECT_TRUE(QFile::copy(path, target)) << target.toStdString();
}

class FormPrintTest : public FormsFixture {
 protected:
  void TearDown() override {
    Page.reset();
    FormsFixture::TearDown();
  }
  TTALVEX_QBASE* OpenMaths(int pupils) {
    TDObject* cls = NewClass(u"01А"_s, pupils);
    Page = std::make_unique<TResultsPageFrame>();
    Page->resize(1280, 760);
    Page->Init();
    Page->show();
    QApplication::processEvents();
    Page->ClassTree->SelectClass(cls);
    for (int tab = 0; tab < Page->tabsMain->count(); ++tab)
      if (Page->ViewOfTab(tab)->objectName() == "talv_02") Page->tabsMain->setCurrentIndex(tab);
    TTALVEX_QBASE* view = Page->SelectedView();
    EXPECT_EQ(view->objectName(), "talv_02");
    return view;
  }
  // Pupil i (1-based) scores (i + k) % 2 in task k of the basic level and
  // the first task of the higher level, entered as the operator types them.
  void EnterKnownValues(TTALVEX_QBASE* view) {
    const std::vector<PVirtualAxisItem> rows = view->PupilRows();
    for (size_t i = 0; i < rows.size(); ++i)
      for (int task = 1; task <= 7; ++task) {
        PVirtualAxisItem col = view->ColumnByName(u"ind_talvo_2.2.%1."_s.arg(task))->Item;
        view->VG->DoValueChanged(rows[i], col, QString::number((int(i) + 1 + task) % 2));
        view->VGEdited(rows[i], col);
      }
  }
  std::unique_ptr<TResultsPageFrame> Page;
};

}  // namespace

TEST_F(FormPrintTest, MathematicsFormOfFortyPupilsReadsBackFromThePdfInRowOrder) {
  TTALVEX_QBASE* view = OpenMaths(40);
  ASSERT_EQ(view->PupilRows().size(), 40u);
  EnterKnownValues(view);
  std::unique_ptr<TFormPrint> job = ViewPrint(*view, false);
  const QString path = Folder.File(u"maths.pdf"_s);
  ASSERT_TRUE(WritePdf(*job, path, u"Школа 1"_s));
  KeepCopy(path);

  // The page count worked out for the width: the form's columns at screen
  // size are far wider than the page, so the text would come out under 7 pt:
  // the columns go at 7 pt (0.525 pt a pixel) in bands, each repeating the
  // fixed columns (number, code, name).
  double fixed = 0, total = 0;
  std::vector<double> others;
  for (const auto& column : view->Columns) {
    const int size = column->Item->Size;
    total += size;
    if (column->Item->AbsoluteIndex <= view->VG->Cols->FixedItem->AbsoluteIndex)
      fixed += size;
    else
      others.push_back(size);
  }
  ASSERT_LT(PageWidth / total * 10 / 0.75, 7.0);
  const double scale = 0.525;
  int bands = 1;
  double used = 0;
  for (double width : others) {
    if (used > 0 && used + width * scale > PageWidth - fixed * scale) {
      ++bands;
      used = 0;
    }
    used += width * scale;
  }
  // Down the page: header rows and footer on every page, the heading on the
  // first, the signatures (68 pt) under the last row.
  double header = 0;
  for (PVirtualAxisItem r = view->VG->Rows->GetFirst(); r != view->PupilRows().front(); r = r->NextSibling)
    header += r->Size * scale;
  const double row = view->PupilRows().front()->Size * scale;
  for (PVirtualAxisItem r : view->PupilRows()) ASSERT_EQ(r->Size * scale, row);
  const int firstPage = int((PageHeight - 18 - 62 - header) / row);
  const int nextPages = int((PageHeight - 18 - header) / row);
  int slices = 1, left = 40 - firstPage, onLast = std::min(40, firstPage);
  while (left > 0) {
    ++slices;
    onLast = std::min(left, nextPages);
    left -= nextPages;
  }
  if (onLast * row + 68 > (slices == 1 ? PageHeight - 18 - 62 - header : PageHeight - 18 - header)) ++slices;
  const int expectedPages = bands * slices;
  EXPECT_EQ(bands, 2);
  EXPECT_EQ(job->FontPoints(), 7.0);

  const QString text = PdfText(path);
  const QStringList pages = text.split(u'\f', Qt::SkipEmptyParts);
  ASSERT_EQ(pages.size(), expectedPages) << text.toStdString();
  EXPECT_EQ(RunTool(u"pdfinfo"_s, {path}).contains(QRegularExpression(u"Pages:\\s+%1\\n"_s.arg(expectedPages))), true);

  // The heading, on the first page only; the footer on every page.
  const QString first = Simplified(pages[0]);
  EXPECT_TRUE(first.contains(u"Итоговая диагностика 1 класс"_s)) << first.toStdString();
  EXPECT_TRUE(first.contains(u"Математика"_s));
  EXPECT_TRUE(first.contains(u"Школа: Школа 1 Класс: 01А Период: Апрель 2018"_s)) << first.toStdString();
  EXPECT_TRUE(first.contains(u"Дата печати: 20.04.2018 00:00"_s));
  EXPECT_FALSE(Simplified(pages[1]).contains(u"Дата печати"_s));
  for (int p = 0; p < pages.size(); ++p)
    EXPECT_TRUE(Simplified(pages[p]).contains(u"Страница %1 из %2"_s.arg(p + 1).arg(expectedPages))) << p;
  EXPECT_TRUE(Simplified(pages.last()).contains(u"Руководитель образовательной организации"_s));

  // Every pupil in row order on the pages of each band, with the values of
  // that band's columns in column order, as the form shows them.
  const std::vector<PVirtualAxisItem> rows = view->PupilRows();
  int page = 0;
  for (int band = 0; band < bands; ++band) {
    QStringList lines;
    for (int s = 0; s < slices; ++s) lines += pages[page++].split(u'\n');
    int at = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
      const QString name = view->DisplayText(rows[i], view->ColumnByName(u"caption"_s)->Item);
      ASSERT_EQ(name, u"Ученик %1"_s.arg(i + 1));
      const QRegularExpression nameHere(QRegularExpression::escape(name) + u"(\\s|$)"_s);
      while (at < lines.size() && !lines[at].contains(nameHere)) ++at;
      ASSERT_LT(at, lines.size()) << "band " << band << ": " << name.toStdString() << " missing or out of order";
      QStringList expected;
      for (PVirtualAxisItem col : job->Bands[band]) {
        const QString shown = view->DisplayText(rows[i], col);
        if (!shown.isEmpty()) expected << shown;
      }
      EXPECT_EQ(Simplified(lines[at]), expected.join(u' ')) << "band " << band;
    }
  }
  // The values typed are there as typed: pupil 1 scored 0 in task 1, 1 in task 2.
  EXPECT_EQ(view->DisplayText(rows[0], view->ColumnByName(u"ind_talvo_2.2.1."_s)->Item), "0");
  EXPECT_EQ(view->DisplayText(rows[0], view->ColumnByName(u"ind_talvo_2.2.2."_s)->Item), "1");
  EXPECT_EQ(view->DisplayText(rows[39], view->ColumnByName(u"ind_talvo_2.2.1."_s)->Item), "1");
}

TEST_F(FormPrintTest, BlankFormKeepsThePupilsAndLeavesTheValuesOut) {
  TTALVEX_QBASE* view = OpenMaths(12);
  EnterKnownValues(view);
  std::unique_ptr<TFormPrint> job = ViewPrint(*view, true);
  const QString path = Folder.File(u"blank.pdf"_s);
  ASSERT_TRUE(WritePdf(*job, path, u"Школа 1"_s));
  KeepCopy(path, u"-blank"_s);
  EXPECT_TRUE(RunTool(u"pdfinfo"_s, {path}).contains(u"Бланк: Математика, 01А, Апрель 2018"_s));
  const QStringList pages = PdfText(path).split(u'\f', Qt::SkipEmptyParts);
  ASSERT_EQ(pages.size(), 2);
  // Every row keeps its number, code and name and nothing else; the header
  // rows are all there.
  for (const QString& page : pages) {
    const QString text = Simplified(page);
    EXPECT_TRUE(text.contains(u"Фамилия, имя"_s));
    for (int i = 1; i <= 12; ++i) {
      const QRegularExpression line(u"^\\s*%1\\s+%2\\s+Ученик %1\\s*$"_s.arg(i).arg(1000 + i),
                                    QRegularExpression::MultilineOption);
      EXPECT_TRUE(page.contains(line)) << i << page.toStdString();
    }
  }
  EXPECT_TRUE(Simplified(pages[0]).contains(u"Базовый уровень"_s));
}

TEST_F(FormPrintTest, SummaryChartsGoOnOnePageWithTheHeading) {
  TTALVEX_QBASE* view = OpenMaths(5);
  EnterKnownValues(view);
  std::unique_ptr<TPrintJob> job = Page->SummaryPrint();
  ASSERT_NE(job, nullptr);
  const QString path = Folder.File(u"summary.pdf"_s);
  ASSERT_TRUE(WritePdf(*job, path, u"Школа 1"_s));
  KeepCopy(path, u"-summary"_s);
  const QString text = PdfText(path);
  EXPECT_EQ(text.count(u'\f'), 1);
  const QString page = Simplified(text);
  EXPECT_TRUE(page.contains(u"Школа: Школа 1 Класс: 01А Период: Апрель 2018"_s)) << page.toStdString();
  EXPECT_TRUE(page.contains(u"Страница 1 из 1"_s));
  // The charts' own texts are text on the page, not pictures of it.
  for (QChartView* chart : {Page->FormSummary->chShares, Page->FormSummary->chMeans}) {
    ASSERT_FALSE(chart->chart()->title().isEmpty());
    EXPECT_TRUE(page.contains(Simplified(chart->chart()->title()))) << chart->chart()->title().toStdString();
  }
  // The closed panel is let go again.
  EXPECT_FALSE(Page->btSummary->isChecked());
}

TEST_F(FormPrintTest, PrintOpensThePreviewAndSavePdfAsksForTheFile) {
  TTALVEX_QBASE* view = OpenMaths(40);
  EnterKnownValues(view);
  ASSERT_TRUE(Page->btPrint->isVisible());
  EXPECT_EQ(Page->btPrint->text(), "Печать");
  QStringList menu;
  for (QAction* action : Page->btPrint->menu()->actions()) menu << action->text();
  EXPECT_EQ(menu, QStringList({u"Печать"_s, u"Пустой бланк"_s, u"Сводка"_s, u"Сохранить в PDF"_s}));

  // The preview shows the pages of the form; its own "Сохранить в PDF"
  // writes the same pages.
  int shownPages = -1;
  QString previewTitle;
  const QString fromPreview = Folder.File(u"from-preview.pdf"_s);
  Recorded.Recorder.FileAnswers = {fromPreview};
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    previewTitle = dialog->windowTitle();
    if (auto* preview = dialog->findChild<QPrintPreviewWidget*>()) shownPages = preview->pageCount();
    if (auto* save = dialog->findChild<QAction*>(u"acPreviewSavePdf"_s)) save->trigger();
    dialog->reject();
  });
  Page->btPrint->click();
  EXPECT_EQ(previewTitle, "Предварительный просмотр: Математика, 01А, Апрель 2018");
  EXPECT_EQ(shownPages, 2);
  EXPECT_EQ(PdfText(fromPreview).count(u'\f'), 2);

  // "Сохранить в PDF" from the menu: the name comes from the file dialog and
  // gets its extension.
  Recorded.Recorder.FileAnswers = {Folder.File(u"class-01A"_s)};
  Page->acSavePdf->trigger();
  ASSERT_EQ(Recorded.Recorder.FileDialogCaptions.size(), 2u);
  EXPECT_EQ(Recorded.Recorder.FileDialogCaptions[1], "Сохранить в PDF");
  ASSERT_TRUE(QFile::exists(Folder.File(u"class-01A.pdf"_s)));
  EXPECT_TRUE(PdfText(Folder.File(u"class-01A.pdf"_s)).contains(u"Ученик 40"_s));

  // A file that cannot be written is told to the operator.
  Recorded.Recorder.FileAnswers = {Folder.File(u"no-such-folder/x.pdf"_s)};
  Page->acSavePdf->trigger();
  ASSERT_EQ(Recorded.Recorder.Messages.size(), 1u);
  EXPECT_TRUE(Recorded.Recorder.Messages[0].Text.startsWith(u"Не удалось записать файл "_s));
  // Cancelled: nothing written, nothing said.
  Page->acSavePdf->trigger();
  EXPECT_EQ(Recorded.Recorder.Messages.size(), 1u);
}
