#include <orvlite/qjscore.h>

#include <QCoreApplication>
#include <QJSEngine>
#include <QUrl>

#include <algorithm>

#include <private/qjsvalue_p.h>
#include <private/qv4errorobject_p.h>
#include <private/qv4jscall_p.h>
#include <private/qv4script_p.h>

#include "kqjsbridge.h"
#include "kqjsconvert.h"

namespace orvlite {

KQjsPage::KQjsPage(KQjsCore* core, qint32 pageId, const QString& viewId)
    : m_core(core), m_pageId(pageId), m_viewId(viewId), m_engine(new QJSEngine(this))
{
    // The engine is the page's child (deleted by the page before anything else goes):
    // a held function finds its page through its engine.
    m_engine->installExtensions(QJSEngine::GarbageCollectionExtension);
}

KQjsPage::~KQjsPage()
{
    m_closing = true;
    if (m_core)
        m_core->pageGone(this);
    m_singletons.clear();
    m_queued.clear();
    for (KQjsFunction* function : qAsConst(m_functions))
        function->m_function = QJSValue();
    m_functions.clear();
    // The engine owns the page objects; deleting it releases every object the page held.
    QJSEngine* engine = m_engine;
    m_engine = nullptr;
    delete engine;
    releaseDeferred();
}

void KQjsPage::deferRelease(IJSExtentionObject* object)
{
    if (m_releases.isEmpty())
        QMetaObject::invokeMethod(this, &KQjsPage::releaseDeferred, Qt::QueuedConnection);
    m_releases.append(object);
}

void KQjsPage::releaseDeferred()
{
    // A release may run module code that drops more page objects.
    while (!m_releases.isEmpty()) {
        const QVector<IJSExtentionObject*> releases = std::exchange(m_releases, {});
        for (IJSExtentionObject* object : releases)
            object->Release();
    }
}

JSCallContext KQjsPage::context() const
{
    JSCallContext c;
    c.id = m_pageId;
    c.word = 0;
    c.id64 = m_pageId;
    return c;
}

void KQjsPage::enterModuleCall()
{
    // Only between the page's own statements: inside a module call (a page function the
    // module runs meanwhile calling it again) the module is mid-operation.
    if (m_moduleDepth == 0 && !m_closing && !m_hostWorkRunning) {
        m_hostWorkRunning = true;
        // Queued calls only: timers (the page's own among them) and deletions keep their turn.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        m_hostWorkRunning = false;
    }
    ++m_moduleDepth;
}

bool KQjsPage::invokeFromModule(const KQjsFunction* holder, const QJSValue& function,
                                const KJSVariantList& arguments)
{
    // Behind those already queued, so the page sees the module's calls in their order;
    // inside a module call of the page's (a call back the module makes right away) at once.
    const bool queue = m_hostWorkRunning || (!m_queued.isEmpty() && m_moduleDepth == 0);
    if (!queue)
        return callWithModuleValues(function, arguments);
    m_queued.append({holder->serial(), function, arguments});
    if (!m_queuedTimer) {
        m_queuedTimer = new QTimer(this);
        m_queuedTimer->setSingleShot(true);
        m_queuedTimer->setInterval(0);
        connect(m_queuedTimer, &QTimer::timeout, this, &KQjsPage::runQueued);
    }
    if (!m_queuedTimer->isActive())
        m_queuedTimer->start();
    return false;
}

void KQjsPage::runQueued()
{
    while (!m_queued.isEmpty() && !m_closing) {
        const QueuedCall call = m_queued.takeFirst();
        callWithModuleValues(call.function, call.arguments);
    }
    m_queued.clear();
}

int KQjsPage::queuedCalls(quint64 serial) const
{
    return int(std::count_if(m_queued.begin(), m_queued.end(),
                             [serial](const QueuedCall& call) { return call.serial == serial; }));
}

void KQjsPage::cancelQueued(quint64 serial)
{
    m_queued.erase(std::remove_if(m_queued.begin(), m_queued.end(),
                                  [serial](const QueuedCall& call) { return call.serial == serial; }),
                   m_queued.end());
}

void KQjsPage::close()
{
    if (m_closing)
        return;
    m_closing = true;
    emit sigClosing();
    deleteLater();
}

namespace {

// A frame of the page's own scripts; the host's own are named in angle brackets.
QString frameFile(const QV4::StackFrame& frame)
{
    QString file = frame.source;
    if (file.startsWith(QLatin1String("file:")))
        file = QUrl(file).toLocalFile();
    return frame.line > 0 && !file.isEmpty() && !file.startsWith(QLatin1Char('<')) ? file : QString();
}

QString framePlace(const QV4::StackFrame& frame)
{
    const QString file = frameFile(frame);
    return file.isEmpty() ? QString() : QStringLiteral("%1:%2").arg(file).arg(frame.line);
}

// The page's place of the innermost page frame, empty when there is none.
QString pagePlace(const QV4::StackTrace& trace)
{
    for (const QV4::StackFrame& frame : trace) {
        const QString place = framePlace(frame);
        if (!place.isEmpty())
            return place;
    }
    return QString();
}

// The page's frames as a stack's lines, innermost first: the first ten, as a browser
// keeps, then how many more there were (a stack overflow has about a thousand).
QString pageStack(const QV4::StackTrace& trace)
{
    const int shown = 10;
    QString lines;
    int frames = 0;
    for (const QV4::StackFrame& frame : trace) {
        const QString place = framePlace(frame);
        if (place.isEmpty() || ++frames > shown)
            continue;
        const bool named = !frame.function.isEmpty() && frame.function != QLatin1String("%entry");
        lines += named ? QStringLiteral("\n    at %1 (%2)").arg(frame.function, place)
                       : QStringLiteral("\n    at %1").arg(place);
    }
    if (frames > shown)
        lines += QStringLiteral("\n    ... %1 more frames").arg(frames - shown);
    return lines;
}

// The stack an Error object was made with, or null for any other value.
const QV4::StackTrace* ownStack(QV4::ExecutionEngine* v4, const QJSValue& value)
{
    QV4::Scope scope(v4);
    QV4::Scoped<QV4::ErrorObject> error(scope, QJSValuePrivate::convertedToValue(v4, value));
    return error ? error->d()->stackTrace : nullptr;
}

// Whether the value is an Error: an engine's error object, or one whose prototypes lead
// to Error.prototype (a page's own error type).
bool isErrorValue(QJSEngine* engine, const QJSValue& value)
{
    if (value.isError())
        return true;
    if (!value.isObject())
        return false;
    const QJSValue errorPrototype =
        engine->globalObject().property(QStringLiteral("Error")).property(QStringLiteral("prototype"));
    QJSValue prototype = value.prototype();
    for (int depth = 0; prototype.isObject() && depth < 64; ++depth, prototype = prototype.prototype()) {
        if (prototype.strictlyEquals(errorPrototype))
            return true;
    }
    return false;
}

// Unpaired surrogates as their escapes, as a browser's JSON.stringify writes them: the
// engine's leaves them bare, and written out they would be "?".
QString wellFormedJson(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar unit = text.at(i);
        if (unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += unit;
            out += text.at(++i);
        } else if (unit.isSurrogate()) {
            out += QStringLiteral("\\u") + QString::number(unit.unicode(), 16);
        } else {
            out += unit;
        }
    }
    return out;
}

} // namespace

