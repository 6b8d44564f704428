#pragma once
#include <QString>
#include <vector>

#include "exchange/uExchangeMessage.h"
#include "exchange_formats/uExchangeFormats.h"

class TDObject;
class TPeriodRecord;
class TRDataManager;
class TTALVEXDB;

// The school's classes and pupils brought in line with the central service.
// Relations of new members start on the first day of the school year of the
// chosen period; members the service no longer lists end the day before.

// The September month that starts the school year of the period: the
// September of its own calendar year for periods from September on and for
// those that start in the summer and reach September (a third quarter, a
// second half-year), the September of the year before for the others.
TPeriodRecord* YearStartPeriod(TPeriodRecord* period);

// Where the update happens: the chosen period, the school and its store.
struct TSchoolListsContext {
  TTALVEXDB* Store = nullptr;
  TDObject* School = nullptr;
  TPeriodRecord* Period = nullptr;
};

// Applies the service's list of classes to the school.  True when a class
// was created or a relation ended (the program may need a restart).
bool ApplyClasses(const TSchoolListsContext& context, const std::vector<TCLSItem>& items);
// The same for the pupils of one class.
bool ApplyPupils(const TSchoolListsContext& context, TDObject* schoolClass, const std::vector<TTSDItem>& items);

// The outcome of one update: what to tell the operator, in order, and
// whether a restart may be needed.
struct TSchoolListsResult {
  bool Done = false;  // the classes were read; the pupils were tried for every class
  bool RestartNeeded = false;
  TExchangeMessages Messages;
};

// Asks the service for the classes, then for the pupils of every current
// class, and applies them.  Nothing is asked or changed without a period;
// an unreachable service and an unusable answer are told apart.
TSchoolListsResult UpdateSchoolLists(TRDataManager& service, const TSchoolListsContext& context,
                                     const QString& versionTag);

// The message shown when the update is asked for before a period is chosen.
extern const QString kChoosePeriodFirst;
