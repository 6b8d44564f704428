/*
 * Holds the table of input cards, built once on first use. MakeRows gives each card key its
 * caption, a function that builds its questions, its check-box limits and its fit. InputCardRows
 * keeps the table in a function-local static, and InputCardRowOf searches it linearly by key. The
 * pointers it returns point into that static vector, which is never changed afterwards.
 */
#include "forms/cards/uInputCardRows.h"

#include "forms/cards/uParentAnketSD.h"
#include "forms/cards/uParentAnkets.h"
#include "forms/cards/uPupilCards.h"
#include "forms/cards/uPupilQuestionnaires.h"
#include "forms/cards/uStudent1SDCard.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Each limit's box count matches the length of its list: chkQ13 has 10 boxes for the ten Reasons()
// items, chkQ18 has 7 for the seven Helpers() items, and chkQ15 has 12 for the twelve
// start-diagnostics reasons. The numbers 3 and 2 are the caps the question captions state.
std::vector<TInputCardRow> MakeRows() {
  using TKind = TCheckLimit::TKind;
  const QString parents = u"Форма \"Анкета родителей\""_s;
  return {
      {u"id1_1st"_s, u"Форма \"Карта первоклассника\""_s, Student1CardQuestions, {}, TCardFit::Content},
      {u"id2_2st"_s, u"Форма \"Карта учащегося 2-го класса\""_s, Student2CardQuestions, {}, TCardFit::Content},
      {u"id3_3st"_s, u"Форма \"Карта учащегося 3-го класса\""_s, Student3CardQuestions, {}, TCardFit::Content},
      {u"sd_1st"_s, u"Форма \"Карта первоклассника\""_s, Student1SDCardQuestions, {}, TCardFit::Content},
      // at most three reasons and two helpers: at the limit the other boxes are disabled
      {u"id1_parents"_s,
       parents,
       ParentAnketQuestions,
       {{TKind::DisableOthers, card::BoxNames(u"chkQ13"_s, 10), 3, {}, {}},
        {TKind::DisableOthers, card::BoxNames(u"chkQ18"_s, 7), 2, {}, {}}},
       TCardFit::Content},
      {u"id2_parents"_s, parents, Parent2AnketQuestions, {}, TCardFit::Content},
      {u"id3_parents"_s, parents, Parent3AnketQuestions, {}, TCardFit::Content},
      // a fourth reason or a third helper is refused with a message
      {u"sd_parents"_s,
       parents,
       ParentAnketSDQuestions,
       {{TKind::Refuse, card::BoxNames(u"chkQ15"_s, 12), 3,
         u"Данный вопрос подразумевает не более 3-х вариантов ответа"_s, u"Внимание!"_s},
        {TKind::Refuse, card::BoxNames(u"chkQ18"_s, 7), 2, u"Возможно не более 2-х ответов"_s, u"Внимание"_s}},
       TCardFit::Content},
      {u"id2_2st_a"_s, u"Анкета учащегося 2-го класса"_s, AnkStudent2Questions, {}, TCardFit::ScreenTall},
      {u"id3_3st_a"_s, u"Анкета учащегося 3-го класса"_s, AnkStudent3Questions, {}, TCardFit::ScreenTall},
      {u"id1_selfy"_s, u"Бланк \"Самооценка\""_s, SelfyStudentQuestions, {}, TCardFit::ScaleRow},
  };
}

}  // namespace

const std::vector<TInputCardRow>& InputCardRows() {
  // Initialised on the first call only; C++ makes this initialisation thread-safe, and the
  // returned reference lives for the whole program.
  static const std::vector<TInputCardRow> rows = MakeRows();
  return rows;
}

// A linear scan: the first row with an equal key wins, and an unknown key gives nullptr.
const TInputCardRow* InputCardRowOf(const QString& key) {
  for (const TInputCardRow& row : InputCardRows())
    if (row.Key == key) return &row;
  return nullptr;
}
