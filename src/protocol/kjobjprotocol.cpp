#include "kjobjprotocol.h"

#include "kcertificationhandle.h"

KJSMemberList KJObjProtocol::members()
{
    return {
        kjs::method(L"showProtocolWidget", kjs::kObjectMethodFlags, KJSHostObject,
                    kjs::forwardToHandle<&KCertificationHandle::instance, &KCertificationHandle::showProtocolWidget>,
                    {kjs::jsonParam(), kjs::callbackParam()}),
        kjs::method(L"isAcceptedProtocol", kjs::kObjectMethodFlags, KJSHostObject,
                    kjs::forwardToHandle<&KCertificationHandle::instance, &KCertificationHandle::isAcceptedProtocol>,
                    {kjs::jsonParam(L"{protocolName}"), kjs::callbackParam()}),
        kjs::method(L"isUserCertification", kjs::kObjectMethodFlags, KJSHostObject,
                    kjs::forwardToHandle<&KCertificationHandle::instance, &KCertificationHandle::isUserCertification>,
                    {kjs::callbackParam()}),
    };
}
