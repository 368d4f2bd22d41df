// What a page gets when the copilot service misbehaves on command (copilot_service.faults):
// an answer or a clear failure, each callback's final answer once, nothing after it.

// Runs send(callback) under the service scenario, collects every answer, and a while after
// the first final one (or after `wait` ms without one) checks what arrived.
function collect(scenario, send, check, done, wait) {
    host.copilotService.load(scenario);
    var seen = [];
    var finalSeen = false;
    function settle() {
        host.copilotService.reset();
        try {
            check(seen);
            done();
        } catch (e) {
            done(e);
        }
    }
    var sent = send(function (ok, message, data) {
        seen.push({ok: ok, data: data, afterFinal: finalSeen});
        if (data && data.msg_finished && !finalSeen) {
            finalSeen = true;
            setTimeout(settle, 300); // late answers would arrive in this time
        }
    });
    assert.equal(sent.success, true, sent.message);
    if (wait)
        setTimeout(settle, wait);
    return sent;
}

function stream(parts) {
    return parts.map(function (text, i) {
        return {delay: 20, msg_finished: i === parts.length - 1, data: {content: text}};
    });
}

function contents(seen) {
    return seen.map(function (s) { return s.data.error_code ? "error " + s.data.error_code : s.data.data.content; });
}

test("an answer sent twice reaches the page once", function (done) {
    var sent = collect({faults: {methods: {commit_task: {fault: "double"}}}}, function (cb) {
        return CopilotIpcClient.commitTask({data: "{}"}, cb);
    }, function (seen) {
        assert.equal(seen.length, 1);
        assert.equal(seen[0].data.task_id, sent.data.task_id);
        assert.equal(host.copilotService.requests("commit_task").length, 1);
    }, done);
});

test("a doubled stream: its final answer once, nothing after it", function (done) {
    collect({methods: {get_guide_content: stream(["one", "two"])},
             faults: {methods: {get_guide_content: {fault: "double"}}}}, function (cb) {
        return CopilotIpcClient.getGuideContent({data: "d"}, cb);
    }, function (seen) {
        // The service's pieces carry no sequence number: a repeated piece is passed on as sent.
        assert.deepEqual(contents(seen), ["one", "one", "two"]);
        assert.equal(seen.filter(function (s) { return s.data.msg_finished; }).length, 1);
    }, done);
});

test("answers in reverse order: the final one ends the request, the rest are dropped", function (done) {
    collect({methods: {get_guide_content: stream(["one", "two", "three"])},
             faults: {methods: {get_guide_content: {fault: "reorder"}}}}, function (cb) {
        return CopilotIpcClient.getGuideContent({data: "d"}, cb);
    }, function (seen) {
        assert.deepEqual(contents(seen), ["three"]);
        assert.ok(!seen.some(function (s) { return s.afterFinal; }));
    }, done);
});

test("answers for a task id never given out do not reach the page", function (done) {
    var sent = collect({methods: {get_guide_content: stream(["one", "two"])},
                        faults: {methods: {get_guide_content: {fault: "unknown_task"}}}}, function (cb) {
        return CopilotIpcClient.getGuideContent({data: "d"}, cb);
    }, function (seen) {
        assert.deepEqual(contents(seen), ["one", "two"]);
        seen.forEach(function (s) { assert.equal(s.data.task_id, sent.data.task_id); });
    }, done);
});

test("a stream the service ends with an error: the parts before it, then the failure", function (done) {
    collect({methods: {get_guide_content: stream(["one", "two", "three"])},
             faults: {methods: {get_guide_content: {fault: "error", after: 1, error_code: "E503",
                                                    error_message: "service unavailable"}}}}, function (cb) {
        return CopilotIpcClient.getGuideContent({data: "d"}, cb);
    }, function (seen) {
        assert.deepEqual(contents(seen), ["one", "error E503"]);
        assert.equal(seen[1].data.error_message, "service unavailable");
        assert.equal(seen[1].data.msg_finished, true);
    }, done);
});

test("an error as the first answer is the request's one answer", function (done) {
    collect({faults: {methods: {commit_task: {fault: "error"}}}}, function (cb) {
        return CopilotIpcClient.commitTask({data: "{}"}, cb);
    }, function (seen) {
        assert.equal(seen.length, 1);
        assert.equal(seen[0].data.error_code, "E_FAULT");
        assert.equal(seen[0].data.error_message, "the service failed");
    }, done);
});

test("a fault on every second request leaves the others as they were", function (done) {
    host.copilotService.load({faults: {methods: {commit_task: {fault: "error", every: 2}}}});
    var codes = [];
    function next(n) {
        if (n === 0) {
            host.copilotService.reset();
            assert.deepEqual(codes, ["", "E_FAULT", "", "E_FAULT"]);
            done();
            return;
        }
        CopilotIpcClient.commitTask({data: "{}"}, function (ok, message, data) {
            codes.push(data.error_code);
            next(n - 1);
        });
    }
    next(4);
});

test("answers sent after the chat session's channel was destroyed do not reach the page", function (done) {
    host.copilotService.load({methods: {chat_vy_create_msg: [{delay: 150, data: {text: "late"}}]},
                              faults: {methods: {chat_vy_create_msg: {fault: "after_destroy"}}}});
    var channels = host.copilotService.liveChannels();
    var copilot = createCopilot({view_id: host.viewId});
    var chat = copilot.getChatSession({});
    chat.addChatSessionEstablistedListener(function (ok) {
        assert.equal(ok, true);
        var sent = chat.chatVyCreateMsg({data: JSON.stringify({question: "q"})}, function () {
            done(new Error("an answer arrived after destroy"));
        });
        assert.equal(sent.success, true, sent.message);
        copilot.destroy();
        setTimeout(function () {
            host.copilotService.reset();
            assert.equal(host.copilotService.liveChannels(), channels);
            done();
        }, 500);
    });
    assert.equal(chat.establishChatSession({platform_info: {}}).success, true);
});

test("the fault keys are checked when loaded", function () {
    assert.throws(function () {
        host.copilotService.load({faults: {methods: {commit_task: {fault: "sometimes"}}}});
    }, "\"fault\" must be one of silent, error, double, reorder, unknown_task, after_destroy");
    assert.throws(function () {
        host.copilotService.load({faults: {methods: {commit_task: {fault: "error", every: 0}}}});
    }, "\"every\" must be a whole number from 1 on");
    assert.throws(function () {
        host.copilotService.load({faults: {null_channels: ["sessions"]}});
    }, "faults.null_channels: a channel kind is one of session");
});
