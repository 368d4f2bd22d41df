// Every IPC method goes out under the right member with the right parameter types, and the
// proxies' session, api_header and channel-lifetime rules.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QScopedPointer>
#include <cstring>

#include "client/derazeviverezoproxy.h"
#include "client/derazeviverezosessionproxy.h"
#include "client/derazeviverezorequestproxy.h"
#include "client/viraduzuinstructioncenterproxy.h"
#include "client/viraduzumsghistoryproxy.h"
#include "clienttestkit.h"

using namespace clienttest;
using sornavel::ChannelKind;

namespace {

const QString kSource = QStringLiteral("unit-source");
const QString kIpcCall = QStringLiteral("copilotIpcCall");
// A copilotIpcCall request carries a record with a method name and its parameters, while the other
// members take a plain map. The service reports the argument's type name, so these strings must
// match it to the letter.
const QString kRecordType = QStringLiteral("const mirelo::VIraduzuIpcArg&");
const QString kMapType = QStringLiteral("QVariantMap");

QJsonObject dataObject()
{
    return QJsonObject{{"question", "why"}};
}

QJsonObject extObject()
{
    return QJsonObject{{"trace", "t1"}};
}

// One proxy of each kind, shared by all send cases. State therefore carries over from case to
// case: the session proxy, for instance, runs closeSession before getChatSession in the list's
// order.
struct Proxies
{
    DErazeviVerezoProxy proxy;
    DErazeviVerezoRequestProxy request{QStringLiteral("request")};
    DErazeviVerezoSessionProxy session{nullptr, QStringLiteral("session")};
    VIraduzuInstructionCenterProxy instructions;
    VIraduzuMsgHistoryProxy history;
};

// One row of the send table: what to call, and what the service must then report about the
// request.
struct SendCase
{
    QString method;
    // Needed beside the method name, because some names, such as get_guide_content, exist on both
    // the session and the request channel.
    ChannelKind channel;
    QString member;
    // QMetaType ids of the parameters as the service receives them. They tell a text from a JSON
    // object, which a comparison of converted values could miss.
    int dataType;
    int extType;
    // Makes the call on the matching proxy with the given receiver and returns the task id.
    std::function<QString(Proxies&, QObject*)> send;
};

// Data goes as text and ext as a QJsonValue that holds an object, so ext is expected to arrive as
// QJsonValue and not as QJsonObject.
#define PROXY_CASE(op, name)                                                                                     \
    SendCase{name, ChannelKind::Session, kIpcCall, QMetaType::QString, QMetaType::QJsonValue,                    \
             [](Proxies& p, QObject* r) { return p.proxy.op("text-data", r, kSlot, kSource, QJsonValue(extObject())); }}
// Data is text here as well, but ext is a QJsonObject and the request uses the request channel.
#define REQUEST_CASE(op, name)                                                                                   \
    SendCase{name, ChannelKind::Request, kIpcCall, QMetaType::QString, QMetaType::QJsonObject,                   \
             [](Proxies& p, QObject* r) { return p.request.op("text-data", r, kSlot, kSource, extObject()); }}
// Uses the same channel kind as PROXY_CASE, yet data and ext are both JSON objects.
#define SESSION_CASE(op, name)                                                                                   \
    SendCase{name, ChannelKind::Session, kIpcCall, QMetaType::QJsonObject, QMetaType::QJsonObject,               \
             [](Proxies& p, QObject* r) { return p.session.op(dataObject(), r, kSlot, kSource, extObject()); }}
// The operation's own spelling serves as both method and member, since these requests do not pass
// through copilotIpcCall. The ext variable is a named local because the proxy completes it in
// place and so needs an object it can change.
#define INSTRUCTION_CASE(op)                                                                                     \
    SendCase{#op, ChannelKind::InstructionCenter, #op, QMetaType::QJsonObject, QMetaType::QJsonObject,           \
             [](Proxies& p, QObject* r) {                                                                        \
                 QJsonObject ext = extObject();                                                                  \
                 return p.instructions.op(dataObject(), r, kSlot, kSource, ext);                                 \
             }}

// Built on the first call and kept. The wire names are written out because they cannot be derived
// from the C++ names: getPresetList, for example, goes out as get_preset_q_list.
const QList<SendCase>& sendCases()
{
    static const QList<SendCase> cases = {
        PROXY_CASE(chatMsgComment, "chat_msg_comment"),
        PROXY_CASE(commitTask, "commit_task"),
        PROXY_CASE(getChatSession, "get_chat_session"),
        PROXY_CASE(getGuessTplList, "get_guess_tpl_list"),
        PROXY_CASE(getGuideContent, "get_guide_content"),
        PROXY_CASE(getPromptTplList, "get_prompt_tpl_list"),
        PROXY_CASE(sendCompletionMsg, "send_completion_msg"),
        REQUEST_CASE(chatFilePdf2Xml, "chat_file_pdf2xml"),
        REQUEST_CASE(getGuessTplList, "get_guess_tpl_list"),
        REQUEST_CASE(getGuideContent, "get_guide_content"),
        REQUEST_CASE(getPresetList, "get_preset_q_list"),
        REQUEST_CASE(getPromptTplList, "get_prompt_tpl_list"),
        REQUEST_CASE(getSessMsgHistory, "get_sess_msg_history"),
        REQUEST_CASE(getUserSessList, "get_user_sess_list"),
        SESSION_CASE(chatVyCreateMsg, "chat_vy_create_msg"),
        SESSION_CASE(chatVyInsightMsg, "chat_vy_insight_msg"),
        SESSION_CASE(chatFileChatArticleMsg, "chat_file_chatarticle_msg"),
        SESSION_CASE(chatFileChatDocMsg, "chat_file_chatdoc_msg"),
        SESSION_CASE(chatFileChatImageMsg, "chat_file_chatimage_msg"),
        SESSION_CASE(chatFileChatPdfMsg, "chat_file_chatpdf_msg"),
        SESSION_CASE(chatFileCreateMsg, "chat_file_create_msg"),
        SESSION_CASE(chatMsgComment, "chat_msg_comment"),
        SESSION_CASE(closeSession, "close_session"),
        SESSION_CASE(commitTask, "commit_task"),
        SESSION_CASE(createMsgHistory, "create_msg_history"),
        SESSION_CASE(deleteMsgHistory, "delete_msg_history"),
        SESSION_CASE(getChatSession, "get_chat_session"),
        SESSION_CASE(paperFormatting, "paper_formatting"),
        SESSION_CASE(sendCompletionVyMsg, "send_completion_vy_msg"),
        SESSION_CASE(sendCompletionMsg, "send_completion_msg"),
        INSTRUCTION_CASE(instructionApply),
        INSTRUCTION_CASE(instructionCategory),
        INSTRUCTION_CASE(instructionComposition),
        INSTRUCTION_CASE(instructionCreate),
        INSTRUCTION_CASE(instructionDelete),
        INSTRUCTION_CASE(instructionDetails),
        INSTRUCTION_CASE(instructionEdit),
        INSTRUCTION_CASE(instructionList),
        INSTRUCTION_CASE(instructionManagerList),
        INSTRUCTION_CASE(instructionManagerUpdate),
        INSTRUCTION_CASE(instructionOperation),
        SendCase{"createMsgHistory", ChannelKind::MsgHistory, "createMsgHistory", QMetaType::QJsonObject,
                 QMetaType::QJsonObject,
                 [](Proxies& p, QObject* r) {
                     return p.history.createMsgHistory(dataObject(), r, kSlot, kSource, extObject());
                 }},
    };
    return cases;
}

class ProxyRequests : public ClientTest
{
};

TEST_F(ProxyRequests, EveryMethodGoesOutUnderItsMemberWithItsParameterTypes)
{
    AnswerSink sink;
    Proxies proxies;
    for (const SendCase& c : sendCases()) {
        SCOPED_TRACE(c.method.toStdString() + " via " + c.member.toStdString());
        // Cleared per case, so the size check below also catches a proxy that sends an extra
        // request of its own.
        service().clearRequests();
        const QString taskId = c.send(proxies, &sink);
        ASSERT_FALSE(taskId.isEmpty());

        // Read without waiting for the answer, so the request has to be on record by the time the
        // call returns.
        const QList<sornavel::ReceivedRequest> sent = service().requests();
        ASSERT_EQ(sent.size(), 1);
        const sornavel::ReceivedRequest& request = sent.first();
        EXPECT_EQ(request.taskId, taskId);
        EXPECT_EQ(request.channel, c.channel);
        EXPECT_EQ(request.member, c.member);
        EXPECT_EQ(request.method, c.method);
        EXPECT_EQ(request.argumentType, c.member == kIpcCall ? kRecordType : kMapType);
        EXPECT_EQ(request.slot, kSlot);
        // QVariantMap returns its keys in sorted order, so this list must stay alphabetical. It
        // also rules out further parameters.
        EXPECT_EQ(request.params.keys(), QStringList({"data", "ext", "source"}));
        EXPECT_EQ(request.params.value("data").userType(), c.dataType);
        EXPECT_EQ(request.params.value("source").userType(), int(QMetaType::QString));
        EXPECT_EQ(request.params.value("source").toString(), kSource);
        EXPECT_EQ(request.params.value("ext").userType(), c.extType);

        // The answer echoes what the service saw, on the UI thread, to the named slot.
        ASSERT_TRUE(sink.waitFinished(taskId));
        // A task may get several answers, and waitFinished looks at the newest, so the finished
        // one is the last.
        const Answer answer = sink.answersFor(taskId).last();
        EXPECT_EQ(answer.thread, QThread::currentThread());
        // This method answers with a new session id instead of an echo, so the checks on the echo
        // below do not apply to it.
        if (c.method == QLatin1String("get_chat_session")) {
            EXPECT_FALSE(answer.data().value("chat_sess_id").toString().isEmpty());
            continue;
        }
        const QJsonObject echo = answer.data();
        EXPECT_EQ(echo.value("member").toString(), c.member);
        EXPECT_EQ(echo.value("method").toString(), c.method);
        const QJsonObject params = echo.value("params").toObject();
        // The echo comes back as JSON, where the distinction between text and object survives:
        // text data must return as a string and not as a parsed object.
        if (c.dataType == QMetaType::QString)
            EXPECT_EQ(params.value("data").toString(), QStringLiteral("text-data"));
        else
            EXPECT_EQ(params.value("data").toObject(), dataObject());
        // Only the caller's own entry is compared, because the instruction-center proxy adds an
        // api_header to ext before sending.
        EXPECT_EQ(params.value("ext").toObject().value("trace").toString(), QStringLiteral("t1"));
    }
}

TEST_F(ProxyRequests, GenericCallsSendTheCallersRecordUnchanged)
{
    AnswerSink sink;
    Proxies proxies;
    // The ext value is wrapped as a QJsonObject inside a QVariant, so the comparison of the maps
    // below also covers its type.
    const mirelo::VIraduzuIpcArg arg{QStringLiteral("any_page_action"),
                                     {{"data", "raw"}, {"source", "src"}, {"ext", QVariant(QJsonObject{{"e", 1}})}}};
    // QGenericArgument holds just the type name and a pointer, so arg must stay alive for the
    // call, and the name has to be the record type the channel expects.
    const QString viaProxy =
        proxies.proxy.copilotIpcAsyncCall(QGenericArgument("const mirelo::VIraduzuIpcArg&", &arg), &sink, kSlot);
    const QString viaSession =
        proxies.session.copilotIpcAsyncCall(QGenericArgument("const mirelo::VIraduzuIpcArg&", &arg), &sink, kSlot);
    ASSERT_FALSE(viaProxy.isEmpty());
    ASSERT_FALSE(viaSession.isEmpty());
    // The same record sent twice still makes two tasks, so their answers can be told apart.
    EXPECT_NE(viaProxy, viaSession);
    const QList<sornavel::ReceivedRequest> sent = service().requests();
    ASSERT_EQ(sent.size(), 2);
    for (const sornavel::ReceivedRequest& request : sent) {
        EXPECT_EQ(request.member, kIpcCall);
        EXPECT_EQ(request.method, arg.method);
        // Compares the whole map: a generic call must add nothing, not even a default source or
        // ext.
        EXPECT_EQ(request.params, arg.params);
        EXPECT_EQ(request.channel, ChannelKind::Session);
    }
    EXPECT_TRUE(sink.waitFinished(viaProxy));
    EXPECT_TRUE(sink.waitFinished(viaSession));
}

TEST_F(ProxyRequests, InstructionCenterCompletesTheProductOfApiHeader)
{
    struct Case
    {
        const char* name;
        QJsonObject ext;
        QJsonObject expected;
    };
    // The product is filled in only where the key is absent, so an empty string counts as present.
    // A header {"lang":"de"} keeps its entry and gains the product beside it, while a header that
    // is text is replaced by a new object. Entries outside the header, such as "k", stay as they
    // were.
    const QList<Case> cases = {
        {"existing product kept", {{"api_header", QJsonObject{{"product", "x"}}}},
         {{"api_header", QJsonObject{{"product", "x"}}}}},
        {"empty product kept", {{"api_header", QJsonObject{{"product", ""}}}},
         {{"api_header", QJsonObject{{"product", ""}}}}},
        {"header without product", {{"api_header", QJsonObject{{"lang", "de"}}}, {"k", 1}},
         {{"api_header", QJsonObject{{"lang", "de"}, {"product", "ZEL"}}}, {"k", 1}}},
        {"no header", {{"k", 1}}, {{"api_header", QJsonObject{{"product", "ZEL"}}}, {"k", 1}}},
        {"header not an object", {{"api_header", "text"}}, {{"api_header", QJsonObject{{"product", "ZEL"}}}}},
    };
    AnswerSink sink;
    VIraduzuInstructionCenterProxy instructions;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service().clearRequests();
        // A fresh copy for the call, since the case is const and the proxy writes into the object
        // it is given.
        QJsonObject ext = c.ext;
        ASSERT_FALSE(instructions.instructionEdit(dataObject(), &sink, kSlot, kSource, ext).isEmpty());
        EXPECT_EQ(ext, c.expected) << "the caller's ext is completed in place";
        ASSERT_EQ(service().requests().size(), 1);
        // The service must see the completed object too, not the one the caller passed in.
        EXPECT_EQ(service().requests().first().params.value("ext").toJsonObject(), c.expected);
    }
}

