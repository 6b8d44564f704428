#pragma once

class TSetParamsForm;

// The pupil questionnaires stand as tall as the screen allows (less 100
// pixels); their scales scroll inside.
void FitPupilQuestionnaire(TSetParamsForm* card);
