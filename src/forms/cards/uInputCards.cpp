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

namespace {

using TMaker = std::function<std::unique_ptr<TSetParamsForm>(QWidget*)>;

template <class TCard>
TMaker Make() {
  return [](QWidget* parent) { return std::unique_ptr<TSetParamsForm>(new TCard(parent)); };
}

const std::vector<std::pair<QString, TMaker>>& Dispatch() {
  static const std::vector<std::pair<QString, TMaker>> table{
      {"id1_1st", Make<TStudent1CardForm>()},     {"id2_2st", Make<TStudent2CardForm>()},
      {"id3_3st", Make<TStudent3CardForm>()},     {"sd_1st", Make<TStudent1SDCardForm>()},
      {"id1_parents", Make<TParentAnketForm>()},  {"id2_parents", Make<TParent2AnketForm>()},
      {"id3_parents", Make<TParent3AnketForm>()}, {"sd_parents", Make<TParentAnketSDForm>()},
      {"id2_2st_a", Make<TAnkStudent2Form>()},    {"id3_3st_a", Make<TAnkStudent3Form>()},
      {"id1_selfy", Make<TSelfyStudentForm>()},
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
