#pragma once
#include <QStringList>

#include "forms/uCardQuestions.h"

// Questions the parent questionnaires of the final and the start diagnostics
// share: their item lists and the rows that look alike on every card.
namespace parents {

QStringList Education();  // codes 0..3
QStringList Children();   // codes 0..2
QStringList Family();     // who lives with the child, ticked or not
QStringList TimeHomework();
QStringList MoodReversed();    // "С удовольствием" first: the codes run backwards
QStringList CopingReversed();  // "Легко" first
QStringList Frequency();
QStringList Likes();
QStringList Dislikes();
QStringList YesNoHard();
QStringList Reasons();       // ten reasons for difficulties, the last "Другое"
QStringList Activities();    // seventeen activities out of school
QStringList Satisfaction();  // the scale: codes 0..3
QStringList SatisfiedWith();
QStringList Helpers();  // who helps with homework, seven
QStringList Relation();
QStringList RelationReversed();  // "Хорошие" first
QStringList Respondent();
QStringList Age();
QStringList Change();

// Questions 3) to 18), alike on the questionnaires of grades 1 to 3;
// visits lists the places of question 16).
void AppendMiddle(TCardTable& table, const QStringList& visits);
// Questions 22) to 24), the last of the grade 2 and grade 3 questionnaires.
void AppendClosing(TCardTable& table);

}  // namespace parents
