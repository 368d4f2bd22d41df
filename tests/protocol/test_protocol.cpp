// Protocol against the real entry plug-in, whose instance object appears only after the
// first page call (its registration is deferred when the suite starts).

#include <set>
#include <vector>

#include <QSignalBlocker>
#include <QWidget>

#include <hostapp/khostwindow.h>
#include <hostapp/kpluginmanager.h>

#include "mardenvoxcontrol.h"
#include "protocol/kcertificationhandle.h"
#include "protocol/kjobjprotocol.h"
#include "protocoltestkit.h"

using namespace testkit;
using protocoltest::answerOf;
using protocoltest::protocolObject;
using protocoltest::rawBool;

namespace {

// Log tag by which SetUpTestSuite picks out the lines kept in initLines; the lines under
// "tessivane" are kept apart in moduleLines.
const QString kInitTag = QStringLiteral("DErazeviVerezoModule");

// What the very first page calls of the process met: no plug-in object yet.
struct FirstContact
{
    CallResult accepted;
    CallResult certification;
    CallResult widget;
    QStringList initLines;
    QStringList moduleLines;
    // Starts as true, the value the test rejects, so a record that was never filled in cannot pass
    // for a good one.
    bool objectKnownWhileDeferred = true;
    // No count of questions is negative, so -1 means that nothing was recorded yet.
    int questionsAtRegistration = -1;
};
// Kept until exit: what the first calls met cannot be met again in the same process.
FirstContact* firstContact = nullptr;

// Stands for any object but the plug-in that tries to answer through a signal.
class ForeignAnswerer : public QObject
{
    Q_OBJECT
signals:
    // The parameter lists must match those of the handle's slots: the string-based connect
    // compares them at run time and refuses a mismatch.
    void certification(const QString& requestId, bool result, bool isCertification);
    void widget(bool finished);
};

// Answers as the plug-in would, by slot name, but with no signal and so no sending object behind
// it. The call is direct: its effect on core().calls can be checked as soon as it returns. True
// means only that the slot was found and called; an unknown id such as "cert-42" gives true as
// well.
bool invokeQueryAnswer(const char* slot, const QString& requestId, bool result, bool answer)
{
    return QMetaObject::invokeMethod(KCertificationHandle::instance(), slot, Qt::DirectConnection,
                                     Q_ARG(QString, requestId), Q_ARG(bool, result), Q_ARG(bool, answer));
}

// A widget answer carries no request id, so it cannot be aimed at one callback: whatever is
// waiting for the widget gets it. With nothing waiting it does nothing, which lets TearDown call
// it after every test.
bool invokeWidgetAnswer(bool finished)
{
    return QMetaObject::invokeMethod(KCertificationHandle::instance(), "onShowProtocolWidget",
                                     Qt::DirectConnection, Q_ARG(bool, finished));
}

// The callback numbers of the recorded calls, without their order but with repeats. A callback run
// twice gives {81, 81}, which differs from {81}; a plain set would hide that.
std::multiset<int> calledFunctions(const std::vector<RecordedCall>& calls)
{
    std::multiset<int> ids;
    for (const RecordedCall& call : calls)
        ids.insert(functionId(call.function));
    return ids;
}

// Runs the page's calls against the plug-in in two stages. A call returns at once with a
// CallResult that says whether the question was handed over; the answer comes later, through
// drainEvents() or an invoke helper, as an entry in core().calls. The plug-in, the handle and the
// core outlive a test, so SetUp and TearDown renew or empty what they hold.
class ProtocolTest : public ModuleTest
{
public:
    // The order is the point here: registration is deferred before the first page call, the calls
    // are made and recorded, the manager is asked for the object, and only then is the deferral
    // lifted. Lifting it earlier would give the calls an object to ask and spoil the record.
    static void SetUpTestSuite()
    {
        // The first contact happens once per process; a repeated run checks the same record.
        if (firstContact)
            return;
        firstContact = new FirstContact;
        KPluginManager* manager = KPluginManager::getInstance();
        manager->setRegistrationDeferred(QStringLiteral("mardenvox"), true);
        {
            // The capture lives only in this block, around the three calls, and its lines are
            // copied into the record before it ends.
            LogCapture log;
            IJSExtentionObject* protocol = protocolObject();
            firstContact->accepted = call(protocol, QStringLiteral("isAcceptedProtocol"),
                                          {json({{QStringLiteral("protocolName"), QStringLiteral("privacy")}}), function(1)});
            firstContact->certification = call(protocol, QStringLiteral("isUserCertification"), {function(2)});
            firstContact->widget = call(protocol, QStringLiteral("showProtocolWidget"),
                                        {json({{QStringLiteral("source"), QStringLiteral("start")}}), function(3)});
            firstContact->initLines = log.lines(kInitTag);
            firstContact->moduleLines = log.lines(QStringLiteral("tessivane"));
        }
        // Must be read before the deferral is lifted below, since the object exists from then on.
        firstContact->objectKnownWhileDeferred = manager->getPluginInstanceObject(QStringLiteral("mardenvox")) != nullptr;
        // The plug-in's object appears now; the handle must pick it up from the announcement.
        manager->setRegistrationDeferred(QStringLiteral("mardenvox"), false);
        firstContact->questionsAtRegistration = mardenvox::questions().size();
        testCore().reset();
    }

protected:
    void SetUp() override
    {
        // Comes first because it resolves the functions that all the other mardenvox calls go
        // through. A failed ASSERT in SetUp also keeps the test body from running.
        ASSERT_TRUE(mardenvox::attach());
        ASSERT_TRUE(mardenvox::setScenario(QStringLiteral("{}")));
        // A fresh instance object per test: no questions recorded, no answers on the way.
        mardenvox::releaseInstance();
        ASSERT_TRUE(mardenvox::registerInstance());
        protocol = protocolObject();
        ASSERT_NE(protocol, nullptr);
    }
    // Order matters. The function caller is switched back on first, because without it a widget
    // answer leaves its callbacks waiting; then the answer empties the widget's waiting list, and
    // then the plug-in object goes.
    void TearDown() override
    {
        // Widget callbacks left by a test must not be answered in the next one.
        core().offerFunctionCaller = true;
        // The value is of no interest, since no check follows; the call only uses up the
        // callbacks.
        invokeWidgetAnswer(false);
        // Questions left unanswered fail when their object goes: here, not in the next test.
        mardenvox::releaseInstance();
        ModuleTest::TearDown();
    }

