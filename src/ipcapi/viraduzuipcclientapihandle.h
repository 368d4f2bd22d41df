#pragma once

#include "client/derazeviverezoproxy.h"
#include "ipcapi/kipcfamilyhandle.h"
#include "ipcapi/kipcmembers.h"

// Serves CopilotIpcClient: its rows (ipcmethods::kClientRows) through one
// DErazeviVerezoProxy, answers delivered through its request core.
class VIraduzuIpcClientApiHandle : public ipccore::FamilyHandle
{
    Q_OBJECT
public:
    // Created on first use as a child of the application object; null without one.
    static VIraduzuIpcClientApiHandle* instance();
    explicit VIraduzuIpcClientApiHandle(QObject* parent);
    ~VIraduzuIpcClientApiHandle() override;

    // The page's requests, one per row of ipcmethods::kClientRows (the generic call serves both
    // of its names); the family's member table runs them (kOperations).
    int copilotIpcAsyncCall(kjs::Call& call) { return request(Rows::row<Rows::at("copilotIpcAsyncCall")>(), call); }
    int getGuideContent(kjs::Call& call) { return request(Rows::row<Rows::at("getGuideContent")>(), call); }
    int getPromptTplList(kjs::Call& call) { return request(Rows::row<Rows::at("getPromptTplList")>(), call); }
    int getGuessTplList(kjs::Call& call) { return request(Rows::row<Rows::at("getGuessTplList")>(), call); }
    int getChatSession(kjs::Call& call) { return request(Rows::row<Rows::at("getChatSession")>(), call); }
    int sendCompletionMsg(kjs::Call& call) { return request(Rows::row<Rows::at("sendCompletionMsg")>(), call); }
    int chatMsgComment(kjs::Call& call) { return request(Rows::row<Rows::at("chatMsgComment")>(), call); }
    int commitTask(kjs::Call& call) { return request(Rows::row<Rows::at("commitTask")>(), call); }
    // The operation of each row, in the rows' order.
    static constexpr ipcmembers::Operation<VIraduzuIpcClientApiHandle> kOperations[] = {
        {"copilotIpcAsyncCall", &VIraduzuIpcClientApiHandle::copilotIpcAsyncCall},
        {"copilotIpcAsyncCall", &VIraduzuIpcClientApiHandle::copilotIpcAsyncCall},
        {"getGuideContent", &VIraduzuIpcClientApiHandle::getGuideContent},
        {"getPromptTplList", &VIraduzuIpcClientApiHandle::getPromptTplList},
        {"getGuessTplList", &VIraduzuIpcClientApiHandle::getGuessTplList},
        {"getChatSession", &VIraduzuIpcClientApiHandle::getChatSession},
        {"sendCompletionMsg", &VIraduzuIpcClientApiHandle::sendCompletionMsg},
        {"chatMsgComment", &VIraduzuIpcClientApiHandle::chatMsgComment},
        {"commitTask", &VIraduzuIpcClientApiHandle::commitTask},
    };

private:
    using Rows = ipcmethods::RowsOf<ipcmethods::kClientRows>;

    std::optional<QString> sendRow(const ipcmethods::Row& row, const ipccore::RequestInput& input,
                                   const QString&) override;

    std::unique_ptr<DErazeviVerezoProxy> m_copilotClientProxy;
};
