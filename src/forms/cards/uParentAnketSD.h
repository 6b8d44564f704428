#pragma once
#include "forms/uCardQuestions.h"

// The parent questionnaire of the start diagnostics.
TCardTable ParentAnketSDQuestions();
