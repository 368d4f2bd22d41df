// Copilot instances and chat sessions as a page uses them, against the copilot manager
// and copilot service stand-ins.

function callsOf(operation, copilotId) {
    return host.copilotManager.calls(operation).filter(function (c) { return !copilotId || c.copilotId === copilotId; });
}

test("createCopilot binds to the page's view and announces itself to the manager", function () {
    host.copilotManager.clearCalls();
    var copilot = createCopilot({view_id: host.viewId});
    var created = callsOf("createComponentCopilot");
    assert.equal(created.length, 1);
    var id = created[0].copilotId;
    assert.match(id, /^copilot_[0-9A-F]{32}$/);
    assert.equal(host.views.property(host.viewId, "copilot_id"), id);
    assert.equal(created[0].arguments[0].doc_id, host.docId);
    assert.ok(host.copilotManager.liveCopilots().indexOf(id) >= 0);
    copilot.destroy();
    assert.equal(callsOf("destroyComponentCopilot", id).length, 1);
});

test("createCopilot refuses a non-object argument", function () {
    // @ts-expect-error: bad input on purpose
    assert.throws(function () { createCopilot("view"); }, "empty json obj");
});

test("a question's answer streams into the callback until is_end", function (done) {
    var copilot = createCopilot({view_id: host.viewId});
    var parts = [];
    var sent = copilot.receiveQuestion({bubble_id: "b-1", question: "hello"}, function (ok, message, data) {
        assert.equal(ok, true);
        parts.push(data.content);
        if (data.is_end) {
            assert.deepEqual(parts, ["reply part 0", "reply part 1", "reply part 2"]);
            copilot.destroy();
            done();
        }
    });
    assert.equal(sent.success, true);
});

test("a reply of a billion parts streams one part at a time, and destroy ends it", function (done) {
    host.copilotManager.setQuestionReplyCount(1e9);
    var copilot = createCopilot({view_id: host.viewId});
    var parts = [];
    copilot.receiveQuestion({bubble_id: "b-long", question: "go on"}, function (ok, message, data) {
        parts.push(data.msg_seq + " " + data.content + " " + data.is_end);
        if (parts.length === 3) {
            copilot.destroy();
            host.copilotManager.setQuestionReplyCount(3);
            setTimeout(function () {
                assert.deepEqual(parts, ["0 reply part 0 false", "1 reply part 1 false", "2 reply part 2 false"]);
                done();
            }, 20);
        }
    });
});

test("receiveQuestion without bubble_id is answered as a failure", function () {
    var copilot = createCopilot({view_id: host.viewId});
    // @ts-expect-error: bad input on purpose
    assert.deepEqual(copilot.receiveQuestion({question: "x"}, function () {}),
                     {success: false, message: "bubble_id para is empty"});
    copilot.destroy();
});

test("after destroy and one turn the object answers empty inner", function (done) {
    var copilot = createCopilot({view_id: host.viewId});
    copilot.destroy();
    setTimeout(function () {
        assert.throws(function () { copilot.getSceneSign(); }, "empty inner");
        done();
    }, 0);
});

test("from destroy on the copilot and its chat session answer empty inner and send nothing", function () {
    var copilot = createCopilot({view_id: host.viewId});
    var chat = copilot.getChatSession({});
    host.copilotService.clearRequests();
    host.copilotManager.clearCalls();
    copilot.destroy();
    var managerCalls = host.copilotManager.calls("destroyComponentCopilot").length;
    var message = {data: JSON.stringify({question: "q"}), source: "test"};
    /** @type {Array<[any, string, any[]]>} */
    var calls = [
        [copilot, "createBubbleId", []],
        [copilot, "getSceneSign", []],
        [copilot, "receiveQuestion", [{bubble_id: "b-1", question: "q"}, function () {}]],
        [copilot, "getUserSessList", [{data: "{}"}, function () {}]],
        [copilot, "getChatSession", [{}]],
        [copilot, "destroy", []],
        [chat, "establishChatSession", [{platform_info: {}}]],
        [chat, "chatVyCreateMsg", [message, function () { assert.fail("no answer for a gone session"); }]],
        [chat, "chatMsgComment", [message, function () {}]],
        [chat, "commitTask", [message, function () {}]],
        [chat, "chatVyInsightMsg", [message, function () {}]],
        [chat, "getChatSessionId", []],
        [chat, "closeChatSession", []],
        [chat, "addChatSessionClosedListener", [function () {}]],
    ];
    calls.forEach(function (row) {
        var object = row[0];
        assert.throws(function () { object[row[1]].apply(object, row[2]); }, "empty inner", row[1]);
    });
    assert.equal(host.copilotService.requests().length, 0, "nothing went to the service");
    assert.equal(host.copilotManager.calls("destroyComponentCopilot").length, managerCalls,
                 "the manager heard of the end once");
});

test("manager events reach the root object's listeners with their data", function () {
    var seen = [];
    function listener(data) { seen.push(data); }
    addEventListener("copilot.test.event", listener);
    createCopilot({view_id: host.viewId}).destroy(); // connects the manager's events
    host.copilotManager.dispatchEvent("copilot.test.event", {value: 3});
    removeEventListener("copilot.test.event", listener);
    host.copilotManager.dispatchEvent("copilot.test.event", {value: 4});
    assert.deepEqual(seen, [{value: 3}]);
});

test("a chat session opens, carries a message and closes", function (done) {
    var copilot = createCopilot({view_id: host.viewId});
    var chat = copilot.getChatSession({});
    assert.deepEqual(copilot.getChatSession({}), {success: false, message: "chatSession has been created"},
                     "a failed result with status 1 and no error text is the call's value");
    chat.addChatSessionClosedListener(function (ok) {
        assert.equal(ok, true);
        copilot.destroy();
        done();
    });
    chat.addChatSessionEstablistedListener(function (ok, message, data) {
        assert.equal(ok, true);
        assert.ok(data.chat_sess_id.length > 0);
        assert.equal(chat.getChatSessionId().data.chat_sess_id, data.chat_sess_id);
        var parts = 0;
        chat.chatVyCreateMsg({data: JSON.stringify({question: "q"}), source: "test"}, function (ok2, m2, answer) {
            assert.equal(ok2, true);
            parts += 1;
            if (!answer.msg_finished)
                return;
            // The default service streams this answer in several parts.
            assert.ok(parts > 1, "the answer was streamed");
            var sent = host.copilotService.requests("chat_vy_create_msg");
            assert.equal(sent.length, 1);
            assert.deepEqual(sent[0].params.data, {question: "q"});
            assert.equal(sent[0].params.source, "test");
            chat.closeChatSession();
        });
    });
    assert.equal(chat.establishChatSession({platform_info: {}}).success, true);
});

test("after a failed establishment closing fails at once and sends nothing", function (done) {
    host.copilotService.load({methods: {get_chat_session: [{error_code: "E1", error_message: "refused"}]}});
    var copilot = createCopilot({view_id: host.viewId});
    var chat = copilot.getChatSession({});
    chat.addChatSessionClosedListener(function () { assert.fail("nothing was closed"); });
    chat.addChatSessionEstablistedListener(function (ok, message, data) {
        host.copilotService.reset();
        assert.equal(data.error_code, "E1");
        host.copilotService.clearRequests();
        assert.deepEqual(chat.closeChatSession(), {
            success: false,
            message: "m_chatSessionEstablishedTaskId is empty, chat session is not been established"
        });
        assert.equal(host.copilotService.requests("close_session").length, 0);
        copilot.destroy();
        done();
    });
    assert.equal(chat.establishChatSession({platform_info: {}}).success, true);
});
