#include "kjobjcopilotipcclientsession.h"

#include "ipcapi/kipcmembers.h"
#include "ipcapi/viraduzuipcclientsessionapihandle.h"

namespace {

using Handle = VIraduzuIpcClientSessionApiHandle;
using Creator = kjs::WithThis<kjs::BySingleton<&Handle::instance>>;

// Every method but create acts on the object's chat session key.
struct WithKey
{
    // Gives null both without a handle and without a key. Only the missing key sets an error here;
    // a null handle is passed on as Creator::find returned it.
    static Handle* find(kjs::Call& call)
    {
        Handle* handle = Creator::find(call);
        // The handle is tested first, so a missing handle is not reported as an empty key.
        if (handle && call.userData().isEmpty()) {
            call.error(QStringLiteral("chatSessionKey is emtpy"));
            return nullptr;
        }
        return handle;
    }
};

} // namespace

KJSMemberList KJObjCopilotIpcClientSession::members()
{
    using On = kjs::Bind<WithKey>;
    // The generic call's two rows, getChatSessionId, then the named requests.
    constexpr std::size_t generic = 2;
    return kjs::concat({
        {kjs::method(L"create", kjs::kAsyncMethodFlags, VT_UNKNOWN,
                     kjs::Bind<Creator>::to<&Handle::createCopilotClientSessionProxy>),
         kjs::method(L"destroy", kjs::kAsyncMethodFlags, KJSHostObject,
                     On::to<&Handle::destroyCopilotClientSessionProxy>)},
        ipcmembers::named<WithKey, ipcmethods::kSessionRows, Handle::kOperations, 0, generic>(),
        {kjs::method(L"getChatSessionId", kjs::kAsyncMethodFlags, KJSHostObject, On::to<&Handle::getChatSessionId>)},
        ipcmembers::named<WithKey, ipcmethods::kSessionRows, Handle::kOperations, generic>(),
    });
}

int KJObjCopilotIpcClientSession::emptySessionGetter(IJSExtentionObject*, const JSCallContext*, KJSVariant* result,
                                                     KJSVariant*)
{
    IJSRegistry* registry = kjs::registry();
    // Nothing is allocated yet at this point, so the early return leaves no object behind and does
    // not touch result.
    if (!registry)
        return 1;
    // No user data is set on the new object, which is why WithKey turns away its keyed methods.
    auto* session = new KJObjCopilotIpcClientSession;
    session->setMark(1);
    // The first reference passes to the host.
    return registry->attachObject(session, result, nullptr, 0);
}
