#include "forms/wFormSummaryFrame.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <cmath>

#include "catalogue/uObjsManager.h"
#include "catalogue/uPeriodsManager.h"
#include "catalogue/uProcessManager.h"
#include "forms/wTALVEX_QBASE.h"
#include "platform/uDialogs.h"

namespace {
QChartView* NewChartView(const QString& Name, QWidget* Parent) {
  auto* view = new QChartView(new QChart, Parent);
  view->setObjectName(Name);
  view->setRenderHint(QPainter::Antialiasing);
  view->chart()->setAnimationOptions(QChart::NoAnimation);
  view->chart()->legend()->setAlignment(Qt::AlignBottom);
  // Every pixel of a narrow panel goes to the bars and their labels.
  view->chart()->setMargins(QMargins(2, 2, 2, 2));
  view->chart()->layout()->setContentsMargins(0, 0, 0, 0);
  view->chart()->setBackgroundRoundness(0);
  view->setMinimumHeight(200);
  return view;
}

// The highest value a chart's axis was drawn for (its range may round it up).
constexpr char kDrawnMax[] = "talvexDrawnMax";

// A step of 1, 2, 2.5 or 5 times a power of ten, at least Raw.
double RoundStep(double Raw) {
  const double power = std::pow(10.0, std::floor(std::log10(Raw)));
  for (double mantissa : {1.0, 2.0, 2.5, 5.0})
    if (mantissa * power >= Raw) return mantissa * power;
  return 10 * power;
}

// Category labels read across while they fit their bars and upwards, with
// the chart's height for room, when the panel is too narrow for them: the
// axis would otherwise cut them short to "…".
void FitCategoryLabels(QChart* Chart, QBarCategoryAxis* Axis) {
  if (Axis->count() == 0) return;
  const QFont font = Chart->font();
  const QFontMetricsF metrics(font);
  qreal widest = 0;
  for (const QString& label : Axis->categories()) widest = std::max(widest, metrics.horizontalAdvance(label));
  // The axis keeps several pixels either side of every label.
  const qreal room = Chart->plotArea().width() / Axis->count() - 20;
  const bool upright = widest > room;
  // Upright, a label needs its line's height across the bar: a point smaller
  // leaves room for fourteen bars in the panel of a 1024-pixel screen.
  QFont labels = font;
  if (upright) labels.setPointSizeF(font.pointSizeF() - 1);
  if (Axis->labelsFont() != labels) Axis->setLabelsFont(labels);
  if (Axis->labelsAngle() != (upright ? -90 : 0)) Axis->setLabelsAngle(upright ? -90 : 0);
}

using TBarSets = std::vector<std::pair<QString, std::vector<double>>>;

// One bar chart: categories along the bottom, one bar set per entry.
void BuildBars(QChart* Chart, const QString& Title, const QStringList& Categories, const QStringList& Hints,
               const TBarSets& Sets, double Max, const QString& Format) {
  Chart->removeAllSeries();
  for (QAbstractAxis* axis : Chart->axes()) {
    Chart->removeAxis(axis);
    delete axis;
  }
  Chart->setTitle(Title);
  auto* series = new QBarSeries;
  for (const auto& [name, values] : Sets) {
    auto* set = new QBarSet(name);
    for (double v : values) *set << v;
    // The bar under the pointer names its column in full.
    QObject::connect(set, &QBarSet::hovered, set, [Hints](bool status, int index) {
      if (status && index >= 0 && index < Hints.size()) QToolTip::showText(QCursor::pos(), Hints[index]);
    });
    series->append(set);
  }
  series->setLabelsVisible(true);
  series->setLabelsFormat(Format);
  // Many bars side by side are narrower than their labels: those read
  // upwards, dark, above their bars (inside, a short bar would cut its label
  // short, "0.67" reading "7"), with room above the highest bar.
  const bool upright = Categories.size() * static_cast<qsizetype>(Sets.size()) > 8;
  series->setLabelsPosition(upright ? QAbstractBarSeries::LabelsOutsideEnd : QAbstractBarSeries::LabelsInsideEnd);
  if (upright) {
    series->setLabelsAngle(-90);
    for (QBarSet* set : series->barSets()) set->setLabelColor(Qt::black);
  }
  Chart->addSeries(series);
  auto* x = new QBarCategoryAxis;
  x->append(Categories);
  Chart->addAxis(x, Qt::AlignBottom);
  series->attachAxis(x);
  QObject::connect(Chart, &QChart::plotAreaChanged, x, [Chart, x] { FitCategoryLabels(Chart, x); });
  FitCategoryLabels(Chart, x);
  auto* y = new QValueAxis;
  y->setProperty(kDrawnMax, Max);
  const double top = Max > 0 ? Max : 1;
  if (upright) {
    // Ticks at the steps of the values' own scale; the room above stays unnumbered.
    y->setRange(0, top * 1.45);
    y->setTickType(QValueAxis::TicksDynamic);
    y->setTickAnchor(0);
    y->setTickInterval(RoundStep(top / 4));
  } else {
    y->setRange(0, top);
  }
  y->setLabelFormat(QStringLiteral("%g"));
  Chart->addAxis(y, Qt::AlignLeft);
  series->attachAxis(y);
  Chart->legend()->setVisible(Sets.size() > 1);
  // A legend entry cut short by a narrow panel names itself in full under the pointer.
  Chart->legend()->setShowToolTips(true);
}

// The chart's bars when it already has these categories and sets: only the
// values that differ are replaced, so an edit redraws a bar or two instead
// of the whole chart with its axes and legend.  False when the shape or the
// value range differs.
bool UpdateBars(QChart* Chart, const QStringList& Categories, const TBarSets& Sets, double Max) {
  const QList<QAbstractSeries*> all = Chart->series();
  auto* series = all.size() == 1 ? qobject_cast<QBarSeries*>(all.front()) : nullptr;
  const QList<QAbstractAxis*> xs = Chart->axes(Qt::Horizontal);
  const QList<QAbstractAxis*> ys = Chart->axes(Qt::Vertical);
  auto* x = xs.size() == 1 ? qobject_cast<QBarCategoryAxis*>(xs.front()) : nullptr;
  auto* y = ys.size() == 1 ? qobject_cast<QValueAxis*>(ys.front()) : nullptr;
  if (!series || !x || !y || x->categories() != Categories) return false;
  const QList<QBarSet*> sets = series->barSets();
  if (sets.size() != static_cast<qsizetype>(Sets.size())) return false;
  for (qsizetype i = 0; i < sets.size(); ++i)
    if (sets[i]->label() != Sets[static_cast<size_t>(i)].first ||
        sets[i]->count() != static_cast<qsizetype>(Sets[static_cast<size_t>(i)].second.size()))
      return false;
  // A new range is drawn from a new axis: an axis whose range is changed in
  // place keeps painting its old tick labels under the new ones.
  if (y->property(kDrawnMax).toDouble() != Max) return false;
  for (qsizetype i = 0; i < sets.size(); ++i) {
    const std::vector<double>& values = Sets[static_cast<size_t>(i)].second;
    for (qsizetype v = 0; v < sets[i]->count(); ++v)
      if (sets[i]->at(v) != values[static_cast<size_t>(v)]) sets[i]->replace(v, values[static_cast<size_t>(v)]);
  }
  return true;
}

// Headers: each column's lowest header line, made into the bars' labels;
// Hints: the whole header, shown over a bar.
void FillBars(QChart* Chart, const QString& Title, const QStringList& Headers, const QStringList& Hints,
              const TBarSets& Sets, double Max, const QString& Format) {
  const QStringList categories = ChartLabels(Headers);
  if (Chart->title() == Title && UpdateBars(Chart, categories, Sets, Max)) return;
  BuildBars(Chart, Title, categories, Hints, Sets, Max, Format);
}
}  // namespace

