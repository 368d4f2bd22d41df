#pragma once

#include <functional>

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QVariantMap>

#include "hostapp_global.h"

// Outcome of a remote configuration fetch; 0 is success.
enum QelminStatus : int {
    QelminSuccess = 0,
    QelminNetworkError = 1,
};

using QelminConfigCallback = std::function<void(QelminStatus, QList<QJsonObject>)>;

// The host's remote configuration ("qelmin") service. This stand-in answers from a
// scripted list: every fetch is answered once, queued on the thread of the context
// object, so callers always see the answer after their own call has returned.
class HOSTAPP_API KPrivilegeResource : public QObject
{
    Q_OBJECT
public:
    // What one fetch was asked for.
    struct Request
    {
        QString configId;
        QString position;
        bool forceRefresh = false;
        int timeoutMs = 0;
        QVariantMap extra;
        bool useCache = false;
    };

    explicit KPrivilegeResource(QObject* parent = nullptr);
    ~KPrivilegeResource() override;

    // Answers false (and never calls back) without a callback. The answer is dropped when
    // the context object is gone by then; without a context the service itself is used.
    bool getQelminConfigAsync(const QString& configId, const QString& position, QObject* context,
                              QelminConfigCallback callback, bool forceRefresh, int timeoutMs,
                              const QVariantMap& extra, bool useCache);
    // A click on configured content with an inner URL; recorded.
    void afterClickQelminInfo(const QJsonObject& info);

    // Scripting.
    void setConfigs(const QList<QJsonObject>& configs);
    void setStatus(int status);
    // {"status": int, "configs": [object, ...]}; members that are missing keep their value.
    void loadScenario(const QJsonObject& scenario);
    void clearRecords();

    QList<QJsonObject> configs() const { return m_configs; }
    int status() const { return m_status; }
    QList<Request> requests() const { return m_requests; }
    QList<QJsonObject> clickedInfos() const { return m_clickedInfos; }

private:
    QList<QJsonObject> m_configs;
    int m_status = QelminSuccess;
    QList<Request> m_requests;
    QList<QJsonObject> m_clickedInfos;
};
