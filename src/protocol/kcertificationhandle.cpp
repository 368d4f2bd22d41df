#include "kcertificationhandle.h"

#include <QCoreApplication>
#include <QWidget>

#include <hostapp/khostwindow.h>
#include <hostapp/klibraries.h>
#include <hostapp/kpluginmanager.h>
#include <orvlite/kjsapiutil.h>

#include "host/kailog.h"
#include "jsobject/kjsdelivery.h"
#include "jsobject/kjsonvalue.h"

namespace {

const QString kPluginName = QStringLiteral("mardenvox");
const QString kInitName = QStringLiteral("KCertificationHandle::init");

// init reports under the loader's tag, in its own words.
void initLog(const QString& line)
{
    ailog::infoUnder(L"DErazeviVerezoModule", line);
}

// The plug-in's answers carry booleans as VT_BOOL holding 1 or 0.
KJSVariant answerBool(bool value)
{
    KJSVariant variant;
    variant.raw().vt = VT_BOOL;
    variant.raw().boolVal = value ? 1 : 0;
    return variant;
}

} // namespace

KCertificationHandle::KCertificationHandle(QObject* parent) : QObject(parent) {}

KCertificationHandle* KCertificationHandle::instance()
{
    return kjs::applicationChild<KCertificationHandle>();
}

void KCertificationHandle::init()
{
    if (m_initialized)
        return;
    m_initialized = true;

    KLibraries* libraries = KLibraries::getInstance();
    if (!libraries) {
        initLog(QStringLiteral("%1 KLibraries::getInstance is nullptr").arg(kInitName));
        return;
    }
    if (libraries->item(kPluginName)) {
        initLog(QStringLiteral("%1 mardenvox has loaded").arg(kInitName));
    } else if (!libraries->loadPluginByDllName(kPluginName, kPluginName, QStringLiteral("./addons/%1").arg(kPluginName))) {
        initLog(QStringLiteral("function: %1, info: %2").arg(kInitName, QStringLiteral("load fail")));
    }

    KPluginManager* manager = KPluginManager::getInstance();
    setPluginObject(manager ? manager->getPluginInstanceObject(kPluginName) : nullptr);
    if (!manager)
        return;
    // The plug-in may register its instance object later, or replace it.
    connect(manager, &KPluginManager::pluginInstanceObjectRegisted, this,
            &KCertificationHandle::onPluginInstanceObjectRegisted);
}

void KCertificationHandle::onPluginInstanceObjectRegisted(const QString& name)
{
    if (name.compare(kPluginName, Qt::CaseInsensitive) != 0)
        return;
    if (KPluginManager* manager = KPluginManager::getInstance())
        setPluginObject(manager->getPluginInstanceObject(kPluginName));
}

void KCertificationHandle::setPluginObject(QObject* object)
{
    if (object == m_pluginObject)
        return;
    m_pluginObject = object;
    if (!object)
        return;
    // A plug-in may delete its object while the library stays loaded: the questions it
    // took are then never answered, and the page must not wait for them for ever. On a
    // later turn: not from inside the plug-in's destructor.
    const quint64 generation = ++m_pluginGeneration;
    connect(object, &QObject::destroyed, this, [this, generation] { failQuestionsOf(generation); },
            Qt::QueuedConnection);
}

