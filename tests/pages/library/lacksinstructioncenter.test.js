// The copilot client library lacks CreateInstructionCenterChannel (a build of it without
// that export, found through the scenario's addon_root): instruction-center requests fail
// at once, every time, with no callback; the other channels work as ever.

test("an instruction-center request fails at once, every time, and is never answered", function (done) {
    var instructions = CopilotIpcClient.Request.InstructionCenter;
    function never() { done(new Error("an instruction-center request was answered")); }
    assert.deepEqual(instructions.instructionList({data: {}}, never), {success: false, message: "taskId is empty"});
    assert.deepEqual(instructions.instructionCategory({data: {}}, never), {success: false, message: "taskId is empty"});
    assert.equal(host.copilotService.requests().length, 0, "nothing reached the service");
    setTimeout(done, 100);
});

test("the other channels are answered, and give their channels back", function (done) {
    var session = CopilotIpcClient.Session.create();
    var sent = session.sendCompletionVyMsg({data: {q: 1}, source: "library"}, function (ok, message, data) {
        if (!data.msg_finished)
            return;
        session.destroy();
        CopilotIpcClient.Request.getPresetList({data: {}}, function (ok2, message2, preset) {
            assert.equal(ok2, true, message2);
            assert.equal(preset.msg_finished, true);
            done();
        });
    });
    assert.equal(sent.success, true, sent.message);
});
