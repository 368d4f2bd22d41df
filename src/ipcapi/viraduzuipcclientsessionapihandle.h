#pragma once

#include <QMap>

#include "client/derazeviverezosessionproxy.h"
#include "ipcapi/kipcfamilyhandle.h"

// Serves CopilotIpcClient.Session: one session proxy per chat session key, made by
// create and deleted by destroy; one request core for all sessions, each request owned by
// its session's key.
class VIraduzuIpcClientSessionApiHandle : public ipccore::FamilyHandle
{
    Q_OBJECT
public:
    static VIraduzuIpcClientSessionApiHandle* instance();
    explicit VIraduzuIpcClientSessionApiHandle(QObject* parent);
    ~VIraduzuIpcClientSessionApiHandle() override;

    int createCopilotClientSessionProxy(kjs::Call& call);
    // The methods below, and the rows (ipcmethods::kSessionRows), act on the session of
    // the key the object carries (its user data).
    int destroyCopilotClientSessionProxy(kjs::Call& call);
    int getChatSessionId(kjs::Call& call);

private:
    std::optional<QString> sendRow(const ipcmethods::Row& row, const ipccore::RequestInput& input,
                                   const QString& chatSessionKey) override;
    // Deletes the session's proxy and drops its pending requests at once: their answers
    // can never arrive once the proxy is gone.
    void destroySessionProxy(const QString& chatSessionKey);

    QMap<QString, DErazeviVerezoSessionProxy*> m_sessionProxies;
};
