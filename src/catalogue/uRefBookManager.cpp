/*
 * Holds reference books, which are named sets of items keyed by integer code, each item with a
 * display order and a caption. TRBManager owns the books by name and fills them from rb-codes XML
 * sections. TRBook answers lookups by code or by caption and lists its items by Order.
 */
#include "catalogue/uRefBookManager.h"

#include <algorithm>

#include "catalogue/uStringRoutines.h"
#include "platform/uXml.h"

TRBItem* TRBook::ItemByCode(int code) const {
  const auto it = Items.find(code);
  return it == Items.end() ? nullptr : it->second.get();
}

std::vector<TRBItem*> TRBook::SortedItems() const {
  std::vector<TRBItem*> sorted;
  sorted.reserve(Items.size());
  for (const auto& [code, item] : Items) sorted.push_back(item.get());
  // The sort is stable, so items with equal Order keep the order in which Items yields them.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const TRBItem* a, const TRBItem* b) { return a->Order < b->Order; });
  return sorted;
}

// Captions are appended in Order; when items is given, the pointers are appended in the same order
// so they line up with the captions this call adds.
void TRBook::FillTexts(QStringList& texts, std::vector<TRBItem*>* items) const {
  for (TRBItem* item : SortedItems()) {
    texts << item->Caption;
    if (items) items->push_back(item);
  }
}

std::optional<int> TRBook::ResolveCode(const QString& text) const {
  bool isNumber = false;
  const int number = text.toInt(&isNumber, 10);
  // Text that parses as a number is checked only as a code: "7" with no item 7 gives nullopt even
  // if some caption reads 7.
  if (isNumber) return ItemByCode(number) ? std::optional<int>(number) : std::nullopt;
  const QString wanted = LowerCaseRu(text);
  // Otherwise the first caption that equals the text, ignoring the case of Cyrillic and Latin
  // letters, gives its code.
  for (const auto& [code, item] : Items)
    if (LowerCaseRu(item->Caption) == wanted) return code;
  return std::nullopt;
}

TRBItem* TRBook::AddItem(int code, int order, const QString& caption) {
  auto item = std::make_unique<TRBItem>();
  item->Code = code;
  item->Order = order;
  item->Caption = caption;
  // The item stays on the heap, so added remains valid after the unique_ptr moves into the map.
  TRBItem* added = item.get();
  Items[code] = std::move(item);  // a repeated code replaces the earlier item
  return added;
}

TRBook* TRBManager::GetOrCreateBook(const QString& name, const QString& caption) {
  // operator[] inserts an empty slot for a new name; the caption given by the first caller is kept
  // for good.
  auto& slot = Books[name];
  if (!slot) {
    slot = std::make_unique<TRBook>();
    slot->Manager = this;
    slot->Name = name;
    slot->Caption = caption;
  }
  return slot.get();
}

TRBook* TRBManager::FindBook(const QString& name) const {
  const auto it = Books.find(name);
  return it == Books.end() ? nullptr : it->second.get();
}

void TRBManager::LoadRbCodes(const TXmlElement& root) {
  for (const TXmlElement& section : root.Children("rb-codes")) {
    for (const TXmlElement& code : section.Children("code")) {
      TRBook* book = GetOrCreateBook(code.Attribute("name"), code.Attribute("caption"));
      // Every child of a code element becomes an item; attributes that are missing or are not
      // numbers give code or order 0.
      for (const TXmlElement& item : code.Children())
        book->AddItem(item.Attribute("code").toInt(), item.Attribute("order").toInt(), item.Attribute("caption"));
    }
  }
}
