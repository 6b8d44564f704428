#pragma once
#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "catalogue/uProcessManager.h"
#include "store/uTALVEXDB.h"

class TDObject;

// A store of a shipped process over a new database in a folder of its own,
// with the demo school logged in.  A school year, when given, is chosen for
// the process and the store, as the program's start does.
struct TBenchStore {
  explicit TBenchStore(const QString& processId = QStringLiteral("p_id2"), int schoolYear = 0);
  ~TBenchStore();
  QTemporaryDir Dir;
  TProcessManager Processes;
  TProcessItem* Process = nullptr;
  std::unique_ptr<TTALVEXDB> Store;
  TDObject* School = nullptr;
};
