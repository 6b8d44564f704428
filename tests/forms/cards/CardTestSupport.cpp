/*
 * Provides helpers for the card tests. They map each card key to the embedded class-definition
 * document and the indicator name prefixes it draws from, and read from that document what the
 * card's indicators should be: their names, types, ranges and reference books. They also create
 * initialised cards and classify the control bound to an indicator. SourceOf holds the one table
 * that both document helpers read, so any new card key needs an entry there.
 */
#include "CardTestSupport.h"

#include <QCheckBox>

#include "forms/cards/uInputCards.h"
#include "forms/wCardControls.h"
#include "forms/wRadioSelectorFrame.h"
#include "platform/uResources.h"
#include "platform/uXml.h"

namespace {

struct TSource {
  QString Document;
  QStringList Prefixes;
};

// The map is built once. at() throws std::out_of_range for a key that is not listed, so a misspelt
// card key fails loudly. The sd_ keys read two prefixes from one document.
TSource SourceOf(const QString& key) {
  static const std::map<QString, TSource> sources{
      {"id1_1st", {"RC_FORMS_ID1_CLASSES_ID1_XML", {"ind_talvo_7."}}},
      {"id2_2st", {"RC_FORMS_ID2_CLASSES_ID2_XML", {"ind_talvo_7."}}},
      {"id3_3st", {"RC_FORMS_ID3_CLASSES_ID3_XML", {"ind_talvo_7."}}},
      {"sd_1st", {"RC_FORMS_SD1_CLASSES_SD1_XML", {"ind_talvo_7.", "ind_sd_talvo_7."}}},
      {"id1_parents", {"RC_FORMS_ID1_CLASSES_ID1_XML", {"ind_talvo_8."}}},
      {"id2_parents", {"RC_FORMS_ID2_CLASSES_ID2_XML", {"ind_talvo_8."}}},
      {"id3_parents", {"RC_FORMS_ID3_CLASSES_ID3_XML", {"ind_talvo_8."}}},
      {"sd_parents", {"RC_FORMS_SD1_CLASSES_SD1_XML", {"ind_talvo_8.", "ind_sd_talvo_8."}}},
      {"id2_2st_a", {"RC_FORMS_ID2_CLASSES_ID2_XML", {"ind_talvo_11."}}},
      {"id3_3st_a", {"RC_FORMS_ID3_CLASSES_ID3_XML", {"ind_talvo_11."}}},
      {"id1_selfy", {"RC_FORMS_ID1_CLASSES_ID1_XML", {"ind_talvo_6."}}},
  };
  return sources.at(key);
}

}  // namespace

QByteArray ClassDocumentOf(const QString& cardKey) { return LoadTextResource(SourceOf(cardKey).Document); }

TCardIndicators ShippedIndicatorsOf(const QString& cardKey) {
  const TSource source = SourceOf(cardKey);
  // The whole document is parsed on each call, and nothing is cached between calls.
  const auto document = TXmlDocument::Parse(LoadTextResource(source.Document));
  const TXmlElement root = document->Root();
  TCardIndicators result;
  // The prefix is the outer loop, so Names lists every indicator of the first prefix before any of
  // the second, in document order within each prefix.
  for (const QString& prefix : source.Prefixes)
    for (const TXmlElement& section : root.Children("indicators"))
      for (const TXmlElement& item : section.Children("item")) {
        const QString name = item.Attribute("name");
        if (!name.startsWith(prefix)) continue;
        result.Names << name;
        // operator[] creates the entry on first sight. A name listed twice appears twice in Names
        // but keeps a single entry, with the type from its last listing.
        result.ByName[name].Type = item.Attribute("type");
      }
  for (const TXmlElement& section : root.Children("conditions"))
    for (const TXmlElement& item : section.Children("item")) {
      // Only conditions for indicators already collected are taken. toInt gives 0 for a missing or
      // non-numeric min or max.
      const auto it = result.ByName.find(item.Attribute("indicator"));
      if (it == result.ByName.end()) continue;
      it->second.HasRange = true;
      it->second.Min = item.Attribute("min").toInt();
      it->second.Max = item.Attribute("max").toInt();
    }
  for (const TXmlElement& section : root.Children("rb-codes"))
    for (const TXmlElement& book : section.Children("code")) {
      // items in code order
      std::map<int, QString> items;
      for (const TXmlElement& item : book.Children("item"))
        items[item.Attribute("code").toInt()] = item.Attribute("caption");
      QStringList captions;
      QList<int> codes;
      for (const auto& [code, caption] : items) {
        codes << code;
        captions << caption;
      }
      // Books and BookCodes are parallel lists for one book. A later book of the same name
      // replaces an earlier one.
      result.Books[book.Attribute("name")] = captions;
      result.BookCodes[book.Attribute("name")] = codes;
    }
  return result;
}

std::unique_ptr<TSetParamsForm> InitializedCard(const QString& key) {
  auto card = CreateInputCard(key);
  // CreateInputCard can return nothing for a key. Initialize is only called on a real card, and
  // the null is passed on to the caller.
  if (card) card->Initialize();
  return card;
}

TControlKind KindOf(TSetParamsForm& card, const QString& indicator) {
  QWidget* control = card.Control(indicator);
  if (!control) return TControlKind::None;
  // The scale frame is tested before the radio group, so a control that matches both counts as a
  // scale.
  if (dynamic_cast<TRadioSelectorFrameBase*>(control)) return TControlKind::Scale;
  if (dynamic_cast<TRadioGroup*>(control)) return TControlKind::Radio;
  if (dynamic_cast<QCheckBox*>(control)) return TControlKind::Check;
  if (dynamic_cast<TNumberField*>(control)) return TControlKind::Number;
  return TControlKind::None;
}
