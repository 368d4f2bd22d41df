// Creation, registry, the end of an instance (destroy or its web view) and the manager's
// events on the root object.

#include <QPointer>
#include <QWidget>

#include <orvlite/kjsapiutil.h>

#include "chatsession/kchatsessionhandle.h"
#include "copilot/kcommonaihandle.h"
#include "copilot/kjobjcopilot.h"
#include "copilot/viraduzuhandle.h"
#include "copilotfixture.h"

using namespace testkit;
using copilottest::CopilotTest;

namespace {

class CopilotLifecycleTest : public CopilotTest
{
protected:
    // Reads the registry anew on each call, so a test can compare it before and after a turn of
    // the event loop.
    QStringList registered() const { return KCommonAIHandle::instance()->copilotIds(); }
};

// Runs twice, once with no argument and once with an empty JSON object, and expects the same
// registration, log line and manager call from both.
TEST_F(CopilotLifecycleTest, CreationWithoutViewIdIsRegisteredAndAnnouncedUnbound)
{
    LogCapture log;
    for (bool withArgument : {false, true}) {
        // Clearing in each round lets the size check below count this round's creation alone.
        manager.clearCalls();
        IJSExtentionObject* copilot = withArgument ? createCopilot({}) : createCopilotWithoutArguments();
        ASSERT_NE(copilot, nullptr);
        const QString id = idOf(copilot);
        EXPECT_TRUE(copilottest::isCompactId(id, QStringLiteral("copilot_"))) << id.toStdString();
        EXPECT_TRUE(registered().contains(id));
        // The capture spans both rounds, so the id in the text is what ties the line to this
        // instance.
        EXPECT_TRUE(log.contains(QStringLiteral("copilot_id: %1, view_id is empty").arg(id)));

        const auto created = manager.callsOf(QStringLiteral("createComponentCopilot"));
        ASSERT_EQ(created.size(), 1);
        EXPECT_EQ(created[0].copilotId, id);
        // toMap() gives an empty map for an invalid value too, so this accepts either form of "no
        // parameters".
        EXPECT_EQ(created[0].arguments.value(0).toMap(), QVariantMap());
        EXPECT_EQ(created[0].arguments.value(1).toString(), QStringLiteral("onReceiveQuestionCallback"));
    }
}

// The view id always goes on to the manager, even when no such view exists; what varies is whether
// a doc_id goes with it and with what value.
TEST_F(CopilotLifecycleTest, CreationBindsTheWebViewAndPassesItsDocId)
{
    struct Case
    {
        QString viewId;
        QVariant docId;        // property of the view; invalid: the view has none
        bool viewExists;
        QVariant expectedDoc;  // invalid: no "doc_id" in the parameters
    };
    // A view with the property passes "doc_7", a view without it passes an empty string, and an id
    // that matches no view leaves the key out altogether.
    const Case cases[] = {
        {QStringLiteral("view_doc"), QStringLiteral("doc_7"), true, QStringLiteral("doc_7")},
        {QStringLiteral("view_nodoc"), QVariant(), true, QStringLiteral("")},
        {QStringLiteral("view_unknown"), QVariant(), false, QVariant()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.viewId.toStdString());
        manager.clearCalls();
        LogCapture log;
        QWidget* view = c.viewExists ? views.createWebview(c.viewId, c.docId) : nullptr;
        IJSExtentionObject* copilot = createCopilot({{QStringLiteral("view_id"), c.viewId}});
        const QString id = idOf(copilot);
        // The third case has no widget that could carry the copilot's id.
        if (view) {
            EXPECT_EQ(view->property("copilot_id").toString(), id);
        }
        EXPECT_FALSE(log.contains(QStringLiteral("view_id is empty")));

        const auto created = manager.callsOf(QStringLiteral("createComponentCopilot"));
        ASSERT_EQ(created.size(), 1);
        const QVariantMap sent = created[0].arguments.value(0).toMap();
        EXPECT_EQ(sent.value(QStringLiteral("view_id")).toString(), c.viewId);
        // A QVariant holding an empty string is valid and a default one is not, which is how the
        // table separates "doc_id sent empty" from "doc_id not sent".
        EXPECT_EQ(sent.contains(QStringLiteral("doc_id")), c.expectedDoc.isValid());
        if (c.expectedDoc.isValid()) {
            EXPECT_EQ(sent.value(QStringLiteral("doc_id")).toString(), c.expectedDoc.toString());
        }
    }
}

TEST_F(CopilotLifecycleTest, ArgumentThatIsNoJsonObjectCreatesNothing)
{
    // A plain text argument is refused with status 1 before anything is registered or the manager
    // is called, unlike an omitted argument, which creates a copilot.
    CallResult created = call(root, QStringLiteral("createCopilot"), {text(QStringLiteral("not an object"))});
    EXPECT_EQ(created.status, 1);
    EXPECT_EQ(created.errorText(), QStringLiteral("empty json obj"));
    EXPECT_TRUE(registered().isEmpty());
    EXPECT_EQ(manager.count(QStringLiteral("createComponentCopilot")), 0);
}

TEST_F(CopilotLifecycleTest, SameParametersMakeTwoInstances)
{
    const QVariantMap params{{QStringLiteral("scene"), QStringLiteral("writer")}};
    const QString first = idOf(createCopilot(params));
    const QString second = idOf(createCopilot(params));
    EXPECT_NE(first, second);
    EXPECT_EQ(registered().size(), 2);
    // The lists are compared element by element, so the ids must also stand in the order of
    // creation.
    EXPECT_EQ(manager.liveCopilots(), (QStringList{first, second}));
}

// Follows destroy through its two stages: the manager is told within the call itself, while the
// handle and its registry entry go only when the event loop turns.
TEST_F(CopilotLifecycleTest, DestroyEndsTheInstanceOneTurnLater)
{
    IJSExtentionObject* copilot = createCopilot({});
    const QString id = idOf(copilot);
    // QPointer becomes null when the object is deleted, so the test can watch the handle's end
    // without touching freed memory.
    QPointer<VIraduzuHandle> handle = handleOf(copilot);

    CallResult destroyed = call(copilot, QStringLiteral("destroy"));
    EXPECT_EQ(destroyed.status, 0);
    EXPECT_TRUE(destroyed.untouched());
    ASSERT_EQ(manager.callsOf(QStringLiteral("destroyComponentCopilot")).size(), 1);
    EXPECT_EQ(manager.callsOf(QStringLiteral("destroyComponentCopilot"))[0].copilotId, id);

    // The handle lives until the loop turns, but from the destroy on the page's object
    // answers as it will once the handle is gone, and nothing more reaches the manager.
    const auto answersAsGone = [&](const char* when) {
        // The names come from the member table itself, so a method added there is checked without
        // a change to this test.
        for (const KJSMember& m : KJObjCopilot::members()) {
            const QString method = QString::fromWCharArray(m.name);
            // Each method gets both a JSON object and a function, so that the refusal cannot be
            // put down to a missing argument.
            CallResult after = call(copilot, method, {json({{QStringLiteral("bubble_id"), QStringLiteral("b")}}), function(1)});
            EXPECT_EQ(after.status, 1) << when << " " << method.toStdString();
            EXPECT_EQ(after.errorText(), QStringLiteral("empty inner")) << when << " " << method.toStdString();
            EXPECT_TRUE(after.untouched()) << when << " " << method.toStdString();
        }
    };
    // Taken after destroy, so the count already includes destroyComponentCopilot; an equal count
    // later shows that the refused methods passed nothing on.
    const int managerCalls = manager.calls().size();
    answersAsGone("ending");
    EXPECT_EQ(manager.calls().size(), managerCalls);
    // Until the loop turns, the id is still listed although the page's object already refuses
    // every call, so being registered does not mean being usable.
    EXPECT_TRUE(registered().contains(id));
    EXPECT_FALSE(handle.isNull());

    drainEvents();
    EXPECT_TRUE(handle.isNull());
    EXPECT_FALSE(registered().contains(id));
    answersAsGone("deleted");
}

TEST_F(CopilotLifecycleTest, ADestroyedCopilotGetsNoMoreOfTheAnswersQueuedForIt)
{
    // The manager queues every part of a reply at once; the page destroys the copilot before
    // they arrive, and the manager, told so, answers it no more.
    IJSExtentionObject* copilot = createCopilot({});
    // Drops whatever was recorded earlier, so the totals below count reply parts only.
    testCore().calls.clear();
    EXPECT_EQ(call(copilot, QStringLiteral("receiveQuestion"),
                   {json({{QStringLiteral("bubble_id"), QStringLiteral("b1")}, {QStringLiteral("question"), QStringLiteral("q")}}),
                    function(1)})
                  .status,
              0);
    // No event loop turn may come between receiveQuestion and destroy, or the queued parts would
    // be delivered before the copilot ends.
    EXPECT_EQ(call(copilot, QStringLiteral("destroy")).status, 0);
    drainEvents();
    EXPECT_EQ(testCore().calls.size(), 0u);

    // A live copilot gets every part.
    IJSExtentionObject* live = createCopilot({});
    call(live, QStringLiteral("receiveQuestion"),
         {json({{QStringLiteral("bubble_id"), QStringLiteral("b2")}, {QStringLiteral("question"), QStringLiteral("q")}}),
          function(2)});
    drainEvents();
    // Three parts and not six: the count was zero after the first copilot's drain, and only
    // function 2 has been called since. This also shows that the zero above comes from the destroy
    // and not from a manager that sends nothing.
    EXPECT_EQ(testCore().calls.size(), 3u);
}

// Destroying the bound web view has the same two stages as the page's destroy: the manager hears
// of it at once, and the handle, its chat session and the registry entry go after the loop turns.
TEST_F(CopilotLifecycleTest, WebViewDestructionEndsTheInstance)
{
    views.createWebview(QStringLiteral("view_1"), QStringLiteral("doc_1"));
    IJSExtentionObject* copilot = createCopilot({{QStringLiteral("view_id"), QStringLiteral("view_1")}});
    const QString id = idOf(copilot);
    QPointer<VIraduzuHandle> handle = handleOf(copilot);
    // Asking for the session first gives the handle a chat session object, whose key the log line
    // below names and whose deletion is checked at the end.
    ASSERT_EQ(call(copilot, QStringLiteral("getChatSession")).status, 0);
    QPointer<KChatSessionHandle> chatSession = handle->chatSessionHandle().data();

    LogCapture log;
    ASSERT_TRUE(views.destroyWebview(QStringLiteral("view_1")));
    // The chat session is asked to close (without a session there is nothing to send).
    EXPECT_TRUE(log.contains(QStringLiteral("chat_session_key: %1, errorMsg: m_copilotClientSessionProxy is null, "
                                            "chat session is not been established")
                                 .arg(chatSession->chatSessionKey())));
    ASSERT_EQ(manager.callsOf(QStringLiteral("destroyComponentCopilot")).size(), 1);
    EXPECT_EQ(manager.callsOf(QStringLiteral("destroyComponentCopilot"))[0].copilotId, id);
    // The entry outlasts the view by one turn, just as it does after the page's own destroy.
    EXPECT_TRUE(registered().contains(id));

    drainEvents();
    EXPECT_TRUE(handle.isNull());
    EXPECT_TRUE(chatSession.isNull());
    EXPECT_FALSE(registered().contains(id));
    // The page's object outlives the instance because the fixture holds it, and it answers with
    // the error of an ended copilot.
    EXPECT_EQ(call(copilot, QStringLiteral("getSceneSign")).errorText(), QStringLiteral("empty inner"));
}

TEST_F(CopilotLifecycleTest, InstanceWhoseViewOutlivesItLeavesTheViewAlone)
{
    QWidget* view = views.createWebview(QStringLiteral("view_2"));
    IJSExtentionObject* copilot = createCopilot({{QStringLiteral("view_id"), QStringLiteral("view_2")}});
    call(copilot, QStringLiteral("destroy"));
    drainEvents();
    // Removes the call made by the page's own destroy, so that the count below shows only what the
    // view's deletion causes.
    manager.clearCalls();
    // The view goes last here. Its copilot has already ended, so the deletion must not send a
    // second destroyComponentCopilot for the same id.
    delete view;
    drainEvents();
    EXPECT_EQ(manager.count(QStringLiteral("destroyComponentCopilot")), 0);
}

TEST_F(CopilotLifecycleTest, DroppingThePageObjectKeepsTheInstance)
{
    // Calls the root directly instead of using createCopilot, which would keep the object in
    // m_held. The result goes out of scope with the lambda, and only the id survives.
    const QString id = [&] {
        CallResult created = call(root, QStringLiteral("createCopilot"), {json({})});
        return idOf(objectOf(created.result));
    }();
    core().reset(); // the host drops its wrappers too
    drainEvents();
    // An instance belongs to the registry and not to the page's object, so it lasts until destroy
    // or the end of its web view.
    EXPECT_TRUE(registered().contains(id));
    EXPECT_TRUE(manager.liveCopilots().contains(id));
}

TEST_F(CopilotLifecycleTest, ManagerEventsReachTheRootListenersOnce)
{
    createCopilot({});
    createCopilot({}); // the manager is connected once however many instances exist
    // Takes the dispatcher recorded under the root's class id, since manager events go to
    // listeners on the root object and not to those of a single copilot.
    RecordingDispatcher* dispatcher = core().dispatchers[root->getClassId()].get();
    ASSERT_NE(dispatcher, nullptr);
    dispatcher->events.clear();

    manager.dispatchEvent(QStringLiteral("event.doc.changed"), QVariantMap{{QStringLiteral("doc_id"), QStringLiteral("d")}});
    // Two copilots exist, so a connection made for each instance would record two events here.
    ASSERT_EQ(dispatcher->events.size(), 1u);
    const RecordedEvent& event = dispatcher->events[0];
    EXPECT_EQ(event.operation, QStringLiteral("dispatch"));
    EXPECT_EQ(event.name, QStringLiteral("event.doc.changed"));
    EXPECT_FALSE(event.context.isValid());
    ASSERT_EQ(event.arguments.size(), 1);
    EXPECT_EQ(KJSApiUtil::ConvertJSVariantToQVariant(event.arguments[0]).toMap(),
              (QVariantMap{{QStringLiteral("doc_id"), QStringLiteral("d")}}));
}

// Creation, registration and destroy do not depend on the manager: with it switched off the
// instance goes through its whole life and no manager call is recorded.
TEST_F(CopilotLifecycleTest, WithoutManagerTheInstanceStillLives)
{
    manager.switchOff();
    IJSExtentionObject* copilot = createCopilot({});
    EXPECT_TRUE(registered().contains(idOf(copilot)));
    EXPECT_EQ(call(copilot, QStringLiteral("destroy")).status, 0);
    drainEvents();
    EXPECT_TRUE(registered().isEmpty());
    EXPECT_TRUE(manager.calls().isEmpty());
}

// Gives each of 40 copilots a view, a chat session with a closed listener, a scene callback and a
// pending bubble callback, then ends them all before a single drain. A stored callback or a queued
// answer that kept an object alive would show up as a pointer that is not null.
TEST_F(CopilotLifecycleTest, ManyInstancesLeaveNothingBehind)
{
    std::vector<QPointer<VIraduzuHandle>> handles;
    std::vector<QPointer<KChatSessionHandle>> chatSessions;
    for (int i = 0; i < 40; ++i) {
        const QString viewId = QStringLiteral("view_many_%1").arg(i);
        views.createWebview(viewId, QStringLiteral("doc_%1").arg(i));
        IJSExtentionObject* copilot = createCopilot({{QStringLiteral("view_id"), viewId}});
        handles.emplace_back(handleOf(copilot));
        CallResult session = call(copilot, QStringLiteral("getChatSession"));
        ASSERT_EQ(session.status, 0);
        // The three groups of function ids, 0 to 39, 100 to 139 and 200 to 239, do not overlap, so
        // each callback stays distinct.
        call(objectOf(session.result), QStringLiteral("addChatSessionClosedListener"), {function(i)});
        call(copilot, QStringLiteral("registerSceneNotify"), {function(100 + i)});
        call(copilot, QStringLiteral("triggerBubble"),
             {json({{QStringLiteral("trigger_type"), QStringLiteral("t")},
                    {QStringLiteral("data"), QVariantMap{{QStringLiteral("bubble_id"), QStringLiteral("b")}}}}),
              function(200 + i)});
        chatSessions.emplace_back(handles.back()->chatSessionHandle().data());
        // Half end by destroy, half with their web view.
        if (i % 2)
            call(copilot, QStringLiteral("destroy"));
        else
            views.destroyWebview(viewId);
    }
    drainEvents();
    // Odd values of i end by destroy and even ones with their view, 20 each, and one drain has to
    // finish both kinds.
    EXPECT_TRUE(registered().isEmpty());
    EXPECT_TRUE(manager.liveCopilots().isEmpty());
    for (const auto& handle : handles)
        EXPECT_TRUE(handle.isNull());
    for (const auto& chatSession : chatSessions)
        EXPECT_TRUE(chatSession.isNull());
}

} // namespace
