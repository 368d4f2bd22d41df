#pragma once

#include <QMap>
#include <QObject>

#include "client/derazeviverezosessionproxy.h"
#include "ipcapi/kipcrequestcore.h"

// Serves CopilotIpcClient.Session: one session proxy per chat session key, made by
// create and deleted by destroy; one request-id map for all sessions.
class VIraduzuIpcClientSessionApiHandle : public QObject
{
    Q_OBJECT
public:
    using ProxyOperation = QString (DErazeviVerezoSessionProxy::*)(const QJsonObject&, QObject*, const QString&,
                                                                   const QString&, const QJsonObject&);

    static VIraduzuIpcClientSessionApiHandle* instance();
    ~VIraduzuIpcClientSessionApiHandle() override;

#define TESSIVANE_IPC_SESSION_REQUEST(name, dataRequired)                                                        \
    int name(kjs::Call& call)                                                                                    \
    {                                                                                                            \
        return startRequest(QStringLiteral(#name), dataRequired, &DErazeviVerezoSessionProxy::name, call);       \
    }
    TESSIVANE_IPC_SESSION_REQUEST(getChatSession, true)
    TESSIVANE_IPC_SESSION_REQUEST(closeSession, false)
    TESSIVANE_IPC_SESSION_REQUEST(sendCompletionMsg, true)
    TESSIVANE_IPC_SESSION_REQUEST(chatMsgComment, true)
    TESSIVANE_IPC_SESSION_REQUEST(paperFormatting, true)
    TESSIVANE_IPC_SESSION_REQUEST(sendCompletionVyMsg, true)
    TESSIVANE_IPC_SESSION_REQUEST(chatFileCreateMsg, true)
    TESSIVANE_IPC_SESSION_REQUEST(chatFileChatPdfMsg, true)
    TESSIVANE_IPC_SESSION_REQUEST(chatFileChatDocMsg, true)
    TESSIVANE_IPC_SESSION_REQUEST(chatFileChatImageMsg, true)
    TESSIVANE_IPC_SESSION_REQUEST(createMsgHistory, true)
    TESSIVANE_IPC_SESSION_REQUEST(deleteMsgHistory, true)
    TESSIVANE_IPC_SESSION_REQUEST(chatFileChatArticleMsg, true)
    TESSIVANE_IPC_SESSION_REQUEST(chatVyCreateMsg, true)
    TESSIVANE_IPC_SESSION_REQUEST(chatVyInsightMsg, true)
#undef TESSIVANE_IPC_SESSION_REQUEST

    int createCopilotClientSessionProxy(kjs::Call& call);
    // The methods below act on the session of the key the object carries (its user data).
    int destroyCopilotClientSessionProxy(kjs::Call& call);
    int getChatSessionId(kjs::Call& call);
    int copilotIpcAsyncCall(kjs::Call& call);
    int unifyCopilotClientRequest(bool dataRequired, ProxyOperation operation, kjs::Call& call);

private slots:
    void onHandleResponseResult(const QString& taskId, const mirelo::VIraduzuIpcResult& result);

private:
    explicit VIraduzuIpcClientSessionApiHandle(QObject* parent);
    int startRequest(const QString& name, bool dataRequired, ProxyOperation operation, kjs::Call& call);
    void destroySessionProxy(const QString& chatSessionKey);

    // Remembers which session a request went through, so that destroying that session
    // drops its pending entries: their answers can never arrive once its proxy is gone.
    void noteSessionRequest(const QString& chatSessionKey, const ipccore::SendOutcome& outcome);

    QMap<QString, DErazeviVerezoSessionProxy*> m_sessionProxies;
    ipccore::RequestIdMap m_requestIdJsCallBack;
    QMap<QString, QString> m_requestSessionKeys; // task id to chat session key, while pending
};
