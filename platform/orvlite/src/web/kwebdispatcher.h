#pragma once

#include <orvlite/jspagecore.h>
#include <orvlite/webcore.h>

namespace orvlite {

// The listeners of one event class in web pages: a page function is the same function
// when the page gave it the same key; listeners run through their page.
class KWebDispatcher final : public KJSListenerDispatcher
{
public:
    explicit KWebDispatcher(KWebCore* core) : m_core(core) {}

protected:
    qint32 pageOf(const JSCallContext* context) const override;
    bool isFunction(qint32 pageId, const KJSVariant& value) const override;
    bool sameFunction(qint32 pageId, const KJSVariant& a, const KJSVariant& b) const override;
    void callListener(qint32 pageId, const KJSVariant& function, const KJSVariantList& arguments) override;

private:
    KWebCore* m_core;
};

} // namespace orvlite
