#pragma once

#include <QPointer>

#include "client/derazeviverezorequestproxy.h"
#include "client/derazeviverezosessionproxy.h"
#include "host/kailog.h"
#include "ipcapi/kipcfamilyhandle.h"
#include "ipcapi/kipcmembers.h"

// Serves CopilotIpcClient.Request: its rows (ipcmethods::kRequestRows) through the request
// proxy, those of the session channel (the generic call) through a session proxy of its
// own; and the configuration queries through the request proxy.
class VIraduzuIpcClientRequestApiHandle : public ipccore::FamilyHandle
{
    Q_OBJECT
public:
    static VIraduzuIpcClientRequestApiHandle* instance();
    explicit VIraduzuIpcClientRequestApiHandle(QObject* parent);
    ~VIraduzuIpcClientRequestApiHandle() override;

    // The page's requests, one per row of ipcmethods::kRequestRows (the generic call serves both
    // of its names); the family's member table runs them (kOperations).
    int copilotIpcAsyncCall(kjs::Call& call) { return request(Rows::row<Rows::at("copilotIpcAsyncCall")>(), call); }
    int getGuideContent(kjs::Call& call) { return request(Rows::row<Rows::at("getGuideContent")>(), call); }
    int getGuessTplList(kjs::Call& call) { return request(Rows::row<Rows::at("getGuessTplList")>(), call); }
    int getPromptTplList(kjs::Call& call) { return request(Rows::row<Rows::at("getPromptTplList")>(), call); }
    int getPresetList(kjs::Call& call) { return request(Rows::row<Rows::at("getPresetList")>(), call); }
    int getUserSessList(kjs::Call& call) { return request(Rows::row<Rows::at("getUserSessList")>(), call); }
    int getSessMsgHistory(kjs::Call& call) { return request(Rows::row<Rows::at("getSessMsgHistory")>(), call); }
    int chatFilePdf2Xml(kjs::Call& call) { return request(Rows::row<Rows::at("chatFilePdf2Xml")>(), call); }
    // The operation of each row, in the rows' order.
    static constexpr ipcmembers::Operation<VIraduzuIpcClientRequestApiHandle> kOperations[] = {
        {"copilotIpcAsyncCall", &VIraduzuIpcClientRequestApiHandle::copilotIpcAsyncCall},
        {"copilotIpcAsyncCall", &VIraduzuIpcClientRequestApiHandle::copilotIpcAsyncCall},
        {"getGuideContent", &VIraduzuIpcClientRequestApiHandle::getGuideContent},
        {"getGuessTplList", &VIraduzuIpcClientRequestApiHandle::getGuessTplList},
        {"getPromptTplList", &VIraduzuIpcClientRequestApiHandle::getPromptTplList},
        {"getPresetList", &VIraduzuIpcClientRequestApiHandle::getPresetList},
        {"getUserSessList", &VIraduzuIpcClientRequestApiHandle::getUserSessList},
        {"getSessMsgHistory", &VIraduzuIpcClientRequestApiHandle::getSessMsgHistory},
        {"chatFilePdf2Xml", &VIraduzuIpcClientRequestApiHandle::chatFilePdf2Xml},
    };

    int getCopilotSceneConfig(kjs::Call& call);
    int getCopilotCommonConfig(kjs::Call& call);

private:
    using Rows = ipcmethods::RowsOf<ipcmethods::kRequestRows>;

    std::optional<QString> sendRow(const ipcmethods::Row& row, const ipccore::RequestInput& input,
                                   const QString&) override;

    std::unique_ptr<DErazeviVerezoRequestProxy> m_copilotClientRequestProxy;
    // A QPointer does not own its object and reads as null once the proxy is deleted elsewhere, so
    // it needs a null test before each use.
    QPointer<DErazeviVerezoSessionProxy> m_copilotIpcCallProxy;
    // The service hands out the configurations it keeps: their texts are written once.
    ailog::JsonMemo m_commonConfigText;
    ailog::JsonMemo m_sceneConfigText;
};