// The close is sent from the destructor, and whether it goes out depends on the state that
// getChatSession and closeSession leave behind. Other messages do not open a session.
TEST_F(ProxyRequests, SessionProxyClosesAnOpenSessionWhenDestroyed)
{
    struct Case
    {
        const char* name;
        std::function<void(DErazeviVerezoSessionProxy&, QObject*)> before;
        bool closedBefore;      // m_closed just before destruction
        int explicitCloses;     // "close_session" requests the operations sent
    };
    const QList<Case> cases = {
        // Nothing was opened, so there is nothing to close.
        {"never used", [](DErazeviVerezoSessionProxy&, QObject*) {}, true, 0},
        {"after a message",
         [](DErazeviVerezoSessionProxy& p, QObject* r) { p.sendCompletionMsg(dataObject(), r, kSlot, kSource, {}); },
         true, 0},
        {"after getChatSession",
         [](DErazeviVerezoSessionProxy& p, QObject* r) { p.getChatSession(dataObject(), r, kSlot, kSource, {}); },
         false, 0},
        {"after closeSession",
         [](DErazeviVerezoSessionProxy& p, QObject* r) { p.closeSession(dataObject(), r, kSlot, kSource, {}); }, true,
         1},
        {"after closeSession then getChatSession",
         [](DErazeviVerezoSessionProxy& p, QObject* r) {
             // The order matters: the explicit close is sent although nothing is open, and the
             // later getChatSession opens a session that the destructor must close again.
             p.closeSession(dataObject(), r, kSlot, kSource, {});
             p.getChatSession(dataObject(), r, kSlot, kSource, {});
         },
         false, 1},
    };
    AnswerSink sink;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service().clearRequests();
        // Counted before the proxy exists, so the check after the block covers both making and
        // destroying its channel.
        const int channels = service().liveChannels();
        {
            DErazeviVerezoSessionProxy proxy(nullptr, QStringLiteral("s"));
            c.before(proxy, &sink);
            // Checked straight after the send with no event loop in between: the state follows the
            // request going out, not the arrival of its answer.
            EXPECT_EQ(proxy.isClosed(), c.closedBefore);
        }
        const QList<sornavel::ReceivedRequest> closes = service().requests("close_session");
        // In the last case one explicit close plus one from the destructor gives 2; after
        // getChatSession alone it is 0 + 1, and after closeSession alone 1 + 0.
        ASSERT_EQ(closes.size(), c.explicitCloses + (c.closedBefore ? 0 : 1));
        if (!c.closedBefore) {
            // The destructor's own request: nobody is to be answered.
            const sornavel::ReceivedRequest& last = closes.last();
            EXPECT_FALSE(last.hasReceiver);
            EXPECT_TRUE(last.slot.isEmpty());
            EXPECT_EQ(last.params.value("data").toJsonObject(), QJsonObject());
            EXPECT_EQ(last.params.value("source").toString(), QString());
            EXPECT_EQ(last.params.value("ext").toJsonObject(), QJsonObject());
        }
        EXPECT_EQ(service().liveChannels(), channels) << "the channel goes with its proxy";
    }
    // Answers to the destroyed proxies may still be queued, so they are run while the sink exists.
    testkit::drainEvents();
}