void KCertificationHandle::failQuestionsOf(quint64 generation)
{
    // Taken out first: a page callback that asks again must not disturb the walk.
    QList<QPair<QString, PendingJsCallBack>> failed; // the answer's member, the callback
    for (auto it = m_queryCallbacks.begin(); it != m_queryCallbacks.end();) {
        if (it->generation == generation) {
            failed.append({it.key().first == Question::AcceptedProtocol ? QStringLiteral("isAccepted")
                                                                        : QStringLiteral("isCertification"),
                           it->callback});
            it = m_queryCallbacks.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = m_widgetCallbacks.begin(); it != m_widgetCallbacks.end();) {
        if (it->generation == generation) {
            failed.append({QStringLiteral("isCertificationFinish"), it->callback});
            it = m_widgetCallbacks.erase(it);
        } else {
            ++it;
        }
    }
    if (!kjs::functionService())
        return;
    for (const auto& entry : qAsConst(failed)) {
        KComPtr<KJSONValue> data(new KJSONValue);
        data->setValue(entry.first, answerBool(false));
        if (entry.first != QLatin1String("isCertificationFinish"))
            data->setValue(QStringLiteral("result"), answerBool(false));
        kjs::deliver(entry.second, {KJSVariant::fromUnknown(data.get())}, kjs::delivery::protocolAnswer);
    }
}

int KCertificationHandle::isAcceptedProtocol(kjs::Call& call)
{
    return ask(Question::AcceptedProtocol, call);
}

int KCertificationHandle::isUserCertification(kjs::Call& call)
{
    return ask(Question::UserCertification, call);
}

int KCertificationHandle::showProtocolWidget(kjs::Call& call)
{
    return ask(Question::ProtocolWidget, call);
}

int KCertificationHandle::ask(Question question, kjs::Call& call)
{
    init();
    if (!m_pluginObject)
        return 1;
    if (question != Question::UserCertification && !QCoreApplication::instance())
        return 1;

    QString text;
    if (question != Question::UserCertification) {
        if (!call.json())
            return 1;
        text = call.jsonText(question == Question::AcceptedProtocol ? QStringLiteral("protocolName")
                                                                    : QStringLiteral("source"));
    }
    const int callbackIndex = question == Question::UserCertification ? 0 : 1;
    QObject* receiver = this;
    QString requestId;
    bool invoked = false;
    switch (question) {
    case Question::AcceptedProtocol:
        invoked = QMetaObject::invokeMethod(m_pluginObject, "queryIsAcceptedProtocol", Qt::DirectConnection,
                                            Q_RETURN_ARG(QString, requestId), Q_ARG(QString, text),
                                            Q_ARG(QObject*, receiver),
                                            Q_ARG(QString, QStringLiteral("onQueryIsAcceptedProtocol")));
        break;
    case Question::UserCertification:
        invoked = QMetaObject::invokeMethod(m_pluginObject, "queryUserCertification", Qt::DirectConnection,
                                            Q_RETURN_ARG(QString, requestId), Q_ARG(QObject*, receiver),
                                            Q_ARG(QString, QStringLiteral("onQueryUserCertification")));
        break;
    case Question::ProtocolWidget: {
        QWidget* parent = KHostWindow::mainWindow(QCoreApplication::instance());
        invoked = QMetaObject::invokeMethod(m_pluginObject, "showProtocolWidget", Qt::DirectConnection,
                                            Q_RETURN_ARG(QString, requestId), Q_ARG(QWidget*, parent),
                                            Q_ARG(QString, text), Q_ARG(QObject*, receiver),
                                            Q_ARG(QString, QStringLiteral("onShowProtocolWidget")));
        break;
    }
    }

    const bool handedOver = invoked && !requestId.isEmpty();
    if (handedOver) {
        const Waiting entry{call.pendingCallback(callbackIndex), m_pluginGeneration};
        if (question == Question::ProtocolWidget)
            m_widgetCallbacks.insert(requestId, entry);
        else
            m_queryCallbacks.insert(QueryKey(question, requestId), entry);
    }
    KJSApiUtil::setRetVal(call.result(), -1, QString(), handedOver);
    return 0;
}

bool KCertificationHandle::isFromPlugin() const
{
    // The plug-in invokes the slots directly (no sender); a signal of any other object
    // connected to them must not answer the page's questions.
    QObject* from = sender();
    // Compared with the current object, so after a replacement a signal from the former one is
    // turned away.
    return !from || from == m_pluginObject;
}

void KCertificationHandle::onQueryIsAcceptedProtocol(const QString& requestId, bool result, bool isAccepted)
{
    // The slot receives result before the answer, but answerQuery takes the answer first; both are
    // bool, so a mix-up would compile.
    answerQuery(Question::AcceptedProtocol, requestId, isAccepted, result);
}

void KCertificationHandle::onQueryUserCertification(const QString& requestId, bool result, bool isCertification)
{
    answerQuery(Question::UserCertification, requestId, isCertification, result);
}

void KCertificationHandle::answerQuery(Question question, const QString& requestId, bool answer, bool result)
{
    const QueryKey key(question, requestId);
    if (!isFromPlugin() || !m_queryCallbacks.contains(key) || !kjs::functionService())
        return;
    KComPtr<KJSONValue> data(new KJSONValue);
    data->setValue(question == Question::AcceptedProtocol ? QStringLiteral("isAccepted")
                                                          : QStringLiteral("isCertification"),
                   answerBool(answer));
    data->setValue(QStringLiteral("result"), answerBool(result));
    // Taken out before the call, so a page callback that asks again cannot disturb it.
    const PendingJsCallBack entry = m_queryCallbacks.take(key).callback;
    kjs::deliver(entry, {KJSVariant::fromUnknown(data.get())}, kjs::delivery::protocolAnswer);
}

void KCertificationHandle::onShowProtocolWidget(bool finished)
{
    if (!isFromPlugin() || !kjs::functionService())
        return;
    KComPtr<KJSONValue> data(new KJSONValue);
    data->setValue(QStringLiteral("isCertificationFinish"), answerBool(finished));
    QMap<QString, Waiting> waiting;
    waiting.swap(m_widgetCallbacks);
    for (const Waiting& entry : qAsConst(waiting))
        kjs::deliver(entry.callback, {KJSVariant::fromUnknown(data.get())}, kjs::delivery::protocolAnswer);
}