    // The number stands for the page's callback and comes back through functionId(), so each test
    // gives its calls different numbers to tell them apart. The returned result is only the
    // immediate one.
    CallResult isAccepted(const QString& name, int function_, const JSCallContext& context = pageContext())
    {
        return call(protocol, QStringLiteral("isAcceptedProtocol"),
                    {json({{QStringLiteral("protocolName"), name}}), function(function_)}, context);
    }
    CallResult isCertified(int function_, const JSCallContext& context = pageContext())
    {
        return call(protocol, QStringLiteral("isUserCertification"), {function(function_)}, context);
    }
    CallResult showWidget(const QString& source, int function_, const JSCallContext& context = pageContext())
    {
        return call(protocol, QStringLiteral("showProtocolWidget"),
                    {json({{QStringLiteral("source"), source}}), function(function_)}, context);
    }
    // The immediate reply to a call that reached the plug-in. data is true when the plug-in took
    // the question and false when it gave back an empty request id; it says nothing about the
    // answer itself, which may still be a refusal or a failure.
    static QVariantMap handedOver(bool data)
    {
        return {{QStringLiteral("success"), true}, {QStringLiteral("message"), QString()},
                {QStringLiteral("data"), data}};
    }

    IJSExtentionObject* protocol = nullptr;
};

// A plain TEST without the fixture: the member table is static, so no plug-in object or page is
// needed to read it. The order of the members is checked too.
TEST(ProtocolRegistration, ThreeMethodsWithTheirFlagsResultTypesAndParameters)
{
    struct Param
    {
        qint32 type;
        const wchar_t* description; // null: none
    };
    struct Expected
    {
        const wchar_t* name;
        std::vector<Param> params;
    };
    const std::vector<Expected> expected{
        {L"showProtocolWidget", {{0x8003, nullptr}, {0xc, nullptr}}},
        {L"isAcceptedProtocol", {{0x8003, L"{protocolName}"}, {0xc, nullptr}}},
        {L"isUserCertification", {{0xc, nullptr}}},
    };
    const KJSMemberList members = KJObjProtocol::members();
    // Fatal, because the loop uses the same index for both lists; so is the check of paramCount
    // below, which guards the index into params.
    ASSERT_EQ(members.size(), expected.size());
    for (size_t i = 0; i < members.size(); ++i) {
        const KJSMember& m = members[i];
        SCOPED_TRACE(QString::fromWCharArray(expected[i].name).toStdString());
        // Wrapped in std::wstring to compare the text; the bare pointers would compare addresses.
        EXPECT_EQ(std::wstring(m.name), std::wstring(expected[i].name));
        EXPECT_FALSE(m.isProperty);
        EXPECT_EQ(m.flags, 0x40000040u);
        EXPECT_EQ(m.resultType, 0x8003);
        ASSERT_EQ(m.paramCount, int(expected[i].params.size()));
        for (int p = 0; p < m.paramCount; ++p) {
            EXPECT_EQ(m.params[p].type, expected[i].params[p].type);
            EXPECT_EQ(m.params[p].optional, 0);
            const wchar_t* description = expected[i].params[p].description;
            if (description) {
                // Must stop here on null, as building a std::wstring from a null pointer is
                // undefined.
                ASSERT_NE(m.params[p].description, nullptr);
                EXPECT_EQ(std::wstring(m.params[p].description), std::wstring(description));
            } else {
                EXPECT_EQ(m.params[p].description, nullptr);
            }
        }
    }
}

// Only reads the record made in SetUpTestSuite, so it holds wherever it runs among the tests,
// although SetUp has registered an object by now.
TEST_F(ProtocolTest, FirstCallsBeforeThePluginObjectExistsReturnOneAndAskNothing)
{
    for (const CallResult* result : {&firstContact->accepted, &firstContact->certification, &firstContact->widget}) {
        // Status 1 marks a call that was not carried out; a call that reached the plug-in gives 0,
        // even when the plug-in refused the question.
        EXPECT_EQ(result->status, 1);
        EXPECT_TRUE(result->untouched());
        EXPECT_EQ(result->error.vt(), VT_EMPTY);
    }
    EXPECT_FALSE(firstContact->objectKnownWhileDeferred);
    // Loading went well: init says nothing, and nothing under the module's own tag.
    EXPECT_TRUE(firstContact->initLines.isEmpty()) << firstContact->initLines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(firstContact->moduleLines.isEmpty());
    EXPECT_EQ(firstContact->questionsAtRegistration, 0);
}

// The widget is the telling case. One widget answer goes to every waiting callback, so had call 23
// been stored without an object, the answer to 24 would have run it as well and given {23, 24}.
TEST_F(ProtocolTest, WhileThePluginObjectIsGoneCallsReturnOneAndNothingIsStored)
{
    mardenvox::releaseInstance();
    EXPECT_EQ(KPluginManager::getInstance()->getPluginInstanceObject(QStringLiteral("mardenvox")), nullptr);

    const CallResult accepted = isAccepted(QStringLiteral("privacy"), 21);
    const CallResult certified = isCertified(22);
    const CallResult widget = showWidget(QStringLiteral("menu"), 23);
    for (const CallResult* result : {&accepted, &certified, &widget}) {
        EXPECT_EQ(result->status, 1);
        EXPECT_TRUE(result->untouched());
    }

    // Back again: only the widget call made now is waiting, not the one made before.
    ASSERT_TRUE(mardenvox::registerInstance());
    EXPECT_EQ(showWidget(QStringLiteral("menu"), 24).map(), handedOver(true));
    drainEvents();
    EXPECT_EQ(calledFunctions(core().calls), (std::multiset<int>{24}));
    // The record of questions belongs to the instance object, so the new one knows only the
    // question of call 24.
    ASSERT_EQ(mardenvox::questions().size(), 1);
}

TEST_F(ProtocolTest, LateRegistrationIsRecognisedUnderAnyLetterCase)
{
    for (const QString& name : {QStringLiteral("mardenvox"), QStringLiteral("MARDENVOX"), QStringLiteral("MardenVox"),
                                QStringLiteral("mArDeNvOx")}) {
        SCOPED_TRACE(name.toStdString());
        mardenvox::releaseInstance();
        // Shows that the object of the previous spelling is really gone; otherwise the success
        // below could be left over from it.
        EXPECT_EQ(isCertified(31).status, 1);

        ASSERT_TRUE(mardenvox::registerInstance(name));
        const CallResult result = isCertified(31);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.map(), handedOver(true));
    }
}

