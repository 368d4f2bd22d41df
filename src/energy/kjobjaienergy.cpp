/*
 * Publishes the energy handle's operations as script methods. EnergyPage checks a call and finds
 * the handle it is bound to, while a process-wide flag records whether the shared object has been
 * remembered as the event target.
 */
#include "kjobjaienergy.h"

#include <atomic>

#include "kenergyassisthandle.h"

namespace {

// Whether an accepted AiEnergy call has come: the object it came on is the process's one.
std::atomic<bool> remembered{false};

// AiEnergy's own refusals: no object (a bare status), fewer than two arguments, no handle.
template <int NoObjectStatus>
struct EnergyPage
{
    static KEnergyAssistHandle* find(kjs::Call& call)
    {
        // The object is checked first because its refusal is a bare status; the later ones carry
        // an error text. The handle is asked for only once both arguments are there.
        if (!call.object()) {
            call.refuse(NoObjectStatus);
            return nullptr;
        }
        if (call.count() < 2) {
            call.error(QStringLiteral("invalid param"));
            return nullptr;
        }
        KEnergyAssistHandle* handle = KEnergyAssistHandle::instance();
        if (!handle)
            call.error(QStringLiteral("invalid handle"));
        return handle;
    }
};

} // namespace

KJSMemberList KJObjAiEnergy::members()
{
    using Handle = KEnergyAssistHandle;
    using On = kjs::Bind<EnergyPage<1>>;
    using OnDialog = kjs::Bind<EnergyPage<Handle::kEFail>>;
    // All three methods take the same request and callback; the dialog method differs in its empty
    // return type and in the status given when the object is missing.
    const std::initializer_list<JSParamSpec> params{kjs::param(KJSHostObject, JSParamOrdinary, L"RequestArg"),
                                                    kjs::param(VT_VARIANT, JSParamOrdinary, L"CallBack")};
    return {
        kjs::method(L"getQelminConfig", kjs::kPlainFlags, KJSHostObject, On::to<&Handle::getQelminConfig>, params),
        kjs::method(L"updatePrivilegeInfo", kjs::kPlainFlags, KJSHostObject, On::to<&Handle::updatePrivilegeInfo>,
                    params),
        kjs::method(L"openCustomConfigDialog", kjs::kPlainFlags, VT_EMPTY, OnDialog::to<&Handle::openCustomConfigDialog>,
                    params),
    };
}

KJObjAiEnergy* KJObjAiEnergy::rememberedObject()
{
    return remembered ? kjs::processObject<KJObjAiEnergy>() : nullptr;
}

void KJObjAiEnergy::remember(IJSExtentionObject* object)
{
    // Calls on another object leave the flag alone, and nothing here clears it once set.
    if (object == kjs::processObject<KJObjAiEnergy>())
        remembered = true;
}
