#include "kjobjaienergy.h"

#include <orvlite/kjsapiutil.h>

#include "kenergyassisthandle.h"

namespace {

constexpr int kEFail = int(0x80004005);

KJObjAiEnergy*& rememberedSlot()
{
    static KJObjAiEnergy* object = nullptr;
    return object;
}

PendingJsCallBack callbackOf(const JSCallContext* context, JSApiArguments* arguments)
{
    return PendingJsCallBack{context ? *context : JSCallContext::empty(), kjs::readValue(arguments, 1)};
}

// A member of the request argument as text; missing members and non-objects read empty.
QString requestText(JSApiArguments* arguments, const QString& name)
{
    KComPtr<IJSONValue> request = kjs::readJson(arguments, 0);
    return KJSApiUtil::v8JsonValueToQVariantMap(request.get()).value(name).toString();
}

int getQelminConfig(IJSExtentionObject* object, const JSCallContext* context, JSApiArguments* arguments,
                    KJSVariant*, KJSVariant* error)
{
    if (!object)
        return 1;
    if (kjs::argCount(arguments) < 2)
        return kjs::setError(error, QStringLiteral("invalid param"));
    KJObjAiEnergy::remember(object);
    const QString position = requestText(arguments, QStringLiteral("show_position"));
    KEnergyAssistHandle* handle = KEnergyAssistHandle::instance();
    if (!handle)
        return kjs::setError(error, QStringLiteral("invalid handle"));
    const PendingJsCallBack callback = callbackOf(context, arguments);
    handle->setShowPosition(callback.context, position);
    handle->getQelminConfig(callback);
    return 0;
}

int updatePrivilegeInfo(IJSExtentionObject* object, const JSCallContext* context, JSApiArguments* arguments,
                        KJSVariant*, KJSVariant* error)
{
    if (!object)
        return 1;
    if (kjs::argCount(arguments) < 2)
        return kjs::setError(error, QStringLiteral("invalid param"));
    IORVJSCore* core = orvlite::GetORVJSCore();
    if (!core || !core->getFunctionCaller())
        return kEFail;
    KJObjAiEnergy::remember(object);
    KEnergyAssistHandle* handle = KEnergyAssistHandle::instance();
    if (!handle)
        return kjs::setError(error, QStringLiteral("invalid handle"));
    handle->updatePrivilegeInfo(callbackOf(context, arguments), false);
    return 0;
}

int openCustomConfigDialog(IJSExtentionObject* object, const JSCallContext* context, JSApiArguments* arguments,
                           KJSVariant*, KJSVariant* error)
{
    if (!object)
        return kEFail;
    if (kjs::argCount(arguments) < 2)
        return kjs::setError(error, QStringLiteral("invalid param"));
    KJObjAiEnergy::remember(object);
    const QString dlgType = requestText(arguments, QStringLiteral("DlgType"));
    if (dlgType.isEmpty()) {
        kjs::setError(error, QStringLiteral("empty type"));
        return kEFail;
    }
    KEnergyAssistHandle* handle = KEnergyAssistHandle::instance();
    if (!handle)
        return kjs::setError(error, QStringLiteral("invalid handle"));
    handle->openCustomConfigDialog(dlgType, callbackOf(context, arguments));
    return 0;
}

} // namespace

KJSMemberList KJObjAiEnergy::members()
{
    const std::initializer_list<JSParamSpec> params{kjs::param(KJSHostObject, JSParamOrdinary, L"RequestArg"),
                                                    kjs::param(VT_VARIANT, JSParamOrdinary, L"CallBack")};
    return {
        kjs::method(L"getQelminConfig", kjs::kPlainFlags, KJSHostObject, &getQelminConfig, params),
        kjs::method(L"updatePrivilegeInfo", kjs::kPlainFlags, KJSHostObject, &updatePrivilegeInfo, params),
        kjs::method(L"openCustomConfigDialog", kjs::kPlainFlags, VT_EMPTY, &openCustomConfigDialog, params),
    };
}

KJObjAiEnergy* KJObjAiEnergy::rememberedObject()
{
    return rememberedSlot();
}

void KJObjAiEnergy::remember(IJSExtentionObject* object)
{
    KJObjAiEnergy*& slot = rememberedSlot();
    if (slot || !object)
        return;
    slot = dynamic_cast<KJObjAiEnergy*>(object);
    if (slot)
        slot->AddRef();
}