// Sets the manager and the handle apart: the manager has the object while the handle has missed
// the signal. A call that still returns 1 then shows that the handle acts on the announcement and
// that the announced name decides.
TEST_F(ProtocolTest, RegistrationOfAnotherPluginNameChangesNothing)
{
    KPluginManager* manager = KPluginManager::getInstance();
    mardenvox::releaseInstance();
    {
        // The object is known to the manager, but the handle has not been told.
        QSignalBlocker quiet(manager);
        ASSERT_TRUE(mardenvox::registerInstance());
    }
    ASSERT_NE(manager->getPluginInstanceObject(QStringLiteral("mardenvox")), nullptr);

    emit manager->pluginInstanceObjectRegisted(QStringLiteral("othervox"));
    // Begins with the right name, so a comparison by prefix would wrongly accept it.
    emit manager->pluginInstanceObjectRegisted(QStringLiteral("mardenvox2"));
    EXPECT_EQ(isCertified(32).status, 1);

    emit manager->pluginInstanceObjectRegisted(QStringLiteral("MARDENVOX"));
    EXPECT_EQ(isCertified(32).map(), handedOver(true));
}

// One question with the plug-in's scripted behaviour and the answer the page must get. In the
// answer, "result" tells whether the query worked, and the other member is what it found.
struct QueryCase
{
    const char* label;
    const char* scenario;
    bool certification; // isUserCertification instead of isAcceptedProtocol
    // Null in the certification rows, where it is never read.
    const char* protocolName;
    QVariantMap answer;
};