bool KQjsPage::run(const QString& program, const QString& fileName)
{
    if (!m_engine)
        return false;
    // What QJSEngine::evaluate does, keeping the stack a thrown value was thrown with.
    QV4::ExecutionEngine* v4 = m_engine->handle();
    QV4::Scope scope(v4);
    QV4::Script script(v4->rootContext(), QV4::Compiler::ContextType::Global, program,
                       QUrl::fromLocalFile(fileName).toString(), 1);
    script.strictMode = false;
    if (!v4->hasException)
        script.parse();
    if (!v4->hasException)
        script.run();
    QV4::ScopedValue error(scope);
    QV4::StackTrace trace;
    bool thrown = v4->hasException;
    if (thrown)
        error = v4->catchException(&trace);
    if (v4->isInterrupted.loadAcquire()) {
        error = v4->newErrorObject(QStringLiteral("Interrupted"));
        thrown = true;
    }
    if (thrown) {
        reportException(QJSValue(v4, error->asReturnedValue()), pagePlace(trace));
        return false;
    }
    return true;
}

bool KQjsPage::checkSyntax(const QString& program, const QString& fileName, QString* error)
{
    if (!m_engine)
        return false;
    // A function body takes every program a page can be, so compiling one runs nothing and
    // tells a program that does not parse.
    const QJSValue compiled =
        m_engine->globalObject().property(QStringLiteral("Function")).callAsConstructor({program});
    if (!compiled.isError() || compiled.property(QStringLiteral("name")).toString() != QLatin1String("SyntaxError"))
        return true;
    // Evaluating a program that does not parse runs none of it either, and places the error.
    const QJSValue located = m_engine->evaluate(program, fileName, 1);
    if (error) {
        const QJSValue syntaxError = located.isError() ? located : compiled;
        const int line = syntaxError.property(QStringLiteral("lineNumber")).toInt();
        *error = uncaughtReport(syntaxError, line > 0 ? QStringLiteral("%1:%2").arg(fileName).arg(line) : QString());
    }
    return false;
}

