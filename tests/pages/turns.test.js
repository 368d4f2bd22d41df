// The turn model. In a web view, as in the real host, the page runs in a process of its
// own: host work and answers may run between two of the page's calls (host.interleaves,
// also on Qt's engine with --interleave). Otherwise they run only once the page's running
// script is done. Either way a callback runs after the script that was running.

test("a copilot destroyed in one statement, called in the next", function () {
    var copilot = createCopilot({view_id: host.viewId});
    copilot.destroy();
    // The handle is deleted one turn after destroy, but from destroy on the instance
    // answers as gone, whether or not that turn has come (interleaved or not).
    assert.throws(function () { copilot.getSceneSign(); }, "empty inner");
});

test("two stored-callback calls in a row", function (done) {
    AiEnergy.getQelminConfig({show_position: "task_pane"}, function () {
        var seen = [];
        function answered(which) {
            return function (ok, message, state) {
                seen.push([which, ok, state.showWidget]);
                if (seen.length < 2)
                    return;
                // Interleaved, the first answer is bound to the callback current then; else
                // both answers find the callback the second call stored.
                assert.deepEqual(seen, host.interleaves ? [["first", true, true], ["second", true, true]]
                                                        : [["second", true, true], ["second", true, true]]);
                done();
            };
        }
        AiEnergy.updatePrivilegeInfo({}, answered("first"));
        AiEnergy.updatePrivilegeInfo({}, answered("second"));
        assert.deepEqual(seen, [], "no callback runs inside the running script");
    });
});

// An object the page destroys in the first answer of a stream hears none of the answers
// after it, not even those already queued to the page by then (interleaved, as in a web
// view, the later parts are queued before the first one runs). A second stream started
// after it ends once they would all have come.
function witnessSession(stream) {
    var witness = CopilotIpcClient.Session.create();
    witness.sendCompletionVyMsg({data: {q: "witness"}, source: "turns"}, function (ok, message, data) {
        if (data.msg_finished || !ok) {
            witness.destroy();
            stream.end();
        }
    });
}
[
    {name: "a copilot's question", start: function (stream) {
        var copilot = createCopilot({view_id: host.viewId});
        copilot.receiveQuestion({bubble_id: "first"}, function (ok, message, reply) {
            stream.part(function () { copilot.destroy(); });
        });
        var witness = createCopilot({view_id: host.viewId});
        witness.receiveQuestion({bubble_id: "witness"}, function (ok, message, reply) {
            if (reply.is_end) {
                witness.destroy();
                stream.end();
            }
        });
    }},
    {name: "an IPC session's message", start: function (stream) {
        var session = CopilotIpcClient.Session.create();
        session.sendCompletionVyMsg({data: {q: "first"}, source: "turns"}, function () {
            stream.part(function () { session.destroy(); });
        });
        witnessSession(stream);
    }},
    {name: "a copilot's chat message", start: function (stream) {
        // Its parts at once, as the other streams' (by default they come 30 ms apart).
        host.copilotService.load({methods: {chat_vy_create_msg: [{data: {text: "a"}}, {data: {text: "b"}},
                                                                 {data: {text: "c"}}]}});
        var copilot = createCopilot({view_id: host.viewId});
        var chat = copilot.getChatSession({});
        chat.addChatSessionEstablistedListener(function () {
            chat.chatVyCreateMsg({data: JSON.stringify({question: "first"}), source: "turns"}, function () {
                stream.part(function () { copilot.destroy(); });
            });
            witnessSession(stream);
        });
        chat.establishChatSession({platform_info: {}});
    }}
].forEach(function (row) {
    test(row.name + ": destroyed in its first answer, it hears no later one", function (done) {
        var parts = 0;
        row.start({
            part: function (destroy) {
                if (++parts === 1)
                    destroy();
            },
            end: function () {
                assert.equal(parts, 1, "answers after the destroy");
                done();
            }
        });
    });
});
