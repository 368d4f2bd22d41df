// The five exports of the copilot client library. Nothing may escape them.

#include <sornavel/sornavel.h>
#include <sornavel/sornavelcontrol.h>

#include <new>

namespace {

// Runs a factory call and turns an exception thrown in it into a null pointer, so the host gets
// either a channel or null. The first call also creates the service, and a failure there ends the
// same way.
template <typename F>
auto guarded(F f) noexcept -> decltype(f())
{
    try {
        return f();
    } catch (...) {
        return nullptr;
    }
}

} // namespace

extern "C" {

SORNAVEL_API ICopilotSessionChannel* SORNAVEL_CALL CreateCopilotSessionChannel()
{
    return guarded([] { return sornavel::Service::instance().createSessionChannel(); });
}

SORNAVEL_API ICopilotRequestChannel* SORNAVEL_CALL CreateCopilotRequestChannel()
{
    return guarded([] { return sornavel::Service::instance().createRequestChannel(); });
}

SORNAVEL_API ICopilotChannel* SORNAVEL_CALL CreateCopilotMsgHistoryChannel()
{
    return guarded([] { return sornavel::Service::instance().createMsgHistoryChannel(); });
}

SORNAVEL_API ICopilotChannel* SORNAVEL_CALL CreateInstructionCenterChannel()
{
    return guarded([] { return sornavel::Service::instance().createInstructionCenterChannel(); });
}

SORNAVEL_API void SORNAVEL_CALL DestroyCopilotChannel(ICopilotChannel* channel)
{
    // There is no result to turn into null here, so guarded does not fit and the exception is just
    // dropped.
    try {
        sornavel::Service::instance().destroyChannel(channel);
    } catch (...) {
    }
}

}
