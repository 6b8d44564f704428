#pragma once
#include "forms/uCardQuestions.h"

// The pupil questionnaires of grades 2 and 3 and the self-assessment blank.
TCardTable AnkStudent2Questions();
TCardTable AnkStudent3Questions();
TCardTable SelfyStudentQuestions();
