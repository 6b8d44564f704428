/*
 * Makes the start-diagnostics parent card from the "sd_parents" row and returns it to its first
 * question each time it is shown.
 */
#include "forms/cards/wParentAnketSDForm.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

// TInputCard keeps only a pointer to this row, so the row must outlive the form.
TParentAnketSDForm::TParentAnketSDForm(QWidget* parent) : TInputCard(*InputCardRowOf(u"sd_parents"_s), parent) {}

void TParentAnketSDForm::ScrollToTop() { sbMain->verticalScrollBar()->setValue(0); }

void TParentAnketSDForm::showEvent(QShowEvent* event) {
  TInputCard::showEvent(event);
  ScrollToTop();
  // once more after the show has been laid out
  QTimer::singleShot(0, this, [this] { ScrollToTop(); });
}
