/*
 * Plays the host's part for the tests: it builds argument variants, turns a member name into an
 * id, calls through the extension interface and returns status, result and error together. Page
 * functions are counted objects carrying an id, so a test can both recognise one in a recorded
 * call and see whether it is still referenced. The event loop helpers let queued answers arrive
 * before a test looks at them.
 */
#include "jstestkit.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>

#include <map>

#include <oleauto/kcomobject.h>
#include <orvlite/kjsapiutil.h>
#include <orvlite/kjsonobject.h>

#include "host/kextensionentry.h"

namespace testkit {

namespace {

// {6D1E2A55-0B7C-4E0B-9A0E-3C5B7F1D2E44}: lets tests recognise their own functions.
constexpr IID IID_TestFunction = {0x6D1E2A55, 0x0B7C, 0x4E0B, {0x9A, 0x0E, 0x3C, 0x5B, 0x7F, 0x1D, 0x2E, 0x44}};

// Live test functions by id: what the module still holds of a page.
std::map<int, int>& liveCounts()
{
    static std::map<int, int> counts;
    return counts;
}

// The count for an id goes up on construction and down on destruction, so two live functions made
// with the same id count as 2. The private destructor leaves releasing the references as the way
// to end one.
class TestFunction : public oleauto::KComObject<IUnknown>
{
public:
    explicit TestFunction(int id) : m_id(id) { ++liveCounts()[id]; }
    int id() const { return m_id; }

protected:
    // Answering this private id is what lets functionId tell a test function from other objects.
    bool answers(REFIID riid) const override { return riid == IID_TestFunction; }

private:
    ~TestFunction() override { --liveCounts()[m_id]; }
    int m_id;
};

} // namespace

JSCallContext pageContext(qint32 id, qint64 id64)
{
    JSCallContext context;
    context.id = id;
    context.word = 3;
    context.id64 = id64;
    return context;
}

QVariant CallResult::value() const
{
    return KJSApiUtil::ConvertJSVariantToQVariant(result);
}

KJSVariant json(const QVariantMap& members)
{
    IJSONValue* object = nullptr;
    KJSApiUtil::variantMapToV8JsonValue(members, &object);
    KJSVariant value = KJSVariant::fromUnknown(object);
    object->Release();
    return value;
}

KJSVariant text(const QString& value)
{
    return KJSVariant::fromString(value);
}

KJSVariant function(int id)
{
    auto* f = new TestFunction(id);
    KJSVariant value = KJSVariant::fromUnknown(f);
    // The value holds its own reference, so the one from creation is dropped here. Without this
    // the live count could never fall back to zero.
    f->Release();
    return value;
}

int liveFunctions(int id)
{
    const auto it = liveCounts().find(id);
    return it == liveCounts().end() ? 0 : it->second;
}

int functionId(const KJSVariant& value)
{
    if (value.vt() != VT_UNKNOWN || !value.raw().punkVal)
        return -1;
    void* f = nullptr;
    if (FAILED(value.raw().punkVal->QueryInterface(IID_TestFunction, &f)))
        return -1;
    auto* tf = static_cast<TestFunction*>(f);
    const int id = tf->id();
    // The successful query added a reference; keeping it would leave the function alive and spoil
    // the live count.
    tf->Release();
    return id;
}

int memberId(IJSExtentionObject* object, const QString& name)
{
    return object ? object->resolveMember(nullptr, name) : -1;
}

CallResult call(IJSExtentionObject* object, const QString& name, KJSVariantList arguments,
                const JSCallContext& context)
{
    CallResult out;
    // The status stays at its initial -1, which marks a call that was never made.
    if (!object)
        return out;
    JSApiArguments args;
    args.count = arguments.size();
    // The argument block keeps just a pointer into this array, so the array must live until
    // callMethod returns. An empty list is passed as null with a count of 0.
    std::vector<KJSVariant> items(arguments.begin(), arguments.end());
    args.items = items.empty() ? nullptr : items.data();
    KJSVariant hostValue;
    out.status = object->callMethod(&context, memberId(object, name), &args, &out.result, &hostValue, &out.error);
    return out;
}

CallResult get(IJSExtentionObject* object, const QString& name, const JSCallContext& context)
{
    CallResult out;
    if (!object)
        return out;
    KJSVariant hostValue;
    // The two output slots stand in the opposite order from callMethod: host value first, then
    // result.
    out.status = object->getProperty(&context, memberId(object, name), &hostValue, &out.result, &out.error);
    return out;
}

IJSExtentionObject* objectOf(const KJSVariant& value)
{
    if (value.vt() != VT_UNKNOWN || !value.raw().punkVal)
        return nullptr;
    void* object = nullptr;
    if (FAILED(value.raw().punkVal->QueryInterface(IID_IJSExtentionObject, &object)) || !object)
        return nullptr;
    auto* ext = static_cast<IJSExtentionObject*>(object);
    ext->Release(); // the value keeps it alive
    return ext;
}

IJSExtentionObject* rootObject()
{
    JSExtensionRegisterFunc registerFunc = GetExtensionJsApiObj();
    KJSVariant target;
    registerFunc(&target, nullptr);
    return objectOf(target);
}

CallbackArgs callbackArgs(const RecordedCall& call)
{
    CallbackArgs args;
    // With fewer than three arguments the defaults stay: no success, an empty message and no data.
    if (call.arguments.size() >= 3) {
        args.success = call.arguments.at(0).raw().boolVal != VARIANT_FALSE;
        args.message = call.arguments.at(1).bstrText();
        args.data = KJSApiUtil::ConvertJSVariantToQVariant(call.arguments.at(2)).toMap();
    }
    return args;
}

bool waitFor(const std::function<bool()>& predicate, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // The predicate is tested before the clock, so a condition that already holds succeeds even
    // with a time-out of 0.
    while (!predicate()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(1);
    }
    return true;
}

void drainEvents()
{
    // Several passes are made because a delivered event or a deletion may queue more events.
    // Timers that are not yet due are not waited for.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

LogCapture::LogCapture() : m_entries(std::make_shared<QList<Entry>>())
{
    // The sink captures the shared list and not the capture object, so the list stays valid for as
    // long as the sink exists.
    auto entries = m_entries;
    m_handle = KxLoggerLite::addSink([entries](KxLoggerLite::Level level, const QString& tag, const QString& line) {
        entries->append({level, tag, line});
    });
}

LogCapture::~LogCapture()
{
    KxLoggerLite::removeSink(m_handle);
}

QStringList LogCapture::lines(const QString& tag) const
{
    QStringList out;
    for (const Entry& e : qAsConst(*m_entries)) {
        if (tag.isEmpty() || e.tag == tag)
            out.append(e.line);
    }
    return out;
}

bool LogCapture::contains(const QString& fragment) const
{
    return count(fragment) > 0;
}

int LogCapture::count(const QString& fragment) const
{
    int n = 0;
    // Counts lines, not occurrences: a line holding the fragment twice adds 1.
    for (const Entry& e : qAsConst(*m_entries))
        n += e.line.contains(fragment) ? 1 : 0;
    return n;
}

} // namespace testkit
