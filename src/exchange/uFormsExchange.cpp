/*
 * Turns the forms the operator checked into one exchange archive, then uploads it to the receiving
 * service, writes it to a file, or asks the service which forms it already holds. Sending and
 * state checking first require a chosen class and period. When a request fails, they probe the
 * service so the message can tell an unreachable service from one that answered badly. SendForms
 * and SendAndRecordForms share Send, and only a Sent outcome lets the latter record the send.
 * Every archive is built through TryBuildArchive, so a failing package source never leads to an
 * upload or a written file.
 */
#include "exchange/uFormsExchange.h"

#include <QDir>
#include <QSaveFile>

#include "catalogue/uObjsManager.h"
#include "catalogue/uPeriodsManager.h"
#include "exchange/uExchangeArchive.h"
#include "exchange/uServManager.h"
#include "exchange/uServiceAnswers.h"
#include "platform/uClock.h"
#include "platform/uErrors.h"
#include "platform/uLog.h"
#include "store/uExchangePackages.h"
#include "store/uSendRecords.h"

using namespace Qt::Literals::StringLiterals;

const QString kChooseClassAndPeriod = QStringLiteral(
    "Для выгрузки данных, необходимо выбрать учебный класс и период в закладке \"Образовательные результаты\"");

namespace {
const QString kNoReceivingService = QStringLiteral("Отсутствует соединение с сервисом приема данных.");
const QString kNoStates = QStringLiteral("Не удается получить текущий статус данных.");

TExchangeMessage ArchiveFailed() {
  return {QStringLiteral("Не удалось запаковать архив. Повторите попытку"), QStringLiteral("Внимание!"),
          TMsgKind::Error};
}

// Why the receiving service gave no usable answer: unreachable, or answering
// something that is not its answer.
TExchangeMessage NoReceivingService(const TServiceProbe& probe) {
  return AttentionMessage(WithProblem(kNoReceivingService, probe.Problem));
}

// The archive, or none when it could not be built.
std::optional<QByteArray> TryBuildArchive(const std::vector<TPackageSource>& forms) {
  // Package sources may throw because they reload forms. The exception is logged through
  // LogSwallowed and turned into an empty optional, so callers only show ArchiveFailed.
  try {
    return BuildArchive(forms);
  } catch (const std::exception&) {
    LogSwallowed(lcExchange(), "building an archive to send");
    return std::nullopt;
  }
}
}  // namespace

// The value -1 ("not asked yet") and any value other than 0 or 1 show "-".
QString TFormServiceState::StateText() const {
  if (State == 0) return QStringLiteral("Данные не загружены");
  if (State == 1) return QStringLiteral("Данные загружены");
  return QStringLiteral("-");
}

QString SelectedClassText(const TDObject* schoolClass) {
  if (!schoolClass) return QStringLiteral("Учебный класс не выбран");
  // The code "2А" and the caption "2 «А»" give 2А" (2 «А»). Only the quote after the code is
  // added, not one before it.
  return schoolClass->Text(QStringLiteral("code")) + u"\" ("_s + schoolClass->Text(QStringLiteral("caption")) + u")"_s;
}

QString SelectedPeriodText(const TPeriodRecord* period) {
  return period ? period->Caption : QStringLiteral("Период не выбран");
}

QByteArray BuildArchive(const std::vector<TPackageSource>& forms) {
  std::vector<QByteArray> packages;
  packages.reserve(forms.size());
  // Sources run in form order, so entry n is the n-th form's package. An exception from any source
  // leaves the loop before BuildExchangeArchive is called.
  for (const TPackageSource& form : forms) packages.push_back(form());
  return BuildExchangeArchive(packages);
}

