/*
 * Records what passes between pages, module and simulated host, one text line per happening, in a
 * file or on stderr and in memory for lines(). install() hooks into page calls, while start() and
 * watchManager() observe the copilot service and manager; these sources meet in line(), which does
 * the writing. One mutex guards the kept lines, the file and the set of requested methods.
 * finish() compares that set with the scripted methods and removes the observers, so it must run
 * while the watched manager still exists.
 */
#include "khosttrace.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <iterator>

#include <hostapp/kcopilotmanagerstub.h>
#include <orvlite/kjsapiutil.h>
#include <sornavel/sornavelcontrol.h>

#include "ipcapi/kipcmethodtable.h"
#include "kscenariosupport.h"

namespace {

// Texts longer than this are cut, and so is a whole value's text.
constexpr int kTextCut = 60;
// Needed beside the text limit because many short texts add up: ten texts of 50 characters each
// pass uncut, but the list as a whole is cut here.
constexpr int kValueCut = 300;

// The limit counts only the kept part, so the result can be longer than it: 75 characters cut at
// 60 give the first 60 followed by "... (75 chars)".
QString cut(const QString& text, int at)
{
    if (text.size() <= at)
        return text;
    return QStringLiteral("%1... (%2 chars)").arg(text.left(at)).arg(text.size());
}

// Long texts inside a value are cut where they are, so a value's shape stays in sight.
QVariant cutTexts(const QVariant& value)
{
    // Works on copies and descends into nested maps and lists. Map keys are not shortened; only
    // the cut of the whole value limits them.
    switch (value.userType()) {
    case QMetaType::QString:
        return cut(value.toString(), kTextCut);
    case QMetaType::QByteArray:
        return cut(QString::fromUtf8(value.toByteArray()), kTextCut);
    case QMetaType::QVariantMap: {
        QVariantMap out = value.toMap();
        for (auto it = out.begin(); it != out.end(); ++it)
            it.value() = cutTexts(it.value());
        return out;
    }
    case QMetaType::QVariantList: {
        QVariantList out = value.toList();
        for (QVariant& item : out)
            item = cutTexts(item);
        return out;
    }
    default:
        return value;
    }
}

QString argumentsText(const KJSVariant* arguments, int count)
{
    QStringList parts;
    for (int i = 0; i < count; ++i)
        parts.append(KHostTrace::valueText(arguments[i]));
    return parts.join(QStringLiteral(", "));
}

QString argumentsText(const KJSVariantList& arguments)
{
    QStringList parts;
    for (const KJSVariant& a : arguments)
        parts.append(KHostTrace::valueText(a));
    return parts.join(QStringLiteral(", "));
}

} // namespace

KHostTrace::KHostTrace() = default;

KHostTrace::~KHostTrace()
{
    if (m_started)
        finish(QStringList());
    uninstall();
}

QString KHostTrace::valueText(const QVariant& value)
{
    // JSON has no undefined and would show an invalid value as null, so the two are told apart
    // before the conversion.
    if (!value.isValid())
        return QStringLiteral("undefined");
    if (value.isNull() && value.userType() == QMetaType::Nullptr)
        return QStringLiteral("null");
    const QVariant shown = cutTexts(value);
    // A JSON document holds an array or an object, not a bare value, so the value is wrapped in an
    // array and the brackets are cut off again: 5 becomes [5] and then 5. Texts keep their quotes
    // and escapes, so a line break inside one does not split a trace line.
    const QString text = QString::fromUtf8(
        QJsonDocument(QJsonArray{QJsonValue::fromVariant(shown)}).toJson(QJsonDocument::Compact));
    return cut(text.mid(1, text.size() - 2), kValueCut);
}

