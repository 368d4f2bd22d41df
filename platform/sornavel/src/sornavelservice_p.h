#pragma once

#include <QHash>
#include <QMutex>
#include <atomic>
#include <memory>

#include <sornavel/sornavelcontrol.h>

#include "sornavelscenario_p.h"
#include "sornavelworker_p.h"

namespace sornavel {

class ChannelBase;
struct ChannelState;
struct Delivery;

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

    // The application is going away: no more answers.
    void shutdown();

    mutable QMutex mutex;
    Scenario scenario;
    QList<ReceivedRequest> received;
    QHash<ICopilotChannel*, ChannelBase*> channels;
    std::atomic<bool> stopped{false};
    Worker worker;
};

} // namespace sornavel
