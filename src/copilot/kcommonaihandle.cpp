#include "kcommonaihandle.h"

#include <hostapp/icopilotmanager.h>
#include <orvlite/kjsapiutil.h>

#include "copilot/copilotutils.h"
#include "copilot/kjobjcopilot.h"
#include "copilot/viraduzuhandle.h"
#include "host/kailog.h"
#include "jsobject/kjcextendjsobj.h"
#include "jsobject/kjsargs.h"

using namespace copilotutils;

namespace {

const ailog::ClassFuncs func(QStringLiteral("KCommonAIHandle"));

} // namespace

KCommonAIHandle::KCommonAIHandle(QObject* parent) : QObject(parent) {}

KCommonAIHandle::~KCommonAIHandle()
{
    // The registry is emptied first and the loop runs over a copy, so code running while a handle
    // is destroyed finds no entry and cannot disturb the iteration.
    const auto handles = m_copilotHandles;
    m_copilotHandles.clear();
    for (const QPointer<VIraduzuHandle>& handle : handles)
        delete handle.data();
}

KCommonAIHandle* KCommonAIHandle::instance()
{
    return kjs::applicationChild<KCommonAIHandle>();
}

int KCommonAIHandle::createCopilot(kjs::Call& call)
{
    QVariantMap params;
    if (!call.optionalJsonMap(&params))
        return 1;
    ailog::info(func("createCopilot"), {L"params: ", ailog::json(params)});
    VIraduzuHandle* handle = createCopilotHandle(params);
    KJObjCopilot::handOut(call.result(), handle->copilotId());
    return 0;
}

VIraduzuHandle* KCommonAIHandle::createCopilotHandle(const QVariantMap& params)
{
    auto* handle = new VIraduzuHandle(params, nullptr);
    ailog::info(func("createCopilotHandle"), ailog::copilotPrefix(handle->copilotId()));
    // Queued: a handle is never deleted inside one of its own operations.
    connect(handle, &VIraduzuHandle::sigCopilotDestroy, this, &KCommonAIHandle::onCopilotDestroy,
            Qt::QueuedConnection);
    m_copilotHandles.insert(handle->copilotId(), handle);
    if (ICopilotManager* manager = copilotManager()) {
        connect(manager, SIGNAL(sigEventDispatch(const QString&, const QVariant&)), this,
                SLOT(onEventDispatch(const QString&, const QVariant&)), Qt::UniqueConnection);
    }
    return handle;
}

QPointer<VIraduzuHandle> KCommonAIHandle::getCopilotHandle(const QString& copilotId) const
{
    return m_copilotHandles.value(copilotId);
}

void KCommonAIHandle::onCopilotDestroy(const QString& copilotId)
{
    ailog::info(func("onCopilotDestroy"), ailog::copilotPrefix(copilotId));
    const QPointer<VIraduzuHandle> handle = m_copilotHandles.value(copilotId);
    if (!handle)
        return;
    m_copilotHandles.remove(copilotId);
    delete handle.data();
}

void KCommonAIHandle::onEventDispatch(const QString& eventName, const QVariant& data)
{
    if (!m_eventDispatcher)
        return;
    kjs::dispatchNative(m_eventDispatcher, eventName, {KJSApiUtil::ConvertQVariantToJSVariant(data)});
}
