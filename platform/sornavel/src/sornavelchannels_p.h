#pragma once

// Channel objects handed out by the factories. A channel lives on the thread that made it;
// answers produced on the worker thread reach it through its mailbox (a queued call) and
// are passed to the receiver's slot there.

#include <QByteArray>
#include <QMetaMethod>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include <sornavel/sornavel.h>
#include <sornavel/sornavelcontrol.h>

namespace sornavel {

// What one request needs until its last answer: where answers go and what was asked.
struct Delivery
{
    QString taskId;
    QString member;
    QString method;
    QVariantMap params;
    QPointer<QObject> receiver;
    QMetaMethod slot;
    quint64 generation = 0;
};

// Shared by a channel and the jobs of its pending answers; outlives the channel.
struct ChannelState
{
    std::mutex mutex;
    bool alive = true;
    quint64 generation = 0;
    QSet<QString> cancelled;
    QObject* mailbox = nullptr;
    std::atomic<int> delivering{0};

    // Queues fn on the channel's thread unless the channel is gone (then false).
    bool post(std::function<void()> fn);
    bool accepts(const Delivery& delivery);
};

class ChannelBase
{
public:
    explicit ChannelBase(ChannelKind kind);
    virtual ~ChannelBase();
    ChannelBase(const ChannelBase&) = delete;
    ChannelBase& operator=(const ChannelBase&) = delete;

    virtual ICopilotChannel* channel() = 0;
    ChannelKind kind() const { return m_kind; }

    QString call(const QString& member, const QGenericArgument& argument, QObject* receiver, const QString& slot);
    void cancelTask(const QString& taskId);
    // Drops every answer still to come.
    void dropPending();

    // Runs on the channel's thread for every answer, before the receiver sees it.
    virtual void answered(const QString& method, const mirelo::VIraduzuIpcResult& result);

    // How an answer travels: through its channel (dropped once the channel, the task or its
    // generation is gone); as a stray under a task id never given out (straight to the
    // receiver); or on past its channel's destruction to a receiver still alive.
    enum class Route { Channel, Stray, Outliving };

    // Hands one produced answer of the request of that serial to the channel's thread; the
    // request counts it as answered once it has run there (serial 0: an answer the request
    // does not wait for).
    static void deliver(const std::shared_ptr<ChannelState>& state, ChannelBase* channel,
                        const std::shared_ptr<const Delivery>& delivery, const mirelo::VIraduzuIpcResult& result,
                        quint64 serial, Route route = Route::Channel);

private:
    // The receiver's slot for answers, invalid when it has none (its answers are then
    // dropped). Under the state's lock.
    QMetaMethod answerSlot(const QObject* receiver, const QString& slot);

    ChannelKind m_kind;
    std::shared_ptr<ChannelState> m_state;
    const QMetaObject* m_slotClass = nullptr;
    QString m_slotText;
    QMetaMethod m_slotMethod;
};

template <typename Interface>
class ChannelImpl : public Interface, public ChannelBase
{
public:
    explicit ChannelImpl(ChannelKind kind) : ChannelBase(kind) {}

    ICopilotChannel* channel() override { return this; }
    void release() override { dropPending(); }
    QString asyncCall(const QString& member, const QGenericArgument& argument, QObject* receiver,
                      const QString& slot) override
    {
        return call(member, argument, receiver, slot);
    }
    void cancel(const QString& taskId) override { cancelTask(taskId); }
};

class ChatSession final : public ICopilotChatSession
{
public:
    QString getChatSessionId() override { return id; }
    QString id;
};

class SessionChannel final : public ChannelImpl<ICopilotSessionChannel>
{
public:
    SessionChannel() : ChannelImpl(ChannelKind::Session) {}
    ICopilotChatSession* chatSession() override;
    void answered(const QString& method, const mirelo::VIraduzuIpcResult& result) override;

private:
    ChatSession m_session;
};

class RequestChannel final : public ChannelImpl<ICopilotRequestChannel>
{
public:
    RequestChannel() : ChannelImpl(ChannelKind::Request) {}
    QVariantMap getCopilotSceneConfig(const QVariantMap& scene) override;
    QVariantMap getCopilotCommonConfig() override;
};

class PlainChannel final : public ChannelImpl<ICopilotChannel>
{
public:
    explicit PlainChannel(ChannelKind kind) : ChannelImpl(kind) {}
};

} // namespace sornavel
