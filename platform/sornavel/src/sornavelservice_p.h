#pragma once

#include <QHash>
#include <QMutex>
#include <QVector>
#include <atomic>
#include <memory>

#include <sornavel/sornavelcontrol.h>

#include "sornavelscenario_p.h"
#include "sornavelworker_p.h"

namespace sornavel {

class ChannelBase;
struct ChannelState;
struct Delivery;

// The live service's private side (null before it starts and once it has gone).
ServicePrivate* liveService();

class ServicePrivate
{
public:
    ServicePrivate();
    ~ServicePrivate();

    // Records the request and schedules its answers on the worker thread.
    void submit(const ReceivedRequest& request, const std::shared_ptr<ChannelState>& state, ChannelBase* channel,
                const std::shared_ptr<const Delivery>& delivery);
    QVariantMap commonConfig() const;
    QVariantMap sceneConfig(const QVariantMap& scene) const;

    template <typename T, typename... Args>
    T* addChannel(Args&&... args);
    void removeChannel(ICopilotChannel* channel);
    // The scenario makes this kind's factory answer null.
    bool refusesChannel(ChannelKind kind) const;

    // The application is going away: no more answers.
    void shutdown();
    // One answer of the request was handed to its channel's thread.
    void produced(quint64 serial);
    // One answer of the request has run its course on the channel's thread (passed to the
    // receiver's slot, or dropped there): only then is it no longer owed.
    void answered(quint64 serial);

    // A request whose answers have not all reached their receiver yet; with no answers
    // planned it stays until its channel goes.
    struct Outstanding
    {
        quint64 serial = 0;
        QString method;
        int left = 0;       // not yet run on the channel's thread
        int unproduced = 0; // not yet handed to the channel's thread
        const ChannelBase* channel = nullptr;
    };

    // The request of that serial, or null; under the lock.
    Outstanding* find(quint64 serial);
    // The answer observer, for a delivery on its receiver's thread.
    Service::AnswerObserver answerObserver() const;

    mutable QMutex mutex;
    Service::RequestObserver onRequest;
    Service::AnswerObserver onAnswer;
    Scenario scenario;
    QList<ReceivedRequest> received;
    QHash<ICopilotChannel*, ChannelBase*> channels;
    // In the order sent, which is the order of serials: an answer finds its request by
    // halving (never-answered requests can be many, and every answer looks one up). Held
    // in place, not one allocation each.
    QVector<Outstanding> outstanding;
    quint64 nextSerial = 1;
    // Requests per method since the scenario was loaded, for faults that hit every n-th.
    QHash<QString, int> faultCounts;
    std::atomic<bool> stopped{false};
    Worker worker;
};

} // namespace sornavel
