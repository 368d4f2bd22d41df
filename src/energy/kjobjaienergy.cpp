/*
 * Binds the energy methods that scripts call to members of KEnergyAssistHandle, and keeps one
 * script object as the target for events. A bound call first goes through EnergyPage::find, which
 * either yields the handle or writes the refusal itself. The kept object lives in a function-local
 * static slot that remember() fills and rememberedObject() reads.
 */
#include "kjobjaienergy.h"

#include "kenergyassisthandle.h"

namespace {

// Returns a reference to the pointer itself, so remember() can fill the slot in place.
KJObjAiEnergy*& rememberedSlot()
{
    static KJObjAiEnergy* object = nullptr;
    return object;
}

// AiEnergy's own refusals: no object (a bare status), fewer than two arguments, no handle.
template <int NoObjectStatus>
struct EnergyPage
{
    // A null return means the refusal is already written. The order decides which one the script
    // sees: a call with no object and one argument gets the bare status, not "invalid param".
    static KEnergyAssistHandle* find(kjs::Call& call)
    {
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

// The dialog method differs from the other two in its refusal for a missing object: kEFail instead
// of 1.
KJSMemberList KJObjAiEnergy::members()
{
    using Handle = KEnergyAssistHandle;
    using On = kjs::Bind<EnergyPage<1>>;
    using OnDialog = kjs::Bind<EnergyPage<Handle::kEFail>>;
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
    return rememberedSlot();
}

void KJObjAiEnergy::remember(IJSExtentionObject* object)
{
    KJObjAiEnergy*& slot = rememberedSlot();
    if (slot || !object)
        return;
    // An object of another class casts to null and leaves the slot empty, so a later call can
    // still fill it.
    slot = dynamic_cast<KJObjAiEnergy*>(object);
    // The slot is a raw pointer; without this reference it would dangle once the script lets go of
    // the object.
    if (slot)
        slot->AddRef();
}
