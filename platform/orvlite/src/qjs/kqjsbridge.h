#pragma once

// What stands between a page and one extension object or one page function.

#include <QHash>
#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <oleauto/kcomobject.h>
#include <orvlite/qjscore.h>

namespace orvlite {

// The page side of one extension object: the page's Proxy calls these. Owned by the
// engine (JavaScript ownership), so the object's reference goes when the page's last
// wrapper is collected, or with the engine.
class KQjsObjectBridge : public QObject
{
    Q_OBJECT
public:
    KQjsObjectBridge(KQjsPage* page, IJSExtentionObject* object);
    ~KQjsObjectBridge() override;

    IJSExtentionObject* object() const { return m_object; }

    // 0 unknown, 1 property, 2 method.
    Q_INVOKABLE int kind(const QString& key);
    // The names of the object's member table, each once, in table order.
    Q_INVOKABLE QStringList members();
    // The object's class as a page author knows it: its implementation's type name
    // without namespaces and without the module's "KJObj" prefix ("Copilot").
    Q_INVOKABLE QString className() const;
    Q_INVOKABLE QJSValue get(const QString& key);
    // The first `count` elements of `arguments` are the call's arguments.
    Q_INVOKABLE QJSValue call(const QString& key, const QJSValue& arguments, int count);
    Q_INVOKABLE void set(const QString& key, const QJSValue& value);

private:
    struct Member
    {
        int id = -1;
        int kind = 0;
    };
    Member member(const QString& key);
    // The call's value by the presentation rules: a written error throws.
    QJSValue answer(int status, const KJSVariant& result, const KJSVariant& error);

    QPointer<KQjsPage> m_page;
    IJSExtentionObject* m_object;
    QHash<QString, Member> m_members;
};

// A page function as the module holds it: the holder keeps the function, and its page a
// list of its live holders, which it empties when it goes, so a holder that outlives the
// page keeps nothing of the engine. One allocation per held function.
class KQjsFunction : public oleauto::KComObject<IUnknown>
{
public:
    KQjsFunction(KQjsPage* page, const QJSValue& function, int slot)
        : m_page(page), m_function(function), m_slot(slot)
    {
    }

    // The page, or null once it is gone.
    KQjsPage* page() const { return m_page; }
    // The function, or undefined once its page is gone.
    const QJSValue& function() const { return m_function; }

    // The holder behind a value, or null (no reference added).
    static KQjsFunction* of(const VARIANT& value);

protected:
    bool answers(REFIID riid) const override;

private:
    friend class KQjsPage;
    // The last reference gone: the page forgets the function.
    ~KQjsFunction() override;

    KQjsPage* m_page;
    QJSValue m_function;
    int m_slot; // place in the page's list
};

} // namespace orvlite
