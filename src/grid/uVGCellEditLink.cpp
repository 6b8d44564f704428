/*
 * Implements the grid's default cell editor. PrepareEdit records the grid and cell, drops any
 * earlier control and builds a hidden, frameless QPlainTextEdit that holds the cell's current
 * text. BeginEdit shows and focuses the control, and EndEdit or CancelEdit stores the result
 * through the grid's DoValueChanged and hides it. A private event filter on the control routes
 * typed characters, key presses and focus loss to the protected virtual slots, which subclasses
 * override. Keys that leave the cell are not acted on here; they are posted back to the grid as
 * key presses, so the grid handles them in its own event loop.
 */
#include "grid/uVGCellEditLink.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextCursor>

#include "grid/uVDrawGrid.h"

// Forwards the control's events to the link's slots.
class TVGCellEditLink::TFilter : public QObject {
 public:
  explicit TFilter(TVGCellEditLink* ALink) : Link(ALink) {}
  TVGCellEditLink* Link;

  bool eventFilter(QObject* Watched, QEvent* E) override {
    if (E->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(E);
      // Only a printable first character typed without Ctrl or Alt counts as typed text, so a
      // shortcut such as Ctrl+C goes straight to EditKeyDown.
      const bool typed = !key->text().isEmpty() && key->text()[0].isPrint() &&
                         !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
      // When EditTyped claims the character the event is consumed, and EditKeyDown never sees it.
      if (typed && Link->EditTyped(Watched, key->text())) return true;
      int code = key->key();
      // EditKeyDown takes the key by reference, and a slot that sets it to 0 has handled it.
      // Returning true then keeps the control from also acting on the key, for example Return
      // inserting a line break after the grid was asked to move down.
      Link->EditKeyDown(Watched, code, key->modifiers());
      if (code == 0) return true;
    } else if (E->type() == QEvent::ShortcutOverride) {
      // Keys the editor hands back to the grid must reach the key handler.
      auto* key = static_cast<QKeyEvent*>(E);
      // Accepting the override for Tab and Escape makes them arrive here as ordinary key presses
      // instead of triggering a shortcut.
      if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Escape) {
        E->accept();
        return true;
      }
    } else if (E->type() == QEvent::FocusOut) {
      // Focus loss is reported without consuming the event, so the control still processes it.
      Link->EditExit(Watched, static_cast<QFocusEvent*>(E)->reason());
    }
    return QObject::eventFilter(Watched, E);
  }
};

TVGCellEditLink::TVGCellEditLink() : FFilter(std::make_unique<TFilter>(this)) {}

// The control has the grid as its Qt parent, so it is hidden and scheduled with deleteLater rather
// than deleted here. FGridGuard is a QPointer that is null once the grid is gone, and the update
// is skipped then.
TVGCellEditLink::~TVGCellEditLink() {
  if (Control) {
    Control->removeEventFilter(FFilter.get());
    Control->hide();
    Control->deleteLater();
  }
  if (FGridGuard) FGridGuard->update();
}

QString TVGCellEditLink::NextControlName() {
  // The counter is shared by every editor in the program, so the first name is VGEdit_1 and the
  // next is VGEdit_2.
  static int counter = 0;
  return QStringLiteral("VGEdit_") + QString::number(++counter);
}

void TVGCellEditLink::HookControl(QWidget* AControl) {
  Control = AControl;
  AControl->installEventFilter(FFilter.get());
}

void TVGCellEditLink::PostKeyToGrid(int Key) {
  // The event is posted rather than sent, so the grid handles it after the control's current event
  // has finished. Nothing is posted before PrepareEdit has set a grid.
  if (Grid) QCoreApplication::postEvent(Grid, new QKeyEvent(QEvent::KeyPress, Key, Qt::NoModifier));
}

// An editor reused for another cell drops its earlier control first. Removing the filter stops
// late events from reaching the slots, and deleteLater avoids freeing a control that may still be
// inside its own event handler. Always returns true.
bool TVGCellEditLink::PrepareEdit(TVirtualDGrid* AGrid, PVirtualAxisItem ARow, PVirtualAxisItem ACol, bool AClear) {
  Grid = AGrid;
  FGridGuard = AGrid;
  EditRow = ARow;
  EditCol = ACol;
  if (Control) {
    Control->removeEventFilter(FFilter.get());
    Control->deleteLater();
    Control = nullptr;
  }
  CreateEditControl(AClear);
  return true;
}

// The control is built hidden, so it appears only when BeginEdit shows it.
void TVGCellEditLink::CreateEditControl(bool AClear) {
  Accepted = false;
  WantsKeys = false;
  auto* edit = new QPlainTextEdit(Grid);
  edit->hide();
  edit->setObjectName(NextControlName());
  edit->setFrameStyle(QFrame::NoFrame);
  edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  edit->document()->setDocumentMargin(1);
  edit->setFont(Grid->font());
  HookControl(edit);
  // The connection's context object is the filter, so the connection ends when the editor and its
  // filter are destroyed.
  QObject::connect(edit, &QPlainTextEdit::textChanged, FFilter.get(), [this, edit] { EditChanged(edit); });
  StartText = Grid->GetCellText(EditRow, EditCol);
  // With AClear the box starts empty, while StartText still holds the old text for DoCancel.
  // Otherwise the box holds the old text with the cursor at its end.
  if (!AClear) {
    edit->setPlainText(StartText);
    edit->moveCursor(QTextCursor::End);
  }
}

