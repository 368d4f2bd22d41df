#pragma once

#include <QMap>

#include "client/derazeviverezosessionproxy.h"
#include "ipcapi/kipcfamilyhandle.h"
#include "ipcapi/kipcmembers.h"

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

    // The page's requests, one per row of ipcmethods::kSessionRows (the generic call serves both
    // of its names); the family's member table runs them (kOperations).
    int copilotIpcAsyncCall(kjs::Call& call) { return request(Rows::row<Rows::at("copilotIpcAsyncCall")>(), call); }
    int getChatSession(kjs::Call& call) { return request(Rows::row<Rows::at("getChatSession")>(), call); }
    int closeSession(kjs::Call& call) { return request(Rows::row<Rows::at("closeSession")>(), call); }
    int sendCompletionMsg(kjs::Call& call) { return request(Rows::row<Rows::at("sendCompletionMsg")>(), call); }
    int chatMsgComment(kjs::Call& call) { return request(Rows::row<Rows::at("chatMsgComment")>(), call); }
    int paperFormatting(kjs::Call& call) { return request(Rows::row<Rows::at("paperFormatting")>(), call); }
    int sendCompletionVyMsg(kjs::Call& call) { return request(Rows::row<Rows::at("sendCompletionVyMsg")>(), call); }
    int chatFileCreateMsg(kjs::Call& call) { return request(Rows::row<Rows::at("chatFileCreateMsg")>(), call); }
    int chatFileChatPdfMsg(kjs::Call& call) { return request(Rows::row<Rows::at("chatFileChatPdfMsg")>(), call); }
    int chatFileChatDocMsg(kjs::Call& call) { return request(Rows::row<Rows::at("chatFileChatDocMsg")>(), call); }
    int chatFileChatImageMsg(kjs::Call& call) { return request(Rows::row<Rows::at("chatFileChatImageMsg")>(), call); }
    int createMsgHistory(kjs::Call& call) { return request(Rows::row<Rows::at("createMsgHistory")>(), call); }
    int deleteMsgHistory(kjs::Call& call) { return request(Rows::row<Rows::at("deleteMsgHistory")>(), call); }
    int chatFileChatArticleMsg(kjs::Call& call) { return request(Rows::row<Rows::at("chatFileChatArticleMsg")>(), call); }
    int chatVyCreateMsg(kjs::Call& call) { return request(Rows::row<Rows::at("chatVyCreateMsg")>(), call); }
    int chatVyInsightMsg(kjs::Call& call) { return request(Rows::row<Rows::at("chatVyInsightMsg")>(), call); }
    // The operation of each row, in the rows' order.
    static constexpr ipcmembers::Operation<VIraduzuIpcClientSessionApiHandle> kOperations[] = {
        {"copilotIpcAsyncCall", &VIraduzuIpcClientSessionApiHandle::copilotIpcAsyncCall},
        {"copilotIpcAsyncCall", &VIraduzuIpcClientSessionApiHandle::copilotIpcAsyncCall},
        {"getChatSession", &VIraduzuIpcClientSessionApiHandle::getChatSession},
        {"closeSession", &VIraduzuIpcClientSessionApiHandle::closeSession},
        {"sendCompletionMsg", &VIraduzuIpcClientSessionApiHandle::sendCompletionMsg},
        {"chatMsgComment", &VIraduzuIpcClientSessionApiHandle::chatMsgComment},
        {"paperFormatting", &VIraduzuIpcClientSessionApiHandle::paperFormatting},
        {"sendCompletionVyMsg", &VIraduzuIpcClientSessionApiHandle::sendCompletionVyMsg},
        {"chatFileCreateMsg", &VIraduzuIpcClientSessionApiHandle::chatFileCreateMsg},
        {"chatFileChatPdfMsg", &VIraduzuIpcClientSessionApiHandle::chatFileChatPdfMsg},
        {"chatFileChatDocMsg", &VIraduzuIpcClientSessionApiHandle::chatFileChatDocMsg},
        {"chatFileChatImageMsg", &VIraduzuIpcClientSessionApiHandle::chatFileChatImageMsg},
        {"createMsgHistory", &VIraduzuIpcClientSessionApiHandle::createMsgHistory},
        {"deleteMsgHistory", &VIraduzuIpcClientSessionApiHandle::deleteMsgHistory},
        {"chatFileChatArticleMsg", &VIraduzuIpcClientSessionApiHandle::chatFileChatArticleMsg},
        {"chatVyCreateMsg", &VIraduzuIpcClientSessionApiHandle::chatVyCreateMsg},
        {"chatVyInsightMsg", &VIraduzuIpcClientSessionApiHandle::chatVyInsightMsg},
    };

    int createCopilotClientSessionProxy(kjs::Call& call);
    // The methods below, and the rows (ipcmethods::kSessionRows), act on the session of
    // the key the object carries (its user data).
    int destroyCopilotClientSessionProxy(kjs::Call& call);
    int getChatSessionId(kjs::Call& call);

private:
    using Rows = ipcmethods::RowsOf<ipcmethods::kSessionRows>;

    std::optional<QString> sendRow(const ipcmethods::Row& row, const ipccore::RequestInput& input,
                                   const QString& chatSessionKey) override;
    // Deletes the session's proxy and drops its pending requests at once: their answers
    // can never arrive once the proxy is gone.
    void destroySessionProxy(const QString& chatSessionKey);

    QMap<QString, DErazeviVerezoSessionProxy*> m_sessionProxies;
};
