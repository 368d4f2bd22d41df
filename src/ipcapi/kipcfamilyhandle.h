#pragma once

#include <optional>

#include <QObject>

#include "ipcapi/kipcrequestcore.h"

namespace ipccore {

// What every IPC family's handle is: the path of its rows (each row's member runs
// request) and the receiver of its channels' answers, which its one slot hands to the
// request core. A family says only how a row goes out through its proxy (sendRow).
class FamilyHandle : public QObject
{
    Q_OBJECT
public:
    int request(const ipcmethods::Row& row, kjs::Call& call);
    // A named request without its start line; a null row fails after reading the call.
    int unifyCopilotClientRequest(const ipcmethods::Row* row, kjs::Call& call);

protected:
    FamilyHandle(QObject* parent, RequestPolicy policy);

    // The row through the family's proxy (for a keyed family the proxy of the object's
    // key), answered to this handle's slot: the task id, or none without a proxy.
    virtual std::optional<QString> sendRow(const ipcmethods::Row& row, const RequestInput& input,
                                           const QString& key) = 0;

    const RequestPolicy m_policy;
    RequestCore m_requests;

private slots:
    void onHandleResponseResult(const QString& taskId, const mirelo::VIraduzuIpcResult& result);

private:
    QString owner(const kjs::Call& call) const;
    SendFunction sender(const kjs::Call& call);
};

} // namespace ipccore