TEST_F(ProtocolTest, QueryAnswersReachTheExactCallbackInItsContext)
{
    // The third row scripts a refusal for "terms" and asks about "privacy": the answer stays at
    // the default true, so overrides go by name. The fourth makes the query itself fail, so both
    // members are false, while a plain refusal keeps "result" true.
    const QueryCase cases[] = {
        {"accepted by default", "{}", false, "privacy",
         {{"isAccepted", true}, {"result", true}}},
        {"named agreement refused", R"({"protocols": {"privacy": {"isAccepted": false}}})", false, "privacy",
         {{"isAccepted", false}, {"result", true}}},
        {"override for another name", R"({"protocols": {"terms": {"isAccepted": false}}})", false, "privacy",
         {{"isAccepted", true}, {"result", true}}},
        {"query failed", R"({"protocol": {"result": false, "isAccepted": false}})", false, "",
         {{"isAccepted", false}, {"result", false}}},
        {"certified by default", "{}", true, nullptr,
         {{"isCertification", true}, {"result", true}}},
        {"not certified", R"({"certification": {"isCertification": false}})", true, nullptr,
         {{"isCertification", false}, {"result", true}}},
    };
    for (const QueryCase& c : cases) {
        SCOPED_TRACE(c.label);
        core().reset();
        ASSERT_TRUE(mardenvox::setScenario(QString::fromUtf8(c.scenario)));
        // The cases share one instance object, whose questions pile up, so the check below is for
        // one more than before and not for a fixed count.
        const int questionsBefore = mardenvox::questions().size();
        const JSCallContext context = pageContext(11, 1100);

        const CallResult result = c.certification ? isCertified(41, context)
                                                  : isAccepted(QString::fromUtf8(c.protocolName), 41, context);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.map(), handedOver(true));
        EXPECT_TRUE(core().calls.empty()) << "answers come later";

        const QVariantList questions = mardenvox::questions();
        ASSERT_EQ(questions.size(), questionsBefore + 1);
        const QVariantMap question = questions.last().toMap();
        EXPECT_EQ(question.value("method").toString(),
                  c.certification ? "queryUserCertification" : "queryIsAcceptedProtocol");
        if (!c.certification) {
            EXPECT_EQ(question.value("protocolName").toString(), QString::fromUtf8(c.protocolName));
        }
        // The question tells the plug-in whom to answer and through which slot; the slot differs
        // for each kind of question.
        EXPECT_EQ(question.value("receiver").value<QObject*>(), KCertificationHandle::instance());
        EXPECT_EQ(question.value("slot").toString(),
                  c.certification ? "onQueryUserCertification" : "onQueryIsAcceptedProtocol");
        // Chosen by the plug-in, as no scenario here sets one, and kept to repeat the answer once
        // it has been used.
        const QString requestId = question.value("requestId").toString();
        EXPECT_FALSE(requestId.isEmpty());

        drainEvents();
        ASSERT_EQ(core().calls.size(), 1u);
        const RecordedCall& delivered = core().calls.front();
        EXPECT_EQ(functionId(delivered.function), 41);
        EXPECT_TRUE(protocoltest::sameContext(delivered.context, context));
        EXPECT_EQ(delivered.flag, 1);
        EXPECT_EQ(answerOf(delivered), c.answer);
        // The map comparison sees only true or false; this looks at the stored word. True must be
        // 1 here, not the -1 of COM's VARIANT_TRUE.
        for (auto it = c.answer.cbegin(); it != c.answer.cend(); ++it)
            EXPECT_EQ(rawBool(delivered, it.key()), it.value().toBool() ? 1 : 0) << it.key().toStdString();

        // The entry is gone: the same answer again reaches nobody.
        const char* slot = c.certification ? "onQueryUserCertification" : "onQueryIsAcceptedProtocol";
        ASSERT_TRUE(invokeQueryAnswer(slot, requestId, true, true));
        EXPECT_EQ(core().calls.size(), 1u);
    }
}

