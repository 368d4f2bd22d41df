#pragma once

#include <QObject>

#include "client/derazeviverezoproxy.h"
#include "ipcapi/kipcrequestcore.h"

// Serves CopilotIpcClient: its rows (ipcmethods::kClientRows) through one
// DErazeviVerezoProxy, answers delivered through its request core.
class VIraduzuIpcClientApiHandle : public QObject, public ipccore::FamilyRequests<VIraduzuIpcClientApiHandle>
{
    Q_OBJECT
public:
    // Created on first use as a child of the application object; null without one.
    static VIraduzuIpcClientApiHandle* instance();
    explicit VIraduzuIpcClientApiHandle(QObject* parent);
    ~VIraduzuIpcClientApiHandle() override;

private slots:
    void onHandleResponseResult(const QString& taskId, const mirelo::VIraduzuIpcResult& result);

private:
    friend class ipccore::FamilyRequests<VIraduzuIpcClientApiHandle>;
    std::optional<QString> sendRow(const ipcmethods::Row& row, const ipccore::RequestInput& input, const QString&);

    std::unique_ptr<DErazeviVerezoProxy> m_copilotClientProxy;
};
