#include "shell/uStartupSteps.h"

#include "catalogue/uProcessManager.h"
#include "shell/wSelectProcessForm.h"

TProcessChoice TDialogProcessChooser::Choose(QWidget* parent, const TProcessManager& processes) {
  TSelectProcessForm dialog(parent);
  dialog.Fill(processes);
  dialog.exec();
  return {dialog.SelectedProcess(), dialog.SelectedSchoolYear()};
}

TProcessChoice TFixedProcessChooser::Choose(QWidget*, const TProcessManager& processes) {
  return {processes.FindById(ProcessId), SchoolYear};
}
