#include "client/aicopilotutils.h"

#include <QHash>
#include <QStringList>

#include <hostapp/kcoreapplication.h>
#include <hostapp/kdcinfoc.h>
#include "host/kailog.h"

void AICopilotUtils::recordCopilotState(const CopilotStateRecord& record)
{
    QHash<QString, QString> entries;
    entries.insert(QStringLiteral("copilot_id"), record.copilotId);
    entries.insert(QStringLiteral("status"), record.success ? QStringLiteral("success") : QStringLiteral("failure"));
    entries.insert(QStringLiteral("data"), record.data);
    if (!record.errorCode.isEmpty())
        entries.insert(QStringLiteral("error_code"), record.errorCode);
    if (!record.errorMessage.isEmpty())
        entries.insert(QStringLiteral("error_msg"), record.errorMessage);
    entries.insert(QStringLiteral("method"), record.method);

    QStringList pieces;
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it)
        pieces.append(QStringLiteral("%1: [%2]").arg(it.key(), it.value()));
    ailog::infoUnder(L"AICopilotUtils", pieces.join(QStringLiteral(", ")));

    KCoreApplication* app = KCoreApplication::coreInstance();
    KDcInfoC* dcInfo = app ? app->getDcInfo() : nullptr;
    if (dcInfo)
        dcInfo->postGeneralEvent(QStringLiteral("copilot_staterecord"), entries, 0, 0, 1.0, true);
}
