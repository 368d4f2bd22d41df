// The energy assistant against the account and remote configuration stand-ins.

test("the remote tip configuration reaches the page", function (done) {
    AiEnergy.getQelminConfig({position: "task_pane"}, function (ok, message, data) {
        assert.equal(ok, true);
        assert.equal(message, "");
        assert.deepEqual(data.showPosition, {task_pane: 1});
        assert.equal(data.midValue, 0.3);
        assert.equal(data.hoverInfo.btn_text, "Buy");
        done();
    });
});

test("a failing fetch is answered as a failure", function (done) {
    host.qelmin.load({status: 1});
    AiEnergy.getQelminConfig({position: "task_pane", force: true}, function (ok, message) {
        host.qelmin.load({status: 0});
        assert.equal(ok, false);
        assert.ok(message.length > 0);
        done();
    });
});

test("AiEnergy is an event object", function () {
    var seen = [];
    AiEnergy.addEventListener("energy.test", function (v) { seen.push(v); });
    AiEnergy.dispatchEvent("energy.test", true, 1);
    AiEnergy.removeEventListener("energy.test");
    AiEnergy.dispatchEvent("energy.test", true, 2);
    assert.deepEqual(seen, [1]);
});
