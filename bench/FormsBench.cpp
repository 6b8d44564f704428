// The mathematics form of p_id1 on a database of realistic size:
//   talvex_bench_forms [other-classes]
// 30 pupils of the class shown plus 60 other classes of 30 with values.
// Prints opening and loading the form, a repaint with every derived value,
// and a save of the form after every value was changed (medians of 5 runs);
// then repaints of part of its grid (a scrolled-in row, an edited cell)
// against a full repaint.
#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "BenchSupport.h"
#include "TestDoubles.h"
#include "catalogue/uObjsManager.h"
#include "catalogue/uPeriodsManager.h"
#include "catalogue/uProcessManager.h"
#include "catalogue/uRefBookManager.h"
#include "forms/uGridValueCell.h"
#include "forms/wTALVEX_QBASE.h"
#include "grid/uVDrawGrid.h"
#include "platform/uAppGlobals.h"
#include "platform/uClock.h"
#include "platform/uDialogs.h"
#include "platform/uResources.h"
#include "store/uTALVEXDB.h"

namespace {
double Ms(const QElapsedTimer& timer) { return timer.nsecsElapsed() / 1e6; }

// Processor time of the calling thread in milliseconds.
double ThreadMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

TDObject* NewObject(TMClass* cls, const QString& name, const std::vector<std::pair<QString, QVariant>>& attributes) {
  TDObject* object = cls->NewObject(name);
  for (const auto& [field, value] : attributes) object->FieldByName(field)->SetValue(value);
  object->Store();
  object->SetModified(false);
  return object;
}

// Every editable indicator of the form gets a value from its book (or a number).
int FillValues(TTALVEX_QBASE& view, int seed) {
  int changed = 0;
  for (PVirtualAxisItem row : view.PupilRows())
    for (const auto& column : view.Columns) {
      if (!column->Indicator || column->Locked) continue;
      TGridValueCell* cell = view.ValueCellAt(row, column->Item);
      if (!cell) continue;
      const std::vector<TRBItem*> items = cell->RefBook ? cell->RefBook->SortedItems() : std::vector<TRBItem*>();
      const int n = seed + row->AbsoluteIndex + column->Item->AbsoluteIndex;
      cell->AssignValue(TFormValue::Number(items.empty() ? n % 50 : items[n % items.size()]->Code));
      ++changed;
    }
  return changed;
}
}  // namespace

