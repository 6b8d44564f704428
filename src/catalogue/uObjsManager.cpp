/*
 * Keeps the meta-classes of a process and their objects in memory, and reaches storage only
 * through the five hooks: OnNewObject supplies an identifier, OnStoreObject writes,
 * OnLoadAttributes fills values, OnListObjects lists and OnDeleteObject removes. LoadMetaClasses
 * must run first, because loading indicators, display headers and initial objects skips any class
 * it cannot find. Each class owns its objects by identifier and indexes them by name without
 * owning them. The manager installs the shared ClassResolver on construction and clears it on
 * destruction.
 */
#include "catalogue/uObjsManager.h"

#include "catalogue/uStringRoutines.h"
#include "platform/uErrors.h"
#include "platform/uSystem.h"
#include "platform/uXml.h"

using namespace Qt::Literals::StringLiterals;

// ---- TDObject ---------------------------------------------------------------

TDObject::TDObject(TMClass* metaClass, int id, const QString& name)
    : TDRecord(&metaClass->Header), Id(id), Name(name), MetaClass(metaClass) {}

// Reloads every attribute through the class and then clears Modified.
void TDObject::ReloadFromStore() { MetaClass->ReloadObject(this); }

// Without the hook nothing is written, and the Modified flags stay set.
void TDObject::Store() {
  if (MetaClass->Manager->OnStoreObject) MetaClass->Manager->OnStoreObject(this);
}

QString TDObject::Text(const QString& attribute) const {
  const TDFLD* field = FieldByName(attribute);
  return field ? field->AsText() : QString();
}

// ---- TMClass ----------------------------------------------------------------

TMClass::TMClass(TObjsManager* manager, const QString& className) : Manager(manager), ClassName(className) {}

// An object already at this id is destroyed and replaced, and the name index is overwritten. That
// is why callers check FindById first.
TDObject* TMClass::Register(int id, const QString& name) {
  auto object = std::make_unique<TDObject>(this, id, name);
  TDObject* added = object.get();
  ById[id] = std::move(object);
  ByName[name] = added;
  return added;
}

// Identifiers of 0 or below mean no row and give null. An existing object is returned by id even
// if its name differs.
TDObject* TMClass::GetOrCreate(int id, const QString& name) {
  if (id <= 0) return nullptr;
  if (TDObject* existing = FindById(id)) return existing;
  return Register(id, name);
}

TDObject* TMClass::FindById(int id) const {
  const auto it = ById.find(id);
  return it == ById.end() ? nullptr : it->second.get();
}

TDObject* TMClass::FindByName(const QString& name) const {
  const auto it = ByName.find(name);
  return it == ByName.end() ? nullptr : it->second;
}

// An empty name gets a fresh GUID name. A missing hook or an id of 0 or below creates nothing.
TDObject* TMClass::NewObject(const QString& name) {
  const QString objectName = name.isEmpty() ? TObjsManager::NewGuidName() : name;
  if (!Manager->OnNewObject) return nullptr;
  const int id = Manager->OnNewObject(this, objectName);
  if (id <= 0) return nullptr;
  if (TDObject* existing = FindById(id)) return existing;  // a revived object we already hold
  return Register(id, objectName);
}

// The name entry must be erased first: erasing by id destroys the object, and the pointer is
// dangling afterwards.
void TMClass::DeleteObject(TDObject* object) {
  if (!object) return;
  if (Manager->OnDeleteObject) Manager->OnDeleteObject(object);
  ByName.erase(object->Name);
  ById.erase(object->Id);
}

// Ownership is moved out before the erase so the object survives. The name entry is removed only
// if it still points to this object, since a newer object may have taken the name.
void TMClass::Unregister(int id) {
  const auto it = ById.find(id);
  if (it == ById.end()) return;
  std::unique_ptr<TDObject> object = std::move(it->second);
  ById.erase(it);
  if (const auto named = ByName.find(object->Name); named != ByName.end() && named->second == object.get())
    ByName.erase(named);
  object->Id = 0;
  Unregistered.push_back(std::move(object));
}

