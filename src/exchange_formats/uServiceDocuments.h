#pragma once
#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

#include "exchange_formats/uExchangeFormats.h"

// The documents the central service answers with (windows-1251 XML with a
// document element "root"): read by the program's request client, written
// by the demo service.

// Reading them.  The first two raise EXmlError for a body that is not XML;
// the others treat such a body as one without a document element.
bool ReadOkAnswer(const QByteArray& body);       // "checkversion", "trylogin": top-level "root" is exactly "OK"
bool ReadServiceAnswer(const QByteArray& body);  // "checkservice": a top-level "root"
std::optional<TServiceItem> ReadSchoolInfo(const QByteArray& body);  // first "item" of "root"
TServiceList<TServiceItem> ReadServiceItems(const QByteArray& body);
TServiceList<TCLSItem> ReadClassesList(const QByteArray& body);
TServiceList<TTSDItem> ReadPupilsList(const QByteArray& body);
TServiceList<TFormState> ReadFormStates(const QByteArray& body);

// Writing them.  The whole answer document for a text ("OK", "DENIED", a
// reason), for items (name, optional class, name/value attributes) and for
// form states (only loaded forms are listed).
QByteArray ServiceTextAnswer(const QString& text);
QByteArray ServiceItemsAnswer(const std::vector<TServiceItem>& items);
QByteArray FormStatesAnswer(const std::vector<TFormState>& states);
