#pragma once
#include <QString>

#include "forms/uFormValue.h"
#include "grid/uVGCellEditLink.h"

class QLineEdit;
class TGridValueCell;
class TRBook;

// A number typed in an editor: "," counts as "."; leading blanks, a sign,
// digits, a fraction and an exponent are read from the start up to the
// first character that cannot continue the number.  Nothing readable is 0.
double ReadNumber(const QString& Text);

// Set texts of single-digit codes.  A faceted set holds each code of the
// book at most once; an ordered set's digits also rise strictly.  The empty
// text is a valid (empty) set.
bool IsValidFacetedSet(const QString& Text, const TRBook* Book);
bool IsValidOrderedSet(const QString& Text, const TRBook* Book);

// The End key the grid hands an editor opened with F2 or Enter puts a text
// caret at the end; a drop-down list would jump to its last entry instead,
// so list editors drop it.
bool IsCaretToEndRequest(const TVGMessage& Msg);

// Shows, beside an editor and without stopping the operator, which values a
// coded cell takes: after a key that is no code of its book (or that would
// break a set), in place of a message box for every key.
void ShowAllowedValues(QWidget* Editor, const TGridValueCell* Cell);

// Editor of a value cell: remembers the cell's value when editing begins
// and puts it back on cancel.  Edits store straight into the cell.
class TGVCEditLink : public TVGCellEditLink {
 public:
  explicit TGVCEditLink(TGridValueCell* ACell);
  ~TGVCEditLink() override;

  TGridValueCell* Cell;
  TFormValue SavedValue;

 protected:
  void CreateEditControl(bool AClear) override;
  void DoAccept() override;
  void DoCancel() override;
  // The cell takes the editor's text through SetText.
  void EditChanged(QObject* Sender) override;
  // Stores what the editor holds when it is accepted.
  virtual bool Accept() { return true; }
  QString ControlText() const override;
  QMetaObject::Connection ChangeConnection;  // the control's change signal
  // A borderless single-line edit over the cell showing the cell's text
  // (empty when editing began by typing).
  QLineEdit* CreateLineEdit(bool AClear);
  // Delete and Backspace empty the text on purpose, even an empty one.
  void EditKeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift) override;
  // The operator changed the text (or emptied it on purpose).  The empty
  // text of an editor opened by a key it then refused is no edit: it stores
  // nothing and the cell keeps its value.
  bool Touched = false;
};

// Number editor: the cell follows every keystroke; an emptied editor
// clears the value.
class TFloatGVCEditLink : public TGVCEditLink {
 public:
  using TGVCEditLink::TGVCEditLink;

 protected:
  void CreateEditControl(bool AClear) override;
  void EditChanged(QObject* Sender) override;
  bool Accept() override;
  void StoreText();
};

// Drop-down list of the book's captions in display order.
// Digits choose by code (two in a row make a two-digit code when the book
// has one); a digit that makes no code is refused, the cell keeps its value
// and the allowed values are shown.  Opened by typing on an empty cell it
// selects nothing until a code is typed.
class TRBGVCEditLink : public TGVCEditLink {
 public:
  using TGVCEditLink::TGVCEditLink;
  void ProcessMessage(const TVGMessage& Msg) override;

 protected:
  void CreateEditControl(bool AClear) override;
  bool EditTyped(QObject* Sender, const QString& Text) override;
  void EditChanged(QObject* Sender) override;
  bool Accept() override;
  bool AdjustBounds(QRect& R) override;
  void StoreSelected();

 private:
  QString FTypedCode;  // the digits of the code typed so far
};

// Faceted set: refuses a keystroke that would make the text no valid set
// and restores the last accepted text; the set is stored when editing ends.
class TRBFaSetGVCEditLink : public TGVCEditLink {
 public:
  using TGVCEditLink::TGVCEditLink;
  bool EndEdit() override;

  QString LastText;  // the last accepted text

 protected:
  void CreateEditControl(bool AClear) override;
  void EditChanged(QObject* Sender) override;
  virtual bool IsValidText(const QString& Text) const;

 private:
  bool FRestoring = false;
};

// Ordered set: as the faceted set, with strictly rising digits.
class TRBOrdSetGVCEditLink : public TRBFaSetGVCEditLink {
 public:
  using TRBFaSetGVCEditLink::TRBFaSetGVCEditLink;

 protected:
  bool IsValidText(const QString& Text) const override;
};