// Callback 61 waits on the first object and 62 on the second. When the first object's end is
// handled, only 61 may fail, though both are waiting in the handle by then; 62 fails when its own
// object goes.
TEST_F(ProtocolTest, QuestionsWaitingWhenThePluginObjectGoesFailOnceAndOnlyThoseItTook)
{
    // With "answer" false the plug-in takes the question and stays silent, so the callback waits
    // until its object goes.
    ASSERT_TRUE(mardenvox::setScenario(R"({"protocol": {"answer": false}, "certification": {"answer": false}})"));
    EXPECT_EQ(isAccepted(QStringLiteral("privacy"), 61).map(), handedOver(true));
    mardenvox::releaseInstance();
    // A new object takes the next question before the old one's end is handled.
    ASSERT_TRUE(mardenvox::registerInstance());
    EXPECT_EQ(isCertified(62).map(), handedOver(true));
    drainEvents();
    ASSERT_EQ(core().calls.size(), 1u);
    EXPECT_EQ(functionId(core().calls.front().function), 61);
    // A lost question reads as a failed query: "result" is false, and the finding is false with
    // it.
    EXPECT_EQ(answerOf(core().calls.front()),
              (QVariantMap{{QStringLiteral("isAccepted"), false}, {QStringLiteral("result"), false}}));

    mardenvox::releaseInstance();
    drainEvents();
    ASSERT_EQ(core().calls.size(), 2u);
    EXPECT_EQ(functionId(core().calls.back().function), 62);
    EXPECT_EQ(answerOf(core().calls.back()),
              (QVariantMap{{QStringLiteral("isCertification"), false}, {QStringLiteral("result"), false}}));
    // Nothing is waiting any more: no further answer.
    ASSERT_TRUE(mardenvox::registerInstance());
    drainEvents();
    EXPECT_EQ(core().calls.size(), 2u);
}

TEST_F(ProtocolTest, AnswerForAKnownIdIsDeliveredOnceAndUnknownIdsAreIgnored)
{
    // The scripted id lets the test answer by hand, and the silent plug-in leaves the callback
    // waiting for that.
    ASSERT_TRUE(mardenvox::setScenario(R"({"certification": {"requestId": "cert-41", "answer": false}})"));
    EXPECT_EQ(isCertified(51).map(), handedOver(true));
    drainEvents();
    ASSERT_TRUE(core().calls.empty());

    // Another number, an empty id and another letter case: ids must match exactly, unlike the
    // plug-in's name.
    for (const char* unknown : {"cert-42", "", "CERT-41"})
        ASSERT_TRUE(invokeQueryAnswer("onQueryUserCertification", QString::fromUtf8(unknown), true, true));
    EXPECT_TRUE(core().calls.empty());

    // The two flags differ on purpose, so swapping them on the way to the page would show in the
    // map below.
    ASSERT_TRUE(invokeQueryAnswer("onQueryUserCertification", QStringLiteral("cert-41"), true, false));
    ASSERT_EQ(core().calls.size(), 1u);
    EXPECT_EQ(functionId(core().calls[0].function), 51);
    EXPECT_EQ(answerOf(core().calls[0]),
              (QVariantMap{{QStringLiteral("isCertification"), false}, {QStringLiteral("result"), true}}));

    ASSERT_TRUE(invokeQueryAnswer("onQueryUserCertification", QStringLiteral("cert-41"), true, true));
    EXPECT_EQ(core().calls.size(), 1u);
}