QString TVGCellEditLink::ControlText() const {
  // Returns an empty string when the control is gone or is not a QPlainTextEdit, for example a
  // subclass control without its own ControlText.
  if (auto* edit = qobject_cast<QPlainTextEdit*>(Control.data())) return edit->toPlainText();
  return QString();
}

void TVGCellEditLink::EditKeyDown(QObject*, int& Key, Qt::KeyboardModifiers Shift) {
  const bool ctrl = Shift & Qt::ControlModifier;
  // Tab moves right, Return or Enter moves down and Escape posts Key_Cancel. Each of these is
  // zeroed so the control ignores it.
  switch (Key) {
    case Qt::Key_Tab:
      PostKeyToGrid(Qt::Key_Right);
      Key = 0;
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      PostKeyToGrid(Qt::Key_Down);
      Key = 0;
      break;
    case Qt::Key_Escape:
      PostKeyToGrid(Qt::Key_Cancel);
      Key = 0;
      break;
    // Up and Down are always taken from the control. With Ctrl held they are swallowed and not
    // sent to the grid.
    case Qt::Key_Up:
    case Qt::Key_Down:
      if (!ctrl) PostKeyToGrid(Key);
      Key = 0;
      break;
    // Left and Right without Ctrl leave the cell. With Ctrl held they stay in the control and move
    // the text cursor.
    case Qt::Key_Left:
    case Qt::Key_Right:
      if (!ctrl) {
        PostKeyToGrid(Key);
        Key = 0;
      }
      break;
    default: break;
  }
}

void TVGCellEditLink::DoCancel() {
  // StartText is written back only when no accept has happened since the control was built, so a
  // cancel after EndEdit keeps the accepted value.
  if (!Accepted && Grid) Grid->DoValueChanged(EditRow, EditCol, StartText);
}

void TVGCellEditLink::DoAccept() {
  Accepted = true;
  // One trailing line break is removed: "abc\n" becomes "abc", and "a\n\n" becomes "a\n".
  QString text = ControlText();
  if (text.endsWith(QStringLiteral("\r\n")))
    text.chop(2);
  else if (text.endsWith(u'\n'))
    text.chop(1);
  if (Grid) Grid->DoValueChanged(EditRow, EditCol, text);
}

void TVGCellEditLink::EditExit(QObject*, Qt::FocusReason Reason) {
  // When focus leaves by Tab, focus goes back to the grid and a Tab is posted there, so the grid
  // handles the Tab itself.
  if (Reason == Qt::TabFocusReason && Grid) {
    Grid->setFocus();
    PostKeyToGrid(Qt::Key_Tab);
  }
}

bool TVGCellEditLink::BeginEdit() {
  if (!Control) return false;
  Control->show();
  Control->setFocus();
  return true;
}

void TVGCellEditLink::FocusGrid() {
  if (!Grid || Grid->focusPolicy() == Qt::NoFocus) return;
  // Editing ended because the user went to another control of the window:
  // the focus stays where the user put it.
  QWidget* focus = QApplication::focusWidget();
  // Focus inside the grid, including in this editor's own control, which is a child of the grid,
  // still brings the focus back to the grid. So does focus in another window.
  if (focus && focus != Grid && !Grid->isAncestorOf(focus) && focus->window() == Grid->window()) return;
  Grid->setFocus();
}

bool TVGCellEditLink::EndEdit() {
  // DoAccept runs before CanEnd and also when the control is already hidden, so the text is stored
  // on every call, even when CanEnd then refuses.
  DoAccept();
  if (!Control || Control->isHidden()) return true;
  if (!CanEnd()) return false;
  FocusGrid();  // before hiding: a hidden focused control would hand the focus on
  Control->hide();
  return true;
}

bool TVGCellEditLink::CancelEdit() {
  DoCancel();
  FocusGrid();
  if (Control) Control->hide();
  return true;
}

QRect TVGCellEditLink::GetBounds() { return Control ? Control->geometry() : QRect(); }

void TVGCellEditLink::Show(bool Visible) {
  if (Control) Control->setVisible(Visible);
}

bool TVGCellEditLink::IsVisible() { return Control && !Control->isHidden(); }

void TVGCellEditLink::ProcessMessage(const TVGMessage& Msg) {
  if (!Control) return;
  if (Msg.Type == QEvent::UpdateRequest) {
    Control->update();
    return;
  }
  // Any other message is replayed on the control as a posted key event with the message's type,
  // key, modifiers and text.
  QCoreApplication::postEvent(Control, new QKeyEvent(Msg.Type, Msg.Key, Msg.Modifiers, Msg.Text));
}

void TVGCellEditLink::SetBounds(const QRect& R) {
  QRect r = R;
  // AdjustBounds may change the rectangle or refuse it. When it returns false the control keeps
  // its old geometry.
  if (AdjustBounds(r) && Control) Control->setGeometry(r);
}
