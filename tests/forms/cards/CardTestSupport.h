#pragma once
#include <QString>
#include <QStringList>
#include <map>
#include <memory>

#include "forms/wSetObjParamsForm.h"

// What the shipped class-definition documents say about the indicators of one
// input card: their names in document order, types, reference books and ranges.
struct TCardIndicators {
  struct TIndicator {
    QString Type;
    bool HasRange = false;
    int Min = 0;
    int Max = 0;
  };
  QStringList Names;
  std::map<QString, TIndicator> ByName;
  std::map<QString, QStringList> Books;  // book name -> item captions in code order
  std::map<QString, QList<int>> BookCodes;
};

// The document and name prefixes each card key takes its indicators from.
TCardIndicators ShippedIndicatorsOf(const QString& cardKey);
// The class-definition document (resource bytes) a card key belongs to.
QByteArray ClassDocumentOf(const QString& cardKey);

// A created and initialised card.
std::unique_ptr<TSetParamsForm> InitializedCard(const QString& key);

// The answer control kinds a test tells apart.
enum class TControlKind { None, Radio, Check, Number, Scale };
TControlKind KindOf(TSetParamsForm& card, const QString& indicator);
