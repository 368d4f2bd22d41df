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
