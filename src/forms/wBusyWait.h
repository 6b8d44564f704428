#pragma once
#include <QPointer>
#include <functional>

#include "platform/uWaitCursor.h"

class QProgressDialog;
class QWidget;
class T_IBDataBase;

// While a save runs: the busy cursor, and when the store has to wait for
// another workstation, a progress window over the owner that follows the
// store's time budget and lets the window repaint between the store's tries.
class TBusyWait {
 public:
  TBusyWait(QWidget* owner, T_IBDataBase* store);
  ~TBusyWait();
  TBusyWait(const TBusyWait&) = delete;
  TBusyWait& operator=(const TBusyWait&) = delete;

 private:
  void Waiting(qint64 elapsedMs, qint64 budgetMs);
  TWaitCursor Cursor;
  QWidget* Owner;
  T_IBDataBase* Store;
  std::function<void(qint64, qint64)> Previous;
  QPointer<QProgressDialog> Progress;
};
