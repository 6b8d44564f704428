#pragma once
#include "forms/uCardQuestions.h"

// The first-grader card of the start diagnostics.
TCardTable Student1SDCardQuestions();
