#pragma once
#include <QString>
#include <functional>

class QWidget;
class TMainForm;
class TProcessItem;
class TProcessManager;

// What the start-up asks of the operator, injected into the main window the
// way message boxes are: the program opens its dialogs, tests answer directly.

// The diagnostic process and school year to work on; no process: nothing chosen.
struct TProcessChoice {
  TProcessItem* Process = nullptr;
  int SchoolYear = 0;
};

class IProcessChooser {
 public:
  virtual ~IProcessChooser() = default;
  virtual TProcessChoice Choose(QWidget* parent, const TProcessManager& processes) = 0;
};

// The "Выбор процедуры диагностики" dialog, modal over the parent.
class TDialogProcessChooser : public IProcessChooser {
 public:
  TProcessChoice Choose(QWidget* parent, const TProcessManager& processes) override;
};

// A process and school year fixed before start-up (on the command line): no
// dialog; an unknown process id counts as nothing chosen.
class TFixedProcessChooser : public IProcessChooser {
 public:
  TFixedProcessChooser(QString processId, int schoolYear) : ProcessId(std::move(processId)), SchoolYear(schoolYear) {}
  TProcessChoice Choose(QWidget* parent, const TProcessManager& processes) override;

 private:
  QString ProcessId;
  int SchoolYear;
};

// Runs once the store is open and the message loop has started (the main
// window is on screen): service settings, the request manager and the login.
using TLoginStep = std::function<void(TMainForm& mainForm)>;
