#pragma once

// Control side of the copilot client library, for the host program and tests: script
// the answers of the copilot service and read back what it was asked. The module never
// uses this header; it talks to the library through the five exports only.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>

#include "sornavel.h"

namespace sornavel {

enum class ChannelKind { Session, Request, MsgHistory, InstructionCenter };

// One request as the service received it. For "copilotIpcCall" the method and params come
// from the argument record; for the map members the method is the member itself.
struct ReceivedRequest
{
    QString taskId;
    ChannelKind channel = ChannelKind::Session;
    QString member;
    QString method;
    QVariantMap params;
    // The generic argument's type name as the caller gave it.
    QString argumentType;
    bool hasReceiver = false;
    QString slot;
};

class ServicePrivate;

class SORNAVEL_API Service
{
public:
    // The process-wide service. Created on first use; it then reads the scenario file named
    // by the environment variable SORNAVEL_SCENARIO, if any.
    static Service& instance();

    // Replaces the scenario (format in the README). On a malformed scenario the previous one
    // stays, false is answered and *error says why.
    bool loadScenario(const QJsonObject& scenario, QString* error = nullptr);
    bool loadScenarioFile(const QString& path, QString* error = nullptr);
    // Back to the built-in answers.
    void resetScenario();

    QList<ReceivedRequest> requests() const;
    QList<ReceivedRequest> requests(const QString& method) const;
    void clearRequests();

    // Channels made by the factories and not yet destroyed.
    int liveChannels() const;
    // The method of every request whose answers have not all run yet, in the order sent:
    // answers still to come after their delays, answers queued to the channel's thread but
    // not yet passed to the receiver's slot there, and requests whose scripted answer list
    // is empty (never answered). Requests of destroyed channels are not counted.
    QStringList pendingMethods() const;
    // Of those, the requests with answers not yet queued to the channel's thread.
    QStringList producingMethods() const;

    // Following the traffic (tessivane-host's --trace): the request observer runs on the
    // sender's thread as a request arrives, the answer observer on the receiver's thread
    // just before an answer reaches its slot (answers to no receiver included). Empty
    // functions end it.
    using RequestObserver = std::function<void(const ReceivedRequest& request)>;
    using AnswerObserver = std::function<void(const QString& taskId, const QString& method, const QVariantMap& answer,
                                              bool toReceiver)>;
    void setObservers(RequestObserver onRequest, AnswerObserver onAnswer);

    // The factories behind the exports (also for hosts that link the library).
    ICopilotSessionChannel* createSessionChannel();
    ICopilotRequestChannel* createRequestChannel();
    ICopilotChannel* createMsgHistoryChannel();
    ICopilotChannel* createInstructionCenterChannel();
    // Unknown pointers (and null) are ignored.
    void destroyChannel(ICopilotChannel* channel);

    // Registers mirelo::VIraduzuIpcArg and mirelo::VIraduzuIpcResult with Qt's meta-type
    // system under their names; done by the service itself, callable earlier by anyone.
    static void registerMetaTypes();

    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    ServicePrivate* d_func() const { return d.get(); }

private:
    Service();
    ~Service();

    std::unique_ptr<ServicePrivate> d;
};

} // namespace sornavel
