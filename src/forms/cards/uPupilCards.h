#pragma once
#include "forms/uCardQuestions.h"

// The pupil cards of grades 1 to 3, filled by the teacher.
TCardTable Student1CardQuestions();
TCardTable Student2CardQuestions();
TCardTable Student3CardQuestions();