QString KHostTrace::valueText(const KJSVariant& value)
{
    switch (value.vt()) {
    case VT_EMPTY:
        return QStringLiteral("undefined");
    case VT_NULL:
        return QStringLiteral("null");
    case VT_UNKNOWN:
    case VT_DISPATCH: {
        // Conversion to plain data is tried first. What does not convert is named by its class if
        // it is an extension object, and shown as a function otherwise.
        const QVariant converted = KJSApiUtil::ConvertJSVariantToQVariant(value);
        if (converted.isValid())
            return valueText(converted);
        if (auto* object = static_cast<IJSExtentionObject*>(orvlite::interfaceOf(value.raw(), IID_IJSExtentionObject)))
            return QStringLiteral("[object %1]").arg(orvlite::pageClassName(object));
        return QStringLiteral("function");
    }
    default:
        return valueText(KJSApiUtil::ConvertJSVariantToQVariant(value));
    }
}

bool KHostTrace::start(const QString& file, QString* error)
{
    if (file == QLatin1String("-")) {
        // QFile does not close a handle it was given, so the close() in finish() leaves stderr
        // open for the rest of the program.
        if (!m_file.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            *error = QStringLiteral("cannot write the trace to stderr");
            return false;
        }
    } else {
        m_file.setFileName(file);
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
            *error = QStringLiteral("cannot write the trace %1: %2").arg(file, m_file.errorString());
            return false;
        }
    }
    // Set only once the output is open: after a failed start the page hooks write no trace lines
    // and finish() does nothing.
    m_started = true;
    sornavel::Service::instance().setObservers(
        [this](const sornavel::ReceivedRequest& r) {
            {
                // The inner block releases the mutex before line() is called, which locks the same
                // non-recursive mutex; holding it across that call would deadlock.
                std::lock_guard<std::mutex> lock(m_mutex);
                m_requested.insert(r.method);
            }
            line(QStringLiteral("request"), QStringLiteral("copilot service %1 (%2, %3): %4")
                                                .arg(r.method, kscenario::channelName(r.channel), r.taskId,
                                                     valueText(QVariant(r.params))));
        },
        [this](const QString& taskId, const QString& method, const QVariantMap& answer, bool toReceiver) {
            // Missing fields still show: without msg_finished the line says false, without
            // error_code it says undefined. Data is only mentioned when the answer has the key.
            QString text = QStringLiteral("%1 %2: msg_finished %3, error_code %4")
                               .arg(method, taskId,
                                    answer.value(QStringLiteral("msg_finished")).toBool() ? QStringLiteral("true")
                                                                                           : QStringLiteral("false"),
                                    valueText(answer.value(QStringLiteral("error_code"))));
            if (answer.contains(QStringLiteral("data")))
                text += QStringLiteral(", data %1").arg(valueText(answer.value(QStringLiteral("data"))));
            if (!toReceiver)
                text += QStringLiteral(" (to no receiver: dropped)");
            line(QStringLiteral("answer"), text);
        });
    return true;
}

void KHostTrace::watchManager(KCopilotManagerStub* manager)
{
    // Kept so that finish() can take the observer off again; the observer captures this trace and
    // must not outlive it.
    m_manager = manager;
    if (!manager)
        return;
    manager->setCallObserver([this](const KCopilotManagerCall& call) {
        QStringList parts;
        // A non-empty copilot id is shown as the first argument, ahead of the call's own.
        if (!call.copilotId.isEmpty())
            parts.append(valueText(QVariant(call.copilotId)));
        for (const QVariant& a : call.arguments)
            parts.append(valueText(a));
        line(QStringLiteral("request"),
             QStringLiteral("copilot manager %1(%2)").arg(call.operation, parts.join(QStringLiteral(", "))));
    });
}

void KHostTrace::finish(const QStringList& scriptedMethods)
{
    if (!m_started)
        return;
    // With a and b scripted and only a requested, the line names b. The list is built under the
    // lock and written after it, as line() locks again.
    QStringList unused;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const QString& method : scriptedMethods) {
            if (!m_requested.contains(method))
                unused.append(method);
        }
    }
    if (!unused.isEmpty())
        line(QStringLiteral("unused"),
             QStringLiteral("scripted methods never requested: %1").arg(unused.join(QStringLiteral(", "))));
    // Observers go before the file closes, so that no later request or answer is recorded through
    // them.
    sornavel::Service::instance().setObservers(nullptr, nullptr);
    if (m_manager)
        m_manager->setCallObserver(nullptr);
    m_manager = nullptr;
    m_started = false;
    m_file.close();
}

