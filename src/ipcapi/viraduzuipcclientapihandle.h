#pragma once

#include "client/derazeviverezoproxy.h"
#include "ipcapi/kipcfamilyhandle.h"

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

private:
    std::optional<QString> sendRow(const ipcmethods::Row& row, const ipccore::RequestInput& input,
                                   const QString&) override;

    std::unique_ptr<DErazeviVerezoProxy> m_copilotClientProxy;
};
