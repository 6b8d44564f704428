/*
 * Sets the 1004 by 600 default size of the no-op form view base.
 */
#include "forms/wViewFormFrame.h"

TViewFormFrame::TViewFormFrame(QWidget* Parent) : QWidget(Parent) { resize(1004, 600); }

TViewFormFrame::~TViewFormFrame() = default;
