#include "forms/wTALVEX_OBJLIST.h"

#include <QKeyEvent>

#include "catalogue/uObjsManager.h"
#include "catalogue/uProcessManager.h"
#include "forms/cards/uInputCards.h"
#include "forms/uGridValueCell.h"
#include "forms/wSetObjParamsForm.h"
#include "platform/uAppGlobals.h"
#include "platform/uDialogs.h"
#include "platform/uErrors.h"
#include "platform/uLog.h"

namespace {

QString PupilLine(TDObject* pupil) {
  return pupil->Text(QStringLiteral("caption")) + QStringLiteral(" (") + pupil->Text(QStringLiteral("code")) +
         QStringLiteral(")");
}

}  // namespace

TTALVEX_OBJLIST::TTALVEX_OBJLIST(TFormItem* AFormItem, QWidget* Parent) : TTALVEX_QBASE(AFormItem, Parent) {
  if (!FormItem || FormItem->InputForm.isEmpty()) return;
  VG->OnDblClick = [this] {
    // A double click on a cell has the grid post an Enter of its own, which
    // must not open the card a second time.  Elsewhere (a header, empty
    // space) it posts none: the mark goes with the next round of the event
    // queue, so the operator's next Enter is not taken for it.
    SwallowPostedReturn = true;
    QMetaObject::invokeMethod(
        this, [this] { SwallowPostedReturn = false; }, Qt::QueuedConnection);
    OpenCard();
  };
  auto focusChanged = VG->OnFocusChanged;
  VG->OnFocusChanged = [this, focusChanged] {
    if (focusChanged) focusChanged();
    SelectFocusedRow();
  };
  VG->installEventFilter(this);
  Card = CreateInputCard(FormItem->InputForm, this);
}

TTALVEX_OBJLIST::~TTALVEX_OBJLIST() {
  // Asked here with this form's text; the base would ask again with its own
  // while the answer "No" leaves the data modified, so nothing is left to ask.
  try {
    if (App().Store) AskSaveChanges();
  } catch (const std::exception& e) {
    ShowFailure(e, lcForms());
  }
  Pupils.clear();
  RowObjects.clear();
  for (TGridValueCell* cell : ValueCells()) cell->SetModified(false);
}

void TTALVEX_OBJLIST::Initialize() {
  TTALVEX_QBASE::Initialize();  // reads the form item's definition
  if (Card) Card->Initialize();
}

bool TTALVEX_OBJLIST::ConfirmDelete(TDObject* Object) {
  return Dialogs().Message(QStringLiteral("Вы действительно хотите удалить из списка ученика:\n\r") + PupilLine(Object),
                           QStringLiteral("Внимание!"), TMsgButtons::YesNo, TMsgKind::Question) == TMsgResult::Yes;
}

QString TTALVEX_OBJLIST::UnsavedQuestion() const {
  const QString caption = FormItem ? FormItem->Caption : QString();
  return QStringLiteral("В форме '") + caption +
         QStringLiteral("'имеются несохраненные данные.\nВыполнить их сохранение?");
}

void TTALVEX_OBJLIST::OpenCard() {
  const PVirtualAxisItem row = VG->FocusedRow;
  TDObject* pupil = row ? RowObject(row) : nullptr;
  if (!pupil) {
    Dialogs().Message(QStringLiteral("Для внесения данных по ученику - щелкните по соответствующей строке в списке."),
                      QStringLiteral("Внимание!"), TMsgButtons::Ok, TMsgKind::Warning);
    return;
  }
  if (!Card) return;
  VG->TryEndEdit();
  CardOpen = true;
  Card->ResetControls();
  Card->SetPupilCaption(PupilLine(pupil));
  // the row's value cells in column order
  std::vector<TGridValueCell*> cells;
  for (PVirtualAxisItem col = VG->Cols->GetFirst(); col; col = TVirtualGridAxis::NextInOrder(col))
    if (TGridValueCell* cell = ValueCellAt(row, col); cell && cell->Indicator) cells.push_back(cell);
  for (TGridValueCell* cell : cells) Card->SetValue(cell->Indicator->Name, cell->CellValue());

  const QRect main = window()->frameGeometry();
  Card->move(main.center() - QPoint(Card->width() / 2, Card->height() / 2));
  const int result = Card->exec();

  std::vector<TGridValueCell*> edited;
  if (result == QDialog::Accepted) {
    for (TGridValueCell* cell : cells) {
      cell->AssignValue(Card->AcceptedValue(cell->Indicator->Name));
      if (cell->IsModified()) edited.push_back(cell);
    }
    // derived values of the row follow their inputs
    RecalculateRow(row);
  }
  CardOpen = false;
  VG->update();
  SelectFocusedRow();
  if (OnValueEdited)
    for (TGridValueCell* cell : edited) OnValueEdited(this, cell);
}

void TTALVEX_OBJLIST::SelectFocusedRow() {
  const PVirtualAxisItem row = VG->FocusedRow;
  if (!row || !RowObject(row)) return;
  VG->Rows->ClearSelection();
  VG->Rows->SelectItem(row, true);
  VG->update();
}

bool TTALVEX_OBJLIST::CardKeys(int Key) {
  if (Key != Qt::Key_Return && Key != Qt::Key_Enter && Key != Qt::Key_Space && Key != Qt::Key_F2) return false;
  // keys that reach the grid while its card is up are not the operator's
  if (CardOpen) return true;
  if (VG->IsEditing()) return false;
  OpenCard();
  return true;
}

bool TTALVEX_OBJLIST::eventFilter(QObject* Watched, QEvent* Event) {
  // A hidden form never acts on a key, whatever still holds the focus.
  if (Watched == VG && Event->type() == QEvent::KeyPress && VG->isVisible()) {
    const int key = static_cast<QKeyEvent*>(Event)->key();
    if (SwallowPostedReturn && key == Qt::Key_Return) {
      SwallowPostedReturn = false;
      return true;
    }
    if (CardKeys(key)) return true;
  }
  return TTALVEX_QBASE::eventFilter(Watched, Event);
}