TEST_F(ProxyRequests, ChatSessionIdFollowsTheServicesAnswers)
{
    testkit::LogCapture log;
    AnswerSink sink;
    DErazeviVerezoSessionProxy proxy(nullptr, QStringLiteral("s"));
    const QString noSession = QStringLiteral("DErazeviVerezoProxyPrivate::getChatSessionId copilotchannel nullptr");
    // Before any request there is no chat session to ask, so the result is empty and the call
    // leaves a log line.
    EXPECT_TRUE(proxy.getChatSessionId().isEmpty());
    EXPECT_TRUE(proxy.getChatSessionId().isEmpty());
    EXPECT_EQ(log.count(noSession), 2) << "logged once per call";

    const QString opened = proxy.getChatSession(dataObject(), &sink, kSlot, kSource, {});
    // The id comes with the service's answer, so it has to be awaited before the proxy's value can
    // be compared with it.
    ASSERT_TRUE(sink.waitFinished(opened));
    const QString id = sink.answersFor(opened).last().data().value("chat_sess_id").toString();
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(proxy.getChatSessionId(), id);

    const QString closed = proxy.closeSession(dataObject(), &sink, kSlot, kSource, {});
    ASSERT_TRUE(sink.waitFinished(closed));
    EXPECT_EQ(sink.answersFor(closed).size(), 1) << "close_session answers once";
    EXPECT_TRUE(proxy.getChatSessionId().isEmpty());
    // The successful query in between logged nothing, so the query after the close brings the
    // count from 2 to 3.
    EXPECT_EQ(log.count(noSession), 3);
}

