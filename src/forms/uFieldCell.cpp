/*
 * Binds grid cells to one attribute field of a domain object and picks an editor by the field's
 * type code. TFieldCell reads and writes the field directly and colours itself by editability and
 * the field's Modified flag. Each editor link snapshots the field when editing starts and builds a
 * hidden control through the virtual MakeControl. It writes the control's value into the field on
 * every change signal and on accept, and restores the snapshot on cancel unless the edit was
 * accepted. Date, float, reference-book and object links override only how the control is built
 * and read back.
 */
#include "forms/uFieldCell.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

#include "catalogue/uDataRecord.h"
#include "catalogue/uObjsManager.h"
#include "catalogue/uRefBookManager.h"
#include "forms/uGVCEditLinks.h"
#include "forms/uGridValueCell.h"
#include "grid/uVDrawGrid.h"
#include "platform/uClock.h"
#include "platform/uDateTime.h"

namespace {
// A frameless drop-down parented to the grid, showing at most 16 entries before scrolling.
QComboBox* MakeListBox(QWidget* Parent) {
  auto* box = new QComboBox(Parent);
  box->setFrame(false);
  box->setMaxVisibleItems(16);
  return box;
}

// The list keeps its own height; it takes the cell's left, top and width.
void KeepOwnHeight(QWidget* Control, QRect& R) {
  // Without a control the rectangle is left as the grid gave it.
  if (Control) R.setHeight(Control->sizeHint().height());
}
}  // namespace

// --- TFieldCell ---

TFieldCell::TFieldCell(TBaseCellObject* AOwner, TDFLD* AField) : TCellValue(AOwner), Field(AField) {}

// An empty text clears the field: undoing the first entry into an empty
// field, or clearing a cell, leaves it null rather than unchanged.
void TFieldCell::SetText(const QString& Text) { Field->SetValue(Text.isEmpty() ? QVariant() : QVariant(Text)); }

// A null field gives empty text whatever its type; integer and code fields are read back as ints,
// so a code shows as its number.
QString TFieldCell::GetText() const {
  if (Field->IsNull()) return QString();
  switch (Field->Definition->TypeCode) {
    case atFloat: return FormatGeneralNumber(Field->Value.toDouble());
    case atDate: return FormatMoment(Field->Value.toDateTime());
    case atInteger:
    case atCode: return QString::number(Field->Value.toInt());
    default: return Field->Value.toString();
  }
}

bool TFieldCell::IsModified() const { return Field->Modified; }

void TFieldCell::SetModified(bool Flag) { Field->Modified = Flag; }

TColor TFieldCell::BackgroundColor() const {
  // Read-only wins over modified, so a changed read-only cell still shows the read-only colour.
  if (!Editable) return FieldCellReadOnlyColor;
  return Field->Modified ? FieldCellModifiedColor : FieldCellUnchangedColor;
}

void TFieldCell::PaintBackground(QPainter& Canvas, const QRect& Rect) {
  // The colour is set on every paint, so a change in Modified shows at the next repaint without
  // other bookkeeping.
  Interior->BGColor = BackgroundColor();
  TCellValue::PaintBackground(Canvas, Rect);
}

PVGCellEditLink TFieldCell::CreateEditor() {
  switch (Field->Definition->TypeCode) {
    case atFloat: return std::make_shared<TFloatFieldEditLink>(Field);
    case atDate: return std::make_shared<TDateFieldEditLink>(Field);
    case atCode: return std::make_shared<TRBFieldEditLink>(Field);
    case atObject: return std::make_shared<TOBJFieldEditLink>(Field);
    // Integer, string and any other types get the grid's plain link, which holds no reference to
    // the field.
    default: return std::make_shared<TVGCellEditLink>();
  }
}

// Numbers are shown with the decimal comma of the program's locale.
QString TFieldCell::GetDisplayText() const {
  QString text = Field->AsText();
  // Every dot in the text is replaced, not just the first.
  if (Field->Definition->TypeCode == atFloat) text.replace(QLatin1Char('.'), QLatin1Char(','));
  return text;
}

// --- TFieldEditLink ---

TFieldEditLink::TFieldEditLink(TDFLD* AField) : Field(AField) {}

// The control outlives the link until the event loop deletes it; its change
// signals must not reach a link that is gone.
TFieldEditLink::~TFieldEditLink() { QObject::disconnect(ChangeConnection); }

void TFieldEditLink::CreateEditControl(bool AClear) {
  // Resetting Accepted matters: a link reused after an accept would otherwise skip the restore on
  // a later cancel.
  Accepted = false;
  WantsKeys = false;
  // The snapshot is taken before the control exists, so values the control writes while editing
  // never reach SavedValue.
  SavedValue = EditValue = Field->Value;
  StartText = Grid->GetCellText(EditRow, EditCol);
  StartEmpty = AClear;
  QWidget* control = MakeControl();
  // The control stays hidden until the grid places it.
  control->hide();
  control->setObjectName(NextControlName());
  control->setFont(Grid->font());
  HookControl(control);
}

QWidget* TFieldEditLink::MakeControl() {
  auto* edit = new QLineEdit(Grid);
  edit->setFrame(false);
  // When editing began by typing, the edit starts empty and the first keystroke replaces the old
  // text.
  if (!StartEmpty) edit->setText(StartText);
  // The connection is kept so the destructor can cut it; it is also tied to the edit as context,
  // so it ends when the edit is destroyed.
  ChangeConnection = QObject::connect(edit, &QLineEdit::textChanged, edit, [this, edit] { EditChanged(edit); });
  return edit;
}

void TFieldEditLink::DoAccept() {
  // Marking acceptance before storing means a DoCancel arriving after the accept leaves the stored
  // value alone.
  Accepted = true;
  StoreEdit();
}

