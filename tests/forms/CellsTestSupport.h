#pragma once
// Books, indicators and objects for the value and field cell tests (no store).
#include <QString>

#include "catalogue/uObjsManager.h"
#include "catalogue/uRefBookManager.h"
#include "platform/uAppGlobals.h"

class TCellsWorld {
 public:
  TCellsWorld() {
    App().RBManager = &Books;
    TRBook* variant = Books.GetOrCreateBook(QStringLiteral("variant_math"), QStringLiteral("Вариант"));
    // Display order differs from code order on purpose.
    variant->AddItem(2, 1, QStringLiteral("2-й Вариант"));
    variant->AddItem(1, 2, QStringLiteral("1-й Вариант"));
    TRBook* marks = Books.GetOrCreateBook(QStringLiteral("marks"), QStringLiteral("Отметки"));
    for (int code = 0; code <= 4; ++code) marks->AddItem(code, code, QStringLiteral("Отметка %1").arg(code));
    TRBook* sparse = Books.GetOrCreateBook(QStringLiteral("sparse"), QStringLiteral("С пропусками"));
    for (int code : {1, 3, 5}) sparse->AddItem(code, code, QStringLiteral("Код %1").arg(code));
    // A task's scores: the captions are the codes themselves.
    TRBook* task = Books.GetOrCreateBook(QStringLiteral("task_012"), QStringLiteral("Баллы за задание (0-2)"));
    for (int code = 0; code <= 2; ++code) task->AddItem(code, code + 1, QString::number(code));
    // Places on a scale of twelve: two-digit codes.
    TRBook* places = Books.GetOrCreateBook(QStringLiteral("places"), QStringLiteral("Место"));
    for (int code = 1; code <= 12; ++code) places->AddItem(code, code, QStringLiteral("Место %1").arg(code));

    Indicators = std::make_unique<TMClass>(&Objects, QStringLiteral("objects.Indicator"));
    Indicators->Header.AddField(QStringLiteral("type"), QStringLiteral("Тип"), 0, QStringLiteral("string"));
    Pupils = std::make_unique<TMClass>(&Objects, QStringLiteral("objects.EduStudent"));
    Pupil = Pupils->GetOrCreate(1, QStringLiteral("pupil1"));
  }
  ~TCellsWorld() { ResetAppGlobals(); }

  // An indicator whose "type" attribute is the given text.
  TDObject* Indicator(const QString& type) {
    ++LastId;
    TDObject* object = Indicators->GetOrCreate(LastId, QStringLiteral("ind%1").arg(LastId));
    object->FieldByName(QStringLiteral("type"))->SetValue(type);
    return object;
  }

  TRBManager Books;
  TObjsManager Objects;
  std::unique_ptr<TMClass> Indicators;
  std::unique_ptr<TMClass> Pupils;
  TDObject* Pupil = nullptr;
  int LastId = 100;
};
