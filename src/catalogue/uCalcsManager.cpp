/*
 * Loads, from XML whose document element is "root", the rules for derived values: a formula per
 * indicator, score tables per indicator and test variant, and lists of member indicators per
 * summary, plus allowed numeric ranges per indicator. Each LoadFromXml merges into maps already
 * filled, and the lookup methods answer with an empty string or null when a key is absent.
 * TConditionMinMax checks, clamps and prints a range; numbers are read and written with a decimal
 * comma.
 */
#include "catalogue/uCalcsManager.h"

#include "platform/uXml.h"

using namespace Qt::Literals::StringLiterals;

namespace {
// Both loaders silently ignore a null element or one not named "root".
bool IsRoot(const TXmlElement& root) { return root && root.Name() == QLatin1String("root"); }

// Accepts a decimal comma, so " 2,5 " gives 2.5. Text that does not parse gives 0.
double Number(const QString& text) { return text.trimmed().replace(u',', u'.').toDouble(); }
}  // namespace

// The 'g' format with 15 significant digits drops trailing zeros: 10.0 gives "10" and 2.5 gives
// "2,5".
QString ShortNumberText(double value) { return QString::number(value, u'g', 15).replace(u'.', u','); }

// An answer with no entry gets Default, which may be empty.
QString TScoreValues::ScoreTextOf(const QString& answer) const {
  const auto it = Scores.find(answer);
  return it == Scores.end() ? Default : it->second;
}

// "3" gives 3, while "2,5", "" or a Default that is not a whole number gives 0.
int TScoreValues::ScoreOf(const QString& answer) const {
  bool ok = false;
  const int score = ScoreTextOf(answer).toInt(&ok, 10);
  return ok ? score : 0;
}

TScoreValues* TScoreItem::TableOf(int variant) const {
  const auto it = Tables.find(variant);
  return it == Tables.end() ? nullptr : it->second.get();
}

// operator[] inserts an empty slot for a new variant, which is then filled. Later calls for the
// same variant return the same table.
TScoreValues* TScoreItem::GetOrCreateTable(int variant) {
  auto& slot = Tables[variant];
  if (!slot) slot = std::make_unique<TScoreValues>();
  return slot.get();
}

// A second load merges. Formulas and per-answer scores are overwritten by key, but answers already
// loaded stay. A variant's Default is replaced. A score item keeps the VariantIndicator of its
// first load. Depends lists are replaced whole.
void TCalcsManager::LoadFromXml(const TXmlElement& root) {
  if (!IsRoot(root)) return;
  for (const TXmlElement& item : root.FirstChild("calcs").Children("item"))
    Formulas[item.Attribute("indicator")] = item.Attribute("value");

  for (const TXmlElement& indicator : root.FirstChild("scorevalues").Children("indicator")) {
    auto& slot = ScoreItems[indicator.Attribute("name")];
    if (!slot) {
      slot = std::make_unique<TScoreItem>();
      slot->VariantIndicator = indicator.Attribute("variant");
    }
    for (const TXmlElement& variant : indicator.Children("variant")) {
      // A variant value that is not an integer becomes variant 0.
      TScoreValues* table = slot->GetOrCreateTable(variant.Attribute("value").toInt());
      table->Default = variant.Attribute("default");
      for (const TXmlElement& it : variant.Children("it")) table->Scores[it.Attribute("value")] = it.Attribute("score");
    }
  }

  for (const TXmlElement& item : root.FirstChild("depends").Children("item")) {
    QStringList& members = Depends[item.Attribute("name")];
    // Cleared, so a summary named twice ends with the last list, not a concatenation.
    members.clear();
    for (const TXmlElement& member : item.Children("item")) members << member.Attribute("name");
  }
}

QString TCalcsManager::FormulaOf(const QString& indicator) const {
  const auto it = Formulas.find(indicator);
  return it == Formulas.end() ? QString() : it->second;
}

TScoreItem* TCalcsManager::ScoreItemOf(const QString& indicator) const {
  const auto it = ScoreItems.find(indicator);
  return it == ScoreItems.end() ? nullptr : it->second.get();
}

const QStringList* TCalcsManager::DependsOf(const QString& summary) const {
  const auto it = Depends.find(summary);
  return it == Depends.end() ? nullptr : &it->second;
}

// The scan follows ascending summary names, so if an indicator belongs to several summaries the
// alphabetically first one wins. No match gives an empty string.
QString TCalcsManager::DependentOf(const QString& indicator) const {
  for (const auto& [summary, members] : Depends)
    if (members.contains(indicator)) return summary;
  return {};
}

// Open bounds are exclusive. In (10 ; 100), 10 fails and 10.5 passes; in [10 ; 100], 10 passes.
bool TConditionMinMax::Test(double x) const {
  const bool aboveMin = OpenMin ? x > Min : x >= Min;
  const bool belowMax = OpenMax ? x < Max : x <= Max;
  return aboveMin && belowMax;
}

// Clamps into the range. In [0 ; 366], −5 gives 0 and 400 gives 366. In (10 ; 100), 5 gives 11 and
// 150 gives 89.
double TConditionMinMax::Fit(double x) const {
  if (Test(x)) return x;
  if (x <= Min) return OpenMin ? Min + 1 : Min;
  if (x < Max) return x;
  if (!OpenMax) return Max;
  // Values above an open maximum are pulled eleven below it; in a range too
  // narrow for that, to one below it, so the result is always allowed.
  return Test(Max - 11) ? Max - 11 : Max - 1;
}

// Open bounds print with round brackets and closed ones with square brackets, e.g. [0 ; 2,5].
QString TConditionMinMax::Text() const {
  return QString(OpenMin ? u"("_s : u"["_s) + ShortNumberText(Min) + u" ; "_s + ShortNumberText(Max) +
         (OpenMax ? u")"_s : u"]"_s);
}

// A flag counts as open only when its text is exactly "1". A missing min or max reads as 0. A
// repeated indicator replaces its earlier condition, which is destroyed, so pointers obtained for
// it no longer hold.
void TConditionManager::LoadFromXml(const TXmlElement& root) {
  if (!IsRoot(root)) return;
  for (const TXmlElement& item : root.FirstChild("conditions").Children("item")) {
    auto condition = std::make_unique<TConditionMinMax>();
    condition->Min = Number(item.Attribute("min"));
    condition->Max = Number(item.Attribute("max"));
    condition->OpenMin = item.Attribute("open_min") == QLatin1String("1");
    condition->OpenMax = item.Attribute("open_max") == QLatin1String("1");
    Conditions[item.Attribute("indicator")] = std::move(condition);
  }
}

TCondition* TConditionManager::ConditionOf(const QString& indicator) const {
  const auto it = Conditions.find(indicator);
  return it == Conditions.end() ? nullptr : it->second.get();
}

QString OutOfRangeMessage(const TCondition& condition) {
  return QStringLiteral("Значение выходит за пределы допустимого диапазона.\n\r") + condition.Text();
}
