#pragma once

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <orvlite/jscore.h>

#include "jsobject/kjscall.h"
#include "jsobject/ksingleton.h"

class VIraduzuHandle;

// Creates the copilot instances of the process, keeps the registry from copilot id to
// live handle, deletes an instance one event-loop turn after it asked to end, and
// passes the copilot manager's events to the root object's listeners.
class KCommonAIHandle : public QObject
{
    Q_OBJECT
public:
    // Created on first use as a child of the application object; null without one.
    static KCommonAIHandle* instance();
    // Deletes the instances still registered: pages that never called destroy must not
    // leave them behind when the application goes.
    ~KCommonAIHandle() override;

    int createCopilot(kjs::Call& call);
    VIraduzuHandle* createCopilotHandle(const QVariantMap& params);
    QPointer<VIraduzuHandle> getCopilotHandle(const QString& copilotId) const;
    // Registered ids, in id order.
    QStringList copilotIds() const { return m_copilotHandles.keys(); }

    void setEventDispatcher(IJSEventDispatcher* dispatcher) { m_eventDispatcher = dispatcher; }
    IJSEventDispatcher* eventDispatcher() const { return m_eventDispatcher; }

public slots:
    void onCopilotDestroy(const QString& copilotId);
    void onEventDispatch(const QString& eventName, const QVariant& data);

private:
    friend KCommonAIHandle* kjs::applicationChild<KCommonAIHandle>();
    explicit KCommonAIHandle(QObject* parent);

    QMap<QString, QPointer<VIraduzuHandle>> m_copilotHandles;
    IJSEventDispatcher* m_eventDispatcher = nullptr;
};
