#include "forms/cards/uInputCards.h"

#include <functional>
#include <utility>
#include <vector>

#include "forms/cards/wAnkStudent2Form.h"
#include "forms/cards/wAnkStudent3Form.h"
#include "forms/cards/wParent2AnketForm.h"
#include "forms/cards/wParent3AnketForm.h"
#include "forms/cards/wParentAnketForm.h"
#include "forms/cards/wParentAnketSDForm.h"
#include "forms/cards/wSelfyStudentForm.h"
#include "forms/cards/wStudent1CardForm.h"
#include "forms/cards/wStudent1SDCardForm.h"
#include "forms/cards/wStudent2CardForm.h"
#include "forms/cards/wStudent3CardForm.h"

using namespace Qt::Literals::StringLiterals;

namespace {

using TMaker = std::function<std::unique_ptr<TSetParamsForm>(QWidget*)>;

template <class TCard>
TMaker Make() {
  return [](QWidget* parent) { return std::unique_ptr<TSetParamsForm>(new TCard(parent)); };
}

const std::vector<std::pair<QString, TMaker>>& Dispatch() {
  static const std::vector<std::pair<QString, TMaker>> table{
      {u"id1_1st"_s, Make<TStudent1CardForm>()},     {u"id2_2st"_s, Make<TStudent2CardForm>()},
      {u"id3_3st"_s, Make<TStudent3CardForm>()},     {u"sd_1st"_s, Make<TStudent1SDCardForm>()},
      {u"id1_parents"_s, Make<TParentAnketForm>()},  {u"id2_parents"_s, Make<TParent2AnketForm>()},
      {u"id3_parents"_s, Make<TParent3AnketForm>()}, {u"sd_parents"_s, Make<TParentAnketSDForm>()},
      {u"id2_2st_a"_s, Make<TAnkStudent2Form>()},    {u"id3_3st_a"_s, Make<TAnkStudent3Form>()},
      {u"id1_selfy"_s, Make<TSelfyStudentForm>()},
  };
  return table;
}

}  // namespace

std::unique_ptr<TSetParamsForm> CreateInputCard(const QString& key, QWidget* parent) {
  for (const auto& [name, make] : Dispatch())
    if (name == key) return make(parent);
  return nullptr;
}

QStringList InputCardKeys() {
  QStringList keys;
  for (const auto& entry : Dispatch()) keys << entry.first;
  return keys;
}
