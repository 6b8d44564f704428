/*
 * Builds the scale-question frames: a text panel above and below a radio group whose last item
 * means no answer, in a vertical one-column variant and a horizontal three-column variant. The
 * base constructor creates both panels and the group, selects the last item and installs itself as
 * event filter on every radio button, so focus entering the group colours both panels and focus
 * leaving it restores them. Setup sets the panel texts, shrinks them to fit a narrow frame and
 * selects the last item again. GetValue and SetValue translate between the selected position and a
 * form value through the frame's coding.
 */
#include "forms/wRadioSelectorFrame.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "forms/wCardControls.h"

namespace {

// The colour of an editable value cell.
const QColor EditableCellColor(0xD1, 0xFF, 0xC5);

// Creates a styled panel holding one centred, word-wrapped label; the label comes back through the
// reference so the caller keeps it as a member. Auto-fill is what lets Highlight recolour the
// panel through its Window palette role.
QFrame* TextPanel(QWidget* parent, const QString& name, QLabel*& label, const QString& labelName, const QString& text) {
  auto* panel = new QFrame(parent);
  panel->setObjectName(name);
  panel->setFrameShape(QFrame::StyledPanel);
  panel->setAutoFillBackground(true);
  label = new QLabel(text, panel);
  label->setObjectName(labelName);
  QFont font(QStringLiteral("Tahoma"));
  font.setPixelSize(13);
  label->setFont(font);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(1, 2, 1, 2);
  layout->addWidget(label);
  return panel;
}

}  // namespace

TRadioSelectorFrameBase::TRadioSelectorFrameBase(QWidget* parent, TCoding coding, const QStringList& items, int columns)
    : QFrame(parent), Coding(coding), ItemTexts(items), Columns(columns) {
  pnTop = TextPanel(this, QStringLiteral("pnTop"), lTop, QStringLiteral("lTop"), QStringLiteral("Самый лучший"));
  pnBottom =
      TextPanel(this, QStringLiteral("pnBottom"), lBottom, QStringLiteral("lBottom"), QStringLiteral("Самый худший"));
  radio = new TRadioGroup(this);
  radio->setObjectName(QStringLiteral("radio"));
  radio->SetItems(ItemTexts, Columns);
  // Starts on the last item, the no-answer position; with the vertical frame's 12 items that is
  // index 11.
  radio->SetItemIndex(int(ItemTexts.size()) - 1);
  // Must follow SetItems: only the buttons that exist now get the event filter.
  WatchButtons();
  Highlight(false);
}

// A word longer than the label is wide would be cut: the text gets smaller
// until every word fits (not below 9 pixels).
static void FitWords(QLabel* label, int width) {
  QFont font = label->font();
  font.setPixelSize(13);
  const QStringList words = label->text().split(u' ', Qt::SkipEmptyParts);
  // Tries 13, 12, 11 and 10 pixels and stops at the first size where every word fits the width; if
  // none fits, the loop ends at 9, so 9 is used even when a word is still too wide.
  for (; font.pixelSize() > 9; font.setPixelSize(font.pixelSize() - 1)) {
    const QFontMetrics metrics(font);
    bool fits = true;
    for (const QString& word : words) fits = fits && metrics.horizontalAdvance(word) <= width;
    if (fits) break;
  }
  label->setFont(font);
}

void TRadioSelectorFrameBase::Setup(const QString& topText, const QString& bottomText) {
  lTop->setText(topText);
  lBottom->setText(bottomText);
  // Only frames that set WordWidth shrink their texts (the vertical frame, with 84); the
  // horizontal frame keeps the panel's 13-pixel font.
  if (WordWidth > 0)
    for (QLabel* label : {lTop, lBottom}) FitWords(label, WordWidth);
  // New texts mean a new question, so the selection goes back to no answer.
  radio->SetItemIndex(radio->Count() - 1);
  update();
}

TFormValue TRadioSelectorFrameBase::GetValue() const {
  // The coding chosen by the subclass decides how the selected index and the item count become a
  // value.
  return ValueOfPosition(Coding, radio->Count(), radio->ItemIndex());
}

void TRadioSelectorFrameBase::SetValue(const TFormValue& value) {
  radio->SetItemIndex(PositionOfValue(Coding, radio->Count(), value));
}

void TRadioSelectorFrameBase::Reset() {
  // clearing the selection first, as re-assigning the items would; the
  // buttons themselves stay, so a card opens fast for pupil after pupil
  radio->SetItemIndex(-1);
  radio->SetItemIndex(radio->Count() - 1);
}

void TRadioSelectorFrameBase::WatchButtons() {
  for (int i = 0; i < radio->Count(); ++i) radio->Button(i)->installEventFilter(this);
}

bool TRadioSelectorFrameBase::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    Highlight(true);
  } else if (event->type() == QEvent::FocusOut) {
    // moving between the group's own items is not leaving it
    QWidget* next = QApplication::focusWidget();
    if (!next || !radio->isAncestorOf(next)) Highlight(false);
  }
  // The base result is returned, so the buttons still receive their focus events.
  return QFrame::eventFilter(watched, event);
}

void TRadioSelectorFrameBase::Highlight(bool on) {
  for (QFrame* panel : {pnTop, pnBottom}) {
    QPalette palette = panel->palette();
    // Off restores the application's Button colour rather than whatever Window colour the panel
    // had before.
    palette.setColor(QPalette::Window, on ? EditableCellColor : QApplication::palette().color(QPalette::Button));
    panel->setPalette(palette);
  }
}

TRadioSelectorFrame::TRadioSelectorFrame(QWidget* parent)
    : TRadioSelectorFrameBase(
          parent, TCoding::ScaleV,
          {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"),
           QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("10"),
           QStringLiteral("11"), QStringLiteral("Нет ответа")},
          1) {
  setMinimumWidth(90);
  // the texts live in a narrow column: panel frame and margins take 6 pixels
  WordWidth = 90 - 6;
  // Zero side margins and a flat group keep the buttons inside the 90-pixel column.
  radio->layout()->setContentsMargins(0, 2, 0, 2);
  radio->setFlat(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  // Both panels get the same fixed height, so the group with stretch 1 takes all remaining height.
  pnTop->setFixedHeight(64);
  pnBottom->setFixedHeight(64);
  layout->addWidget(pnTop);
  layout->addWidget(radio, 1);
  layout->addWidget(pnBottom);
}

TRadioSelectorFrameH::TRadioSelectorFrameH(QWidget* parent)
    : TRadioSelectorFrameBase(parent, TCoding::ScaleH,
                              {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3 - нет ответа")}, 3) {
  // The two panels share the spare width with stretch 1 each, on either side of the group, which
  // keeps its own size.
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(4);
  layout->addWidget(pnTop, 1);
  layout->addWidget(radio);
  layout->addWidget(pnBottom, 1);
}
