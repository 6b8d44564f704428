#pragma once
#include "forms/uCardQuestions.h"

// The pupil cards of grades 1 to 3, filled by the teacher.
TCardTable Student1CardQuestions();
TCardTable Student2CardQuestions();
TCardTable Student3CardQuestions();
// Questions 1) to 4) of every pupil card: weight, height, physical education
// group and health group.
TCardTable PupilBodyQuestions();
