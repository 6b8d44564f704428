/*
 * A frameless tool window that stays on top and shows a caption, a main bar, a thin second bar and
 * a status bar, and it runs a list of script lines through a runner the caller passes in. While
 * the lines run, the thin bar advances and the event loop is pumped so the window keeps
 * repainting.
 */
#include "pages/wProgressBox.h"
#include "platform/uLog.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QVBoxLayout>

TProgressForm::TProgressForm(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setFixedSize(324, 110);
  auto* panel = new QFrame(this);
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  panel->setLineWidth(2);

  ProcessLabel = new QLabel(QStringLiteral(" "), panel);
  ProcessLabel->setObjectName(QStringLiteral("ProcessLabel"));
  QFont bold = ProcessLabel->font();
  bold.setPointSize(12);
  bold.setBold(true);
  ProcessLabel->setFont(bold);

  ProgressBar = new QProgressBar(panel);
  ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
  ProgressBar->setFixedHeight(25);
  ProgressBar->setTextVisible(false);
  ProgressBar1 = new QProgressBar(panel);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->setFixedHeight(9);
  ProgressBar1->setTextVisible(false);
  StatusBar1 = new QStatusBar(panel);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->setSizeGripEnabled(false);

  auto* inner = new QVBoxLayout(panel);
  inner->addWidget(ProcessLabel);
  inner->addWidget(ProgressBar);
  inner->addWidget(ProgressBar1);
  inner->addStretch();
  inner->addWidget(StatusBar1);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(panel);
}

void TProgressForm::ProcessMessages() {
  // MessagePumps counts each pass through the event loop made from here.
  ++MessagePumps;
  QApplication::processEvents();
}

void TProgressForm::RunStatements(const QStringList& lines, const TStatementRunner& execute) {
  const int count = static_cast<int>(lines.size());
  // The range is one step per line, so zero lines gives a 0..0 bar.
  ProgressBar1->setRange(0, count);
  for (int i = 0; i < count; ++i) {
    // An empty line is not run, but it still moves the bar.
    if (!lines[i].isEmpty()) {
      try {
        execute(lines[i]);
      } catch (const std::exception&) {
        // A script line that fails is skipped; the lines before it stay applied.
        LogSwallowed(lcPages(), "running a line of an update script");
      }
    }
    // The bar is set to i after line i runs, so it stays one step behind until the final setValue.
    ProgressBar1->setValue(i);
    if (i % 10 == 0) ProcessMessages();
  }
  // The last pump paints the full bar once every line has run.
  ProgressBar1->setValue(count);
  ProcessMessages();
}
