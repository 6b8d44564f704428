#pragma once
#include <memory>

#include "forms/wTALVEX_QBASE.h"

class TSetParamsForm;

// The view of a pupil form ("objlist"): the question-base form that loads its
// own definition, asks before a pupil is removed or unsaved data are lost
// (naming the form), and, when its form item names an input card, edits a
// pupil's whole row through that card (double click, Enter, Space, F2).
class TTALVEX_OBJLIST : public TTALVEX_QBASE {
  Q_OBJECT

 public:
  explicit TTALVEX_OBJLIST(TFormItem* AFormItem, QWidget* Parent = nullptr);
  ~TTALVEX_OBJLIST() override;

  bool CardOpen = false;                 // an input card is being shown
  std::unique_ptr<TSetParamsForm> Card;  // none when the form has no card

  void Initialize() override;
  bool ConfirmDelete(TDObject* Object) override;
  QString UnsavedQuestion() const override;

  // Edits the focused pupil's row through the card.
  void OpenCard();
  // Selects the focused pupil row as a whole line.
  void SelectFocusedRow();
  // Enter, Space and F2 open the card unless one is open; true when the key was taken.
  bool CardKeys(int Key);

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  bool SwallowPostedReturn = false;  // the grid's double click posts an Enter of its own
};
