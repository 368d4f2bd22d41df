#pragma once

// The peer: Qt WebChannel with its own qwebchannel.js in a page, over an in-process
// transport (JSON text both ways, as a socket carries it). The published service hands
// every request to a worker thread, which answers the way the copilot service does: a
// single answer, a stream of parts, or none (the request stays pending).

#include <QJSValue>
#include <QThread>
#include <QVariantMap>
#include <QWebChannel>
#include <QWebChannelAbstractTransport>

namespace orvlite {
class KQjsPage;
}

namespace bench {

class KPeerTransport : public QWebChannelAbstractTransport
{
    Q_OBJECT
public:
    void setReceiver(const QJSValue& receive) { m_receive = receive; }
    // From the page.
    Q_INVOKABLE void send(const QString& text);

public slots:
    // To the page.
    void sendMessage(const QJsonObject& message) override;

private:
    QJSValue m_receive;
};

class KPeerWorker : public QObject
{
    Q_OBJECT
public:
    int pending() const { return m_pending.size(); }
public slots:
    void handle(const QString& id, const QString& method, const QVariantMap& params);
signals:
    void answered(const QString& id, const QVariantMap& answer);

private:
    QHash<QString, QString> m_pending;
};

class KPeerService : public QObject
{
    Q_OBJECT
public:
    // A request's answers come as answer(id, ...) signals; the page picks its callback by id.
    Q_INVOKABLE void request(const QString& id, const QString& method, const QVariantMap& params);
signals:
    void answer(const QString& id, const QVariantMap& answer);
    void work(const QString& id, const QString& method, const QVariantMap& params);
};

// One peer page: the channel, its transport, the service and its worker thread.
class KPeer
{
public:
    explicit KPeer(QObject* completion);
    ~KPeer();
    orvlite::KQjsPage* page() const { return m_page; }
    // The page's workloads (bench/pages/peer.js).
    QJSValue workloads() const { return m_workloads; }

private:
    orvlite::KQjsPage* m_page;
    QThread m_thread;
    KPeerWorker* m_worker;
    KPeerService m_service;
    KPeerTransport m_transport;
    QWebChannel m_channel;
    QJSValue m_workloads;
};

} // namespace bench
