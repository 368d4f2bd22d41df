// Extension objects as page objects on a real page engine: what a page reaches of them and
// how long the page keeps them.

#include <gtest/gtest.h>

#include <oleauto/kcomobject.h>
#include <orvlite/qjscore.h>

#include <QCoreApplication>
#include <QJSEngine>

namespace {

using orvlite::KQjsCore;
using orvlite::KQjsPage;

// The body is empty because the results the tests look at come from KFakeObject's getProperty and
// callMethod.
void anyHandler() {}

// An object of a class with a property `value` and a method `twice`; `fail` refuses with a
// written error. It counts what reaches it.
class KFakeObject final : public oleauto::KComObject<IJSExtentionObject>
{
public:
    // The order of the names fixes the member ids, which count from 1: value is 1, twice is 2,
    // fail is 3. callMethod and the check of writtenId rely on these numbers, so a new name
    // belongs at the end.
    KFakeObject(KQjsCore& core, int mark) : m_core(core), m_mark(mark)
    {
        for (const char* name : {"value", "twice", "fail"}) {
            JSMemberInfo info;
            info.name = QString::fromLatin1(name);
            info.isProperty = info.name == QLatin1String("value");
            info.handler = anyHandler;
            m_table.members().append(info);
        }
    }

    void STDMETHODCALLTYPE destroy() override {}
    int STDMETHODCALLTYPE getClassId() override { return 1; }
    // The id is ignored because `value` is the one property in the table. `reads` lets a test tell
    // whether the page really asked for it.
    int STDMETHODCALLTYPE getProperty(const JSCallContext*, int, KJSVariant*, KJSVariant* result, KJSVariant*) override
    {
        ++reads;
        *result = KJSVariant::fromInt(value);
        return 0;
    }
    // Records the write and leaves `value` as it was. Anything but a VT_I4 is noted as -1, so a
    // number arriving in another type would show.
    int STDMETHODCALLTYPE setProperty(const JSCallContext*, int memberId, KJSVariant* written, KJSVariant*) override
    {
        writtenId = memberId;
        writtenValue = written->raw().vt == VT_I4 ? written->raw().lVal : -1;
        return 0;
    }
    int STDMETHODCALLTYPE callMethod(const JSCallContext*, int memberId, JSApiArguments* arguments, KJSVariant* result,
                                     KJSVariant*, KJSVariant* error) override
    {
        // A result other than 0 together with a filled error is what the page sees as a thrown
        // Error with that message.
        if (memberId == 3) {
            *error = KJSVariant::fromString(QStringLiteral("refused here"));
            return 1;
        }
        // A missing argument or one that is not a VT_I4 counts as 0, so twice() gives 0 and
        // twice(21) gives 42.
        const int n = arguments->count > 0 && arguments->items[0].raw().vt == VT_I4 ? arguments->items[0].raw().lVal : 0;
        *result = KJSVariant::fromInt(2 * n);
        return 0;
    }
    int STDMETHODCALLTYPE resolveMember(const KJSVariant*, const QString& key) override
    {
        return m_core.registry().resolveMember(&m_table, key);
    }
    KJSVariant* STDMETHODCALLTYPE getUserData() override { return nullptr; }
    void STDMETHODCALLTYPE onAttach() override {}
    void STDMETHODCALLTYPE setUserData(KJSVariant*) override {}
    void STDMETHODCALLTYPE getMark(int* mark) override { *mark = m_mark; }
    void STDMETHODCALLTYPE setMark(int mark) override { m_mark = mark; }

    int value = 7;
    int reads = 0;
    int writtenId = 0;
    int writtenValue = 0;

protected:
    bool answers(REFIID riid) const override { return riid == IID_IJSExtentionObject; }

private:
    KQjsCore& m_core;
    JSMemberTable m_table;
    int m_mark;
};

class QjsObjects : public ::testing::Test
{
protected:
    void SetUp() override { page = core.createPage(QStringLiteral("view_o")); }
    // The page goes first and drops its reference, then the fixture gives up the one from `new`.
    // If a test has already deleted the page and set the pointer to null, the delete does nothing.
    void TearDown() override
    {
        delete page;
        object->Release();
    }

    // The object as the page global `o`.
    void expose()
    {
        page->engine()->globalObject().setProperty(QStringLiteral("o"), page->toScript(KJSVariant::fromUnknown(object)));
    }
    QJSValue eval(const char* program) { return page->engine()->evaluate(QString::fromUtf8(program)); }
    // Collects what the page no longer reaches, then lets the deferred releases run.
    void collect()
    {
        page->engine()->collectGarbage();
        // No event loop runs in these tests, so posted releases wait until they are sent from
        // here. Without this line the reference count would still be the old one.
        QCoreApplication::sendPostedEvents();
    }

