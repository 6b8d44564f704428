#pragma once
#include "exchange/uFormsExchange.h"

class TViewFormFrame;

// The package source of a form view: brings the view up to its class and
// period (also when it is not on screen) and encodes its data package.
// Throws when the view has no package.
TPackageSource ViewPackageSource(TViewFormFrame* view);
