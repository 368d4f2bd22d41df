#pragma once

#include <QList>
#include <QString>

#include <orvlite/qjscore.h>

namespace orvlite {

// Listeners of one event class, per event name, called in the order they were added.
// A dispatch in a page's context reaches that page's listeners; a dispatch in the empty
// context (from native code) reaches the listeners of every page.
class KQjsDispatcher final : public IJSEventDispatcher
{
public:
    explicit KQjsDispatcher(KQjsCore* core) : m_core(core) {}

    int addListener(const QString& eventName, const JSCallContext* context, const KJSVariant& listener,
                    KJSVariant* error) override;
    // Without a function, every listener of the name in the caller's page goes.
    int removeListener(const QString& eventName, const JSCallContext* context, const KJSVariant& listener,
                       KJSVariant* error) override;
    void dispatch(const QString& eventName, const JSCallContext* context, const KJSVariantList& arguments) override;
    // An array of {name, listeners} in the order the names were first listened to.
    int getAllEventInfo(KJSVariant* result) override;

    void dropPage(qint32 pageId);

private:
    struct Listener
    {
        QString name;
        qint32 pageId;
        KJSVariant function;
    };

    KQjsCore* m_core;
    QList<Listener> m_listeners;
};

} // namespace orvlite
