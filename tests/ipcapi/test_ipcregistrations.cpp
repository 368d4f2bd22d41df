// Every registration of the four IPC client tables as the host receives it: name and
// order, kind, flags, result type, and each parameter's type and description.

#include <gtest/gtest.h>

#include "ipcapi/kjobjcopilotipcclient.h"
#include "ipcapi/kjobjcopilotipcclientinstructioncenter.h"
#include "ipcapi/kjobjcopilotipcclientrequest.h"
#include "ipcapi/kjobjcopilotipcclientsession.h"
#include "ipctestkit.h"

using namespace ipctest;

namespace {

// One parameter as the host sees it. The type is kept as a plain number, so host codes such as
// 0x8003 and VARIANT types such as VT_VARIANT fit the same field.
struct Param
{
    qint32 type;
    QString description; // empty: none registered
};

// One expected table row. property() and method() below fill it by position, so a change in field
// order has to be made there as well.
struct Registration
{
    QString name;
    bool isProperty;
    quint32 flags;
    qint32 resultType;
    std::vector<Param> params;
};

const std::vector<Param> kRequest = {{0x8003, QStringLiteral("{data, source}")}, {VT_VARIANT, QString()}};
const std::vector<Param> kGenericWithCallMethod = {{0x8003, QStringLiteral("{callMethod, action, data, source}")},
                                                   {VT_VARIANT, QString()}};
const std::vector<Param> kGeneric = {{0x8003, QStringLiteral("{action, data, source}")}, {VT_VARIANT, QString()}};

Registration property(const char* name)
{
    return {QLatin1String(name), true, 0u, 0x8003, {}};
}
// Called with just a name, this gives the common row: the two kRequest parameters and result type
// 0x8003. A method without parameters has to pass {} explicitly, otherwise kRequest is expected.
Registration method(const char* name, const std::vector<Param>& params = kRequest, qint32 resultType = 0x8003)
{
    return {QLatin1String(name), false, 0x40000100u, resultType, params};
}
// Takes just the js name from each row, so these methods are all expected with method()'s
// defaults. The row order becomes the expected registration order.
std::vector<Registration> methods(const std::vector<Method>& table)
{
    std::vector<Registration> out;
    for (const Method& m : table)
        out.push_back(method(m.js));
    return out;
}
std::vector<Registration> join(std::vector<Registration> head, const std::vector<Registration>& tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// Compares by position, not by name: a swapped pair of members fails at both places, even if each
// row is right in itself.
void expectTable(const KJSMemberList& members, const std::vector<Registration>& expected, const char* table)
{
    // Stops before at(i) below could run past the shorter list. ASSERT leaves this helper, not the
    // calling test.
    ASSERT_EQ(members.size(), expected.size()) << table;
    for (size_t i = 0; i < expected.size(); ++i) {
        const KJSMember& m = members.at(i);
        const Registration& e = expected.at(i);
        const std::string where = std::string(table) + "." + e.name.toStdString();
        // Reports the position, counted from 1, because the name is the very thing in doubt here.
        // The later checks report the expected name.
        EXPECT_EQ(QString::fromWCharArray(m.name), e.name) << table << " #" << i + 1;
        EXPECT_EQ(m.isProperty, e.isProperty) << where;
        EXPECT_EQ(m.flags, e.flags) << where;
        EXPECT_EQ(m.resultType, e.resultType) << where;
        EXPECT_NE(m.handler, nullptr) << where;
        // Must hold before params[p] is read, since the loop runs to the expected count.
        ASSERT_EQ(m.paramCount, int(e.params.size())) << where;
        for (size_t p = 0; p < e.params.size(); ++p) {
            EXPECT_EQ(m.params[p].type, e.params[p].type) << where << " param " << p;
            const QString description =
                m.params[p].description ? QString::fromWCharArray(m.params[p].description) : QString();
            EXPECT_EQ(description, e.params[p].description) << where << " param " << p;
            // QString treats null and empty as equal, so the comparison above would also accept an
            // empty wide string. This one insists on a null pointer.
            if (e.params[p].description.isEmpty()) {
                EXPECT_EQ(m.params[p].description, nullptr) << where << " param " << p;
            }
        }
    }
}

} // namespace

TEST(IpcRegistrations, CopilotIpcClient)
{
    expectTable(KJObjCopilotIpcClient::members(),
                join({property("Request"), property("Session"), method("ipcAsyncCall", kGenericWithCallMethod),
                      method("copilotIpcAsyncCall", kGeneric)},
                     methods(clientMethods())),
                "CopilotIpcClient");
}

TEST(IpcRegistrations, Request)
{
    std::vector<Registration> expected = join({property("InstructionCenter"),
                                               method("ipcAsyncCall", kGenericWithCallMethod),
                                               method("copilotIpcAsyncCall", kGeneric)},
                                              methods(requestMethods()));
    // These two follow the shared rows because their parameters differ from kRequest: one
    // described parameter without a second one, and none at all.
    expected.push_back(method("getCopilotSceneConfig", {{0x8003, QStringLiteral("{copilotSceneSign}")}}));
    expected.push_back(method("getCopilotCommonConfig", {}));
    expectTable(KJObjCopilotIpcClientRequest::members(), expected, "Request");
}

TEST(IpcRegistrations, Session)
{
    // create is the one row here with result type VT_UNKNOWN. The three {} lists stand for zero
    // parameters and override the kRequest default.
    expectTable(KJObjCopilotIpcClientSession::members(),
                join({method("create", {}, VT_UNKNOWN), method("destroy", {}),
                      method("ipcAsyncCall", kGenericWithCallMethod), method("copilotIpcAsyncCall", kGeneric),
                      method("getChatSessionId", {})},
                     methods(sessionMethods())),
                "Session");
}

TEST(IpcRegistrations, InstructionCenter)
{
    // No properties and no generic calls are expected here, so a single extra registration already
    // fails the size check.
    expectTable(KJObjCopilotIpcClientInstructionCenter::members(), methods(instructionMethods()),
                "InstructionCenter");
}
