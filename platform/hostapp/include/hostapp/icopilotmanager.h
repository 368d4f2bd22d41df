#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include "hostapp_global.h"

class DErazeviVerezoSessionProxy;

// Where the manager calls a copilot back: the named slot of the receiver, invoked by
// name on the receiver's thread, never after the receiver is gone. Copy it to keep it.
struct CopilotCallbackTarget
{
    QPointer<QObject> receiver;
    QString slotName;
};

// One scene of a copilot; the codes are the manager's.
struct SessionScene
{
    int type = 0;
    QString symbol;
};

// The host application's per-document assistant service. The host owns it; the module
// fetches it afresh for every use and copes with its absence.
class HOSTAPP_API ICopilotManager : public QObject
{
    Q_OBJECT
public:
    explicit ICopilotManager(QObject* parent = nullptr);
    ~ICopilotManager() override;

    virtual void createComponentCopilot(const QString& copilotId, const QVariantMap& params,
                                        const CopilotCallbackTarget& target) = 0;
    virtual void destroyComponentCopilot(const QString& copilotId, const QVariantMap& params) = 0;
    // The guarded proxy of the copilot's chat session (null while it has none).
    virtual void setChatSessionProxy(const QString& copilotId,
                                     const QPointer<DErazeviVerezoSessionProxy>& sessionProxy) = 0;
    virtual void registerEventNotify(const QString& copilotId, const CopilotCallbackTarget& target) = 0;
    virtual void receiveQuestion(const QString& copilotId, const QVariantMap& params,
                                 const CopilotCallbackTarget& target) = 0;
    virtual void stopQuestion(const QString& copilotId, const QVariantMap& params) = 0;
    virtual void triggerBubble(const QString& copilotId, const QString& triggerType, const QVariantMap& data,
                               const CopilotCallbackTarget& target) = 0;
    virtual void notifyEvent(const QString& copilotId, const QString& eventType, const QVariantMap& data) = 0;
    virtual void dispatchBubbleId(const QString& copilotId, const QVariantMap& params) = 0;
    virtual void registerSceneNotify(const QString& copilotId, const CopilotCallbackTarget& target) = 0;
    virtual QVariantMap getSceneSign(const QString& copilotId) = 0;
    // Icon id to icon data.
    virtual QVariantMap getIcon(const QString& copilotId, const QStringList& iconIds, const QString& theme) = 0;
    virtual int getSessionType(const QString& copilotId) = 0;
    virtual QList<SessionScene> getSessionScenes(const QString& copilotId) = 0;
    // Client-type codes (0 pc, 1 android, 2 ios, 3 mac).
    virtual QList<int> getClientTypes(const QString& copilotId) = 0;
    virtual void getSessMsgHistory(const QString& copilotId, const QVariantMap& params,
                                   const CopilotCallbackTarget& target) = 0;
    virtual void triggerQuote(const QString& copilotId, const QString& quoteId) = 0;
    virtual void clearQuote(const QString& copilotId, const QString& quoteId) = 0;
    virtual QVariantMap getAction(const QString& copilotId, const QString& actionType) = 0;
    virtual void registerQuoteNotify(const QString& copilotId, const CopilotCallbackTarget& target) = 0;
    virtual QVariantMap checkFunctionSupport(const QVariantMap& params) = 0;

signals:
    void sigEventDispatch(const QString& eventName, const QVariant& data);
};