void TMClass::ListObjects() {
  if (Manager->OnListObjects) Manager->OnListObjects(this);
}

// Identifiers go to the hook in ascending order, together with the requested attribute names.
void TMClass::LoadAttributes(const QStringList& names) {
  if (!Manager->OnLoadAttributes) return;
  std::vector<int> ids;
  ids.reserve(ById.size());
  for (const auto& [id, object] : ById) ids.push_back(id);
  Manager->OnLoadAttributes(this, ids, names);
}

void TMClass::LoadAllAttributes() {
  QStringList names;
  for (const auto& def : Header.Fields) names << def->Name;
  LoadAttributes(names);
}

// Only this object's id is reloaded, with every attribute. Modified is cleared even when no hook
// is set.
void TMClass::ReloadObject(TDObject* object) {
  if (!object) return;
  if (Manager->OnLoadAttributes) {
    QStringList names;
    for (const auto& def : Header.Fields) names << def->Name;
    Manager->OnLoadAttributes(this, {object->Id}, names);
  }
  object->SetModified(false);
}

// texts and objects line up index by index in identifier order. Both are emptied first.
void TMClass::FillTexts(const QString& attribute, QStringList& texts, std::vector<TDObject*>* objects) const {
  texts.clear();
  if (objects) objects->clear();
  for (const auto& [id, object] : ById) {
    texts << object->Text(attribute);
    if (objects) objects->push_back(object.get());
  }
}

std::vector<TDObject*> TMClass::Objects() const {
  std::vector<TDObject*> list;
  list.reserve(ById.size());
  for (const auto& [id, object] : ById) list.push_back(object.get());
  return list;
}

// Objects are destroyed, and every pointer to them becomes invalid. Those already moved aside by
// Unregister are kept.
void TMClass::Clear() {
  ByName.clear();
  ById.clear();
}

// Text that parses as an integer is looked up only as an id, so a name like "123" is never matched
// by name. Otherwise the exact name is tried, then a case-insensitive caption match, the first in
// id order.
std::optional<QString> TMClass::ResolveReference(const QString& text) const {
  bool isNumber = false;
  const int id = text.toInt(&isNumber, 10);
  if (isNumber) {
    const TDObject* object = FindById(id);
    return object ? std::optional<QString>(object->Name) : std::nullopt;
  }
  if (FindByName(text)) return text;
  const QString wanted = LowerCaseRu(text);
  for (const auto& [objectId, object] : ById)
    if (LowerCaseRu(object->Text(QStringLiteral("caption"))) == wanted) return object->Name;
  return std::nullopt;
}

// An unknown name gives nullopt. A class with no caption attribute gives " - ".
std::optional<QString> TMClass::ObjectCaption(const QString& name) const {
  const TDObject* object = FindByName(name);
  if (!object) return std::nullopt;
  const TDFLD* caption = object->FieldByName(QStringLiteral("caption"));
  return caption ? caption->AsText() : QStringLiteral(" - ");
}

// ---- TObjsManager -----------------------------------------------------------

TObjsManager::TObjsManager() {
  // The resolver is process-wide: the last manager constructed installs its own, and destroying
  // any manager clears it.
  TDRecordHeader::ClassResolver = [this](const QString& name) -> IRefClass* { return FindClass(name); };
}

TObjsManager::~TObjsManager() { TDRecordHeader::ClassResolver = nullptr; }

