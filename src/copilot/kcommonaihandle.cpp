#include "kcommonaihandle.h"

#include <QCoreApplication>
#include <QPointer>

#include "jsobject/kjsargs.h"

KCommonAIHandle::KCommonAIHandle(QObject* parent) : QObject(parent) {}

KCommonAIHandle* KCommonAIHandle::instance()
{
    static QPointer<KCommonAIHandle> handle;
    if (!handle && QCoreApplication::instance())
        handle = new KCommonAIHandle(QCoreApplication::instance());
    return handle;
}

int KCommonAIHandle::createCopilot(IJSExtentionObject*, const JSCallContext*, JSApiArguments*, KJSVariant*,
                                   KJSVariant* error)
{
    // Copilot instances arrive with the copilot subsystem.
    return kjs::setError(error, QStringLiteral("createCopilot is not available"));
}
