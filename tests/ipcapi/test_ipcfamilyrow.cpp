// A request added as one row works end to end: a family of this test's own, its members
// made from its rows and served by the families' handles, sends each row's IPC method on
// the row's channel and hands every answer to the page callback.

#include <QJsonObject>

#include <sornavel/sornavelcontrol.h>

#include "ipcapi/kipcmembers.h"
#include "ipcapi/viraduzuipcclientapihandle.h"
#include "ipcapi/viraduzuipcclientinstructioncenterapihandle.h"
#include "ipcapi/viraduzuipcclientrequestapihandle.h"
#include "ipctestkit.h"
#include "jsobject/kjcextendjsobj.h"

using namespace testkit;
using namespace ipctest;

namespace {

using ipcmethods::Data;
using ipcmethods::Ext;

// One new request per handle: all it takes is its row.
constexpr ipcmethods::Row kClientProbe[] = {
    {"CopilotIpcClient", "getProbeList", "get_probe_list", "session", Data::Text, Ext::Value,
     "VIraduzuIpcClientApiHandle"},
};
constexpr ipcmethods::Row kRequestProbe[] = {
    {"CopilotIpcClientRequest", "getProbeDetail", "get_probe_detail", "request", Data::ObjectText, Ext::Object,
     "VIraduzuIpcClientRequestApiHandle"},
    // The row's forms decide how data and ext travel, whatever the family's other rows do.
    {"CopilotIpcClientRequest", "getProbeObject", "get_probe_object", "request", Data::Object, Ext::Value,
     "VIraduzuIpcClientRequestApiHandle"},
};
constexpr ipcmethods::Row kCenterProbe[] = {
    {"CopilotIpcClientInstructionCenter", "instructionProbe", "instructionProbe", "instruction_center", Data::Object,
     Ext::Object, "VIraduzuIpcClientInstructionCenterApiHandle"},
    // "data" as JSON text, sent as the object it holds.
    {"CopilotIpcClientInstructionCenter", "instructionProbeText", "instructionProbeText", "instruction_center",
     Data::JsonText, Ext::Object, "VIraduzuIpcClientInstructionCenterApiHandle"},
};

template <class Handle, const auto& Rows>
class KJObjProbeFamily : public KJCExtendJsObj<KJObjProbeFamily<Handle, Rows>>
{
public:
    static KJSMemberList members() { return ipcmembers::rows<kjs::BySingleton<&Handle::instance>, Handle, Rows>(); }
};

// A family whose members run named operations: each counts its runs, then sends its row.
struct ProbeOperations
{
    int getProbeList(kjs::Call& call)
    {
        ++runs;
        return VIraduzuIpcClientApiHandle::instance()->request(kClientProbe[0], call);
    }
    int runs = 0;
    static ProbeOperations& instance()
    {
        static ProbeOperations operations;
        return operations;
    }
    static ProbeOperations* find(kjs::Call&) { return &instance(); }
    static constexpr ipcmembers::Operation<ProbeOperations> kOperations[] = {
        {"getProbeList", &ProbeOperations::getProbeList},
    };
};

class KJObjProbeNamed : public KJCExtendJsObj<KJObjProbeNamed>
{
public:
    static KJSMemberList members()
    {
        return ipcmembers::named<ProbeOperations, kClientProbe, ProbeOperations::kOperations>();
    }
};

class IpcFamilyRowTest : public ModuleTest
{
protected:
    void SetUp() override
    {
        sornavel::Service::instance().resetScenario();
        sornavel::Service::instance().clearRequests();
    }
};

QString infoLine(const QString& func, const QString& message)
{
    return QStringLiteral("__ai_copilot__>func: %1, info: %2").arg(func, message);
}

} // namespace

