// The class summary and the history of a value on the real embedded database:
//   talvex_bench_summary_history [--summary-only]
// prints the summary recomputed after one edit in a form of 30 pupils and 40
// columns (recomputed, and until the charts are painted), and the history list
// of a cell with 50 earlier values opened on a database of a school at full
// size (5 years x 40 classes x 28 pupils x 300 indicators, with history;
// filling it takes minutes, which --summary-only skips).
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtCharts/QChartView>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "BenchSchoolFill.h"
#include "BenchSupport.h"
#include "TestDoubles.h"
#include "catalogue/uObjsManager.h"
#include "catalogue/uPeriodsManager.h"
#include "catalogue/uProcessManager.h"
#include "catalogue/uRefBookManager.h"
#include "forms/uFormSummary.h"
#include "forms/uGridValueCell.h"
#include "forms/wFormSummaryFrame.h"
#include "forms/wTALVEX_QBASE.h"
#include "forms/wValueHistoryForm.h"
#include "platform/uAppGlobals.h"
#include "platform/uDialogs.h"
#include "shell/uStartupSteps.h"
#include "shell/wMainForm.h"
#include "store/uTALVEXDB.h"

namespace {
// Counts the paints of the widgets it watches.
class TPaintWatch : public QObject {
 public:
  int Paints = 0;
  // Returning false lets every paint go on to the watched widget; the filter only adds to the
  // count.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++Paints;
    return false;
  }
};

// The first process of the catalogue, chosen without the dialog.
class TFirstProcess : public IProcessChooser {
 public:
  // Always answers with the catalogue's first process and the year 2017, so start-up needs no
  // answer from the operator.
  TProcessChoice Choose(QWidget*, const TProcessManager& processes) override { return {processes.Item(0), 2017}; }
};

// Creates an object of the named class, sets each given field, stores it and then clears its
// modified flag.
TDObject* NewObject(const char* className, const QString& name, const std::map<QString, QVariant>& attributes) {
  TDObject* object = App().ObjsManager->FindClass(className)->NewObject(name);
  for (const auto& [field, value] : attributes) object->FieldByName(field)->SetValue(value);
  object->Store();
  object->SetModified(false);
  return object;
}

// A form of the first 40 single-value indicators of the process.
QString FortyColumnDefinition(std::vector<TDObject*>& indicators) {
  // Indicators whose type starts with codefaset or codeordset are skipped; the rest become columns
  // c0, c1 and so on, titled from 1, so c0 is titled 1, until 40 are taken.
  QString columns, title;
  for (TDObject* indicator : App().ObjsManager->FindClass("objects.Indicator")->Objects()) {
    if (indicators.size() == 40) break;
    const QString type = indicator->Text("type");
    if (type.startsWith("codefaset") || type.startsWith("codeordset")) continue;
    const QString name = QString("c%1").arg(indicators.size());
    columns += "<column name=\"" + name + "\" indicator=\"" + indicator->Name + "\" width=\"40\"/>";
    title += ' ' + name + "=\"" + QString::number(indicators.size() + 1) + '"';
    indicators.push_back(indicator);
  }
  // Two fixed columns, the index and the name, come before the indicator columns, and the title
  // gives fixcol as 2.
  return "<?xml version=\"1.0\" encoding=\"windows-1251\"?><root type=\"objs\" formid=\"bench\"><columns>"
         "<column name=\"idx\" caption=\"№\" width=\"30\"/><column name=\"caption\" caption=\"Фамилия\" "
         "width=\"150\"/>" +
         columns + "</columns><title fixcol=\"2\" fixrow=\"0\"><row idx=\"№\" caption=\"Фамилия\"" + title +
         "/></title></root>";
}

