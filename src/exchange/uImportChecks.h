#pragma once
#include <QString>
#include <QStringList>

#include "exchange_formats/uExchangeFormats.h"

class TDObject;
class TTALVEXDB;

// What a loaded package must satisfy before any of it is stored.

// The package with every object, value and relation taken once: a repeated
// one keeps the place of its first and the contents of its last occurrence.
TFormDataPackage TakeOnce(TFormDataPackage package);

// Object items whose names cannot be taken: empty, or the name of an object
// of another class (deleted ones included; a deleted object of the item's
// own class comes back to life), and every item with a name or value that
// windows-1251 cannot hold; relations whose ends are empty or objects of
// other classes than the relation joins.  One line per item, for the operator.
QStringList UnsoundNames(TTALVEXDB& store, const TFormDataPackage& package);

// Whether the indicator takes the number: a code of its book, a set of such
// codes written as digits, or a number within its range condition.
bool IndicatorAllows(const TDObject& indicator, double value);
