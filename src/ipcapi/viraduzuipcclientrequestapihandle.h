#pragma once

#include <QPointer>

#include "client/derazeviverezorequestproxy.h"
#include "client/derazeviverezosessionproxy.h"
#include "host/kailog.h"
#include "ipcapi/kipcfamilyhandle.h"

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

    int getCopilotSceneConfig(kjs::Call& call);
    int getCopilotCommonConfig(kjs::Call& call);

private:
    std::optional<QString> sendRow(const ipcmethods::Row& row, const ipccore::RequestInput& input,
                                   const QString&) override;

    std::unique_ptr<DErazeviVerezoRequestProxy> m_copilotClientRequestProxy;
    QPointer<DErazeviVerezoSessionProxy> m_copilotIpcCallProxy;
    // The service hands out the configurations it keeps: their texts are written once.
    ailog::JsonMemo m_commonConfigText;
    ailog::JsonMemo m_sceneConfigText;
};
