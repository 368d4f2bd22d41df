#pragma once

#include <orvlite/jspagecore.h>
#include <orvlite/qjscore.h>

namespace orvlite {

// The listeners of one event class on Qt's engine: page functions compare as the same
// function value and run through their page.
class KQjsDispatcher final : public KJSListenerDispatcher
{
public:
    explicit KQjsDispatcher(KQjsCore* core) : m_core(core) {}

protected:
    qint32 pageOf(const JSCallContext* context) const override;
    bool isFunction(qint32 pageId, const KJSVariant& value) const override;
    bool sameFunction(qint32 pageId, const KJSVariant& a, const KJSVariant& b) const override;
    void callListener(qint32 pageId, const KJSVariant& function, const KJSVariantList& arguments) override;

private:
    KQjsPage* page(qint32 pageId) const;

    KQjsCore* m_core;
};

} // namespace orvlite
