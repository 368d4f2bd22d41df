/*
 * Counts the KPendingAnswer objects now alive, with an atomic counter that threads can share.
 */
#include <hostapp/kpendinganswers.h>

#include <atomic>

namespace hostapp {
namespace {
std::atomic<int> g_pending{0};
}

int pendingAnswers()
{
    return g_pending.load();
}

KPendingAnswer::KPendingAnswer()
{
    ++g_pending;
}

KPendingAnswer::~KPendingAnswer()
{
    --g_pending;
}

} // namespace hostapp