TEST_F(IpcFamilyRowTest, ARequestAddedAsOneRowIsSentAndAnswered)
{
    struct Case
    {
        IJSExtentionObject* object;
        const ipcmethods::Row& row;
        QVariantMap argument;
        sornavel::ChannelKind channel;
        QString member;       // what the channel is asked for
        QJsonObject params;   // what the service received
        int dataType;
        int extType;
    };
    const QVariantMap data{{QStringLiteral("q"), 1}};
    const QJsonObject ext{{QStringLiteral("k"), QStringLiteral("v")}};
    const QJsonObject header{{QStringLiteral("product"), QStringLiteral("ZEL")}};
    const std::vector<Case> cases = {
        {new KJObjProbeFamily<VIraduzuIpcClientApiHandle, kClientProbe>, kClientProbe[0],
         {{QStringLiteral("data"), QStringLiteral("d")}, {QStringLiteral("source"), QStringLiteral("s")},
          {QStringLiteral("ext"), ext.toVariantMap()}},
         sornavel::ChannelKind::Session, QStringLiteral("copilotIpcCall"),
         {{QStringLiteral("data"), QStringLiteral("d")}, {QStringLiteral("source"), QStringLiteral("s")},
          {QStringLiteral("ext"), ext}},
         QMetaType::QString, QMetaType::QJsonValue},
        {new KJObjProbeFamily<VIraduzuIpcClientRequestApiHandle, kRequestProbe>, kRequestProbe[0],
         {{QStringLiteral("data"), data}}, sornavel::ChannelKind::Request, QStringLiteral("copilotIpcCall"),
         {{QStringLiteral("data"), QStringLiteral("{\"q\":1}")}, {QStringLiteral("source"), QString()},
          {QStringLiteral("ext"), QJsonObject()}},
         QMetaType::QString, QMetaType::QJsonObject},
        {new KJObjProbeFamily<VIraduzuIpcClientRequestApiHandle, kRequestProbe>, kRequestProbe[1],
         {{QStringLiteral("data"), data}, {QStringLiteral("ext"), ext.toVariantMap()}}, sornavel::ChannelKind::Request,
         QStringLiteral("copilotIpcCall"),
         {{QStringLiteral("data"), QJsonObject::fromVariantMap(data)}, {QStringLiteral("source"), QString()},
          {QStringLiteral("ext"), ext}},
         QMetaType::QJsonObject, QMetaType::QJsonValue},
        {new KJObjProbeFamily<VIraduzuIpcClientInstructionCenterApiHandle, kCenterProbe>, kCenterProbe[0],
         {{QStringLiteral("data"), data}, {QStringLiteral("ext"), ext.toVariantMap()}},
         sornavel::ChannelKind::InstructionCenter, QStringLiteral("instructionProbe"),
         {{QStringLiteral("data"), QJsonObject::fromVariantMap(data)}, {QStringLiteral("source"), QString()},
          {QStringLiteral("ext"), QJsonObject{{QStringLiteral("k"), QStringLiteral("v")},
                                              {QStringLiteral("api_header"), header}}}},
         QMetaType::QJsonObject, QMetaType::QJsonObject},
        {new KJObjProbeFamily<VIraduzuIpcClientInstructionCenterApiHandle, kCenterProbe>, kCenterProbe[1],
         {{QStringLiteral("data"), QStringLiteral("{\"q\":1}")}, {QStringLiteral("source"), QStringLiteral("s")}},
         sornavel::ChannelKind::InstructionCenter, QStringLiteral("instructionProbeText"),
         {{QStringLiteral("data"), QJsonObject::fromVariantMap(data)}, {QStringLiteral("source"), QStringLiteral("s")},
          {QStringLiteral("ext"), QJsonObject{{QStringLiteral("api_header"), header}}}},
         QMetaType::QJsonObject, QMetaType::QJsonObject},
    };
    int id = 0;
    for (const Case& c : cases) {
        const std::string where = c.row.method;
        ++id;
        LogCapture log;
        const CallResult r = call(c.object, QLatin1String(c.row.method), {json(c.argument), function(id)});
        const QString taskId = expectTaskId(r, where);
        EXPECT_EQ(log.lines(QStringLiteral("tessivane")).value(0),
                  infoLine(QStringLiteral("%1::%2").arg(QLatin1String(c.row.handle), QLatin1String(c.row.method)),
                           QStringLiteral("start reqeust")))
            << where;

        const QList<sornavel::ReceivedRequest> sent = sornavel::Service::instance().requests(QLatin1String(c.row.ipcMethod));
        ASSERT_EQ(sent.size(), 1) << where;
        EXPECT_EQ(sent.first().taskId, taskId) << where;
        EXPECT_EQ(int(sent.first().channel), int(c.channel)) << where;
        EXPECT_EQ(sent.first().member, c.member) << where;
        EXPECT_EQ(QJsonObject::fromVariantMap(sent.first().params), c.params) << where;
        EXPECT_EQ(sent.first().params.value(QStringLiteral("data")).userType(), c.dataType) << where;
        EXPECT_EQ(sent.first().params.value(QStringLiteral("ext")).userType(), c.extType) << where;

        // The service's built-in answer ends the request; the page's callback gets it.
        ASSERT_TRUE(waitFor([&] {
            for (const RecordedCall& rc : testCore().calls) {
                if (functionId(rc.function) == id
                    && callbackArgs(rc).data.value(QStringLiteral("msg_finished")).toBool())
                    return true;
            }
            return false;
        })) << where;
        const RecordedCall& last = testCore().calls.back();
        EXPECT_EQ(functionId(last.function), id) << where;
        EXPECT_EQ(callbackArgs(last).data.value(QStringLiteral("task_id")).toString(), taskId) << where;
        c.object->Release();
    }
}

TEST_F(IpcFamilyRowTest, ARowsMemberRunsTheNamedOperationOfItsRow)
{
    const int before = ProbeOperations::instance().runs;
    LogCapture log;
    auto* object = new KJObjProbeNamed;
    const CallResult r = call(object, QStringLiteral("getProbeList"),
                              {json({{QStringLiteral("data"), QStringLiteral("d")}}), function(1)});
    expectTaskId(r, "getProbeList");
    EXPECT_EQ(ProbeOperations::instance().runs, before + 1);
    EXPECT_EQ(log.lines(QStringLiteral("tessivane")).value(0),
              infoLine(QStringLiteral("VIraduzuIpcClientApiHandle::getProbeList"), QStringLiteral("start reqeust")));
    EXPECT_EQ(sornavel::Service::instance().requests(QStringLiteral("get_probe_list")).size(), 1);
    object->Release();
}
