#include "shell/uStartupSteps.h"

#include "shell/wSelectProcessForm.h"

TProcessChoice TDialogProcessChooser::Choose(QWidget* parent, const TProcessManager& processes) {
  TSelectProcessForm dialog(parent);
  dialog.Fill(processes);
  dialog.exec();
  return {dialog.SelectedProcess(), dialog.SelectedSchoolYear()};
}
