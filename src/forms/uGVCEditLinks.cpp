/*
 * Checks and converts what an operator types into a grid value cell, and supplies the cell editors
 * that do it. Each editor remembers the cell's value when its control is created. It writes edits
 * into the cell as they happen, or when editing is accepted or ends, and puts the saved value back
 * on cancel unless it was accepted. The number editor stores every keystroke and the list editor
 * stores its selection, while the set editors refuse any keystroke that breaks the set and store
 * the whole set at the end. The free functions hold the parsing and set rules that the cell itself
 * also uses.
 */
#include "forms/uGVCEditLinks.h"

#include <QComboBox>
#include <QLineEdit>
#include <QToolTip>
#include <cmath>

#include "catalogue/uRefBookManager.h"
#include "forms/uGridValueCell.h"
#include "grid/uVDrawGrid.h"

namespace {
bool IsDigit(QChar C) { return C >= QLatin1Char('0') && C <= QLatin1Char('9'); }

int DigitCode(QChar C) { return C.unicode() - 48; }

bool AllDigits(const QString& Text) {
  for (QChar c : Text)
    if (!IsDigit(c)) return false;
  // Checked after the loop so that the empty text, which passes the loop, is reported as not all
  // digits.
  return !Text.isEmpty();
}

// A digit counts as a code only when a book is given and holds that code; with no book every digit
// is refused.
bool IsCodeDigit(QChar C, const TRBook* Book) { return IsDigit(C) && Book && Book->ItemByCode(DigitCode(C)); }
}  // namespace

double ReadNumber(const QString& Text) {
  QString t = Text;
  t.replace(QLatin1Char(','), QLatin1Char('.'));
  qsizetype i = 0;
  const qsizetype n = t.size();
  while (i < n && (t[i] == QLatin1Char(' ') || t[i] == QLatin1Char('\t'))) ++i;
  const qsizetype start = i;
  if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) ++i;
  qsizetype digits = 0;
  while (i < n && IsDigit(t[i])) ++i, ++digits;
  if (i < n && t[i] == QLatin1Char('.')) {
    ++i;
    while (i < n && IsDigit(t[i])) ++i, ++digits;
  }
  if (digits == 0) return 0;
  qsizetype end = i;
  // An exponent counts only with at least one digit.
  if (i < n && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
    qsizetype j = i + 1;
    if (j < n && (t[j] == QLatin1Char('+') || t[j] == QLatin1Char('-'))) ++j;
    // For "2e" or "2e+" the exponent is dropped and end stays after the mantissa, so the result is
    // 2.
    if (j < n && IsDigit(t[j])) {
      while (j < n && IsDigit(t[j])) ++j;
      end = j;
    }
  }
  bool ok = false;
  const double value = t.mid(start, end - start).toDouble(&ok);
  return ok && std::isfinite(value) ? value : 0;
}

// Walks the text once: each character must be a digit, a code of the book and absent from the text
// before it. With codes 1, 2 and 4, "241" passes and "242" fails at its third character.
bool IsValidFacetedSet(const QString& Text, const TRBook* Book) {
  if (Text.isEmpty()) return true;
  if (!AllDigits(Text)) return false;
  for (qsizetype i = 0; i < Text.size(); ++i) {
    if (!IsCodeDigit(Text[i], Book)) return false;
    if (Text.left(i).contains(Text[i])) return false;
  }
  return true;
}

bool IsValidOrderedSet(const QString& Text, const TRBook* Book) {
  if (!IsValidFacetedSet(Text, Book)) return false;
  // Builds on the faceted check, then compares neighbours: "124" passes, "142" fails because 4 is
  // not below 2.
  for (qsizetype i = 1; i < Text.size(); ++i)
    if (DigitCode(Text[i - 1]) >= DigitCode(Text[i])) return false;
  return true;
}

bool IsCaretToEndRequest(const TVGMessage& Msg) {
  return Msg.Type == QEvent::KeyPress && Msg.Key == Qt::Key_End && Msg.Modifiers == Qt::NoModifier;
}

void ShowAllowedValues(QWidget* Editor, const TGridValueCell* Cell) {
  if (!Editor || !Cell) return;
  QString text = TGridValueCell::AllowedValues(Cell->RefBook);
  if (Cell->Ordered)
    text = QStringLiteral("Коды набора - по одному разу, по возрастанию.\n") + text;
  else if (Cell->Faceted)
    text = QStringLiteral("Коды набора - каждый не больше одного раза.\n") + text;
  // The tip appears at the editor's lower left corner and stays for six seconds.
  QToolTip::showText(Editor->mapToGlobal(QPoint(0, Editor->height())), text, Editor, QRect(), 6000);
}

