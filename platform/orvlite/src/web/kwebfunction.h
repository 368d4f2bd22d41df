#pragma once

#include <QPointer>

#include <oleauto/kcomobject.h>
#include <orvlite/webcore.h>

namespace orvlite {

// {6D2A41E7-0B93-4C58-A1F4-82C7E5D9B306}: the holder of a web page's function.
inline constexpr IID IID_KWebFunction = {0x6D2A41E7, 0x0B93, 0x4C58, {0xA1, 0xF4, 0x82, 0xC7, 0xE5, 0xD9, 0xB3, 0x06}};

// A page function as the module holds it: its id in the page's table and the page's
// key of the function itself (the same function passed twice has one key). The function
// stays in the page; the last release tells the page to drop it, after its calls already
// queued (cancelQueuedCalls drops those too).
class KWebFunction : public oleauto::KComObject<IJSPageFunction>
{
public:
    KWebFunction(KWebPage* page, quint64 id, quint64 key);

    KWebPage* page() const { return m_page; }
    quint64 id() const { return m_id; }
    quint64 key() const { return m_key; }
    // The page's document that gave it; a later document has none of its functions.
    quint32 document() const { return m_document; }
    // Whether it is a function of the page's current document.
    bool isCurrentIn(const KWebPage* page) const
    {
        return page && m_page == page && m_document == page->document();
    }

    // The holder behind a value, or null (no reference added).
    static KWebFunction* of(const VARIANT& value);

    int STDMETHODCALLTYPE queuedCalls() override;
    void STDMETHODCALLTYPE cancelQueuedCalls() override;

protected:
    bool answers(REFIID riid) const override { return riid == IID_KWebFunction || riid == IID_IJSPageFunction; }

private:
    ~KWebFunction() override;

    QPointer<KWebPage> m_page;
    quint64 m_id;
    quint64 m_key;
    quint32 m_document;
};

} // namespace orvlite