// The first definition of a class name across all sections wins, and later ones are skipped with
// their attributes. A maxlength that is not an integer becomes 0.
void TObjsManager::LoadMetaClasses(const TXmlElement& root) {
  for (const TXmlElement& section : root.Children("meta-classes")) {
    for (const TXmlElement& item : section.Children("item")) {
      const QString className = item.Attribute("class");
      if (FindClass(className)) continue;  // the first definition wins
      auto metaClass = std::make_unique<TMClass>(this, className);
      metaClass->Caption = item.Attribute("caption");
      for (const TXmlElement& attribute : item.Children("attribute")) {
        bool ok = false;
        const int maxLength = attribute.Attribute("maxlength").toInt(&ok, 10);
        metaClass->Header.AddField(attribute.Attribute("name"), attribute.Attribute("caption"), ok ? maxLength : 0,
                                   attribute.Attribute("type"));
      }
      Classes[className] = std::move(metaClass);
    }
  }
  // Runs after every class exists, so references to classes defined later in the document resolve.
  LinkObjectReferences();
}

// An "object:" attribute may name a class defined further down the document.
void TObjsManager::LinkObjectReferences() {
  // Only object fields still lacking a class are filled. "object:EduObject" maps to
  // "objects.EduObject", and an unknown class stays null.
  for (const auto& [name, metaClass] : Classes)
    for (const auto& def : metaClass->Header.Fields)
      if (def->TypeCode == atObject && !def->RefClass)
        def->RefClass = FindClass(u"objects."_s + def->TypeText.section(u':', 1));
}

// The name is tried first, then the hook. If the hook returns the id of an object already held,
// that object is returned even under another name.
TDObject* TObjsManager::FindOrCreate(TMClass* metaClass, const QString& name) {
  if (TDObject* existing = metaClass->FindByName(name)) return existing;
  if (!OnNewObject) return nullptr;
  const int id = OnNewObject(metaClass, name);
  return id > 0 ? metaClass->GetOrCreate(id, name) : nullptr;
}

// Nothing loads without the objects.Indicator class. Fields the class lacks are skipped by set.
void TObjsManager::LoadIndicators(const TXmlElement& root) {
  TMClass* indicators = FindClass(QStringLiteral("objects.Indicator"));
  if (!indicators) return;
  for (const TXmlElement& section : root.Children("indicators")) {
    for (const TXmlElement& item : section.Children("item")) {
      TDObject* indicator = FindOrCreate(indicators, item.Attribute("name"));
      if (!indicator) continue;
      const auto set = [indicator](const char* field, const QVariant& value) {
        if (TDFLD* f = indicator->FieldByName(QLatin1StringView(field))) f->SetValue(value);
      };
      set("code", item.Attribute("name"));
      set("caption", item.Attribute("caption"));
      set("type", item.Attribute("type"));
      const QString okei = item.Attribute("okei");
      if (!okei.isEmpty()) {
        bool ok = false;
        const int code = okei.toInt(&ok, 10);
        // A non-integer okei aborts the whole load. Indicators stored before it stay stored.
        if (!ok) throw EAppError(QStringLiteral("\"%1\" не является целым числом").arg(okei));
        set("okey", code);
      }
      // SetValue flags only real changes, so an unchanged indicator causes no store call.
      if (indicator->IsModified()) indicator->Store();
    }
  }
}

// Width is 50 when absent, 70 when not an integer, and otherwise the given number. Each call
// appends, so loading a section twice lists its columns twice.
void TObjsManager::LoadDisplayHeaders(const TXmlElement& root) {
  for (const TXmlElement& section : root.Children("displayheaders")) {
    for (const TXmlElement& item : section.Children("item")) {
      TMClass* metaClass = FindClass(item.Attribute("class"));
      if (!metaClass) continue;
      for (const TXmlElement& attribute : item.Children("attribute")) {
        const QString name = attribute.Attribute("name");
        if (!metaClass->FieldDefinition(name)) continue;
        const QString widthText = attribute.Attribute("width");
        bool ok = false;
        const int width = widthText.toInt(&ok, 10);
        metaClass->DisplayHeaders.push_back(
            {name, attribute.Attribute("caption"), widthText.isEmpty() ? 50 : (ok ? width : 70)});
      }
    }
  }
}

