// No channel can be made: every channel factory of the copilot client library answers
// null (copilot_service.faults.null_channels), or the library lacks DestroyCopilotChannel
// and the module does not take it (pages.library.lacksdestroy runs this page against such
// a build). Each request fails at once, no callback comes, and nothing reaches the service.

var calls = [
    ["an IPC client request", function (cb) { return CopilotIpcClient.commitTask({data: "{}"}, cb); }],
    ["an IPC client named request", function (cb) { return CopilotIpcClient.getGuideContent({data: "{}"}, cb); }],
    ["a Request family request", function (cb) { return CopilotIpcClient.Request.getPresetList({data: {}}, cb); }],
    ["an instruction-center request", function (cb) {
        return CopilotIpcClient.Request.InstructionCenter.instructionList({data: {}}, cb);
    }],
    ["an IPC session's message", function (cb) {
        var session = CopilotIpcClient.Session.create();
        var sent = session.sendCompletionVyMsg({data: {q: 1}}, cb);
        session.destroy();
        return sent;
    }],
    ["a chat session's establishment", function (cb) {
        var copilot = createCopilot({view_id: host.viewId});
        var chat = copilot.getChatSession({});
        chat.addChatSessionEstablistedListener(cb);
        var sent = chat.establishChatSession({platform_info: {}});
        copilot.destroy();
        return sent;
    }],
];

calls.forEach(function (row) {
    test(row[0] + " fails at once and is never answered", function (done) {
        var result = row[1](function () { done(new Error("answered without a channel")); });
        assert.deepEqual(result, {success: false, message: "taskId is empty"});
        assert.equal(host.copilotService.liveChannels(), 0);
        setTimeout(done, 100);
    });
});

test("a synchronous configuration query says the library is not available", function () {
    assert.deepEqual(CopilotIpcClient.Request.getCopilotCommonConfig(),
                     {success: false, message: "copilot client library is not available"});
    assert.equal(host.copilotService.requests().length, 0, "nothing reached the service");
});