TFormSummaryFrame::TFormSummaryFrame(QWidget* Parent) : QWidget(Parent) {
  setObjectName(QStringLiteral("FormSummaryFrame"));
  lCaption = new QLabel(QStringLiteral("Сводка"), this);
  lCaption->setObjectName(QStringLiteral("lCaption"));
  QFont bold = lCaption->font();
  bold.setBold(true);
  lCaption->setFont(bold);
  btSavePicture = new QPushButton(QStringLiteral("Сохранить как PNG"), this);
  btSavePicture->setObjectName(QStringLiteral("btSavePicture"));
  connect(btSavePicture, &QPushButton::clicked, this, [this] { btSavePictureClick(); });
  lNoNumbers = new QLabel(QStringLiteral("В форме нет числовых граф: сводка не строится."), this);
  lNoNumbers->setObjectName(QStringLiteral("lNoNumbers"));
  lNoNumbers->setAlignment(Qt::AlignCenter);
  chShares = NewChartView(QStringLiteral("chShares"), this);
  chMeans = NewChartView(QStringLiteral("chMeans"), this);
  chLevels = NewChartView(QStringLiteral("chLevels"), this);

  auto* top = new QHBoxLayout;
  top->addWidget(lCaption);
  top->addStretch();
  top->addWidget(btSavePicture);
  // The charts scroll when the panel is shorter than they need: the panel
  // never makes the main window taller than a small screen.
  auto* charts = FCharts = new QWidget;
  auto* chartsLayout = new QVBoxLayout(charts);
  chartsLayout->setContentsMargins(0, 0, 0, 0);
  chartsLayout->addWidget(lNoNumbers);
  chartsLayout->addWidget(chShares, 1);
  chartsLayout->addWidget(chMeans, 1);
  chartsLayout->addWidget(chLevels, 1);
  auto* scroll = FScroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("sbCharts"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(charts);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(scroll, 1);

  FRefreshTimer = new QTimer(this);
  FRefreshTimer->setSingleShot(true);
  FRefreshTimer->setInterval(0);
  connect(FRefreshTimer, &QTimer::timeout, this, [this] { Refresh(); });
  Redraw();
}

void TFormSummaryFrame::SetView(TTALVEX_QBASE* View) {
  if (FConnection) disconnect(FConnection);
  FView = View;
  if (View) FConnection = connect(View, &TTALVEX_QBASE::ValuesChanged, FRefreshTimer, qOverload<>(&QTimer::start));
  Refresh();
}

void TFormSummaryFrame::Refresh() {
  FRefreshTimer->stop();
  FSummary = FView ? TFormSummary::Of(*FView) : TFormSummary();
  Redraw();
}

QString TFormSummaryFrame::Subject() const {
  // Which form, class and period: a saved picture says it by itself.
  QStringList parts;
  if (FView) {
    if (FView->FormItem && !FView->FormItem->Caption.isEmpty()) parts << FView->FormItem->Caption;
    if (FView->ClassObject) parts << FView->ClassObject->Text(QStringLiteral("code"));
    if (FView->Period) parts << FView->Period->Caption;
  }
  parts << QStringLiteral("учеников %1").arg(FSummary.Pupils);
  return QStringLiteral("Сводка: ") + parts.join(QStringLiteral(", "));
}

void TFormSummaryFrame::Redraw() {
  const bool numbers = FSummary.HasNumbers();
  lNoNumbers->setVisible(!numbers);
  btSavePicture->setEnabled(numbers);
  chShares->setVisible(!FSummary.Numeric.empty());
  chMeans->setVisible(!FSummary.Numeric.empty());
  chLevels->setVisible(!FSummary.Levels.empty());
  lCaption->setText(Subject());

  QStringList columns, hints;
  std::vector<double> shares, means;
  double maxMean = 0;
  for (const TNumericSummary& s : FSummary.Numeric) {
    columns << s.Short;
    hints << s.Caption;
    shares.push_back(std::round(s.Share() * 1000) / 10);
    means.push_back(std::round(s.Mean().value_or(0) * 100) / 100);
    maxMean = std::max(maxMean, means.back());
  }
  FillBars(chShares->chart(), QStringLiteral("Доля учеников с результатом, %"), columns, hints,
           {{QStringLiteral("Доля, %"), shares}}, 100, QStringLiteral("@value"));
  FillBars(chMeans->chart(), QStringLiteral("Средний балл"), columns, hints, {{QStringLiteral("Средний балл"), means}},
           std::ceil(maxMean * 1.1), QStringLiteral("@value"));

  // Levels: one group per level column, one bar per level caption.
  QStringList levelColumns, levelHints;
  TBarSets levelSets;
  int maxCount = 0;
  for (const TLevelSummary& s : FSummary.Levels) {
    levelColumns << s.Short;
    levelHints << s.Caption;
    for (size_t i = 0; i < static_cast<size_t>(s.Levels.size()); ++i) {
      auto found = std::find_if(levelSets.begin(), levelSets.end(),
                                [&](const auto& set) { return set.first == s.Levels[static_cast<int>(i)]; });
      if (found == levelSets.end()) {
        levelSets.push_back({s.Levels[static_cast<int>(i)], std::vector<double>(FSummary.Levels.size(), 0)});
        found = levelSets.end() - 1;
      }
      found->second[static_cast<size_t>(levelColumns.size() - 1)] = s.Counts[i];
      maxCount = std::max(maxCount, s.Counts[i]);
    }
  }
  // Up to the whole class: the range stays put while the levels change.
  FillBars(chLevels->chart(), QStringLiteral("Ученики по уровням"), levelColumns, levelHints, levelSets,
           std::max(FSummary.Pupils, maxCount), QStringLiteral("@value"));
}

bool TFormSummaryFrame::SavePicture(const QString& Path) {
  Refresh();
  // The charts lay out their new axes and legends through posted events, and
  // take the items of replaced axes away through deferred deletes, which a
  // nested event loop (a modal dialog, a test) does not run by itself.
  QCoreApplication::sendPostedEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  return Picture().save(Path, "PNG");
}

QPixmap TFormSummaryFrame::Picture() {
  // The caption as shown, then every chart, also those scrolled out of sight.
  const int hidden = std::max(0, FCharts->height() - FScroll->viewport()->height());
  if (hidden == 0) return grab();
  QPixmap picture(QSize(width(), height() + hidden) * devicePixelRatio());
  picture.setDevicePixelRatio(devicePixelRatio());
  picture.fill(palette().window().color());
  QPainter painter(&picture);
  painter.drawPixmap(0, 0, grab(QRect(0, 0, width(), FScroll->y())));
  painter.drawPixmap(FScroll->x(), FScroll->y(), FCharts->grab());
  return picture;
}

void TFormSummaryFrame::btSavePictureClick() {
  QString path =
      Dialogs().SaveFileName(QStringLiteral("Сохранить сводку"), QString(), QStringLiteral("Рисунок PNG (*.png)"));
  if (path.isEmpty()) return;
  if (!path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive)) path += QStringLiteral(".png");
  if (!SavePicture(path))
    Dialogs().Message(QStringLiteral("Не удалось сохранить рисунок ") + path, QStringLiteral("Внимание!"),
                      TMsgButtons::Ok, TMsgKind::Warning);
}