QStringList KHostTrace::lines() const
{
    // The caller gets its own copy, taken under the lock; the lines stay available after finish().
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lines;
}

void KHostTrace::line(const QString& kind, const QString& text)
{
    // The kind is padded to eight characters so the texts line up: "call" gets four spaces plus
    // the separator. A longer kind is not shortened.
    const QByteArray bytes = QStringLiteral("%1 %2\n").arg(kind, -8).arg(text).toUtf8();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lines.append(QString::fromUtf8(bytes).trimmed());
    if (m_file.isOpen()) {
        m_file.write(bytes);
        // Flushed line by line, so a run that ends abruptly still leaves the lines written before
        // it.
        m_file.flush();
    }
}

void KHostTrace::install()
{
    orvlite::setPageTrace(this);
}

void KHostTrace::uninstall()
{
    // The hook is a single global pointer, so it is cleared only while it still points here;
    // another trace installed since then stays in place.
    if (orvlite::pageTrace() == this)
        orvlite::setPageTrace(nullptr);
}

QString KHostTrace::droppedAnswersWarning(const orvlite::KJSPageCall& call)
{
    // A call that throws already tells the page what went wrong, so it gets no warning.
    if (!call.member || orvlite::pageThrows(call.status, *call.error, nullptr))
        return QString();
    // Only a request to the copilot service answers its callback alone.
    const bool request = std::any_of(std::begin(ipcmethods::kRows), std::end(ipcmethods::kRows), [&](const ipcmethods::Row& r) {
        return call.className == QLatin1String(r.family) && call.method == QLatin1String(r.method);
    });
    if (!request)
        return QString();
    for (int i = 0; i < call.member->params.size(); ++i) {
        if (call.member->params.at(i).type != VT_VARIANT)
            continue;
        // An argument the page left out counts as undefined and is not read from the array. With a
        // string and a callback declared and one argument passed, index 1 is not below count 1,
        // and the warning names argument 2, got undefined.
        const QString kind = i < call.count ? orvlite::pageValueKind(call.arguments[i]) : QStringLiteral("undefined");
        if (kind != QLatin1String("function"))
            return QStringLiteral("%1.%2: argument %3 must be a function, got %4: the module drops the request's answers")
                .arg(call.className, call.method)
                .arg(i + 1)
                .arg(kind);
    }
    return QString();
}

void KHostTrace::pageCalled(const orvlite::KJSPageCall& call)
{
    // The warning goes to stderr before the check for a started trace, so a run without a trace
    // file shows it too; a started trace repeats it just ahead of the call's own line.
    const QString warning = droppedAnswersWarning(call);
    if (!warning.isEmpty()) {
        const QByteArray text = QStringLiteral("tessivane-host: warning: %1\n").arg(warning).toUtf8();
        std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
        std::fflush(stderr);
    }
    if (!m_started)
        return;
    if (!warning.isEmpty())
        line(QStringLiteral("warning"), warning);
    QString text = QStringLiteral("%1.%2(%3)").arg(call.className, call.method, argumentsText(call.arguments, call.count));
    QString message;
    // The result is looked at only when the call did not throw, and an undefined result adds
    // nothing to the line.
    if (orvlite::pageThrows(call.status, *call.error, &message))
        text += QStringLiteral(" threw %1 (%2)").arg(valueText(QVariant(message)), orvlite::refusalPlace(call));
    else if (call.result->vt() != VT_EMPTY)
        text += QStringLiteral(" -> %1").arg(valueText(*call.result));
    line(QStringLiteral("call"), text);
}

void KHostTrace::functionRun(const char* kind, const KJSVariantList& arguments)
{
    // The hook is installed without a trace file as well, so each of these callbacks checks that a
    // trace is running.
    if (!m_started)
        return;
    line(QLatin1String(kind), QStringLiteral("(%1)").arg(argumentsText(arguments)));
}

void KHostTrace::eventDispatched(const QString& eventName, const KJSVariantList& arguments)
{
    if (!m_started)
        return;
    line(QStringLiteral("event"), QStringLiteral("%1(%2)").arg(eventName, argumentsText(arguments)));
}
