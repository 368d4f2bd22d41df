/*
 * Lists the three methods of the Protocol object and binds them to the one KCertificationHandle;
 * without that handle a call throws "empty handle".
 */
#include "kjobjprotocol.h"

#include "kcertificationhandle.h"

KJSMemberList KJObjProtocol::members()
{
    using On = kjs::Bind<kjs::BySingleton<&KCertificationHandle::instance>>;
    // The parameter order must agree with the callback index in KCertificationHandle::ask: second
    // after a JSON object, first for isUserCertification.
    return {
        kjs::method(L"showProtocolWidget", kjs::kObjectMethodFlags, KJSHostObject,
                    On::to<&KCertificationHandle::showProtocolWidget>,
                    {kjs::jsonParam(), kjs::callbackParam()}),
        kjs::method(L"isAcceptedProtocol", kjs::kObjectMethodFlags, KJSHostObject,
                    On::to<&KCertificationHandle::isAcceptedProtocol>,
                    {kjs::jsonParam(L"{protocolName}"), kjs::callbackParam()}),
        kjs::method(L"isUserCertification", kjs::kObjectMethodFlags, KJSHostObject,
                    On::to<&KCertificationHandle::isUserCertification>,
                    {kjs::callbackParam()}),
    };
}