TEST_F(ProxyRequests, ChannelsAreDestroyedWithTheirProxies)
{
    AnswerSink sink;
    const int before = service().liveChannels();
    // Owns four of the proxies, so deleting it destroys them together; the request proxy has no
    // parent here and is held by a unique_ptr.
    auto* parent = new QObject;
    auto* proxy = new DErazeviVerezoProxy(parent);
    auto* session = new DErazeviVerezoSessionProxy(parent, QStringLiteral("s"));
    auto* instructions = new VIraduzuInstructionCenterProxy(parent);
    auto* history = new VIraduzuMsgHistoryProxy(parent);
    auto request = std::make_unique<DErazeviVerezoRequestProxy>();
    EXPECT_EQ(service().liveChannels(), before) << "channels are made on first use";

    // A named object, because instructionList writes into the ext it receives.
    QJsonObject ext;
    proxy->commitTask("d", &sink, kSlot, kSource, QJsonValue());
    session->commitTask(dataObject(), &sink, kSlot, kSource, {});
    instructions->instructionList(dataObject(), &sink, kSlot, kSource, ext);
    history->createMsgHistory(dataObject(), &sink, kSlot, kSource, {});
    request->getUserSessList("d", &sink, kSlot, kSource, {});
    // Five proxies have each sent one request, which makes five channels. The second request of
    // the request proxy below must reuse its channel.
    EXPECT_EQ(service().liveChannels(), before + 5);
    request->getGuideContent("d", &sink, kSlot, kSource, {});
    EXPECT_EQ(service().liveChannels(), before + 5) << "one channel per proxy";

    // Destroying one proxy must give back its channel alone, leaving the four that belong to the
    // parent's children.
    request.reset();
    EXPECT_EQ(service().liveChannels(), before + 4);
    delete parent;
    EXPECT_EQ(service().liveChannels(), before);
    // Answers still on their way to destroyed channels are dropped.
    testkit::drainEvents();
}