std::optional<TExchangeMessage> CheckFormStates(TRDataManager& service, const TExchangeContext& context,
                                                std::vector<TFormServiceState>& forms) {
  if (!context.IsComplete()) return TExchangeMessage{kChooseClassAndPeriod, QString(), TMsgKind::Warning};
  // The request names the process, the period's Id and the class's Name. When no answer comes at
  // all, the probe decides which message is shown.
  const std::optional<QByteArray> body = service.GetStates(context.ProcessId, context.Period->Id, context.Class->Name);
  if (!body) {
    const TServiceProbe probe = ProbeService(service);
    return probe.Reach == TServiceProbe::Reached ? AttentionMessage(kNoStates) : NoReceivingService(probe);
  }
  // Only a "root" document is the service's answer; a proxy's page is not.
  const TServiceList<TFormState> states = ReadFormStates(*body);
  if (!states.IsRoot)
    return AttentionMessage(WithProblem(kNoStates + QStringLiteral(" Не верный ответ сервера"), AnswerProblem(*body)));
  // A listed state whose FormId matches no form is ignored. Forms the answer does not list keep
  // both State and UpdateTime. Forms sharing a name are all updated.
  for (const TFormState& state : states.Items)
    for (TFormServiceState& form : forms)
      if (form.FormName == state.FormId) {
        form.State = state.Loaded ? 1 : 0;
        form.UpdateTime = state.UpdateTime;
      }
  return std::nullopt;
}

namespace {
// Sent is set only by the final success branch. Every early return leaves it false, and
// SendAndRecordForms relies on that to skip recording.
struct TSendOutcome {
  TExchangeMessage Message;
  bool Sent = false;
};

TSendOutcome Send(TRDataManager& service, const TExchangeContext& context, const std::vector<TPackageSource>& forms) {
  if (!context.IsComplete()) return {{kChooseClassAndPeriod, QString(), TMsgKind::Warning}};
  // The order is context, reachability, empty selection, archive, upload. Because the probe comes
  // first, the package sources, which reload forms, do not run while the service is unreachable.
  const TServiceProbe probe = ProbeService(service);
  if (probe.Reach != TServiceProbe::Reached) return {NoReceivingService(probe)};
  if (forms.empty()) return {AttentionMessage(QStringLiteral("Не выбраны данные для отправки."))};
  const std::optional<QByteArray> archive = TryBuildArchive(forms);
  if (!archive) return {ArchiveFailed()};
  // Only the literal answer "ERROR" counts as a failed upload. Any other reply text is treated as
  // success.
  if (service.SendData(*archive) == QLatin1String("ERROR"))
    return {AttentionMessage(
        QStringLiteral("Не удалось отправить данные, свяжитесь с системным администратором или повторите "
                       "пыпытку позже"))};
  return {{QStringLiteral("Данные успешно отправлены. Для проверки текущего статуса используйте кнопку "
                          "\"Проверить\"."),
           QString(), TMsgKind::Information},
          true};
}
}  // namespace

TExchangeMessage SendForms(TRDataManager& service, const TExchangeContext& context,
                           const std::vector<TPackageSource>& forms) {
  return Send(service, context, forms).Message;
}

TExchangeMessage SendAndRecordForms(TRDataManager& service, TTALVEXDB& store, const TExchangeContext& context,
                                    const std::vector<TNamedPackage>& forms) {
  // The names are kept apart from the sources because Send only takes sources. They are used only
  // after the service has taken the archive.
  std::vector<TPackageSource> packages;
  QStringList names;
  for (const TNamedPackage& form : forms) {
    packages.push_back(form.Package);
    names << form.FormName;
  }
  TSendOutcome outcome = Send(service, context, packages);
  if (!outcome.Sent) return outcome.Message;
  try {
    // The record uses the class's Id and the period's Key, not the Name and Id sent to the
    // service. A failure here keeps the success message and appends the error text to it.
    RecordSend(store, context.ProcessId, context.Class->Id, context.Period->Key, names, Clock().Now());
  } catch (const std::exception& error) {
    outcome.Message.Text += QStringLiteral("\nОтметка об отправке не сохранена: ") + ErrorText(error);
  }
  return outcome.Message;
}

std::optional<TExchangeMessage> ExportForms(const QString& fileName, const std::vector<TPackageSource>& forms) {
  // Without a checked form, this returns before anything is built, so the file is left untouched.
  if (forms.empty()) return std::nullopt;
  const std::optional<QByteArray> archive = TryBuildArchive(forms);
  if (!archive) return ArchiveFailed();
  // QSaveFile replaces the target only on commit. A failed open, a short write or a failed commit
  // leaves any existing file as it was and gives the archive message.
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly) || file.write(*archive) != archive->size() || !file.commit())
    return ArchiveFailed();
  return TExchangeMessage{QStringLiteral("Данные выгружены в файл ") + QDir::toNativeSeparators(fileName), QString(),
                          TMsgKind::Information};
}
