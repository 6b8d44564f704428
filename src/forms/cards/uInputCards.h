#pragma once
#include <QString>
#include <QStringList>
#include <memory>

class QWidget;
class TSetParamsForm;

// The input card for a form item's "inputform" key, or none for a key that
// names no card.  The card is not yet initialised.
std::unique_ptr<TSetParamsForm> CreateInputCard(const QString& key, QWidget* parent = nullptr);
// The keys that name a card, in the order of the card family.
QStringList InputCardKeys();
