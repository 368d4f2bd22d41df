// The host deletes its copilot manager mid-run (copilot_manager.vanish_after_ms) while a
// question waits for its answers: from then on the copilot works as in a host without a
// manager (requests skipped, queries empty) and the page is not kept waiting.

test("a copilot outlives its host's copilot manager", function (done) {
    var copilot = createCopilot({view_id: host.viewId});
    assert.equal(host.copilotManager.liveCopilots().length, 1);
    var asked = copilot.receiveQuestion({bubble_id: "b-1", question: "q"}, function () {
        done(new Error("a question to a manager that is gone was answered"));
    });
    assert.equal(asked.success, true);
    setTimeout(function () {
        assert.throws(function () { host.copilotManager.calls(); }, "the copilot manager is gone");
        assert.equal(copilot.receiveQuestion({bubble_id: "b-2", question: "q"}, function () {
            done(new Error("answered without a manager"));
        }).success, true);
        assert.deepEqual(copilot.getSceneSign(), {success: true, message: "", data: {}});
        var second = createCopilot({view_id: host.viewId});
        second.destroy();
        copilot.destroy();
        setTimeout(done, 200);
    }, 600);
});
