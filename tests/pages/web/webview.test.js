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

test("nothing but the module's own bridge can make a module call", function () {
    // What a page could send: the wire's calls, with no key or a guessed one. Accepted,
    // the first would report an uncaught exception the page never had.
    /** @type {Array<Object>} */
    var forged = [
        {op: "uncaught", k: "forged report"},
        {op: "get", h: 1, k: "AiEnergy", t: "0"},
        {op: "init", t: ""},
    ];
    forged.forEach(function (call) {
        var text = JSON.stringify(call);
        var request = new XMLHttpRequest();
        request.open("POST", "/.tessivane/call", false);
        request.setRequestHeader("X-Tessivane-Call", encodeURIComponent(text));
        assert.throws(function () { request.send(); }, undefined, "by request: " + text);
        assert.equal(prompt("X-Tessivane-Call", text), null, "by prompt: " + text);
    });
    // The bridge's calls keep the window's own prompt, whatever the page puts there.
    var own = window.prompt;
    var asked = 0;
    window.prompt = function () { ++asked; return null; };
    try {
        assert.type(CopilotIpcClient.Request.getCopilotCommonConfig(), "object", "the module still answers");
    } finally {
        window.prompt = own;
    }
    assert.equal(asked, 0, "the page's prompt was asked");
});

test("what a page puts on the prototypes sees none of the module's calls", function () {
    var seen = [];
    var proto = XMLHttpRequest.prototype;
    var own = {open: proto.open, setRequestHeader: proto.setRequestHeader, send: proto.send};
    Object.keys(own).forEach(function (name) {
        proto[name] = function () {
            seen.push(name);
            return own[name].apply(this, arguments);
        };
    });
    Object.defineProperty(Object.prototype, "t", {set: function (v) { seen.push("t " + v); }, configurable: true});
    Object.defineProperty(Object.prototype, "toJSON", {
        value: function () {
            if (Object.prototype.hasOwnProperty.call(this, "t"))
                seen.push("toJSON of a call");
            return this;
        },
        configurable: true, writable: true});
    var request = CopilotIpcClient.Request;
    try {
        assert.type(request.getCopilotCommonConfig(), "object", "a small call");
        // Past the size a prompt carries: by request.
        assert.type(request.getCopilotCommonConfig(new Array((1 << 20) + 2).join("x")), "object", "a large call");
    } finally {
        Object.keys(own).forEach(function (name) { proto[name] = own[name]; });
        delete Object.prototype.t;
        delete Object.prototype.toJSON;
    }
    assert.deepEqual(seen, []);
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
        // The module's text as it is; the host's report adds where and what did not fit.
        assert.match(told[0], /^webview\.test\.js:\d+: Error: empty json obj \(in Copilot\.stopQuestion: argument 1 must be an object, got number\)\n {4}at webview\.test\.js:\d+$/);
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
