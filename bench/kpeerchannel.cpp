/*
 * Runs a Qt WebChannel page against a service whose work is done on a second thread. Text from the
 * page enters through the transport, the channel calls the service, and the service passes the
 * request to the worker by a queued signal. Answers return the same way in reverse, so each
 * request crosses threads twice. KPeer wires these parts together, starts the page's script and
 * takes them down in an order that keeps late answers away from a closed page.
 */
#include "kpeerchannel.h"

#include <QFile>
#include <QJSEngine>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>

#include <cstdio>
#include <cstdlib>

#include "kbenchhost.h"

namespace bench {

void KPeerTransport::send(const QString& text)
{
    // Text that does not parse to a JSON object becomes an empty object.
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    emit messageReceived(document.object(), this);
}

void KPeerTransport::sendMessage(const QJsonObject& message)
{
    m_receive.call({QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact))});
}

void KPeerWorker::handle(const QString& id, const QString& method, const QVariantMap& params)
{
    // The same answers the copilot service stand-in gives these methods in the benchmark.
    if (method == QLatin1String("get_prompt_tpl_list")) {
        m_pending.insert(id, method);
        return;
    }
    QVariantMap answer{{QStringLiteral("task_id"), id},
                       {QStringLiteral("error_code"), QString()},
                       {QStringLiteral("error_message"), QString()}};
    if (method == QLatin1String("get_preset_q_list")) {
        const QVariantMap part{{QStringLiteral("text"), QStringLiteral("part")}};
        for (int i = 0; i < 100; ++i) {
            answer.insert(QStringLiteral("data"), part);
            // The same map is reused for 100 answers under one id; only the last, i == 99, carries
            // a true msg_finished.
            answer.insert(QStringLiteral("msg_finished"), i == 99);
            emit answered(id, answer);
        }
        return;
    }
    answer.insert(QStringLiteral("data"), QVariantMap{{QStringLiteral("member"), QStringLiteral("copilotIpcCall")},
                                                      {QStringLiteral("method"), method},
                                                      {QStringLiteral("params"), params}});
    answer.insert(QStringLiteral("msg_finished"), true);
    emit answered(id, answer);
}

void KPeerService::request(const QString& id, const QString& method, const QVariantMap& params)
{
    // Returns before any answer exists, because the connection to the worker is queued.
    emit work(id, method, params);
}

KPeer::KPeer(QObject* completion) : m_page(Host::instance().plainPage()), m_worker(new KPeerWorker)
{
    // The worker has no parent, which moveToThread requires; its deletion is tied to the thread's
    // finished signal instead.
    m_worker->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    QObject::connect(&m_service, &KPeerService::work, m_worker, &KPeerWorker::handle, Qt::QueuedConnection);
    QObject::connect(m_worker, &KPeerWorker::answered, &m_service, &KPeerService::answer, Qt::QueuedConnection);
    m_thread.start();

    m_channel.registerObject(QStringLiteral("service"), &m_service);
    m_channel.connectTo(&m_transport);

    QFile library(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!library.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "bench: Qt WebChannel's qwebchannel.js is missing\n");
        std::exit(2);
    }
    QJSEngine* engine = m_page->engine();
    engine->evaluate(QString::fromUtf8(library.readAll()), QStringLiteral("qwebchannel.js"));
    // Without this, newQObject would let the script engine own these parentless objects, and
    // garbage collection could delete the transport, a member of KPeer.
    QQmlEngine::setObjectOwnership(&m_transport, QQmlEngine::CppOwnership);
    QQmlEngine::setObjectOwnership(completion, QQmlEngine::CppOwnership);
    m_workloads = Host::script(m_page, QStringLiteral("peer.js"),
                               {engine->newQObject(&m_transport), engine->newQObject(completion)});
    // The receiver must be set before start is called, since everything the channel sends to the
    // page goes through it.
    m_transport.setReceiver(m_workloads.property(QStringLiteral("receive")));
    if (!m_workloads.property(QStringLiteral("start")).call().toBool()) {
        std::fprintf(stderr, "bench: the peer's channel did not start\n");
        std::exit(2);
    }
}

KPeer::~KPeer()
{
    // With an empty receiver, an answer still in flight while closePage runs the event loop calls
    // nothing. Both script values are dropped before their page closes.
    m_transport.setReceiver(QJSValue());
    m_workloads = QJSValue();
    Host::closePage(m_page);
    m_thread.quit();
    // A QThread must not be destroyed while running, so the destructor blocks until the worker's
    // current request is done.
    m_thread.wait();
}

} // namespace bench
