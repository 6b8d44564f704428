#include "shell/uStartupSteps.h"

#include <QPointer>

#include "catalogue/uProcessManager.h"
#include "shell/wSelectProcessForm.h"

TProcessChoice TDialogProcessChooser::Choose(QWidget* parent, const TProcessManager& processes) {
  // On the heap for the same reason as the login dialog: a signal may release
  // the main window, and this child with it, while the dialog is up.
  QPointer<TSelectProcessForm> dialog = new TSelectProcessForm(parent);
  dialog->Fill(processes);
  dialog->exec();
  if (!dialog) return {};
  const TProcessChoice choice{dialog->SelectedProcess(), dialog->SelectedSchoolYear()};
  delete dialog;
  return choice;
}

TProcessChoice TFixedProcessChooser::Choose(QWidget*, const TProcessManager& processes) {
  return {processes.FindById(ProcessId), SchoolYear};
}
