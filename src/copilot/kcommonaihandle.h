#pragma once

#include <QObject>

#include <orvlite/jscore.h>

// Owner of the copilot instances of the process and of the root object's dispatcher.
class KCommonAIHandle : public QObject
{
    Q_OBJECT
public:
    // Created on first use as a child of the application object; null without one.
    static KCommonAIHandle* instance();

    int createCopilot(IJSExtentionObject* object, const JSCallContext* context, JSApiArguments* arguments,
                      KJSVariant* result, KJSVariant* error);

    void setEventDispatcher(IJSEventDispatcher* dispatcher) { m_eventDispatcher = dispatcher; }
    IJSEventDispatcher* eventDispatcher() const { return m_eventDispatcher; }

private:
    explicit KCommonAIHandle(QObject* parent);

    IJSEventDispatcher* m_eventDispatcher = nullptr;
};
