// The copilot client library lacks DestroyCopilotChannel (a build of it without that
// export, found through the scenario's addon_root): the module does not take the library
// at all, so no channel is ever made, every request fails at once with no callback, and
// the page ends by itself.

var requests = [
    ["an IPC client request", function (cb) { return CopilotIpcClient.getGuideContent({data: "{}"}, cb); }],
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

requests.forEach(function (row) {
    test(row[0] + " fails at once and is never answered", function (done) {
        var result = row[1](function () { done(new Error("answered by a library the module did not take")); });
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