// Both questions get the id "same-61". The second takes the place of the first, so the one answer
// runs 62, and 61 is never called.
TEST_F(ProtocolTest, AQuestionUnderAnIdInUseReplacesTheWaitingCallback)
{
    ASSERT_TRUE(mardenvox::setScenario(R"({"protocol": {"requestId": "same-61", "answer": false}})"));
    EXPECT_EQ(isAccepted(QStringLiteral("privacy"), 61).map(), handedOver(true));
    EXPECT_EQ(isAccepted(QStringLiteral("privacy"), 62).map(), handedOver(true));

    ASSERT_TRUE(invokeQueryAnswer("onQueryIsAcceptedProtocol", QStringLiteral("same-61"), true, true));
    EXPECT_EQ(calledFunctions(core().calls), (std::multiset<int>{62}));
}

// Were both kinds kept in one table, the question for 64 would replace 63 under "shared-63", and
// the agreement's answer would reach the wrong callback or none.
TEST_F(ProtocolTest, AgreementAndCertificationUnderTheSameIdWaitApart)
{
    ASSERT_TRUE(mardenvox::setScenario(R"({"protocol": {"requestId": "shared-63", "answer": false},
                                          "certification": {"requestId": "shared-63", "answer": false}})"));
    EXPECT_EQ(isAccepted(QStringLiteral("privacy"), 63).map(), handedOver(true));
    EXPECT_EQ(isCertified(64).map(), handedOver(true));

    // Each answer reaches the callback of its own kind of question, once.
    struct Step
    {
        const char* slot;
        int function;
        QVariantMap answer;
    } steps[] = {
        {"onQueryIsAcceptedProtocol", 63, {{"isAccepted", true}, {"result", true}}},
        {"onQueryUserCertification", 64, {{"isCertification", false}, {"result", true}}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.slot);
        core().calls.clear();
        // Taken from the expected map, so the answer sent and the answer checked cannot drift
        // apart: true for 63, false for 64.
        const bool answer = step.answer.value(step.function == 63 ? "isAccepted" : "isCertification").toBool();
        ASSERT_TRUE(invokeQueryAnswer(step.slot, QStringLiteral("shared-63"), true, answer));
        // Sent twice: the first uses up the entry, so the second must not add a call, nor take the
        // callback of the other kind.
        ASSERT_TRUE(invokeQueryAnswer(step.slot, QStringLiteral("shared-63"), true, answer));
        ASSERT_EQ(core().calls.size(), 1u);
        EXPECT_EQ(functionId(core().calls[0].function), step.function);
        EXPECT_EQ(answerOf(core().calls[0]), step.answer);
    }
}

// An empty request id is the plug-in's way of refusing. The call still counts as carried out, with
// status 0, and only data in the reply is false.
TEST_F(ProtocolTest, RefusedQuestionAnswersFalseAndStoresNothing)
{
    struct Case
    {
        const char* scenario;
        int kind; // 0 agreement, 1 certification, 2 widget
    };
    const Case cases[] = {
        {R"({"protocol": {"requestId": ""}})", 0},
        {R"({"certification": {"requestId": ""}})", 1},
        {R"({"widget": {"requestId": ""}})", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        core().reset();
        ASSERT_TRUE(mardenvox::setScenario(QString::fromUtf8(c.scenario)));
        const CallResult result = c.kind == 0   ? isAccepted(QStringLiteral("privacy"), 71)
                                  : c.kind == 1 ? isCertified(71)
                                                : showWidget(QStringLiteral("menu"), 71);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.map(), handedOver(false));
        ASSERT_FALSE(mardenvox::questions().isEmpty());
        // The question did reach the plug-in; it was refused there, not held back before.
        EXPECT_EQ(mardenvox::questions().last().toMap().value("requestId").toString(), QString());

        drainEvents();
        // Answers under the empty id would find a callback stored by mistake under that id, and
        // the widget answer would find one left in the waiting list.
        ASSERT_TRUE(invokeQueryAnswer("onQueryIsAcceptedProtocol", QString(), true, true));
        ASSERT_TRUE(invokeQueryAnswer("onQueryUserCertification", QString(), true, true));
        ASSERT_TRUE(invokeWidgetAnswer(true));
        EXPECT_TRUE(core().calls.empty());
    }
}

