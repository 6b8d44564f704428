/*
 * Installs a wait handler on the store for the lifetime of the object and puts the previous
 * handler back when it ends. The progress window is built only on the first wait, so a save that
 * never waits shows just the cursor.
 */
#include "forms/wBusyWait.h"

#include <QApplication>
#include <QProgressDialog>
#include <algorithm>

#include "store/uIBDataBase.h"

TBusyWait::TBusyWait(QWidget* owner, T_IBDataBase* store) : Owner(owner), Store(store) {
  if (!Store) return;
  Previous = std::move(Store->OnWorkWait);
  Store->OnWorkWait = [this](qint64 elapsedMs, qint64 budgetMs) { Waiting(elapsedMs, budgetMs); };
}

TBusyWait::~TBusyWait() {
  if (Store) Store->OnWorkWait = std::move(Previous);
  // Progress is a QPointer, so if the window was already deleted with its owner, this deletes
  // null.
  delete Progress.data();
}

void TBusyWait::Waiting(qint64 elapsedMs, qint64 budgetMs) {
  if (!Progress) {
    Progress = new QProgressDialog(Owner);
    Progress->setObjectName(QStringLiteral("BusyWaitProgress"));
    Progress->setWindowTitle(QStringLiteral("Сохранение"));
    Progress->setLabelText(QStringLiteral("Данные заняты другим рабочим местом. Ожидание…"));
    Progress->setCancelButton(nullptr);
    Progress->setWindowModality(Qt::WindowModal);
    Progress->setMinimumDuration(0);
    Progress->setAutoClose(false);
    Progress->setAutoReset(false);
    Progress->setRange(0, static_cast<int>(budgetMs));
    Progress->show();
  }
  Progress->setValue(static_cast<int>(std::min(elapsedMs, budgetMs)));
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
