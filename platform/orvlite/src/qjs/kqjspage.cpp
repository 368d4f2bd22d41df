#include <orvlite/qjscore.h>

#include <QFile>
#include <QJSEngine>
#include <QQmlEngine>

#include "kqjsbridge.h"
#include "kqjsconvert.h"

namespace orvlite {

namespace {

QString preludeText()
{
    QFile file(QStringLiteral(":/orvlite/qjs/prelude.js"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

KQjsPage::KQjsPage(KQjsCore* core, qint32 pageId, const QString& viewId)
    : m_core(core), m_pageId(pageId), m_viewId(viewId), m_engine(new QJSEngine)
{
    m_engine->installExtensions(QJSEngine::GarbageCollectionExtension);
    m_prelude = m_engine->evaluate(preludeText(), QStringLiteral("<host>"));
}

KQjsPage::~KQjsPage()
{
    m_closing = true;
    if (m_core)
        m_core->pageGone(this);
    m_singletons.clear();
    m_prelude = QJSValue();
    for (KQjsFunction* function : qAsConst(m_functions)) {
        function->m_page = nullptr;
        function->m_function = QJSValue();
    }
    m_functions.clear();
    // The engine owns the bridges; deleting it releases every object the page held.
    QJSEngine* engine = m_engine;
    m_engine = nullptr;
    delete engine;
}

JSCallContext KQjsPage::context() const
{
    JSCallContext c;
    c.id = m_pageId;
    c.word = 0;
    c.id64 = m_pageId;
    return c;
}

void KQjsPage::close()
{
    if (m_closing)
        return;
    m_closing = true;
    emit sigClosing();
    deleteLater();
}

bool KQjsPage::run(const QString& program, const QString& fileName)
{
    if (!m_engine)
        return false;
    // Whatever the script throws becomes the completion value; with the script's own value
    // ended by a statement of no value, anything but undefined was thrown.
    const QJSValue result = m_engine->evaluate(program + QStringLiteral("\n;void 0;"), fileName, 1);
    if (result.isError() || !result.isUndefined()) {
        reportException(result);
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
    if (error)
        *error = describeError(located.isError() ? located : compiled);
    return false;
}

QJSValue KQjsPage::callFunction(QJSValue function, const QJSValueList& arguments, bool* threw)
{
    if (threw)
        *threw = false;
    if (!m_engine || !function.isCallable())
        return QJSValue();
    QJSValue list = m_engine->newArray(uint(arguments.size()));
    for (int i = 0; i < arguments.size(); ++i)
        list.setProperty(quint32(i), arguments.at(i));
    const QJSValue outcome = m_prelude.property(QStringLiteral("invoke")).call({function, list});
    if (outcome.isError() || outcome.property(QStringLiteral("thrown")).toBool()) {
        if (threw)
            *threw = true;
        reportException(outcome.isError() ? outcome : outcome.property(QStringLiteral("error")));
        return QJSValue();
    }
    return outcome.property(QStringLiteral("value"));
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
    emit sigUncaughtException(describeError(error));
}

void KQjsPage::exposeMembers(const QJSValue& object, const QStringList& names)
{
    if (!m_engine)
        return;
    QJSValue list = m_engine->newArray(uint(names.size()));
    for (int i = 0; i < names.size(); ++i)
        list.setProperty(quint32(i), names.at(i));
    m_prelude.property(QStringLiteral("expose")).call({m_engine->globalObject(), object, list});
}

QJSValue KQjsPage::wrapObject(IJSExtentionObject* object)
{
    int mark = 0;
    object->getMark(&mark);
    const bool singleton = mark == 3;
    if (singleton) {
        auto cached = m_singletons.constFind(object);
        if (cached != m_singletons.constEnd())
            return cached.value();
    }
    auto* bridge = new KQjsObjectBridge(this, object);
    QQmlEngine::setObjectOwnership(bridge, QQmlEngine::JavaScriptOwnership);
    QJSValue wrapped = m_prelude.property(QStringLiteral("wrap")).call({m_engine->newQObject(bridge)});
    if (singleton)
        m_singletons.insert(object, wrapped);
    return wrapped;
}

IJSExtentionObject* KQjsPage::unwrapObject(const QJSValue& value)
{
    const QJSValue bridge = m_prelude.property(QStringLiteral("unwrap")).call({value});
    auto* b = qobject_cast<KQjsObjectBridge*>(bridge.toQObject());
    return b ? b->object() : nullptr;
}

KJSVariant KQjsPage::holdFunction(const QJSValue& function)
{
    auto* holder = new KQjsFunction(this, function, m_functions.size());
    m_functions.append(holder);
    KJSVariant value = KJSVariant::fromUnknown(holder);
    holder->Release();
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
