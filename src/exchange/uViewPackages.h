#pragma once
#include <functional>

#include "exchange/uFormsExchange.h"
#include "forms/uFormProgress.h"

class TViewFormFrame;

// The package source of a form view: brings the view up to its class and
// period (also when it is not on screen) and encodes its data package.
// Throws when the view has no package.
TPackageSource ViewPackageSource(TViewFormFrame* view);

// How far a form is filled in, counted when asked.
using TProgressSource = std::function<TFormProgress()>;
// The progress of a form view, brought up to its class and period first; a
// view that is no pupil form has nothing to check.
TProgressSource ViewProgressSource(TViewFormFrame* view);