namespace {

// A page function called on the engine itself: a thrown value is told from a returned one,
// and nothing the page put in place of Function.prototype.apply takes part. The arguments
// go straight into the call's frame, `argument(engine, i)` giving each.
template <class Argument>
QJSValue invoke(KQjsPage* page, const QJSValue& function, int count, Argument argument, bool* threw)
{
    if (threw)
        *threw = false;
    if (!page->engine() || !function.isCallable())
        return QJSValue();
    QV4::ExecutionEngine* v4 = page->engine()->handle();
    QV4::Scope scope(v4);
    QV4::ScopedFunctionObject callee(scope, QJSValuePrivate::convertedToValue(v4, function));
    if (!callee)
        return QJSValue();
    QV4::JSCallData call(scope, count);
    *call->thisObject = QV4::Encode::undefined();
    for (int i = 0; i < count; ++i)
        call->args[i] = argument(v4, i);
    QV4::ScopedValue result(scope, callee->call(call));
    QV4::ScopedValue error(scope);
    QV4::StackTrace trace;
    const bool thrown = v4->hasException;
    if (thrown)
        error = v4->catchException(&trace);
    // A script stopped from outside (the host's time-out) ends as the engine's own calls do.
    const bool interrupted = v4->isInterrupted.loadAcquire();
    if (interrupted)
        error = v4->newErrorObject(QStringLiteral("Interrupted"));
    if (thrown || interrupted) {
        if (threw)
            *threw = true;
        page->reportException(QJSValue(v4, error->asReturnedValue()), pagePlace(trace));
        return QJSValue();
    }
    return QJSValue(v4, result->asReturnedValue());
}

} // namespace

QJSValue KQjsPage::callFunction(QJSValue function, const QJSValueList& arguments, bool* threw)
{
    return invoke(this, function, arguments.size(), [&](QV4::ExecutionEngine* v4, int i) {
        return QJSValuePrivate::convertedToValue(v4, arguments.at(i));
    }, threw);
}

bool KQjsPage::callWithModuleValues(const QJSValue& function, const KJSVariantList& arguments)
{
    bool threw = false;
    KQjsValueConverter converter(this);
    invoke(this, function, arguments.size(), [&](QV4::ExecutionEngine*, int i) {
        return converter.toValue(arguments.at(i).raw());
    }, &threw);
    return threw;
}

QString KQjsPage::describeError(const QJSValue& error)
{
    QString text = error.toString();
    const QString file = error.property(QStringLiteral("fileName")).toString();
    const int line = error.property(QStringLiteral("lineNumber")).toInt();
    if (line > 0)
        text += QStringLiteral(" (%1:%2)").arg(file.isEmpty() ? QStringLiteral("<page>") : file).arg(line);
    return text;
}

