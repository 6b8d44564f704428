// Opening an input card for a pupil and accepting it, as the class list does:
// reset, name line, every value shown, the card shown and painted; then every
// value read back.  Prints milliseconds per step for the largest cards.
#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "BenchSupport.h"
#include "forms/cards/uInputCards.h"
#include "forms/wSetObjParamsForm.h"

namespace {

void Measure(const char* key, int rounds) {
  QElapsedTimer timer;
  timer.start();
  auto card = CreateInputCard(key);
  card->Initialize();
  const double created = timer.nsecsElapsed() / 1e6;
  const QStringList indicators = card->Indicators();
  std::vector<double> open, accept;
  for (int round = 0; round < rounds; ++round) {
    timer.restart();
    card->ResetControls();
    card->SetPupilCaption("Иванов Иван (17)");
    for (int i = 0; i < indicators.size(); ++i) card->SetValue(indicators[i], TFormValue::Number((i + round) % 2));
    card->show();
    card->repaint();
    QApplication::processEvents();
    open.push_back(timer.nsecsElapsed() / 1e6);
    timer.restart();
    int present = 0;
    for (const QString& name : indicators) present += card->GetValue(name).IsEmpty() ? 0 : 1;
    card->hide();
    accept.push_back(timer.nsecsElapsed() / 1e6);
    if (present == 0) std::printf("  (no value read back)\n");
  }
  std::printf(
      "%-12s %3lld indicators  create+initialise %7.2f ms  open median %6.2f ms (max %6.2f)  "
      "accept median %5.2f ms\n",
      key, static_cast<long long>(indicators.size()), created, Median(open),
      *std::max_element(open.begin(), open.end()), Median(accept));
}

}  // namespace

int main(int argc, char** argv) {
  const TBenchPrologue prologue;
  QApplication app(argc, argv);
  const int rounds = 30;
  std::printf("input cards, %d opens each (%s)\n", rounds, qgetenv("QT_QPA_PLATFORM").constData());
  for (const char* key : {"id3_parents", "sd_parents", "id1_1st", "id2_2st_a", "id1_selfy"}) Measure(key, rounds);
  return 0;
}