TEST_F(ProtocolTest, OneWidgetAnswerReachesEveryWaitingCallback)
{
    // Passed to the plug-in as the parent of its widget. It is a local, so the host's pointer to
    // it is cleared after the events have run and before it is destroyed.
    QWidget mainWindow;
    KHostWindow::setMainWindow(&mainWindow);
    const JSCallContext first = pageContext(12, 1200);
    const JSCallContext second = pageContext(13, 1300);

    EXPECT_EQ(showWidget(QStringLiteral("menu"), 81, first).map(), handedOver(true));
    EXPECT_EQ(showWidget(QStringLiteral("ribbon"), 82, second).map(), handedOver(true));
    const QVariantList questions = mardenvox::questions();
    ASSERT_EQ(questions.size(), 2);
    EXPECT_EQ(questions[0].toMap().value("source").toString(), "menu");
    EXPECT_EQ(questions[1].toMap().value("source").toString(), "ribbon");
    for (const QVariant& question : questions) {
        EXPECT_EQ(question.toMap().value("parent").value<QObject*>(), &mainWindow);
        EXPECT_EQ(question.toMap().value("slot").toString(), "onShowProtocolWidget");
    }

    // The plug-in answers each call; the first answer serves both, the second finds none.
    drainEvents();
    KHostWindow::setMainWindow(nullptr);
    ASSERT_EQ(core().calls.size(), 2u);
    // The order of the two deliveries is left open, so the loop below picks the expected context
    // by the callback's number.
    EXPECT_EQ(calledFunctions(core().calls), (std::multiset<int>{81, 82}));
    for (const RecordedCall& delivered : core().calls) {
        EXPECT_TRUE(protocoltest::sameContext(delivered.context, functionId(delivered.function) == 81 ? first : second));
        EXPECT_EQ(delivered.flag, 1);
        EXPECT_EQ(answerOf(delivered), (QVariantMap{{QStringLiteral("isCertificationFinish"), true}}));
        EXPECT_EQ(rawBool(delivered, QStringLiteral("isCertificationFinish")), 1);
    }

    // The list was emptied by the first answer, so a further one adds no call.
    ASSERT_TRUE(invokeWidgetAnswer(true));
    EXPECT_EQ(core().calls.size(), 2u);
}

TEST_F(ProtocolTest, UnfinishedWidgetIsReportedAsFalse)
{
    ASSERT_TRUE(mardenvox::setScenario(R"({"widget": {"isCertificationFinish": false}})"));
    // A null QString arrives as empty text: the call is still made and the question recorded, as
    // the last check shows.
    EXPECT_EQ(showWidget(QString(), 85).map(), handedOver(true));
    drainEvents();
    ASSERT_EQ(core().calls.size(), 1u);
    EXPECT_EQ(answerOf(core().calls[0]), (QVariantMap{{QStringLiteral("isCertificationFinish"), false}}));
    EXPECT_EQ(rawBool(core().calls[0], QStringLiteral("isCertificationFinish")), 0);
    EXPECT_EQ(mardenvox::questions().last().toMap().value("source").toString(), QString());
}

// A callback leaves the waiting list only when it can be delivered. An answer that comes while the
// service is off leaves it in place, and a later answer can still run it.
TEST_F(ProtocolTest, WithoutTheFunctionCallServiceAnswersWaitAndStayDeliverable)
{
    ASSERT_TRUE(mardenvox::setScenario(R"({"certification": {"requestId": "cert-91", "answer": false}})"));
    EXPECT_EQ(isCertified(91).map(), handedOver(true));
    EXPECT_EQ(showWidget(QStringLiteral("menu"), 92).map(), handedOver(true));

    core().offerFunctionCaller = false;
    drainEvents(); // the widget answer arrives now and cannot be delivered
    // True although nobody is called: the slot ran but had no way to reach the page.
    ASSERT_TRUE(invokeQueryAnswer("onQueryUserCertification", QStringLiteral("cert-91"), true, true));
    EXPECT_TRUE(core().calls.empty());

    core().offerFunctionCaller = true;
    ASSERT_TRUE(invokeQueryAnswer("onQueryUserCertification", QStringLiteral("cert-91"), true, true));
    ASSERT_TRUE(invokeWidgetAnswer(true));
    // Each callback ran once, so the attempts made while the service was off added nothing.
    EXPECT_EQ(calledFunctions(core().calls), (std::multiset<int>{91, 92}));
}