// --- TGVCEditLink ---

TGVCEditLink::TGVCEditLink(TGridValueCell* ACell) : Cell(ACell) {}

// The control outlives the link until the event loop deletes it; its change
// signals must not reach a link that is gone.
TGVCEditLink::~TGVCEditLink() { QObject::disconnect(ChangeConnection); }

void TGVCEditLink::CreateEditControl(bool AClear) {
  SavedValue = Cell->CellValue();
  TVGCellEditLink::CreateEditControl(AClear);
}

void TGVCEditLink::DoAccept() {
  Accepted = true;
  Accept();
}

void TGVCEditLink::DoCancel() {
  // Without an accept, the value taken at control creation is put back through RestoreValue, which
  // leaves the modified flag as it is.
  if (!Accepted) Cell->RestoreValue(SavedValue);
}

void TGVCEditLink::EditChanged(QObject*) { Cell->SetText(ControlText()); }

QString TGVCEditLink::ControlText() const {
  if (auto* edit = qobject_cast<QLineEdit*>(Control.data())) return edit->text();
  return TVGCellEditLink::ControlText();
}

void TGVCEditLink::EditKeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift) {
  // Delete and Backspace mark the text as touched even when they change nothing, so an emptied
  // field counts as a deliberate edit.
  if (Key == Qt::Key_Delete || Key == Qt::Key_Backspace) Touched = true;
  TVGCellEditLink::EditKeyDown(Sender, Key, Shift);
}

QLineEdit* TGVCEditLink::CreateLineEdit(bool AClear) {
  SavedValue = Cell->CellValue();
  Accepted = false;
  Touched = false;
  WantsKeys = false;
  auto* edit = new QLineEdit(Grid);
  edit->hide();
  edit->setObjectName(NextControlName());
  edit->setFrame(false);
  edit->setFont(Grid->font());
  HookControl(edit);
  StartText = Grid->GetCellText(EditRow, EditCol);
  if (!AClear) edit->setText(StartText);
  // Connected after the first text: opening the editor changes nothing.
  ChangeConnection = QObject::connect(edit, &QLineEdit::textChanged, edit, [this, edit] { EditChanged(edit); });
  return edit;
}

// --- TFloatGVCEditLink ---

void TFloatGVCEditLink::CreateEditControl(bool AClear) { CreateLineEdit(AClear); }

// An emptied editor clears the value: a blank is no result, not a result of 0.
void TFloatGVCEditLink::StoreText() {
  const QString text = ControlText();
  // A nonblank text that ReadNumber cannot read, such as "abc", is stored as the number 0.
  Cell->AssignValue(text.trimmed().isEmpty() ? TFormValue::Cleared() : TFormValue::Number(ReadNumber(text)));
}

void TFloatGVCEditLink::EditChanged(QObject*) {
  Touched = true;
  StoreText();
}

bool TFloatGVCEditLink::Accept() {
  // Only an edited text is stored again, so accepting an unchanged editor leaves the cell's value
  // as it was.
  if (Touched) StoreText();
  return true;
}

// --- TRBGVCEditLink ---

void TRBGVCEditLink::CreateEditControl(bool AClear) {
  SavedValue = Cell->CellValue();
  Accepted = false;
  WantsKeys = false;
  auto* box = new QComboBox(Grid);
  box->hide();
  box->setObjectName(NextControlName());
  box->setFrame(false);
  box->setMaxVisibleItems(16);
  box->setFont(Grid->font());
  // -1 leaves the list with no selection when the value matches no item.
  int selected = -1;
  const TFormValue& value = Cell->CellValue();
  if (Cell->RefBook) {
    for (const TRBItem* item : Cell->RefBook->SortedItems()) {
      // The value is truncated to int for comparison with the item codes.
      if (!value.IsEmpty() && item->Code == static_cast<int>(value.AsNumber())) selected = box->count();
      box->addItem(item->Caption, item->Code);
    }
  }
  // Opened with F2 or Enter on an empty cell the list offers its first
  // item; opened by typing it waits for the code typed.
  if (value.IsEmpty() && box->count() > 0 && !AClear) selected = 0;
  FTypedCode.clear();
  // The initial index is set before the change signal is connected, so opening the list stores
  // nothing.
  box->setCurrentIndex(selected);
  HookControl(box);
  StartText = Grid->GetCellText(EditRow, EditCol);
  ChangeConnection = QObject::connect(box, &QComboBox::currentIndexChanged, box, [this, box] { EditChanged(box); });
}