int main(int argc, char** argv) {
  const TBenchPrologue prologue;
  QApplication app(argc, argv);
  const int otherClasses = argc > 1 ? std::atoi(argv[1]) : 60;
  QTemporaryDir dir;
  App().AppDir = dir.path() + '/';
  TFixedClockScope today(QDate(2018, 4, 20));
  TDialogsRecorderScope dialogs;
  TProcessManager processes;
  processes.LoadFromXml(LoadTextResource("RC_PROCESS"));
  App().ProcessManager = &processes;
  TProcessItem* process = processes.FindById("p_id1");
  process->SetSchoolYear(2017);
  processes.CurrentProcess = process;
  TFormItem* item = process->FindForm("talv_02");

  QElapsedTimer timer;
  timer.start();
  auto store = std::make_unique<TTALVEXDB>();
  store->SetSchoolYear(2017);
  TPeriodRecord* period = store->Periods->FindById(process->Period);
  TObjsManager& objects = *App().ObjsManager;
  TDObject* school = NewObject(objects.FindClass("objects.EduObject"), "scid_0101", {{"code", "0101"}});
  App().CurrentSchool = school;
  std::vector<TDObject*> classes;
  for (int c = 0; c <= otherClasses; ++c) {
    TDObject* cls = NewObject(objects.FindClass("objects.EduClass"), QString("cls_%1").arg(c), {{"code", c}});
    store->AddRelation("is_class_of", cls, school, store->SchoolYearStart);
    for (int p = 1; p <= 30; ++p) {
      TDObject* pupil = NewObject(objects.FindClass("objects.EduStudent"), QString("p_%1_%2").arg(c).arg(p),
                                  {{"idx", p}, {"caption", QString("Ученик %1").arg(p)}});
      store->AddRelation("is_student_of", pupil, cls, store->SchoolYearStart);
    }
    classes.push_back(cls);
  }
  // Values of every class, saved through a form as the operator would.
  for (TDObject* cls : classes) {
    TTALVEX_QBASE view(item);
    view.Initialize();  // loads the form's definition
    view.SetContext(cls, period);
    view.Reload(true);
    FillValues(view, cls->Id);
    if (!view.TrySave()) std::printf("  filling failed\n");
  }
  std::printf("database: %d classes of 30 pupils with values, built in %.0f ms\n", otherClasses + 1, Ms(timer));

  TDObject* shown = classes.front();
  std::vector<double> open, load, repaint, change, save;
  int changedCells = 0, savedCells = 0, columns = 0;
  for (int run = 0; run < 5; ++run) {
    timer.restart();
    TTALVEX_QBASE view(item);
    view.Initialize();  // loads the form's definition
    view.resize(1600, 900);
    view.show();
    open.push_back(Ms(timer));
    columns = static_cast<int>(view.Columns.size());
    timer.restart();
    view.SetContext(shown, period);
    load.push_back(Ms(timer));
    QPixmap target(view.size());
    timer.restart();
    view.VG->render(&target);  // a full paint, every derived value evaluated on the way
    repaint.push_back(Ms(timer));
    timer.restart();
    changedCells = FillValues(view, 7 + run);
    view.RecalculateAll();
    change.push_back(Ms(timer));
    savedCells = 0;
    for (TGridValueCell* cell : view.ValueCells()) savedCells += cell->IsModified() ? 1 : 0;
    timer.restart();
    if (!view.TrySave()) std::printf("  save failed\n");
    save.push_back(Ms(timer));
  }
  // Where loading spends its time.
  {
    TTALVEX_QBASE view(item);
    view.Initialize();  // loads the form's definition
    view.SetContext(shown, period);
    view.Reload(true);
    std::vector<double> attrs, related, query;
    for (int run = 0; run < 5; ++run) {
      timer.restart();
      objects.FindClass("objects.EduStudent")->LoadAllAttributes();
      attrs.push_back(Ms(timer));
      timer.restart();
      store->GetRelated("is_student_of", shown, period->StartDate);
      related.push_back(Ms(timer));
      const QString q = view.BuildValuesQuery();
      timer.restart();
      store->QueryIndicators(q);
      query.push_back(Ms(timer));
    }
    std::printf("loading parts: attributes of every pupil %.1f ms, pupils of the class %.1f ms, values query %.1f ms\n",
                Median(attrs), Median(related), Median(query));
  }
  std::printf("mathematics form, 30 pupils (median of 5):\n");
  std::printf("  open (definition, %d columns):    %7.1f ms\n", columns, Median(open));
  std::printf("  load (rows and values):          %7.1f ms\n", Median(load));
  std::printf("  open + load:                     %7.1f ms   (goal < 100)\n", Median(open) + Median(load));
  std::printf("  repaint with all formulas:       %7.1f ms   (goal < 50)\n", Median(repaint));
  std::printf("  change %d values, recompute:    %7.1f ms\n", changedCells, Median(change));
  std::printf("  save of %d changed values:       %7.1f ms   (goal < 300 for 1,200)\n", savedCells, Median(save));

  // Repainting part of the form's grid (merged title rows over the columns):
  // the strip of one row that a one-row scroll brings in, and one edited
  // cell, against the whole grid; medians of 31 paints after a warm-up, in
  // processor time of this thread (the machine may be shared).
  {
    TTALVEX_QBASE view(item);
    view.Initialize();
    view.resize(1600, 500);  // fewer rows than pupils: the grid scrolls
    view.show();
    view.SetContext(shown, period);
    TVirtualDGrid* grid = view.VG;
    QPixmap target(grid->size());
    grid->render(&target);
    grid->ScrollStep(false, ssLineForward);
    grid->UpdateGeometries();
    const int rowExtent = grid->FirstScrollRow()->Size + 1;
    const QRect strip(0, grid->ClientHeight() - rowExtent, grid->width(), rowExtent);
    const QRect cell = ToQRect(grid->GetCellRect(grid->FirstScrollRow(), grid->FirstScrollCol())).adjusted(0, 0, 1, 1);
    auto paint = [&](const QRect& region) {
      std::vector<double> times;
      for (int i = 0; i < 32; ++i) {
        const double start = ThreadMs();
        if (region.isNull())
          grid->render(&target);
        else
          grid->render(&target, region.topLeft(), QRegion(region));
        if (i > 0) times.push_back(ThreadMs() - start);
      }
      return Median(times);
    };
    const double whole = paint(QRect()), scrolled = paint(strip), edited = paint(cell);
    std::printf("mathematics form's grid, %dx%d, %d merged cells:\n", grid->width(), grid->height(),
                static_cast<int>(grid->MergedCells.size()));
    std::printf("  full repaint:                    %7.2f ms\n", whole);
    std::printf("  one-row strip after a scroll:    %7.2f ms   (%.3f of full)\n", scrolled, scrolled / whole);
    std::printf("  one edited cell:                 %7.2f ms   (%.3f of full)\n", edited, edited / whole);
  }

  // A wider form of the same class: the first-grader card, every value changed.
  TFormItem* card = process->FindForm("talv_07");
  std::vector<double> cardSave;
  int cardCells = 0;
  for (int run = 0; run < 5; ++run) {
    TTALVEX_QBASE view(card);
    view.Initialize();
    view.SetContext(shown, period);
    view.Reload(true);
    FillValues(view, 11 + run);
    cardCells = 0;
    for (TGridValueCell* cell : view.ValueCells()) cardCells += cell->IsModified() ? 1 : 0;
    timer.restart();
    if (!view.TrySave()) std::printf("  save failed\n");
    cardSave.push_back(Ms(timer));
  }
  std::printf("card form, 30 pupils (median of 5):\n");
  std::printf("  save of %d changed values:      %7.1f ms   (goal < 300 for 1,200)\n", cardCells, Median(cardSave));
  return 0;
}
