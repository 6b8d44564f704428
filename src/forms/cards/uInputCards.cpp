/*
 * Turns a card key into a card widget; the row table decides whether the key names a card at all.
 */
#include "forms/cards/uInputCards.h"

#include "forms/cards/uInputCardRows.h"
#include "forms/cards/wInputCard.h"
#include "forms/cards/wParentAnketSDForm.h"

using namespace Qt::Literals::StringLiterals;

std::unique_ptr<TSetParamsForm> CreateInputCard(const QString& key, QWidget* parent) {
  const TInputCardRow* row = InputCardRowOf(key);
  // The row check comes first, so "sd_parents" reaches its own class only because it also has a
  // row.
  if (!row) return nullptr;
  // the cards with behaviour of their own beyond their row
  if (key == u"sd_parents"_s) return std::make_unique<TParentAnketSDForm>(parent);
  return std::make_unique<TInputCard>(*row, parent);
}

QStringList InputCardKeys() {
  QStringList keys;
  for (const TInputCardRow& row : InputCardRows()) keys << row.Key;
  return keys;
}