void KQjsPage::reportException(const QJSValue& error)
{
    reportException(error, QString());
}

void KQjsPage::reportException(const QJSValue& error, const QString& thrownAt)
{
    if (!m_engine)
        return;
    // An Error is placed where it was made and shows that stack; any other value where it
    // was thrown.
    const QV4::StackTrace* stack = isErrorValue(m_engine, error) ? ownStack(m_engine->handle(), error) : nullptr;
    const QString madeAt = stack ? pagePlace(*stack) : QString();
    QString report = uncaughtReport(error, madeAt.isEmpty() ? thrownAt : madeAt);
    if (stack)
        report += pageStack(*stack);
    emit sigUncaughtException(report);
}

QString KQjsPage::currentPlace() const
{
    return m_engine ? pagePlace(m_engine->handle()->stackTrace()) : QString();
}

void KQjsPage::noteRefusal(const QString& message, const QString& place)
{
    m_refusalMessage = message;
    m_refusalPlace = place;
}

QString KQjsPage::uncaughtReport(const QJSValue& error, const QString& place) const
{
    QString text;
    if (!m_engine || isErrorValue(m_engine, error)) {
        text = error.toString();
        if (!m_refusalPlace.isEmpty() && error.property(QStringLiteral("message")).toString() == m_refusalMessage)
            text += QStringLiteral(" (%1)").arg(m_refusalPlace);
    } else {
        const QJSValue json = m_engine->globalObject()
                                  .property(QStringLiteral("JSON"))
                                  .property(QStringLiteral("stringify"))
                                  .call({error});
        text = json.isString() ? wellFormedJson(json.toString()) : error.toString();
    }
    return place.isEmpty() ? text : QStringLiteral("%1: %2").arg(place, text);
}

void KQjsPage::exposeMembers(const QJSValue& object, const QStringList& names)
{
    if (!m_engine)
        return;
    QV4::ExecutionEngine* v4 = m_engine->handle();
    QV4::Scope scope(v4);
    QV4::Scoped<QV4::KQjsModuleObject> source(scope, QJSValuePrivate::convertedToValue(v4, object));
    if (!source)
        return;
    QV4::ScopedObject global(scope, v4->globalObject);
    QV4::ScopedFunctionObject member(scope);
    QV4::ScopedString key(scope);
    QV4::ScopedProperty getter(scope);
    for (const QString& name : names) {
        member = source->memberFunction(name);
        if (!member)
            continue;
        key = v4->newIdentifier(name);
        // A property as a getter that asks the object itself, a method as the object's own.
        if (member->as<QV4::KQjsMemberFunction>()->d()->kind == QV4::KQjsMemberFunction::Getter) {
            getter->value = member;
            getter->set = QV4::Encode::undefined();
            global->defineOwnProperty(key->toPropertyKey(), getter, QV4::Attr_Accessor);
        } else {
            global->put(key, member);
        }
    }
}

KJSVariant KQjsPage::holdFunction(const QJSValue& function)
{
    auto* holder = new KQjsFunction(function, m_functions.size(), m_nextFunctionSerial++);
    m_functions.append(holder);
    KJSVariant value = KJSVariant::adoptUnknown(holder);
    return value;
}

void KQjsPage::dropFunction(KQjsFunction* function)
{
    // The last holder takes the place of the one that goes.
    KQjsFunction* last = m_functions.takeLast();
    if (last != function) {
        last->m_slot = function->m_slot;
        m_functions[last->m_slot] = last;
    }
}

QJSValue KQjsPage::functionOf(const KJSVariant& holder) const
{
    KQjsFunction* function = KQjsFunction::of(holder.raw());
    return function && function->page() == this ? function->function() : QJSValue();
}

QJSValue KQjsPage::toScript(const KJSVariant& value)
{
    return KQjsValueConverter(this).toScript(value.raw());
}

KJSVariant KQjsPage::fromScript(const QJSValue& value)
{
    return KQjsValueConverter(this).fromScript(value);
}

} // namespace orvlite
