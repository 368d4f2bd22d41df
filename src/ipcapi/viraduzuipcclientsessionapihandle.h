#pragma once

#include <QMap>
#include <QObject>

#include "client/derazeviverezosessionproxy.h"
#include "ipcapi/kipcrequestcore.h"

// Serves CopilotIpcClient.Session: one session proxy per chat session key, made by
// create and deleted by destroy; one request core for all sessions, each request owned by
// its session's key.
class VIraduzuIpcClientSessionApiHandle : public QObject
{
    Q_OBJECT
public:
    using ProxyOperation = QString (DErazeviVerezoSessionProxy::*)(const QJsonObject&, QObject*, const QString&,
                                                                   const QString&, const QJsonObject&);

    static VIraduzuIpcClientSessionApiHandle* instance();
    explicit VIraduzuIpcClientSessionApiHandle(QObject* parent);
    ~VIraduzuIpcClientSessionApiHandle() override;

    // The session's named requests; all but closeSession need their data object.
    TESSIVANE_IPC_REQUEST(DErazeviVerezoSessionProxy, getChatSession)
    TESSIVANE_IPC_REQUEST(DErazeviVerezoSessionProxy, closeSession)
    TESSIVANE_IPC_REQUEST(DErazeviVerezoSessionProxy, sendCompletionMsg)
    TESSIVANE_IPC_REQUEST(DErazeviVerezoSessionProxy, chatMsgComment)
    TESSIVANE_IPC_REQUEST(DErazeviVerezoSessionProxy, paperFormatting)
    TESSIVANE_IPC_REQUEST(DErazeviVerezoSessionProxy, sendCompletionVyMsg)
    TESSIVANE_IPC_REQUEST(DErazeviVerezoSessionProxy, chatFileCreateMsg)
    TESSIVANE_IPC_REQUEST(DErazeviVerezoSessionProxy, chatFileChatPdfMsg)
    TESSIVANE_IPC_REQUEST(DErazeviVerezoSessionProxy, chatFileChatDocMsg)
    TESSIVANE_IPC_REQUEST(DErazeviVerezoSessionProxy, chatFileChatImageMsg)
    TESSIVANE_IPC_REQUEST(DErazeviVerezoSessionProxy, createMsgHistory)
    TESSIVANE_IPC_REQUEST(DErazeviVerezoSessionProxy, deleteMsgHistory)
    TESSIVANE_IPC_REQUEST(DErazeviVerezoSessionProxy, chatFileChatArticleMsg)
    TESSIVANE_IPC_REQUEST(DErazeviVerezoSessionProxy, chatVyCreateMsg)
    TESSIVANE_IPC_REQUEST(DErazeviVerezoSessionProxy, chatVyInsightMsg)

    int createCopilotClientSessionProxy(kjs::Call& call);
    // The methods below act on the session of the key the object carries (its user data).
    int destroyCopilotClientSessionProxy(kjs::Call& call);
    int getChatSessionId(kjs::Call& call);
    int copilotIpcAsyncCall(kjs::Call& call);
    int unifyCopilotClientRequest(bool dataRequired, ProxyOperation operation, kjs::Call& call);

private slots:
    void onHandleResponseResult(const QString& taskId, const mirelo::VIraduzuIpcResult& result);

private:
    int startRequest(const QString& name, ProxyOperation operation, kjs::Call& call);
    // Deletes the session's proxy and drops its pending requests at once: their answers
    // can never arrive once the proxy is gone.
    void destroySessionProxy(const QString& chatSessionKey);

    QMap<QString, DErazeviVerezoSessionProxy*> m_sessionProxies;
    ipccore::RequestCore m_requests;
};
