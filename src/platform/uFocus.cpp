/*
 * Moves keyboard focus into a shown part of a window by walking the window's Tab focus chain.
 */
#include "platform/uFocus.h"

#include <QWidget>

namespace {
bool TakesFocus(const QWidget* w) {
  return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}
}  // namespace

void FocusShownArea(QWidget* Area) {
  if (!Area || !Area->isVisible()) return;
  QWidget* focus = Area->window()->focusWidget();
  if (focus && focus->isVisible() && (focus == Area || Area->isAncestorOf(focus))) return;
  // The chain is circular, so the walk ends on coming back to Area or on reaching null.
  for (QWidget* w = Area->nextInFocusChain(); w && w != Area; w = w->nextInFocusChain())
    if (Area->isAncestorOf(w) && TakesFocus(w)) {
      w->setFocus(Qt::OtherFocusReason);
      return;
    }
  Area->setFocus(Qt::OtherFocusReason);
}
