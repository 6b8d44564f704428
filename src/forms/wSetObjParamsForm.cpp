/*
 * Implements the input card dialog: a header with the pupil caption and cancel button, a scrolling
 * area filled by BuildQuestions from a question table, and an accept button. Each question with an
 * indicator becomes a TEntry in ControlMap holding the control that answers it, and GetValue,
 * SetValue and AcceptedValue dispatch on which control pointer is set. SetValue records what was
 * given and what the control then showed, so AcceptedValue can return the given value for controls
 * the operator left alone. Number fields are range-checked on Tab, on losing focus and on accept,
 * and check-box limits disable or refuse boxes as they are ticked.
 */
#include "forms/wSetObjParamsForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include "catalogue/uObjsManager.h"
#include "forms/uGridValueCell.h"
#include "forms/wCardControls.h"
#include "forms/wRadioSelectorFrame.h"
#include "platform/uAppGlobals.h"
#include "platform/uDialogs.h"

namespace {

// Width of each answer column in a matrix; heading labels and row radio groups both use it, so
// their columns line up.
constexpr int MatrixCellWidth = 110;

QFont BaseFont() { return QFont(QStringLiteral("Tahoma"), 8); }

QLabel* WrappedLabel(const QString& text, QWidget* parent, bool bold = false) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  if (bold) {
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
  }
  return label;
}

// Short item lists go in one row, long ones one item per line.
int AutoColumns(const QStringList& items) {
  int length = 0;
  for (const QString& item : items) length += int(item.size());
  return length <= 80 ? int(items.size()) : 1;
}

}  // namespace