void Figures(bool summaryOnly) {
  TTALVEXDB& store = *App().Store;
  // The period is the current process's own, found by its id among the store's periods.
  TPeriodRecord* period = store.Periods->FindById(App().ProcessManager->CurrentProcess->Period);
  // The school, one class and its 30 pupils are related from the store's school-year start, the
  // date printed below if the form shows another pupil count.
  TDObject* school = NewObject("objects.EduObject", "scid_9999", {{"code", "9999"}, {"caption", "Школа"}});
  App().CurrentSchool = school;
  TDObject* cls = NewObject("objects.EduClass", "bench_class", {{"code", "01А"}, {"caption", "1А"}});
  store.AddRelation("is_class_of", cls, school, store.SchoolYearStart);
  for (int i = 1; i <= 30; ++i) {
    TDObject* pupil = NewObject("objects.EduStudent", QString("bench_p%1").arg(i),
                                {{"idx", i}, {"caption", QString("Ученик %1").arg(i)}});
    store.AddRelation("is_student_of", pupil, cls, store.SchoolYearStart);
  }
  std::vector<TDObject*> indicators;
  const QString definition = FortyColumnDefinition(indicators);
  TFormItem item;
  item.Name = "bench";
  item.Kind = "objlist";
  TTALVEX_QBASE view(&item);
  view.Initialize();
  view.LoadDefinition(definition);
  view.resize(1600, 900);
  view.show();
  view.SetContext(cls, period);
  view.Reload(true);
  // If the form does not show exactly 30 pupil rows, the grid and pupil counts are printed and no
  // figures are taken.
  if (view.PupilRows().size() != 30) {
    std::printf("rows %d, pupils %zu, dirty %d; ", view.VG->Rows->GetCount(), view.Pupils.size(), int(view.RowsDirty));
    std::printf("the form shows %zu pupils instead of 30 (period %s, school year from %s)\n", view.PupilRows().size(),
                period->Id.toUtf8().constData(), store.SchoolYearStart.toString("dd.MM.yyyy").toUtf8().constData());
    return;
  }
  // Every cell gets a value its type accepts: 1 is a code of every book used here.
  for (PVirtualAxisItem row : view.PupilRows())
    for (const auto& column : view.Columns)
      if (TGridValueCell* cell = view.ValueCellAt(row, column->Item); cell && cell->CanEdit())
        view.VG->DoValueChanged(row, column->Item, "1");
  int numeric = 0, levels = 0;
  {
    // This first summary only counts its numeric and level columns for the heading, and the block
    // drops it at once.
    const TFormSummary s = TFormSummary::Of(view);
    numeric = static_cast<int>(s.Numeric.size());
    levels = static_cast<int>(s.Levels.size());
  }
  std::vector<double> modelTimes, frameTimes;
  TFormSummaryFrame frame;
  frame.resize(900, 900);
  frame.SetView(&view);
  frame.show();
  const std::vector<PVirtualAxisItem> rows = view.PupilRows();
  // The edits go to the first column the summary counts as scores.
  PVirtualAxisItem editCol = nullptr;
  // The edited column is the first score column of the summary whose cell in the first pupil row
  // is editable.
  for (const TNumericSummary& summarised : frame.Summary().Numeric) {
    const TGridColumn* column = view.ColumnByName(summarised.Name);
    if (TGridValueCell* cell = view.ValueCellAt(rows[0], column->Item); cell && cell->CanEdit()) {
      editCol = column->Item;
      break;
    }
  }
  if (!editCol) {
    std::printf("no editable score column\n");
    return;
  }
  TPaintWatch watch;
  // Only paints of the three charts' viewports are counted.
  for (QChartView* chart : {frame.chShares, frame.chMeans, frame.chLevels})
    chart->viewport()->installEventFilter(&watch);
  // Pending events are handled first, so paints queued during setup do not land inside the first
  // timed run.
  QApplication::processEvents();
  // Over 21 runs the row cycles through the 30 pupils and the value alternates 0 and 1; the first
  // time covers the edit and a new summary, the second only the frame's refresh.
  for (int run = 0; run < 21; ++run) {
    PVirtualAxisItem row = rows[static_cast<size_t>(run) % rows.size()];
    QElapsedTimer timer;
    timer.start();
    view.VG->DoValueChanged(row, editCol, QString::number(run % 2));
    view.VGEdited(row, editCol);
    const TFormSummary s = TFormSummary::Of(view);
    modelTimes.push_back(timer.nsecsElapsed() / 1e6);
    timer.restart();
    frame.Refresh();
    frameTimes.push_back(timer.nsecsElapsed() / 1e6);
    // Events are handled between runs, outside both timers.
    QApplication::processEvents();
  }
  // Edit to painted: the value entered as the operator enters it, then the
  // event loop runs until the charts have been painted again.  With the form
  // on screen its grid repaints in the same turn; hidden, the figure is the
  // summary's own part.
  auto editUntilPainted = [&](int run) {
    // Starting seven rows further on, run 0 edits rows[7] and run 20 edits rows[27].
    PVirtualAxisItem row = rows[static_cast<size_t>(run + 7) % rows.size()];
    const int paints = watch.Paints;
    QElapsedTimer timer;
    timer.start();
    const TFormValue now = view.ValueCellAt(row, editCol)->CellValue();
    const bool one = !now.IsEmpty() && now.AsNumber() == 1;  // flipped, so the mean changes
    view.VG->DoValueChanged(row, editCol, one ? "0" : "1");
    view.VGEdited(row, editCol);
    while (watch.Paints == paints && timer.elapsed() < 2000) QApplication::processEvents();
    return timer.nsecsElapsed() / 1e6;
  };
  std::vector<double> paintedTimes, summaryPaintedTimes;
  for (int run = 0; run < 21; ++run) paintedTimes.push_back(editUntilPainted(run));
  view.hide();
  QApplication::processEvents();
  for (int run = 0; run < 21; ++run) summaryPaintedTimes.push_back(editUntilPainted(run));
  view.show();
  QApplication::processEvents();
  std::printf("Summary of 30 pupils x 40 columns (%d numeric, %d level columns):\n", numeric, levels);
  std::printf("  one edit + summary recomputed     : %7.2f ms (median of 21)\n", Median(modelTimes));
  std::printf("  chart frame redrawn from it       : %7.2f ms (median of 21)\n", Median(frameTimes));
  std::printf("  one edit until the charts painted : %7.2f ms (median of 21, slowest %.2f), with the form's grid\n",
              Median(paintedTimes), *std::max_element(paintedTimes.begin(), paintedTimes.end()));
  std::printf("  the same, the form window hidden  : %7.2f ms (median of 21, slowest %.2f)\n",
              Median(summaryPaintedTimes), *std::max_element(summaryPaintedTimes.begin(), summaryPaintedTimes.end()));

  if (summaryOnly) return;

  // A school's database at full size: 5 years x 40 classes x 28 pupils x 300
  // indicators, every other value with a history row.
  QElapsedTimer fill;
  fill.start();
  // The fill timer also covers the 51 writes and the count query that follow.
  FillSchoolValues(store, 5, 40);
  const int periodKey = period->Key;
  // The cell under study: 50 earlier values.
  TGridValueCell* cell = nullptr;
  PVirtualAxisItem cellCol = nullptr;
  // The studied cell is the first editable one in the first pupil row, which may lie in another
  // column than the edited score.
  for (const auto& column : view.Columns)
    if (TGridValueCell* c = view.ValueCellAt(rows[0], column->Item); c && c->CanEdit()) {
      cell = c;
      cellCol = column->Item;
      break;
    }
  if (!cell) {
    std::printf("no number column to study\n");
    return;
  }
  // 51 writes one minute apart from 1 March 2018 08:00 alternate 0 and 1; the last, at 08:50 with
  // value 0, leaves the 50 writes before it as earlier values.
  for (int i = 0; i <= 50; ++i)
    store.SetIndicatorValue(cell->Indicator->Id, cell->Object->Id, periodKey, cell->DataKind->Code,
                            QDateTime(QDate(2018, 3, 1), QTime(8, 0)).addSecs(60 * i), i % 2, false);
  store.CloseQuery();
  auto data = store.GetData("select count(*) as N from TB_INDICATORS");
  data->First();
  const int rowsInTable = store.FieldAsInteger("N", data.get());
  std::printf("Database filled: %d rows in TB_INDICATORS (%.0f ms)\n", rowsInTable, fill.nsecsElapsed() / 1e6);
  // Values are loaded again, so the form reads the filled table.
  view.LoadValues();
  std::vector<double> queryTimes, openTimes, markTimes;
  size_t listed = 0;
  for (int run = 0; run < 11; ++run) {
    QElapsedTimer timer;
    timer.start();
    // The store query is timed alone; the opening time below includes the form's own lookup.
    const auto history = store.IndicatorHistory(cell->Indicator->Id, cell->Object->Id, periodKey, cell->DataKind->Code);
    queryTimes.push_back(timer.nsecsElapsed() / 1e6);
    // The history is opened for the focused cell, set here to the studied one.
    view.VG->FocusedRow = rows[0];
    view.VG->FocusedCol = cellCol;
    timer.restart();
    TValueHistoryForm* form = view.miValueHistoryClick();
    QApplication::processEvents();
    openTimes.push_back(timer.nsecsElapsed() / 1e6);
    // The printed count of listed lines is the last run's; a form that did not open counts 0.
    listed = form ? form->Lines().size() : 0;
    // Closing the list and handling events keeps the next run from timing with a window still
    // open.
    if (form) form->btClose->click();
    QApplication::processEvents();
    timer.restart();
    // Marking times one pass over all the form's cells, 30 x 40 = 1200.
    view.MarkCellsWithHistory();
    markTimes.push_back(timer.nsecsElapsed() / 1e6);
  }
  std::printf("History of a cell with %zu earlier values:\n", listed);
  std::printf("  store query                       : %7.2f ms (median of 11)\n", Median(queryTimes));
  std::printf("  list opened and shown (with query): %7.2f ms (median of 11)\n", Median(openTimes));
  std::printf("  marks of the form's 1200 cells    : %7.2f ms (median of 11)\n", Median(markTimes));
}
}  // namespace

int main(int argc, char** argv) {
  const TBenchPrologue prologue(TBenchPrologue::QuietMessages);  // figures only
  QApplication application(argc, argv);
  TRecordingDialogs unattended;
  SetDialogs(&unattended);
  QTemporaryDir folder;
  App().AppDir = folder.path() + '/';
  TFirstProcess chooser;
  // The chooser takes the place of the process dialog, so start-up runs unattended.
  TMainForm form;
  form.SetProcessChooser(&chooser);
  form.Startup();
  // Start-up counts as failed without a completed start, a store or a current process; the first
  // recorded message is added, and the exit code is 1.
  if (!form.StartupCompleted() || !App().Store || !App().ProcessManager->CurrentProcess) {
    std::printf("start-up failed%s\n",
                unattended.Messages.empty() ? "" : (": " + unattended.Messages.front().Text.toStdString()).c_str());
    return 1;
  }
  // Only a first argument of --summary-only skips the full-size database and the history figures.
  Figures(argc > 1 && QByteArray(argv[1]) == "--summary-only");
  if (!unattended.Messages.empty())
    std::printf("messages shown: %s\n", unattended.Messages.front().Text.toUtf8().constData());
  return 0;
}
