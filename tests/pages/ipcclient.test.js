// CopilotIpcClient and its Request, Session and InstructionCenter families as a page uses
// them, against the copilot service stand-in (whose default answers echo the request).

function sentOf(method) {
    return host.copilotService.requests(method);
}

// Sends one request and waits for its finished answer; checks what went over the wire.
function roundTrip(call, method, channel, done, check) {
    host.copilotService.clearRequests();
    var result = call(function (ok, message, data) {
        assert.equal(ok, true);
        assert.equal(message, "");
        assert.equal(data.task_id, result.data.task_id);
        assert.equal(data.msg_finished, true);
        assert.equal(data.data.method, method);
        var sent = sentOf(method);
        assert.equal(sent.length, 1, method + " sent once");
        assert.equal(sent[0].channel, channel);
        if (check)
            check(sent[0].params, data);
        done();
    });
    assert.equal(result.success, true, method + ": " + result.message);
    assert.match(result.data.task_id, /.+/);
}

test("CopilotIpcClient's named calls send their IPC method with data as text", function (done) {
    roundTrip(function (cb) { return CopilotIpcClient.commitTask({data: "{\"a\":1}"}, cb); }, "commit_task",
              "session", done, function (params) {
                  assert.deepEqual(params, {data: "{\"a\":1}", source: "", ext: {}});
              });
});

test("the generic call takes its method from action; callMethod is never read", function (done) {
    // @ts-expect-error: bad input on purpose
    assert.deepEqual(CopilotIpcClient.ipcAsyncCall({callMethod: "get_guide_content", data: "d"}, function () {}),
                     {success: false, message: "action param is empty"});
    assert.deepEqual(CopilotIpcClient.copilotIpcAsyncCall({action: "get_guide_content", data: ""}, function () {}),
                     {success: false, message: "data param is empty"});
    roundTrip(function (cb) {
        return CopilotIpcClient.ipcAsyncCall({action: "get_prompt_tpl_list", data: "d", source: "s", ext: {k: 1}}, cb);
    }, "get_prompt_tpl_list", "session", done, function (params) {
        assert.deepEqual(params, {data: "d", source: "s", ext: {k: 1}});
    });
});

test("Request is one object and sends data objects as JSON text", function (done) {
    var request = CopilotIpcClient.Request;
    assert.equal(request, CopilotIpcClient.Request);
    // @ts-expect-error: bad input on purpose
    assert.deepEqual(request.getUserSessList({data: "{}"}, function () {}),
                     {success: false, message: "data param is not json"});
    roundTrip(function (cb) { return request.getPresetList({data: {n: 2}, source: "page"}, cb); },
              "get_preset_q_list", "request", done, function (params) {
                  assert.deepEqual(params, {data: "{\"n\":2}", source: "page", ext: {}});
              });
});

test("Request's configuration queries answer synchronously with an object", function () {
    var request = CopilotIpcClient.Request;
    // @ts-expect-error: bad input on purpose
    var common = request.getCopilotCommonConfig("ignored");
    assert.equal(common.success, true);
    assert.type(common.data, "object");
    var scene = request.getCopilotSceneConfig({copilotSceneSign: "s"});
    assert.equal(scene.success, true);
    assert.type(scene.data, "object");
    // @ts-expect-error: bad input on purpose
    assert.throws(function () { request.getCopilotSceneConfig(); }, "empty param");
});

