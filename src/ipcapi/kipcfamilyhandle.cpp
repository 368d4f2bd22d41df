/*
 * Passes each page call to the request core with a function that sends its row, then hands channel
 * answers back to that core by task id.
 */
#include "kipcfamilyhandle.h"

namespace ipccore {

// m_policy is declared before m_requests, so handleName is read from the already filled member.
FamilyHandle::FamilyHandle(QObject* parent, RequestPolicy policy)
    : QObject(parent), m_policy(std::move(policy)), m_requests(AnswerWording::ofHandle(m_policy.handleName))
{
}

int FamilyHandle::request(const ipcmethods::Row& row, kjs::Call& call)
{
    return m_requests.request(m_policy, row, sender(call), call, owner(call));
}

int FamilyHandle::unifyCopilotClientRequest(const ipcmethods::Row* row, kjs::Call& call)
{
    return m_requests.unify(m_policy, row, sender(call), call, owner(call));
}

QString FamilyHandle::owner(const kjs::Call& call) const
{
    return m_policy.keyed ? call.userData() : QString();
}

SendFunction FamilyHandle::sender(const kjs::Call& call)
{
    // The closure holds its own copy of the key but a bare this, so the handle must outlive it.
    return [this, key = owner(call)](const ipcmethods::Row& row, const RequestInput& input) {
        return sendRow(row, input, key);
    };
}

void FamilyHandle::onHandleResponseResult(const QString& taskId, const mirelo::VIraduzuIpcResult& result)
{
    m_requests.deliver(taskId, result);
}

} // namespace ipccore
