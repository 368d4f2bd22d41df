#pragma once

// Drives extension objects the way a host does: resolve a member by name, call it with
// variants, read the result the way a page would see it.

#include <functional>

#include <QStringList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <orvlite/jscore.h>
#include <orvlite/kxloggerlite.h>

#include "recordingcore.h"

namespace testkit {

// A host context as pages' calls carry it.
JSCallContext pageContext(qint32 id = 7, qint64 id64 = 42);

struct CallResult
{
    int status = -1;
    KJSVariant result;
    KJSVariant error;

    QString errorText() const { return error.bstrText(); }
    // The result as a page sees it ({success, message, data} for setRetVal results).
    QVariant value() const;
    QVariantMap map() const { return value().toMap(); }
    bool untouched() const { return result.vt() == VT_EMPTY; }
};

// A JSON object argument, as the host passes page objects.
KJSVariant json(const QVariantMap& members);
KJSVariant text(const QString& value);

// A page function: identifiable, reference counted like the host's function holders.
KJSVariant function(int id);
// The id of a function() value, or -1.
int functionId(const KJSVariant& value);
// How many function() values of this id are still alive (held by anyone).
int liveFunctions(int id);

int memberId(IJSExtentionObject* object, const QString& name);
CallResult call(IJSExtentionObject* object, const QString& name, KJSVariantList arguments = {},
                const JSCallContext& context = pageContext());
CallResult get(IJSExtentionObject* object, const QString& name, const JSCallContext& context = pageContext());

// The extension object a value holds (VT_UNKNOWN answering the extension interface), or null.
// No reference is added.
IJSExtentionObject* objectOf(const KJSVariant& value);

// The root object, obtained through the module's export as a host does.
IJSExtentionObject* rootObject();

// The (success, message, data) of a recorded page callback call.
struct CallbackArgs
{
    bool success = false;
    QString message;
    QVariantMap data;
};
CallbackArgs callbackArgs(const RecordedCall& call);

// Runs the event loop until the predicate holds or the time is up (then answers false).
bool waitFor(const std::function<bool()>& predicate, int timeoutMs = 5000);
// Runs the pending events (queued calls, deferred deletes) once.
void drainEvents();

// Collects log lines while alive.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    QStringList lines(const QString& tag = QString()) const;
    bool contains(const QString& fragment) const;
    int count(const QString& fragment) const;

private:
    struct Entry
    {
        KxLoggerLite::Level level;
        QString tag;
        QString line;
    };
    std::shared_ptr<QList<Entry>> m_entries;
    int m_handle;
};

// Base fixture: a clean recording core per test.
class ModuleTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        drainEvents();
        testCore().reset();
    }
    RecordingCore& core() { return testCore(); }
};

} // namespace testkit