TEST_F(ProxyRequests, RequestProxyAnswersTheScenariosConfiguration)
{
    // Nested values are included on purpose: an object has to come out as a map and an array as a
    // list that converts to strings.
    const QJsonObject scenario{{"common_config", QJsonObject{{"model", "m1"}, {"limits", QJsonObject{{"n", 3}}}}},
                              {"scene_config", QJsonObject{{"scenes", QJsonArray{"write", "read"}}}}};
    ASSERT_TRUE(service().loadScenario(scenario));
    DErazeviVerezoRequestProxy request;
    // The configuration queries return their result directly, with no receiver, slot or wait.
    const QVariantMap common = request.getCopilotCommonConfig();
    EXPECT_EQ(common.value("model").toString(), QStringLiteral("m1"));
    EXPECT_EQ(common.value("limits").toMap().value("n").toInt(), 3);
    EXPECT_EQ(request.getCopilotSceneConfig({{"scene", "write"}}).value("scenes").toStringList(),
              QStringList({"write", "read"}));
    service().resetScenario();
    // The same proxy now gives an empty map, so it asks the service on each call and does not hold
    // on to the earlier configuration.
    EXPECT_TRUE(request.getCopilotCommonConfig().isEmpty());
}

} // namespace

#if (defined(__x86_64__) || defined(__i386__)) && !defined(_MSC_VER)
namespace {
// Position of a virtual operation in its vtable, read from the pointer to member (the
// common x86 ABI stores one plus the byte offset into the vtable).
template <typename Member>
std::ptrdiff_t vtableSlot(Member member)
{
    // Such a pointer takes two words, the function part and the adjustment of this. The check
    // stops the build on an ABI with another layout, where the first word could not be read this
    // way.
    static_assert(sizeof(Member) == 2 * sizeof(void*), "pointer to member of a class with virtual operations");
    std::ptrdiff_t raw = 0;
    // Copies the first word only; memcpy is used because a pointer to member cannot be cast to an
    // integer.
    std::memcpy(&raw, &member, sizeof raw);
    // With 8-byte pointers the third operation lies at byte offset 16 and is stored as 17, so (17
    // - 1) / 8 gives slot 2. With 4-byte pointers it is stored as 9, and (9 - 1) / 4 gives 2 as
    // well.
    return (raw - 1) / std::ptrdiff_t(sizeof(void*));
}
} // namespace

