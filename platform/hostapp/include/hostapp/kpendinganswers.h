#pragma once

#include <memory>
#include <utility>

#include <QObject>

#include "hostapp_global.h"

// Answers the host's services have promised but not yet delivered. A host program that
// ends idle pages asks this, so a page is not ended while an answer is still queued for it.
namespace hostapp {

HOSTAPP_API int pendingAnswers();

// Counts itself for as long as it lives; an answer carries one until it has run or has
// been dropped with its receiver.
class HOSTAPP_API KPendingAnswer
{
public:
    KPendingAnswer();
    ~KPendingAnswer();
    KPendingAnswer(const KPendingAnswer&) = delete;
    KPendingAnswer& operator=(const KPendingAnswer&) = delete;
};

// Runs answer on receiver's thread on a later turn, counted as pending until then.
template <class F>
void postAnswer(QObject* receiver, F&& answer)
{
    auto pending = std::make_shared<KPendingAnswer>();
    QMetaObject::invokeMethod(
        receiver, [pending, answer = std::forward<F>(answer)]() mutable { answer(); }, Qt::QueuedConnection);
}

} // namespace hostapp
