/*
 * Wraps a form view in two deferred callables, one giving its data package as bytes from
 * Win1251Encode and one giving its progress; each captures the raw view pointer, so the view must
 * outlive them.
 */
#include "exchange/uViewPackages.h"

#include "forms/wTALVEX_QBASE.h"
#include "platform/uCodec.h"
#include "platform/uErrors.h"

TPackageSource ViewPackageSource(TViewFormFrame* view) {
  return [view]() -> QByteArray {
    // Only pupil forms are reloaded first; any other view builds its package as it stands.
    if (auto* form = qobject_cast<TTALVEX_QBASE*>(view)) form->Reload(true);
    const QString text = view->BuildDataPackage();
    if (text.isEmpty()) throw EAppError(QStringLiteral("Форма не содержит данных для выгрузки"));
    return Win1251Encode(text);
  };
}

TProgressSource ViewProgressSource(TViewFormFrame* view) {
  return [view]() -> TFormProgress {
    auto* form = qobject_cast<TTALVEX_QBASE*>(view);
    if (!form) return {};
    form->Reload(true);
    return ProgressOf(*form);
  };
}