bool TRBGVCEditLink::EditTyped(QObject*, const QString& Text) {
  auto* box = qobject_cast<QComboBox*>(Control.data());
  if (!box || Text.size() != 1 || !IsDigit(Text[0])) return false;
  // Codes longer than nine digits are not looked up, keeping toInt within int range. With codes 1,
  // 2 and 12, typing 1 then 2 finds 12; if the book holds only 1 and 2, the pair is unknown and
  // the lone 2 is chosen, starting a new typed code.
  auto indexOf = [box](const QString& digits) { return digits.size() > 9 ? -1 : box->findData(digits.toInt()); };
  QString code = FTypedCode + Text;
  int index = indexOf(code);
  if (index < 0) index = indexOf(code = Text);
  // A refused digit returns true just as an accepted one does; FTypedCode keeps the digits it had.
  if (index < 0) {
    ShowAllowedValues(box, Cell);
    return true;
  }
  FTypedCode = code;
  box->setCurrentIndex(index);
  return true;
}

void TRBGVCEditLink::StoreSelected() {
  auto* box = qobject_cast<QComboBox*>(Control.data());
  // With nothing selected nothing is stored, so the cell keeps its value.
  if (box && box->currentIndex() >= 0) Cell->AssignValue(TFormValue::Number(box->currentData().toInt()));
}

void TRBGVCEditLink::EditChanged(QObject*) { StoreSelected(); }

bool TRBGVCEditLink::Accept() {
  StoreSelected();
  return true;
}

void TRBGVCEditLink::ProcessMessage(const TVGMessage& Msg) {
  if (!IsCaretToEndRequest(Msg)) TGVCEditLink::ProcessMessage(Msg);
}

bool TRBGVCEditLink::AdjustBounds(QRect& R) {
  // The list keeps its natural height rather than the cell's.
  if (Control) R.setHeight(Control->sizeHint().height());
  return true;
}

// --- TRBFaSetGVCEditLink ---

void TRBFaSetGVCEditLink::CreateEditControl(bool AClear) {
  QLineEdit* edit = CreateLineEdit(AClear);
  // The starting text is the first accepted text, so a refused first key restores it.
  LastText = edit->text();
}

bool TRBFaSetGVCEditLink::IsValidText(const QString& Text) const { return IsValidFacetedSet(Text, Cell->RefBook); }

void TRBFaSetGVCEditLink::EditChanged(QObject* Sender) {
  // The setText below emits textChanged again; this flag keeps that call from being checked and
  // handled as a new keystroke.
  if (FRestoring) return;
  auto* edit = qobject_cast<QLineEdit*>(Control.data());
  if (!edit) return;
  const QString text = edit->text();
  if (IsValidText(text)) {
    LastText = text;
    Touched = true;
    // one code is stored at once, a longer set when editing ends
    if (text.size() <= 1) TGVCEditLink::EditChanged(Sender);
    return;
  }
  // The caret is clamped to the restored text's length so that it stays within the text after a
  // refused insertion.
  const int caret = std::min<int>(edit->cursorPosition(), LastText.size());
  FRestoring = true;
  edit->setText(LastText);
  FRestoring = false;
  edit->setCursorPosition(caret);
  ShowAllowedValues(edit, Cell);
}

bool TRBFaSetGVCEditLink::EndEdit() {
  // An untouched editor stores nothing, so closing it leaves the cell's value as it was. An
  // emptied set is stored as absent, not as cleared.
  if (Control && Touched) {
    const QString text = ControlText();
    Cell->AssignValue(text.isEmpty() ? TFormValue::Absent() : TFormValue::Text(text));
  }
  return TGVCEditLink::EndEdit();
}

// --- TRBOrdSetGVCEditLink ---

bool TRBOrdSetGVCEditLink::IsValidText(const QString& Text) const {
  return IsValidOrderedSet(Text, Cell->RefBook) && TRBFaSetGVCEditLink::IsValidText(Text);
}