test("Session: the property object only creates; created sessions carry their own key", function (done) {
    var family = CopilotIpcClient.Session;
    assert.notEqual(family, CopilotIpcClient.Session, "every read is a new object");
    assert.throws(function () { family.getChatSession({data: {}}, function () {}); }, "chatSessionKey is emtpy");
    assert.throws(function () { family.getChatSessionId(); }, "chatSessionKey is emtpy");
    var a = family.create(), b = family.create();
    assert.type(a, "object");
    assert.notEqual(a, b);
    assert.deepEqual(a.getChatSessionId(), {success: true, message: "", data: {chat_sess_id: ""}});
    // @ts-expect-error: bad input on purpose
    assert.deepEqual(a.chatMsgComment({}, function () {}), {success: false, message: "data param is not json"});
    roundTrip(function (cb) { return a.closeSession({}, cb); }, "close_session", "session", function () {
        assert.equal(a.destroy(), undefined, "destroy sets no result");
        assert.deepEqual(a.getChatSessionId(), {success: false, message: "sessionProxy is null"});
        assert.deepEqual(a.chatFileChatPdfMsg({data: {}}, function () {}),
                         {success: false, message: "sessionProxy is null"});
        assert.equal(a.destroy(), undefined, "a second destroy does nothing");
        b.destroy();
        done();
    }, function (params) {
        assert.deepEqual(params, {data: {}, source: "", ext: {}});
    });
});

test("Session messages travel through the session's own proxy", function () {
    var session = CopilotIpcClient.Session.create();
    host.copilotService.clearRequests();
    var cases = [
        ["sendCompletionVyMsg", "send_completion_vy_msg"],
        ["chatFileChatPdfMsg", "chat_file_chatpdf_msg"],
        ["chatFileChatArticleMsg", "chat_file_chatarticle_msg"],
        ["paperFormatting", "paper_formatting"],
        ["deleteMsgHistory", "delete_msg_history"]
    ];
    cases.forEach(function (c) {
        var result = session[c[0]]({data: {q: c[0]}, source: "page"}, function () {});
        assert.equal(result.success, true, c[0] + ": " + result.message);
        var sent = sentOf(c[1]);
        assert.equal(sent.length, 1, c[0] + " sends " + c[1]);
        assert.deepEqual(sent[0].params.data, {q: c[0]});
    });
    session.destroy();
});

test("InstructionCenter is one object; its calls need data as an object", function (done) {
    var center = CopilotIpcClient.Request.InstructionCenter;
    assert.equal(center, CopilotIpcClient.Request.InstructionCenter);
    // @ts-expect-error: bad input on purpose
    assert.deepEqual(center.instructionApply({data: "x"}, function () {}),
                     {success: false, message: "data param is not json"});
    // @ts-expect-error: bad input on purpose
    assert.throws(function () { center.instructionEdit(); }, "empty param");
    roundTrip(function (cb) { return center.instructionList({data: {}}, cb); }, "instructionList",
              "instruction_center", done, function (params) {
                  assert.deepEqual(params.data, {});
                  assert.equal(params.source, "");
              });
});

test("an answer's data arrives as the service sent it: object, array or text", function (done) {
    host.copilotService.load({methods: {get_guess_tpl_list: [
        {msg_finished: false, data: [1, "two"]},
        {msg_finished: false, data: "plain text"},
        {data: {n: 3}}]}});
    var seen = [];
    var result = CopilotIpcClient.getGuessTplList({data: "d"}, function (ok, message, data) {
        seen.push(data.data);
        if (!data.msg_finished)
            return;
        host.copilotService.reset();
        assert.deepEqual(seen, [[1, "two"], "plain text", {n: 3}]);
        done();
    });
    assert.equal(result.success, true, result.message);
});

test("an error code the service sends as a number reaches the page as a number", function (done) {
    host.copilotService.load({methods: {commit_task: [{error_code: 40001, error_message: "quota exhausted"}]}});
    CopilotIpcClient.commitTask({data: "{}"}, function (ok, message, data) {
        host.copilotService.reset();
        // A failed request is still a delivered answer: the code tells the page.
        assert.equal(ok, true);
        assert.equal(data.error_message, "quota exhausted");
        var code = data.error_code;
        // Also checked by the type check: the declaration must allow a number here.
        if (typeof code !== "number")
            throw new Error("error_code arrived as " + typeof code);
        assert.equal(code.toFixed(0), "40001");
        done();
    });
});