// The plug-in is kept silent for both kinds of question, so any delivery before the last lines
// could only come from the foreign object.
TEST_F(ProtocolTest, AnswersSignalledByAnotherObjectAreIgnored)
{
    ASSERT_TRUE(mardenvox::setScenario(
        R"({"certification": {"requestId": "cert-95", "answer": false}, "widget": {"answer": false}})"));
    EXPECT_EQ(isCertified(95).map(), handedOver(true));
    EXPECT_EQ(showWidget(QStringLiteral("menu"), 96).map(), handedOver(true));

    ForeignAnswerer foreign;
    KCertificationHandle* handle = KCertificationHandle::instance();
    ASSERT_TRUE(QObject::connect(&foreign, SIGNAL(certification(QString, bool, bool)), handle,
                                 SLOT(onQueryUserCertification(QString, bool, bool))));
    ASSERT_TRUE(QObject::connect(&foreign, SIGNAL(widget(bool)), handle, SLOT(onShowProtocolWidget(bool))));
    // The id is right and a callback is waiting, so the sender is the only thing wrong with this
    // answer.
    emit foreign.certification(QStringLiteral("cert-95"), true, false);
    emit foreign.widget(true);
    EXPECT_TRUE(core().calls.empty());

    // The real answers still find their callbacks.
    ASSERT_TRUE(invokeQueryAnswer("onQueryUserCertification", QStringLiteral("cert-95"), true, true));
    ASSERT_TRUE(invokeWidgetAnswer(true));
    EXPECT_EQ(calledFunctions(core().calls), (std::multiset<int>{95, 96}));
}

// The first argument must be a JSON object. None at all, plain text and a number each end the call
// before the plug-in is asked; the valid callback beside a wrong argument does not help.
TEST_F(ProtocolTest, MissingOrWrongJsonArgumentReturnsOneWithoutAsking)
{
    struct Case
    {
        const char* method;
        KJSVariantList arguments;
    };
    const Case cases[] = {
        {"isAcceptedProtocol", {}},
        {"isAcceptedProtocol", {text(QStringLiteral("privacy")), function(1)}},
        {"isAcceptedProtocol", {KJSVariant::fromInt(3), function(1)}},
        {"showProtocolWidget", {}},
        {"showProtocolWidget", {text(QStringLiteral("menu")), function(1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        const CallResult result = call(protocol, QString::fromUtf8(c.method), c.arguments);
        EXPECT_EQ(result.status, 1);
        EXPECT_TRUE(result.untouched());
        EXPECT_EQ(result.error.vt(), VT_EMPTY);
    }
    EXPECT_TRUE(mardenvox::questions().isEmpty());
}

// A JSON object without the expected member is accepted, unlike a missing object: the text is
// simply empty. An absent callback does not stop the call either; it is stored as an empty variant
// and handed on with the answer.
TEST_F(ProtocolTest, MissingTextMembersAskWithEmptyTextAndAMissingCallbackIsPassedOnAsIs)
{
    EXPECT_EQ(call(protocol, QStringLiteral("isAcceptedProtocol"), {json({})}).map(), handedOver(true));
    EXPECT_EQ(call(protocol, QStringLiteral("showProtocolWidget"), {json({{QStringLiteral("other"), 1}})}).map(),
              handedOver(true));
    const QVariantList questions = mardenvox::questions();
    ASSERT_EQ(questions.size(), 2);
    EXPECT_EQ(questions[0].toMap().value("protocolName").toString(), QString());
    EXPECT_EQ(questions[1].toMap().value("source").toString(), QString());

    // Whether an absent page function runs is the host's business.
    drainEvents();
    ASSERT_EQ(core().calls.size(), 2u);
    for (const RecordedCall& delivered : core().calls)
        EXPECT_EQ(delivered.function.vt(), VT_EMPTY);
}

} // namespace

#include "test_protocol.moc"
