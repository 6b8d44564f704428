#pragma once
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <memory>

#include "grid/uVGrid.h"

// The default editor: a borderless multi-line text box over the cell.
// Subclasses (value cells of the form views) override the protected slots.
class TVGCellEditLink : public IVGCellEditLink {
 public:
  TVGCellEditLink();
  ~TVGCellEditLink() override;

  bool BeginEdit() override;
  bool CancelEdit() override;
  bool EndEdit() override;
  bool PrepareEdit(TVirtualDGrid* AGrid, PVirtualAxisItem ARow, PVirtualAxisItem ACol, bool AClear) override;
  QRect GetBounds() override;
  void Show(bool Visible) override;
  bool IsVisible() override;
  void ProcessMessage(const TVGMessage& Msg) override;
  void SetBounds(const QRect& R) override;
  int GetKind() override { return 0; }
  bool GetWantsKeys() override { return WantsKeys; }

  QWidget* EditControl() const { return Control; }
  // Names of editor controls: "VGEdit_" + a program-wide counter.
  static QString NextControlName();

 protected:
  virtual void EditKeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);
  // A printable key typed into the control (also the key that opened the
  // editor); true when the editor took it itself.
  virtual bool EditTyped(QObject* /*Sender*/, const QString& /*Text*/) { return false; }
  virtual void CreateEditControl(bool AClear);
  virtual bool CanEnd() { return true; }
  virtual void EditChanged(QObject* /*Sender*/) {}
  virtual void DoCancel();
  virtual void DoAccept();
  virtual void EditExit(QObject* Sender, Qt::FocusReason Reason);
  virtual bool AdjustBounds(QRect& /*R*/) { return true; }
  // Text of the control (the default control is a plain text box).
  virtual QString ControlText() const;

  // Routes the control's keys, focus loss and changes to the slots above.
  void HookControl(QWidget* AControl);
  // Posts a key press to the grid (as if typed there).
  void PostKeyToGrid(int Key);
  // The grid takes the focus back when ending or cancelling the edit, unless
  // another control of the window already has it.
  void FocusGrid();

  bool Accepted = false;
  QString StartText;
  QPointer<QWidget> Control;
  TVirtualDGrid* Grid = nullptr;
  PVirtualAxisItem EditCol = nullptr;
  PVirtualAxisItem EditRow = nullptr;
  bool WantsKeys = false;

 private:
  class TFilter;
  std::unique_ptr<TFilter> FFilter;
  QPointer<QWidget> FGridGuard;  // the editor may outlive its grid
  friend class TFilter;
};
