// The energy assistant against the account and remote configuration stand-ins.

test("the remote tip configuration reaches the page", function (done) {
    AiEnergy.getQelminConfig({show_position: "task_pane"}, function (ok, message, data) {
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
    AiEnergy.getQelminConfig({show_position: "task_pane"}, function (ok, message) {
        host.qelmin.load({status: 0});
        assert.equal(ok, false);
        assert.ok(message.length > 0);
        done();
    });
});

test("account.load and qelmin.load refuse a malformed section, naming where, as a scenario file does", function () {
    /** @type {Array<[() => any, string]>} */
    var cases = [
        [function () { host.account.load({signed_in: "yes"}); },
         'account scenario refused: account.signed_in: expected a boolean, got "yes"'],
        [function () { host.account.load({privileges: {ai_points_cn: {id: "pts-1", expiry: "never"}}}); },
         'account scenario refused: account.privileges.ai_points_cn.expiry: expected an integer, got "never"'],
        [function () { host.account.load({singed_in: true}); }, "account scenario refused: account.singed_in: unknown key"],
        // @ts-expect-error: bad input on purpose
        [function () { host.account.load(5); }, "account scenario refused: account: expected an object, got 5"],
        [function () { host.qelmin.load({status: "1"}); }, 'qelmin scenario refused: qelmin.status: expected an integer, got "1"'],
        [function () { host.qelmin.load({configs: {}}); }, "qelmin scenario refused: qelmin.configs: expected an array"]
    ];
    cases.forEach(function (row) { assert.throws(row[0], row[1]); });
    // A section that fits still loads.
    host.qelmin.load({status: 0});
});

test("AiEnergy is an event object", function () {
    var seen = [];
    AiEnergy.addEventListener("energy.test", function (v) { seen.push(v); });
    AiEnergy.dispatchEvent("energy.test", true, 1);
    AiEnergy.removeEventListener("energy.test");
    AiEnergy.dispatchEvent("energy.test", true, 2);
    assert.deepEqual(seen, [1]);
});

test("the page's energy state follows the account's points", function (done) {
    AiEnergy.getQelminConfig({show_position: "task_pane"}, function () {
        AiEnergy.updatePrivilegeInfo({}, function (ok, message, state) {
            assert.equal(ok, true);
            assert.equal(state.showWidget, true);
            assert.equal(state.totalEnergy, 1000);
            assert.equal(state.consumeEnergy, 250);
            assert.equal(state.energyRatio, "75%");
            assert.equal(state.energyStatus, 0);
            assert.equal(state.tips_text, "Left: 750/1000", "hover form with tips_show_control 4");
            assert.equal(state.collectInfo.open_position, "task_pane");
            done();
        });
    });
});

test("a position without a switch hides the widget", function (done) {
    AiEnergy.getQelminConfig({show_position: "nowhere"}, function () {
        AiEnergy.updatePrivilegeInfo({}, function (ok, message, state) {
            assert.deepEqual(state, {showWidget: false});
            done();
        });
    });
});

test("a privilege change reaches the page as the notityShowConsumeTip event", function (done) {
    AiEnergy.getQelminConfig({show_position: "task_pane"}, function () {
        function listener(ok, message, state) {
            AiEnergy.removeEventListener("notityShowConsumeTip", listener);
            assert.equal(ok, true);
            assert.equal(message, "");
            assert.equal(state.showWidget, true);
            assert.equal(state.totalEnergy, 1000);
            assert.equal(state.consumeEnergy, 600);
            assert.equal(state.energyRatio, "40%");
            assert.type(state.show_tip, "boolean");
            done();
        }
        AiEnergy.addEventListener("notityShowConsumeTip", listener);
        host.account.load({privileges: {ai_points_cn: {id: "pts-1", total: 1000, consumed: 600, expiry: -1}}});
        host.account.notifyPrivilegeChanged();
    });
});

test("platform information and usage data name the same host application", function (done) {
    var copilot = createCopilot({view_id: host.viewId});
    var sign = copilot.getSceneSign();
    copilot.destroy();
    AiEnergy.getQelminConfig({show_position: "task_pane"}, function () {
        AiEnergy.updatePrivilegeInfo({}, function (ok, message, state) {
            assert.equal(state.collectInfo.comp, "zel", "the scenario's app_name");
            assert.equal(sign.data.component, state.collectInfo.comp);
            done();
        });
    });
});
