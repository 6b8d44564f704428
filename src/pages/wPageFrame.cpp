/*
 * Lays out every page as a fixed-height button band, a sunken line and a client area; pages put
 * their buttons into TopBandLayout and their content into ClientLayout.
 */
#include "pages/wPageFrame.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

TPageFrame::TPageFrame(QWidget* parent) : QWidget(parent) {
  TopBand = new QWidget(this);
  TopBand->setObjectName(QStringLiteral("TopBand"));
  TopBand->setFixedHeight(kBandHeight);
  TopBandLayout = new QHBoxLayout(TopBand);
  TopBandLayout->setContentsMargins(6, 4, 6, 4);

  Bevel = new QFrame(this);
  Bevel->setFrameShape(QFrame::HLine);
  Bevel->setFrameShadow(QFrame::Sunken);

  ClientArea = new QWidget(this);
  ClientLayout = new QVBoxLayout(ClientArea);
  ClientLayout->setContentsMargins(0, 0, 0, 0);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(TopBand);
  layout->addWidget(Bevel);
  // Stretch 1 gives the client area all the height left after the band and the line.
  layout->addWidget(ClientArea, 1);
}