// With a school id, only objects whose name contains it are loaded, e.g. "5081" keeps
// "std_5081_1a_01". Empty attribute values are skipped and never clear a field.
void TObjsManager::LoadInitObjectItems(const TXmlElement& root, const QString* schoolId) {
  for (const TXmlElement& section : root.Children("initobjects")) {
    for (const TXmlElement& classElement : section.Children("class")) {
      TMClass* metaClass = FindClass(classElement.Attribute("name"));
      if (!metaClass) continue;
      for (const TXmlElement& item : classElement.Children("item")) {
        const QString name = item.Attribute("name");
        if (schoolId && !name.contains(*schoolId)) continue;
        TDObject* object = FindOrCreate(metaClass, name);
        if (!object) continue;
        for (const TXmlElement& attribute : item.Children("attribute")) {
          TDFLD* field = object->FieldByName(attribute.Attribute("name"));
          const QString value = attribute.Attribute("value");
          if (field && !value.isEmpty()) field->SetValue(value);
        }
        if (object->IsModified()) object->Store();
      }
    }
  }
}

void TObjsManager::LoadInitObjects(const TXmlElement& root) { LoadInitObjectItems(root, nullptr); }

void TObjsManager::LoadInitObjectsFor(const TXmlElement& root, const QString& schoolId) {
  LoadInitObjectItems(root, &schoolId);
}

// Every class is listed before any attributes load. When loaded values go through SetValue, an
// object reference resolves only if the target class's objects are already listed.
void TObjsManager::LoadAll() {
  for (const auto& [name, metaClass] : Classes) metaClass->ListObjects();
  for (const auto& [name, metaClass] : Classes) metaClass->LoadAllAttributes();
}

TMClass* TObjsManager::FindClass(const QString& className) const {
  const auto it = Classes.find(className);
  return it == Classes.end() ? nullptr : it->second.get();
}

// Classes are searched in name order, and the first class holding the id wins.
TDObject* TObjsManager::FindObjectById(int id) const {
  for (const auto& [name, metaClass] : Classes)
    if (TDObject* object = metaClass->FindById(id)) return object;
  return nullptr;
}

TDObject* TObjsManager::FindObjectByName(const QString& objectName) const {
  for (const auto& [name, metaClass] : Classes)
    if (TDObject* object = metaClass->FindByName(objectName)) return object;
  return nullptr;
}

QString TObjsManager::NewGuidName() { return NewGuidText(); }

// Like NewObject, but it always generates the name and reuses an object already at the returned
// id.
TDObject* TObjsManager::NewObjectWithGuid(TMClass* metaClass) {
  if (!metaClass || !OnNewObject) return nullptr;
  const QString name = NewGuidName();
  const int id = OnNewObject(metaClass, name);
  return id >= 1 ? metaClass->GetOrCreate(id, name) : nullptr;
}

// The class comes from the item's "class" attribute. The object is found by name or created
// through the hook.
TDObject* TObjsManager::ObjectFromXml(const TXmlElement& item) {
  if (!item || item.Name() != QLatin1String("item")) return nullptr;
  TMClass* metaClass = FindClass(item.Attribute("class"));
  if (!metaClass) return nullptr;
  const QString name = item.Attribute("name");
  TDObject* object = metaClass->FindByName(name);
  if (!object) object = metaClass->NewObject(name);
  if (!object) return nullptr;
  for (const TXmlElement& attribute : item.Children("attribute")) {
    TDFLD* field = object->FieldByName(attribute.Attribute("name"));
    if (!field) continue;
    field->SetValue(attribute.Attribute("value"));
    // On string fields an empty value becomes null, so an empty attribute clears the field. On an
    // integer field "" fails to parse and keeps the old value.
    if (field->Value.typeId() == QMetaType::QString && field->Value.toString().isEmpty()) field->SetValue(QVariant());
  }
  // The object is stored even if nothing changed.
  object->Store();
  return object;
}