TSetParamsForm::TSetParamsForm(QWidget* parent) : QDialog(parent) {
  setFont(BaseFont());
  setModal(true);

  pnTop = new QFrame(this);
  pnTop->setObjectName(QStringLiteral("pnTop"));
  pnTop->setFrameShape(QFrame::StyledPanel);
  lbPupil = new QLabel(pnTop);
  lbPupil->setObjectName(QStringLiteral("lbPupil"));
  QFont pupilFont(QStringLiteral("Tahoma"));
  pupilFont.setPixelSize(16);
  pupilFont.setBold(true);
  lbPupil->setFont(pupilFont);
  QPalette pupilPalette = lbPupil->palette();
  pupilPalette.setColor(QPalette::WindowText, Qt::blue);
  lbPupil->setPalette(pupilPalette);
  btCancel = new QPushButton(QStringLiteral("   Отмена"), pnTop);
  btCancel->setObjectName(QStringLiteral("btCancel"));
  auto* top = new QHBoxLayout(pnTop);
  top->setContentsMargins(8, 4, 4, 4);
  top->addWidget(lbPupil, 1);
  top->addWidget(btCancel);

  sbMain = new QScrollArea(this);
  sbMain->setObjectName(QStringLiteral("sbMain"));
  // The scroll area sizes pnMain to its own width, so a long card scrolls vertically.
  sbMain->setWidgetResizable(true);
  pnMain = new QWidget;
  pnMain->setObjectName(QStringLiteral("pnMain"));
  MainLayout = new QVBoxLayout(pnMain);
  MainLayout->setContentsMargins(8, 6, 8, 6);
  MainLayout->setSpacing(4);
  sbMain->setWidget(pnMain);

  btOk = new QPushButton(QStringLiteral("   Принять"), this);
  btOk->setObjectName(QStringLiteral("btOk"));
  btOk->setMinimumHeight(30);

  // the buttons take no focus, so leaving a number field for them runs no check
  for (QPushButton* b : {btOk, btCancel}) {
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
  }
  // Both buttons go through done, so an accept can still be held back by the number-field check
  // there.
  connect(btOk, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
  connect(btCancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(2);
  layout->addWidget(pnTop);
  layout->addWidget(sbMain, 1);
  layout->addWidget(btOk);

  // Height is the available screen height less 100 but at least 400, width at most 800; without a
  // primary screen the size is 800 by 600.
  const QScreen* screen = QApplication::primaryScreen();
  const int height = screen ? screen->availableGeometry().height() - 100 : 600;
  const int width = screen ? qMin(800, screen->availableGeometry().width()) : 800;
  resize(width, qMax(400, height));

  // the card sees keys before its controls
  qApp->installEventFilter(this);
}

// The filter is application-wide, so it must be removed before the dialog is destroyed, or the
// application would keep calling a destroyed object.
TSetParamsForm::~TSetParamsForm() { qApp->removeEventFilter(this); }

void TSetParamsForm::Initialize() {
  // Runs once; later calls keep the map, so controls already registered survive a second call.
  if (Initialized) return;
  ControlMap.clear();
  Order.clear();
  Initialized = true;
}

QWidget* TSetParamsForm::Control(const QString& indicator) const {
  const auto it = ControlMap.find(indicator);
  return it == ControlMap.end() ? nullptr : it->second.Widget;
}

TCoding TSetParamsForm::Coding(const QString& indicator) const {
  const auto it = ControlMap.find(indicator);
  return it == ControlMap.end() ? TCoding::Plain : it->second.Question.Coding;
}

TCoding TSetParamsForm::CodingFor(const TCardQuestion& q) const {
  // a radio group over a book that starts at code 1 reads position + 1; the
  // indicator's own type decides when the indicator is known
  if (q.Coding != TCoding::Plain && q.Coding != TCoding::Shifted) return q.Coding;
  // Only Plain and Shifted are re-decided: an indicator found by name gets Shifted when its "type"
  // text is a shifted type, otherwise Plain; without the objects manager or the indicator the
  // question's own coding stays.
  if (App().ObjsManager)
    if (TDObject* indicator = App().ObjsManager->FindObjectByName(q.Indicator))
      return IsShiftedType(indicator->Text(QStringLiteral("type"))) ? TCoding::Shifted : TCoding::Plain;
  return q.Coding;
}

void TSetParamsForm::BuildQuestions(const TCardTable& table) {
  // a card is built once; initialising it again changes nothing
  if (Built) return;
  Built = true;
  // Building works without a prior Initialize call.
  if (!Initialized) Initialize();
  for (const TCardQuestion& q : table) {
    TEntry entry;
    QWidget* widget = nullptr;
    switch (q.Kind) {
      case TQuestionKind::Heading: widget = WrappedLabel(q.Caption, pnMain, true); break;
      case TQuestionKind::MatrixHeading: widget = BuildMatrixHeading(q); break;
      case TQuestionKind::Number: widget = BuildNumber(q, entry); break;
      case TQuestionKind::Radio: widget = BuildRadio(q, entry); break;
      case TQuestionKind::MatrixRow: widget = BuildMatrixRow(q, entry); break;
      case TQuestionKind::Check: {
        auto* box = new QCheckBox(q.Caption, pnMain);
        box->setObjectName(q.ControlName);
        connect(box, &QCheckBox::clicked, this, [this, box] { BoxClicked(box); });
        entry.Box = box;
        entry.Widget = box;
        widget = box;
        break;
      }
      // Scale frames are placed in the layout by BuildScale itself, so widget stays null here and
      // ScaleRow is kept for the next vertical scale.
      case TQuestionKind::ScaleV:
      case TQuestionKind::ScaleH: BuildScale(q, entry); break;
    }
    // Any other widget ends the current row of vertical scales; the next vertical scale starts a
    // new row below it.
    if (widget) {
      MainLayout->addWidget(widget);
      ScaleRow = nullptr;
    }
    // A question without an indicator still gets its control but cannot be read or set by name.
    if (!q.Indicator.isEmpty()) Register(q, entry);
  }
  MainLayout->addStretch(1);
  // styled and laid out once now: the first opening for a pupil costs no
  // more than the next
  ensurePolished();
  layout()->activate();
  pnMain->layout()->activate();
}

// The coding is fixed at registration. A repeated indicator keeps its first place in Order, but
// its entry is replaced, so the later control answers it.
void TSetParamsForm::Register(const TCardQuestion& question, TEntry entry) {
  entry.Question = question;
  entry.Question.Coding = CodingFor(question);
  if (!ControlMap.count(question.Indicator)) Order << question.Indicator;
  ControlMap[question.Indicator] = entry;
}

QWidget* TSetParamsForm::BuildNumber(const TCardQuestion& q, TEntry& entry) {
  auto* row = new QWidget(pnMain);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 2, 0, 2);
  auto* label = new QLabel(q.Caption, row);
  auto* field = new TNumberField(q.ControlName, q.Min, q.Max, row);
  label->setBuddy(field->Edit());
  layout->addWidget(label);
  layout->addWidget(field, 1);
  // Every number field is listed for the range checks in done, HandleKey and eventFilter, whether
  // or not it has an indicator.
  NumberFields.push_back(field);
  entry.Field = field;
  entry.Widget = field;
  return row;
}

QWidget* TSetParamsForm::BuildRadio(const TCardQuestion& q, TEntry& entry) {
  auto* group = new TRadioGroup(pnMain);
  group->setObjectName(q.ControlName);
  group->setTitle(q.Caption);
  // A Columns of zero or less lets AutoColumns choose.
  group->SetItems(q.Items, q.Columns > 0 ? q.Columns : AutoColumns(q.Items));
  entry.Radio = group;
  entry.Widget = group;
  return group;
}

QWidget* TSetParamsForm::BuildMatrixHeading(const TCardQuestion& q) {
  auto* row = new QWidget(pnMain);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 6, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(WrappedLabel(q.Caption, row, true), 1);
  for (const QString& column : q.Items) {
    QLabel* label = WrappedLabel(column, row, true);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    label->setFixedWidth(MatrixCellWidth);
    layout->addWidget(label);
  }
  return row;
}

QWidget* TSetParamsForm::BuildMatrixRow(const TCardQuestion& q, TEntry& entry) {
  auto* row = new QWidget(pnMain);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* group = new TRadioGroup(row);
  group->setObjectName(q.ControlName);
  group->setFlat(true);
  group->setStyleSheet(QStringLiteral("QGroupBox { border: 0; margin: 0; padding: 0; }"));
  // One column per item, each MatrixCellWidth wide, so the buttons sit under the heading labels;
  // the fixed group width matches, e.g. 3 items give 330 pixels.
  group->SetItems(q.Items, int(q.Items.size()), MatrixCellWidth);
  group->setFixedWidth(MatrixCellWidth * int(q.Items.size()));
  layout->addWidget(WrappedLabel(q.Caption, row), 1);
  layout->addWidget(group);
  entry.Radio = group;
  entry.Widget = group;
  return row;
}

QWidget* TSetParamsForm::BuildScale(const TCardQuestion& q, TEntry& entry) {
  TRadioSelectorFrameBase* frame = nullptr;
  if (q.Kind == TQuestionKind::ScaleV)
    frame = new TRadioSelectorFrame(pnMain);
  else
    frame = new TRadioSelectorFrameH(pnMain);
  // Names run rsf_0, rsf_1 and so on, in creation order.
  frame->setObjectName(QStringLiteral("rsf_") + QString::number(ScaleFrames.size()));
  // The first item text becomes the bottom panel's text; a question without items gets an empty
  // one.
  frame->Setup(q.Caption, q.Items.value(0));
  frame->show();
  ScaleFrames.push_back(frame);
  entry.Frame = frame;
  entry.Widget = frame;
  if (q.Kind == TQuestionKind::ScaleV) {
    // vertical scales stand side by side, each at its minimum width
    if (!ScaleRow) {
      ScaleRow = new QHBoxLayout;
      ScaleRow->setSpacing(0);
      // The row is added with stretch 1, so the vertical scales take the card's spare height.
      MainLayout->addLayout(ScaleRow, 1);
    }
    // Fixed at the frame's minimum width, 90 for a vertical frame.
    frame->setFixedWidth(frame->minimumWidth());
    ScaleRow->addWidget(frame);
  } else {
    frame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    MainLayout->addWidget(frame);
  }
  return frame;
}

TFormValue TSetParamsForm::GetValue(const QString& indicator) const {
  const auto it = ControlMap.find(indicator);
  if (it == ControlMap.end()) return TFormValue::Absent();
  const TEntry& e = it->second;
  // Checked in the order Frame, Radio, Box, Field; each builder sets only one of them. A box reads
  // position 1 or 0 of two, a number field passes its position with a count of 0.
  if (e.Frame) return e.Frame->GetValue();
  if (e.Radio) return ValueOfPosition(e.Question.Coding, e.Radio->Count(), e.Radio->ItemIndex());
  if (e.Box) return ValueOfPosition(TCoding::Check, 2, e.Box->isChecked() ? 1 : 0);
  if (e.Field) return ValueOfPosition(TCoding::Number, 0, e.Field->Position());
  return TFormValue::Absent();
}

void TSetParamsForm::SetValue(const QString& indicator, const TFormValue& value) {
  const auto it = ControlMap.find(indicator);
  if (it == ControlMap.end()) return;
  const TEntry& e = it->second;
  if (e.Frame) {
    e.Frame->SetValue(value);
  } else if (e.Radio) {
    e.Radio->SetItemIndex(PositionOfValue(e.Question.Coding, e.Radio->Count(), value));
  } else if (e.Box) {
    e.Box->setChecked(PositionOfValue(TCoding::Check, 2, value) == 1);
    // Setting a box may fill or free a limit, so the disable limits are applied again.
    ApplyDisableLimits();
  } else if (e.Field) {
    const int position = PositionOfValue(TCoding::Number, 0, value);
    e.Field->SetPosition(position);
    // a number the field cannot take is still shown, and kept unless edited
    if (position < 0 && value.IsNumber()) e.Field->Edit()->setText(FormatGeneralNumber(value.AsNumber()));
  }
  // The given value, what the control reads right after and the field text form the baseline that
  // Untouched compares against.
  ShownValues[indicator] = TShown{value, GetValue(indicator), FieldText(indicator)};
}

QString TSetParamsForm::FieldText(const QString& indicator) const {
  const auto it = ControlMap.find(indicator);
  return it != ControlMap.end() && it->second.Field ? it->second.Field->Edit()->text() : QString();
}

bool TSetParamsForm::Untouched(const QString& indicator) const {
  const auto it = ShownValues.find(indicator);
  // Untouched only while both the reading and the field text still equal what SetValue recorded;
  // an indicator never set is never untouched.
  return it != ShownValues.end() && GetValue(indicator) == it->second.Reading &&
         FieldText(indicator) == it->second.Text;
}

bool TSetParamsForm::AnyTouched() const {
  for (const auto& [name, shown] : ShownValues)
    if (!Untouched(name)) return true;
  return false;
}

bool TSetParamsForm::IsUntouchedField(const TNumberField* field) const {
  for (const auto& [name, e] : ControlMap)
    if (e.Field == field) return Untouched(name);
  return false;
}

TFormValue TSetParamsForm::AcceptedValue(const QString& indicator) const {
  const auto shown = ShownValues.find(indicator);
  // Example: a whole-number field given 25.5 shows that text; left alone it returns 25.5, once
  // edited it returns what it reads.
  if (shown == ShownValues.end() || !Untouched(indicator)) return GetValue(indicator);
  const auto it = ControlMap.find(indicator);
  // A box left alone returns its given value only while nothing on the card has changed; once
  // anything changed, every box returns its current 0 or 1.
  if (it != ControlMap.end() && it->second.Box && AnyTouched()) return GetValue(indicator);
  return shown->second.Given;
}

void TSetParamsForm::ResetControls() {
  // Scale frames go back to no answer, other radio groups to no selection, boxes unticked, fields
  // to position -1.
  for (auto& [name, e] : ControlMap) {
    if (e.Frame) e.Frame->Reset();
    if (e.Radio) e.Radio->SetItemIndex(-1);
    if (e.Box) e.Box->setChecked(false);
    if (e.Field) e.Field->SetPosition(-1);
  }
  // With ShownValues cleared, every indicator counts as touched until it is set again.
  ShownValues.clear();
  // a card is used for one pupil after another: no box stays disabled
  ApplyDisableLimits();
}

void TSetParamsForm::SetPupilCaption(const QString& text) { lbPupil->setText(text); }

void TSetParamsForm::AddCheckLimit(const TCheckLimit& limit) {
  Limits.push_back(limit);
  // Applied at once, so a box already past the limit is disabled right away.
  ApplyDisableLimits();
}

// Limits name boxes by object name, which is the question's ControlName, found anywhere under
// pnMain.
QCheckBox* TSetParamsForm::BoxNamed(const QString& name) const { return pnMain->findChild<QCheckBox*>(name); }

int TSetParamsForm::TickedCount(const TCheckLimit& limit) const {
  int count = 0;
  for (const QString& name : limit.Boxes)
    if (QCheckBox* box = BoxNamed(name); box && box->isChecked()) ++count;
  return count;
}

void TSetParamsForm::ApplyDisableLimits() {
  for (const TCheckLimit& limit : Limits) {
    if (limit.Kind != TCheckLimit::TKind::DisableOthers) continue;
    // Full once the ticked count reaches Limit: with Limit 3 and 3 ticked, the unticked boxes of
    // the limit are disabled while the ticked ones stay enabled so they can be cleared.
    const bool full = TickedCount(limit) > limit.Limit - 1;
    for (const QString& name : limit.Boxes)
      if (QCheckBox* box = BoxNamed(name)) box->setEnabled(!full || box->isChecked());
  }
}

void TSetParamsForm::BoxClicked(QCheckBox* box) {
  for (const TCheckLimit& limit : Limits) {
    if (!limit.Boxes.contains(box->objectName())) continue;
    // The clicked signal comes after the state change, so the count already includes this tick:
    // with Limit 2, a third tick is undone and the warning shown.
    if (limit.Kind == TCheckLimit::TKind::Refuse && box->isChecked() && TickedCount(limit) > limit.Limit) {
      box->setChecked(false);
      Dialogs().Message(limit.Message, limit.Caption, TMsgButtons::Ok, TMsgKind::Warning);
    }
  }
  ApplyDisableLimits();
}

bool TSetParamsForm::CheckNumberField(TNumberField* field) {
  // a stored value the operator leaves alone is no typing error of his
  if (field->HasValidText() || IsUntouchedField(field)) return true;
  // While the message is up, Checking keeps eventFilter from running the check again on the focus
  // loss the message causes.
  Checking = true;
  Dialogs().Message(QStringLiteral("Диапазон допустимых значений: от ") + QString::number(field->Minimum()) +
                        QStringLiteral(" до ") + QString::number(field->Maximum()),
                    QStringLiteral("Внимание"), TMsgButtons::Ok, TMsgKind::Warning);
  // Focus returns to the field with its text selected for retyping.
  field->Edit()->setFocus(Qt::OtherFocusReason);
  field->Edit()->selectAll();
  Checking = false;
  return false;
}

void TSetParamsForm::done(int result) {
  // a value out of its range is not taken over: the operator corrects it first
  if (result == QDialog::Accepted)
    for (TNumberField* field : NumberFields)
      if (!CheckNumberField(field)) return;
  QDialog::done(result);
}

bool TSetParamsForm::HandleKey(QObject* watched, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(watched);
  // Only keys aimed at this visible dialog or its children are handled; all others pass on.
  if (!widget || !isVisible() || (widget != this && !isAncestorOf(widget))) return false;
  const int key = static_cast<QKeyEvent*>(event)->key();
  // Enter and Escape go through the buttons' clicks, so an accept still runs the range checks in
  // done.
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    btOk->click();
    return true;
  }
  if (key == Qt::Key_Escape) {
    btCancel->click();
    return true;
  }
  // Tab out of a field with bad text is swallowed, keeping the focus there; good text lets the Tab
  // pass.
  if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
    for (TNumberField* field : NumberFields)
      if (field->Edit() == widget) return !CheckNumberField(field);
  return false;
}

bool TSetParamsForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) return HandleKey(watched, event);
  if (event->type() == QEvent::FocusOut && !Checking) {
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    // leaving for another window (a message box, another program) is not leaving the field
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
      for (TNumberField* field : NumberFields)
        if (field->Edit() == watched) {
          // The result is not needed here: the check only shows the message and puts the focus
          // back.
          CheckNumberField(field);
          break;
        }
  }
  // Apart from keys handled by HandleKey, events go on to their targets.
  return QDialog::eventFilter(watched, event);
}
