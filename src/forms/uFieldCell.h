#pragma once
#include <QString>
#include <QVariant>

#include "grid/uVGCellEditLink.h"
#include "grid/uVGCells.h"

class TDFLD;
class TMClass;

// Backgrounds of field cells ($00BBGGRR).
constexpr TColor FieldCellUnchangedColor = 0x00C5FFD1;  // red D1, green FF, blue C5
constexpr TColor FieldCellModifiedColor = 0x00F1FFF2;   // red F2, green FF, blue F1
constexpr TColor FieldCellReadOnlyColor = 0x00DDFFFF;   // red FF, green FF, blue DD

// A cell bound to one attribute field of a domain object (not owned): edits
// change the field at once; the object is stored by its owner.  The editor
// follows the field's type: float, date, code and object fields get their
// own editors, the others the grid's plain text editor.
class TFieldCell : public TCellValue {
 public:
  TFieldCell(TBaseCellObject* AOwner, TDFLD* AField);

  TDFLD* Field;

  void SetText(const QString& Text);
  // The raw value as text ("" for null): the code of a coded field, the
  // object name of an object field, dates as dd.MM.yyyy, numbers with a comma.
  QString GetText() const;
  bool CanEdit() const { return Editable; }
  bool IsModified() const;
  void SetModified(bool Flag);
  // Colour by the rule: read-only, else modified, else unchanged.
  TColor BackgroundColor() const;

  // The grid's cell slots.
  void SetValue(const QString& Text) override { SetText(Text); }
  QString GetValue() const override { return GetText(); }
  bool IsEditable() const override { return CanEdit(); }
  void PaintBackground(QPainter& Canvas, const QRect& Rect) override;
  PVGCellEditLink CreateEditor() override;
  // The field's display text (captions for coded and object fields).
  QString GetDisplayText() const override;
};

// Editor of a field: remembers the field's value when editing begins,
// puts it back on cancel and stores the control's value on every change and
// when editing ends.
class TFieldEditLink : public TVGCellEditLink {
 public:
  explicit TFieldEditLink(TDFLD* AField);
  ~TFieldEditLink() override;

  TDFLD* Field;
  QVariant SavedValue;
  QVariant EditValue;

 protected:
  void CreateEditControl(bool AClear) override;
  void DoAccept() override;
  void DoCancel() override;
  void EditChanged(QObject* Sender) override;
  // Writes the control's value into the field.
  virtual void StoreEdit();
  // The control for this field, filled with the field's value (hidden).
  virtual QWidget* MakeControl();

  bool StartEmpty = false;                   // editing began by typing: text controls start empty
  QMetaObject::Connection ChangeConnection;  // the control's change signal
};

// A date picker in the short date form.
class TDateFieldEditLink : public TFieldEditLink {
 public:
  using TFieldEditLink::TFieldEditLink;

 protected:
  QWidget* MakeControl() override;
  void StoreEdit() override;
};

// A single-line number edit; typed text read with ReadNumber, an emptied
// edit clears the field.
class TFloatFieldEditLink : public TFieldEditLink {
 public:
  using TFieldEditLink::TFieldEditLink;

 protected:
  QWidget* MakeControl() override;
  void StoreEdit() override;
  QString ControlText() const override;
};

// A drop-down list of the field's book captions in display order.
class TRBFieldEditLink : public TFieldEditLink {
 public:
  using TFieldEditLink::TFieldEditLink;
  void ProcessMessage(const TVGMessage& Msg) override;

 protected:
  QWidget* MakeControl() override;
  void StoreEdit() override;
  bool AdjustBounds(QRect& R) override;
};

// A drop-down list of the captions of the referenced class's objects in
// identifier order.
class TOBJFieldEditLink : public TFieldEditLink {
 public:
  using TFieldEditLink::TFieldEditLink;
  void ProcessMessage(const TVGMessage& Msg) override;

 protected:
  QWidget* MakeControl() override;
  void StoreEdit() override;
  bool AdjustBounds(QRect& R) override;
  TMClass* RefClass() const;
};
