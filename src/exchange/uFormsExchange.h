#pragma once
#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "exchange/uExchangeMessage.h"

class TDObject;
class TPeriodRecord;
class TRDataManager;
class TTALVEXDB;

// Sending the chosen forms to the service, saving them to a file and asking
// the service which forms it holds.  The page hands over what the operator
// chose; these functions never open a window.

// A form's state at the service, as the forms tree shows it.
struct TFormServiceState {
  QString FormName;
  int State = -1;  // -1 not asked yet, 0 not loaded at the service, 1 loaded
  QString UpdateTime;

  // "Данные не загружены", "Данные загружены" or "-".
  QString StateText() const;
};

// The class and period chosen on the results page, and the process.
struct TExchangeContext {
  QString ProcessId;
  TDObject* Class = nullptr;
  TPeriodRecord* Period = nullptr;
  bool IsComplete() const { return Class && Period; }
};

// The selected parameters as the page shows them: the class as its code, a
// double quote and its caption in brackets ("2А\" (2 «А»)"), the period by
// its caption; the fixed texts when none is chosen.
QString SelectedClassText(const TDObject* schoolClass);
QString SelectedPeriodText(const TPeriodRecord* period);

// A checked form: builds its data package (reloading the form first) when
// the archive is put together; it may throw.
using TPackageSource = std::function<QByteArray()>;

// The archive of the forms' packages, entry n for the n-th form.  Throws
// when a package cannot be built or the archive cannot be compressed.
QByteArray BuildArchive(const std::vector<TPackageSource>& forms);

// The message shown while the class or the period is missing.
extern const QString kChooseClassAndPeriod;

// "getrdstates": the forms listed in the answer take its state; forms it
// does not list keep theirs.  A message when the service cannot be reached
// or its answer is unusable (the states are then left as they were).
std::optional<TExchangeMessage> CheckFormStates(TRDataManager& service, const TExchangeContext& context,
                                                std::vector<TFormServiceState>& forms);

// "setrdata" with the archive of the checked forms.  An archive that cannot
// be built is never uploaded.  Always a message: success or why not.
TExchangeMessage SendForms(TRDataManager& service, const TExchangeContext& context,
                           const std::vector<TPackageSource>& forms);

// A checked form with its name in the process.
struct TNamedPackage {
  QString FormName;
  TPackageSource Package;
};

// SendForms; once the service has taken the archive, the forms are recorded
// in the store as sent for the class and period at the clock's moment.  A
// record that cannot be stored adds a line to the message (the data went out).
TExchangeMessage SendAndRecordForms(TRDataManager& service, TTALVEXDB& store, const TExchangeContext& context,
                                    const std::vector<TNamedPackage>& forms);

// Writes the archive of the checked forms to the file; the file is replaced
// only by a complete archive.  A message naming the file written, or why it
// was not; nothing is done, and nothing said, without a checked form.
std::optional<TExchangeMessage> ExportForms(const QString& fileName, const std::vector<TPackageSource>& forms);
