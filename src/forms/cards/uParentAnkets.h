#pragma once
#include "forms/uCardQuestions.h"

// The parent questionnaires of the final diagnostics of grades 1 to 3.
TCardTable ParentAnketQuestions();
TCardTable Parent2AnketQuestions();
TCardTable Parent3AnketQuestions();