// A library built against the channel interface finds its operations where the module
// calls them: asyncCall second, chatSession and the request queries right after cancel.
TEST(ChannelInterface, OperationsKeepTheirSlots)
{
    struct Case
    {
        const char* operation;
        std::ptrdiff_t slot;
        std::ptrdiff_t expected;
    };
    // The base interface fills slots 0 to 2, so the first operation added by a derived channel
    // gets 3; both derived interfaces start there because they extend the base separately.
    // ICopilotChatSession counts from 0 on its own. Inserting or reordering a virtual operation
    // shifts those behind it, and a library built against the earlier order would then be called
    // at the wrong entry.
    const Case cases[] = {
        {"release", vtableSlot(&ICopilotChannel::release), 0},
        {"asyncCall", vtableSlot(&ICopilotChannel::asyncCall), 1},
        {"cancel", vtableSlot(&ICopilotChannel::cancel), 2},
        {"chatSession", vtableSlot(&ICopilotSessionChannel::chatSession), 3},
        {"getCopilotSceneConfig", vtableSlot(&ICopilotRequestChannel::getCopilotSceneConfig), 3},
        {"getCopilotCommonConfig", vtableSlot(&ICopilotRequestChannel::getCopilotCommonConfig), 4},
        {"getChatSessionId", vtableSlot(&ICopilotChatSession::getChatSessionId), 0},
    };
    // The operation's name is printed with a mismatch, since the slot numbers alone repeat across
    // the interfaces.
    for (const Case& c : cases)
        EXPECT_EQ(c.slot, c.expected) << c.operation;
}
#endif
