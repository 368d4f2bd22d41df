/*
 * Describes the root object's script members and connects its event dispatcher to KCommonAIHandle.
 * The three properties are answered by singleton getters, while createCopilot is forwarded to the
 * KCommonAIHandle instance.
 */
#include "kjobjcommonai.h"

#include <atomic>

#include "copilot/kcommonaihandle.h"
#include "energy/kjobjaienergy.h"
#include "ipcapi/kjobjcopilotipcclient.h"
#include "protocol/kjobjprotocol.h"

KJSMemberList KJObjCommonAI::members()
{
    using On = kjs::Bind<kjs::BySingleton<&KCommonAIHandle::instance>>;
    return {
        kjs::property(L"CopilotIpcClient", &kjs::singletonGetter<KJObjCopilotIpcClient>),
        kjs::method(L"createCopilot", kjs::kMethodFlags, VT_UNKNOWN, On::to<&KCommonAIHandle::createCopilot>,
                    {kjs::jsonParam()}),
        kjs::property(L"AiEnergy", &kjs::singletonGetter<KJObjAiEnergy>),
        kjs::property(L"Protocol", &kjs::singletonGetter<KJObjProtocol>),
    };
}

void KJObjCommonAI::onAttach()
{
    // The exchange is atomic, so of several attaches, even on different threads, just one sees
    // false and goes on.
    static std::atomic<bool> attached{false};
    if (attached.exchange(true))
        return;
    if (KCommonAIHandle* handle = KCommonAIHandle::instance())
        handle->setEventDispatcher(eventDispatcher());
}