void TFieldEditLink::DoCancel() {
  // A cancel after an accept does nothing; otherwise the field returns to the value it had when
  // editing began, undoing the per-change stores.
  if (!Accepted) Field->SetValue(SavedValue);
}

void TFieldEditLink::EditChanged(QObject*) { StoreEdit(); }

void TFieldEditLink::StoreEdit() {
  // Control is read through data(), so once the widget is gone, or if it is not a line edit,
  // nothing is stored.
  if (auto* edit = qobject_cast<QLineEdit*>(Control.data())) Field->SetValue(edit->text());
}

// --- TDateFieldEditLink ---

QWidget* TDateFieldEditLink::MakeControl() {
  auto* picker = new QDateEdit(Grid);
  picker->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
  picker->setCalendarPopup(true);
  picker->setFrame(false);
  // A null date opens the picker on today; the date is set before the signal is connected, so
  // filling the picker does not write to the field.
  picker->setDate(Field->IsNull() ? Clock().Today() : Field->Value.toDateTime().date());
  ChangeConnection = QObject::connect(picker, &QDateEdit::dateChanged, picker, [this, picker] { EditChanged(picker); });
  return picker;
}

void TDateFieldEditLink::StoreEdit() {
  if (auto* picker = qobject_cast<QDateEdit*>(Control.data())) Field->SetValue(QVariant(picker->date()));
}

// --- TFloatFieldEditLink ---

QWidget* TFloatFieldEditLink::MakeControl() {
  auto* edit = new QLineEdit(Grid);
  edit->setFrame(false);
  // A null field or an edit begun by typing starts empty.
  if (!Field->IsNull() && !StartEmpty) edit->setText(FormatGeneralNumber(Field->Value.toDouble()));
  ChangeConnection = QObject::connect(edit, &QLineEdit::textChanged, edit, [this, edit] { EditChanged(edit); });
  return edit;
}

// An emptied editor clears the field, as it does a number cell.
void TFloatFieldEditLink::StoreEdit() {
  if (!Control) return;
  const QString text = ControlText();
  // Whitespace-only text clears the field; otherwise the untrimmed text goes to ReadNumber.
  Field->SetValue(text.trimmed().isEmpty() ? QVariant() : QVariant(ReadNumber(text)));
}

QString TFloatFieldEditLink::ControlText() const {
  auto* edit = qobject_cast<QLineEdit*>(Control.data());
  return edit ? edit->text() : QString();
}

// --- TRBFieldEditLink ---

QWidget* TRBFieldEditLink::MakeControl() {
  QComboBox* box = MakeListBox(Grid);
  if (const TRBook* book = Field->Definition->RefBook) {
    QStringList texts;
    std::vector<TRBItem*> items;
    book->FillTexts(texts, &items);
    // FillTexts yields captions and items in parallel, so caption i belongs to the item whose code
    // is stored as data i.
    for (size_t i = 0; i < items.size(); ++i) box->addItem(texts[static_cast<int>(i)], items[i]->Code);
  }
  // A null field preselects the first entry, and accepting without a change then stores that
  // entry's code; a code missing from the book gives index -1.
  box->setCurrentIndex(Field->IsNull() ? (box->count() > 0 ? 0 : -1) : box->findData(Field->Value.toInt()));
  // Connected after the index is set, so the initial selection does not reach the field.
  ChangeConnection = QObject::connect(box, &QComboBox::currentIndexChanged, box, [this, box] { EditChanged(box); });
  return box;
}

void TRBFieldEditLink::StoreEdit() {
  auto* box = qobject_cast<QComboBox*>(Control.data());
  // With nothing selected the field keeps its value.
  if (box && box->currentIndex() >= 0) Field->SetValue(box->currentData());
}

void TRBFieldEditLink::ProcessMessage(const TVGMessage& Msg) {
  // Caret-to-end requests are dropped for list boxes; all other messages go to the base link.
  if (!IsCaretToEndRequest(Msg)) TFieldEditLink::ProcessMessage(Msg);
}

bool TRBFieldEditLink::AdjustBounds(QRect& R) {
  KeepOwnHeight(Control, R);
  return true;
}

// --- TOBJFieldEditLink ---

TMClass* TOBJFieldEditLink::RefClass() const { return dynamic_cast<TMClass*>(Field->Definition->RefClass); }

QWidget* TOBJFieldEditLink::MakeControl() {
  QComboBox* box = MakeListBox(Grid);
  if (const TMClass* target = RefClass()) {
    QStringList texts;
    std::vector<TDObject*> objects;
    target->FillTexts(QStringLiteral("caption"), texts, &objects);
    // The object's Name is the item data, so the field stores the name text rather than a pointer.
    for (size_t i = 0; i < objects.size(); ++i) box->addItem(texts[static_cast<int>(i)], objects[i]->Name);
  }
  // Selection is matched by the stored name; a name with no object gives no selection.
  box->setCurrentIndex(Field->IsNull() ? (box->count() > 0 ? 0 : -1) : box->findData(Field->Value.toString()));
  ChangeConnection = QObject::connect(box, &QComboBox::currentIndexChanged, box, [this, box] { EditChanged(box); });
  return box;
}

void TOBJFieldEditLink::StoreEdit() {
  auto* box = qobject_cast<QComboBox*>(Control.data());
  if (box && box->currentIndex() >= 0) Field->SetValue(box->currentData());
}

void TOBJFieldEditLink::ProcessMessage(const TVGMessage& Msg) {
  if (!IsCaretToEndRequest(Msg)) TFieldEditLink::ProcessMessage(Msg);
}

bool TOBJFieldEditLink::AdjustBounds(QRect& R) {
  KeepOwnHeight(Control, R);
  return true;
}
