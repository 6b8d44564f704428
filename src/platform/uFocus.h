#pragma once

class QWidget;

// Gives the window's keyboard focus to the first control of Area that takes
// the focus by Tab (Area itself when it has none), unless it already lies
// on a shown control of Area.  A part of a window that is hidden keeps the
// window's focus otherwise (when the window is not active, or nothing else
// takes it), and the keys typed go on reaching a control nobody sees.
void FocusShownArea(QWidget* Area);
