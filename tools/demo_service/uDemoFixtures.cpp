/*
 * Reads service.xml from the fixture folder into the accepted client versions and the schools with
 * their classes and pupils, and looks schools and classes up by name. Each school, class and pupil
 * keeps its name attribute and its child attribute elements as name/value pairs, in document
 * order.
 */
#include "uDemoFixtures.h"

#include <QDir>
#include <QFile>

#include "platform/uErrors.h"
#include "platform/uXml.h"

using namespace Qt::Literals::StringLiterals;

namespace {
void ReadAttributes(const TXmlElement& node, TDemoObject& object) {
  object.Name = node.Attribute("name");
  for (const TXmlElement& a : node.Children("attribute"))
    object.Attributes.emplace_back(a.Attribute("name"), a.Attribute("value"));
}

TDemoClass ReadClass(const TXmlElement& node) {
  TDemoClass cls;
  ReadAttributes(node, cls);
  for (const TXmlElement& p : node.Children("pupil")) {
    TDemoObject pupil;
    ReadAttributes(p, pupil);
    cls.Pupils.push_back(pupil);
  }
  return cls;
}
}  // namespace

// Linear search for the first school with that name, or null; the pointer stays valid while
// Schools is unchanged.
const TDemoSchool* TDemoFixtures::FindSchool(const QString& name) const {
  for (const TDemoSchool& s : Schools)
    if (s.Name == name) return &s;
  return nullptr;
}

// Class names are searched across all schools, so when two schools share a class name the first in
// document order wins.
const TDemoClass* TDemoFixtures::FindClass(const QString& name) const {
  for (const TDemoSchool& s : Schools)
    for (const TDemoClass& c : s.Classes)
      if (c.Name == name) return &c;
  return nullptr;
}

TDemoFixtures LoadDemoFixtures(const QString& folder) {
  QFile file(QDir(folder).filePath(QStringLiteral("service.xml")));
  if (!file.open(QIODevice::ReadOnly)) throw EAppError(u"cannot read "_s + file.fileName());
  const auto doc = TXmlDocument::Parse(file.readAll());
  const TXmlElement root = doc->Root();
  // A missing root element or one with another name throws EAppError.
  if (!root || root.Name() != QLatin1String("service"))
    throw EAppError("service.xml: the document element must be \"service\"");
  TDemoFixtures fixtures;
  for (const TXmlElement& v : root.Children("version")) fixtures.AcceptedVersions << v.Attribute("accepted");
  for (const TXmlElement& s : root.Children("school")) {
    TDemoSchool school;
    ReadAttributes(s, school);
    school.ClassName = s.Attribute("class");
    school.Password = s.Attribute("password");
    for (const TXmlElement& c : s.Children("class")) school.Classes.push_back(ReadClass(c));
    fixtures.Schools.push_back(school);
  }
  return fixtures;
}
