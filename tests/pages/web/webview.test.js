// What only a page in a web view has: the window's own events beside the module's, the
// page's files from its own origin and nothing outside its folder, the browser's timers.

test("the window's own events still work beside the module's", function () {
    var seen = [];
    function listener(value) { seen.push(value instanceof Event ? "window " + value.type : "module " + value); }
    addEventListener("webview.both", listener);
    window.dispatchEvent(new Event("webview.both"));
    dispatchEvent("webview.both", true, 5);
    assert.deepEqual(seen, ["window webview.both", "module 5"]);
    assert.deepEqual(getAllEventInfo().filter(function (e) { return e.name === "webview.both"; }),
                     [{name: "webview.both", listeners: 1}]);
    removeEventListener("webview.both", listener);
    window.dispatchEvent(new Event("webview.both"));
    dispatchEvent("webview.both", true, 6);
    assert.deepEqual(seen, ["window webview.both", "module 5"], "removed from both");
});

test("the page's own files come from its origin, nothing outside its folder", function () {
    assert.match(location.href, /^tessivane:\/\/p\d+\/$/);
    /** @type {Array<[string, boolean]>} */
    var rows = [
        ["webview.test.js", true],
        ["no-such-file.js", false],
        ["%2e%2e/core.test.js", false],
        ["..%2fcore.test.js", false], // the file is there, one folder up
    ];
    rows.forEach(function (row) {
        var request = new XMLHttpRequest();
        request.open("GET", row[0], false);
        var ok = false;
        try {
            request.send();
            ok = request.status === 200;
        } catch (e) {
            ok = false;
        }
        assert.equal(ok, row[1], row[0]);
    });
});

test("module calls cross as the page's own origin only", function () {
    var request = new XMLHttpRequest();
    request.open("POST", "tessivane://p999999/.tessivane/call", false);
    request.setRequestHeader("X-Tessivane-Call", encodeURIComponent(JSON.stringify({op: "init"})));
    assert.throws(function () { request.send(); });
});

test("timers are the browser's and keep their order", function (done) {
    var order = [];
    setTimeout(function () { order.push(2); }, 20);
    setTimeout(function () { order.push(1); }, 0);
    var id = setTimeout(function () { order.push("cleared"); }, 5);
    clearTimeout(id);
    setTimeout(function () {
        assert.deepEqual(order, [1, 2]);
        done();
    }, 40);
});

test("the module's errors reach the page's error handlers as Errors, the host with their place", function (done) {
    var told = [], seen = [];
    var bridge = window.__tessivane, hook = bridge.onUncaught;
    bridge.onUncaught = function (message) { told.push(message); };
    function listener(event) {
        seen.push(event.error instanceof Error ? event.error.message : "no Error: " + event.message);
        event.preventDefault();
    }
    window.addEventListener("error", listener);
    setTimeout(function () { createCopilot({}).stopQuestion(5); }, 0);
    setTimeout(function () {
        bridge.onUncaught = hook;
        window.removeEventListener("error", listener);
        assert.deepEqual(seen, ["empty json obj"]);
        assert.equal(told.length, 1);
        assert.match(told[0], /^webview\.test\.js:\d+: Error: empty json obj\n {4}at webview\.test\.js:\d+$/);
        done();
    }, 30);
});

test("fetch() reads the page's own files as XMLHttpRequest does, nothing outside its folder", function () {
    return fetch("webview.test.js").then(function (response) {
        assert.equal(response.status, 200);
        assert.equal(response.ok, true);
        assert.match(response.url, /^tessivane:\/\/p\d+\/webview\.test\.js$/);
        assert.match(response.headers.get("content-type") || "", /javascript/);
        return response.text();
    }).then(function (text) {
        assert.match(text, /fetch\(\) reads the page's own files/);
        return Promise.all(["no-such-file.js", "%2e%2e/core.test.js"].map(function (name) {
            return fetch(name).then(function () { return name + " was served"; },
                                    function (error) { return error.name; });
        }));
    }).then(function (outcomes) {
        assert.deepEqual(outcomes, ["TypeError", "TypeError"]);
        var controller = new AbortController();
        var pending = fetch("webview.test.js", {signal: controller.signal});
        controller.abort();
        return pending.then(function () { return "not aborted"; }, function (error) { return error.name; });
    }).then(function (outcome) {
        assert.equal(outcome, "AbortError");
    });
});
