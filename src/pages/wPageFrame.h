#pragma once
#include <QWidget>

class QFrame;
class QHBoxLayout;
class QVBoxLayout;

// A page of the main window: a band of 76 pixels across the top for the
// page's buttons, a bevel line under it, and the client area below.
class TPageFrame : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kBandHeight = 76;

  explicit TPageFrame(QWidget* parent = nullptr);

  QWidget* TopBand;
  QHBoxLayout* TopBandLayout;
  QFrame* Bevel;
  QWidget* ClientArea;
  QVBoxLayout* ClientLayout;
};
