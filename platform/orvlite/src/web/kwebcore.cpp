/*
 * Owns the web pages and the one profile they share, and routes traffic between them and the
 * module. A page request names its page by number in the host, and that page serves it; a call
 * from the module finds its page through a context or through the function's holder. The profile
 * is built on first use and goes in destroyPages(). registerScheme() has to run earlier still,
 * before Qt WebEngine starts.
 */
#include <orvlite/webcore.h>

#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include "kwebdispatcher.h"
#include "kwebfunction.h"
#include "kwebscheme.h"

namespace orvlite {

namespace {
const char kScheme[] = "tessivane";

// Pages reach their own files only: every request goes to the page scheme, or stays within
// the page (data:, blob:, about:). No file, and nothing from the network.
class KWebRequestFence : public QWebEngineUrlRequestInterceptor
{
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        info.block(!KWebCore::isPageScheme(info.requestUrl()));
    }
};
} // namespace

bool KWebCore::isPageScheme(const QUrl& url)
{
    const QString scheme = url.scheme();
    return scheme == QLatin1String(kScheme) || scheme == QLatin1String("data") || scheme == QLatin1String("blob")
        || scheme == QLatin1String("about");
}

void KWebSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job)
{
    const QString host = job->requestUrl().host();
    bool ok = false;
    // Host "p12" gives page 12; "p", "px" or a host without the "p" leaves ok false, and the
    // request fails as not found.
    const qint32 id = host.startsWith(QLatin1Char('p')) ? host.mid(1).toInt(&ok) : 0;
    KWebPage* page = ok ? m_core->page(id) : nullptr;
    if (!page || page->isClosing()) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    page->serve(job);
}

KWebCore::KWebCore() = default;

KWebCore::~KWebCore()
{
    // Pages go first, while the core's members still exist: a page's destructor calls pageGone(),
    // which walks m_dispatchers and m_pages.
    destroyPages();
    if (GetORVJSCore() == this)
        SetORVJSCore(nullptr);
}

void KWebCore::registerScheme()
{
    QWebEngineUrlScheme scheme(kScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Not LocalAccessAllowed: a page and its frames read no file but the page's own, through
    // the scheme.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
}

void KWebCore::install()
{
    SetORVJSCore(this);
}

void KWebCore::uninstall()
{
    if (GetORVJSCore() == this)
        SetORVJSCore(nullptr);
}

QWebEngineProfile* KWebCore::profile()
{
    if (!m_profile) {
        // No storage name: off the record, nothing is written to the user's folders.
        m_profile = new QWebEngineProfile;
        // The profile does not own the handler, so m_scheme keeps it; the fence is the profile's
        // child and goes with it.
        m_scheme = std::make_unique<KWebSchemeHandler>(this);
        m_profile->installUrlSchemeHandler(kScheme, m_scheme.get());
        m_profile->setUrlRequestInterceptor(new KWebRequestFence(m_profile));
    }
    return m_profile;
}

int KWebCore::callFunction(const JSCallContext* context, const KJSVariant& function, const KJSVariantList& arguments,
                           int)
{
    // The context only has to name a live page; the function runs in its own page, which may be
    // another.
    if (!pageOf(context))
        return 1;
    KWebFunction* holder = KWebFunction::of(function.raw());
    KWebPage* owner = holder ? holder->page() : nullptr;
    if (!owner || owner->isClosing())
        return 1;
    if (KJSPageTrace* trace = pageTrace())
        trace->functionRun("callback", arguments);
    // 0 means accepted, not finished: outside a page's call, invoke() only queues the function.
    return owner->invoke(holder, arguments) ? 0 : 1;
}

int KWebCore::newClassId(int, int)
{
    return m_nextClassId++;
}

IJSEventDispatcher* KWebCore::getDispatcher(int classId)
{
    auto& slot = m_dispatchers[classId];
    if (!slot)
        slot = std::make_unique<KWebDispatcher>(this);
    return slot.get();
}

KWebPage* KWebCore::createPage(const QString& viewId)
{
    auto* page = new KWebPage(this, m_nextPageId++, viewId, profile());
    m_pages.append(page);
    return page;
}

KWebPage* KWebCore::page(qint32 pageId) const
{
    for (const QPointer<KWebPage>& page : m_pages) {
        // A closing page stays listed until it is destroyed, yet counts as gone here.
        if (page && page->pageId() == pageId)
            return page->isClosing() ? nullptr : page.data();
    }
    return nullptr;
}

KWebPage* KWebCore::pageOf(const JSCallContext* context) const
{
    // Both widths must agree: id 3 with id64 4294967299 is refused, though the low 32 bits match.
    if (!context || !context->isValid() || qint64(context->id) != context->id64)
        return nullptr;
    return page(context->id);
}

QList<KWebPage*> KWebCore::pages() const
{
    return livePages(m_pages);
}

void KWebCore::destroyPages()
{
    deletePages(m_pages);
    // The profile goes after its pages, and before the application object.
    m_scheme.reset();
    delete m_profile;
    m_profile = nullptr;
}

void KWebCore::documentGone(KWebPage* page)
{
    for (auto& d : m_dispatchers)
        d.second->dropPage(page->pageId());
}

void KWebCore::pageGone(KWebPage* page)
{
    documentGone(page);
    // Backwards, so a removal does not shift entries still to be checked; pointers already null
    // are swept out too.
    for (int i = m_pages.size() - 1; i >= 0; --i) {
        if (m_pages.at(i) == page || !m_pages.at(i))
            m_pages.removeAt(i);
    }
}

} // namespace orvlite