    KQjsCore core;
    KQjsPage* page = nullptr;
    // The object starts with one reference, which belongs to the fixture. It keeps a reference to
    // `core`, so `core` has to be declared before it.
    KFakeObject* object = new KFakeObject(core, 0);
};

// The rows reach the members by different roads. `f.call(null, 4)` shows that a method taken off
// the object still knows it, and `Object.create(o).twice(5)` that it also works through
// inheritance.
TEST_F(QjsObjects, PageReachesTheObjectThroughItsMemberTable)
{
    expose();
    const struct
    {
        const char* program;
        const char* expected;
    } rows[] = {
        {"o.value", "7"},
        {"o.twice(21)", "42"},
        {"var f = o.twice; f.call(null, 4)", "8"},
        {"Object.keys(o).join()", "value,twice,fail"},
        {"'value' in o && 'twice' in o && !('other' in o)", "true"},
        {"typeof Object.getOwnPropertyDescriptor(o, 'value').get", "function"},
        {"Object.getOwnPropertyDescriptor(o, 'twice').value === o.twice", "true"},
        {"String(o)", "[object KFakeObject]"},
        {"try { o.fail(); 'no throw' } catch (e) { (e instanceof Error) + ' ' + e.message }", "true refused here"},
        {"Object.create(o).twice(5)", "10"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(eval(row.program).toString().toStdString(), row.expected) << row.program;

    // `other` is not in the table, so its write must not arrive: it would have replaced the
    // recorded 5 with 6.
    eval("o.value = 5; o.other = 6;");
    EXPECT_EQ(object->writtenId, 1);
    EXPECT_EQ(object->writtenValue, 5);
    EXPECT_TRUE(eval("o.other === undefined").toBool());
    // Listing reads no property (but Object.keys: the engine reads every accessor it lists).
    for (const char* listing : {"Object.getOwnPropertyNames(o)", "Object.getOwnPropertyDescriptors(o)",
                                "(function () { for (var k in o) {} })()", "Reflect.ownKeys(o)"}) {
        // The count is taken anew for each listing, so one that reads a property does not make the
        // next one fail.
        const int reads = object->reads;
        eval(listing);
        EXPECT_EQ(object->reads, reads) << listing;
    }
}

TEST_F(QjsObjects, PageObjectHoldsOneReferenceUntilCollected)
{
    EXPECT_EQ(object->refCount(), 1);
    expose();
    EXPECT_EQ(object->refCount(), 2);
    eval("o = null;");
    collect();
    EXPECT_EQ(object->refCount(), 1) << "released once the page no longer reaches it";
}

// The page drops `o` but keeps a method and a getter. The count of 2 means that both together hold
// one reference beside the fixture's. method(3) gives 6 and getter() gives 7, hence 13.
TEST_F(QjsObjects, HeldMethodOrGetterKeepsTheObject)
{
    expose();
    eval("var method = o.twice, getter = Object.getOwnPropertyDescriptor(o, 'value').get; o = null;");
    collect();
    EXPECT_EQ(object->refCount(), 2);
    EXPECT_EQ(eval("method(3) + getter()").toInt(), 13);
    eval("method = getter = null;");
    collect();
    EXPECT_EQ(object->refCount(), 1);
}

// `kept` still reaches the object when the page is deleted, so the release must come from the end
// of the page and not from a collection. The pointer is cleared so that TearDown does not delete
// the page again.
TEST_F(QjsObjects, PageGoneReleasesItsObjects)
{
    expose();
    eval("var kept = [o, o.twice];");
    delete page;
    page = nullptr;
    EXPECT_EQ(object->refCount(), 1);
}

TEST_F(QjsObjects, ProcessWideObjectKeepsOneIdentity)
{
    // The mark is set before the first conversion, and both conversions must then give the same
    // page object.
    object->setMark(3);
    const QJSValue first = page->toScript(KJSVariant::fromUnknown(object));
    const QJSValue second = page->toScript(KJSVariant::fromUnknown(object));
    EXPECT_TRUE(first.strictlyEquals(second));
    page->engine()->globalObject().setProperty(QStringLiteral("a"), first);
    page->engine()->globalObject().setProperty(QStringLiteral("b"), second);
    EXPECT_TRUE(eval("a === b && a.twice === b.twice").toBool());
    // The way back must yield the original pointer and not a new wrapper. The cast gives both
    // sides of the comparison the same interface type.
    EXPECT_EQ(page->fromScript(first).raw().punkVal, static_cast<IUnknown*>(object));
}

} // namespace
