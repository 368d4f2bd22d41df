// The JavaScript core as pages see it: globals, results, errors, callbacks, events and
// the conversion of page values (echoed back by the copilot service's guide content).

function echo(ext, callback) {
    return CopilotIpcClient.getGuideContent({data: "echo", source: "core", ext: ext}, function (ok, message, data) {
        callback(data.data.params.ext, ok, message, data);
    });
}

test("the root object's members are page globals", function () {
    assert.type(createCopilot, "function");
    assert.type(addEventListener, "function");
    assert.type(removeEventListener, "function");
    assert.type(dispatchEvent, "function");
    assert.type(getAllEventInfo, "function");
    [CopilotIpcClient, AiEnergy, Protocol].forEach(function (o) { assert.type(o, "object"); });
    assert.equal(CopilotIpcClient, CopilotIpcClient, "a process-wide object keeps its identity");
    assert.equal(CopilotIpcClient.Request, CopilotIpcClient.Request);
    assert.type(CopilotIpcClient.getGuideContent, "function");
    assert.ok("getGuideContent" in CopilotIpcClient);
    // @ts-expect-error: bad input on purpose
    assert.equal(CopilotIpcClient.noSuchMember, undefined);
    assert.ok(!("noSuchMember" in CopilotIpcClient));
});

test("a handler's error value throws an Error with its text", function () {
    /** @type {Array<[() => any, string]>} */
    var cases = [
        // @ts-expect-error: bad input on purpose
        [function () { CopilotIpcClient.getGuideContent(); }, "empty param"],
        // @ts-expect-error: bad input on purpose
        [function () { CopilotIpcClient.getGuideContent("text", function () {}); }, "empty json obj"],
        // @ts-expect-error: bad input on purpose
        [function () { CopilotIpcClient.getGuideContent(function () {}, function () {}); }, "empty json obj"],
        // @ts-expect-error: bad input on purpose
        [function () { CopilotIpcClient.getGuideContent(42); }, "empty json obj"],
        [function () { CopilotIpcClient.getGuideContent(null); }, "empty json obj"]
    ];
    cases.forEach(function (c) {
        var error = assert.throws(c[0], c[1]);
        assert.ok(error instanceof Error, "an Error object");
        assert.equal(error.message, c[1]);
    });
});

test("what a page's getter or trap throws while an argument is read is the call's exception", function () {
    var before = host.copilotService.requests("get_guide_content").length;
    /** @param {any} value */
    function thrower(value) { return function () { throw value; }; }
    var member = {};
    Object.defineProperty(member, "data", {get: thrower(new Error("getter ran")), enumerable: true});
    var list = [1, 2, 3];
    Object.defineProperty(list, 1, {get: thrower(new TypeError("element ran")), enumerable: true});
    var keys = new Proxy({data: "x"}, {ownKeys: thrower(new RangeError("keys ran"))});
    var plain = {};
    Object.defineProperty(plain, "data", {get: thrower("plain value"), enumerable: true});
    /** @type {Array<[any, any]>} */
    var cases = [[member, "getter ran"], [{data: "x", ext: {list: list}}, "element ran"], [keys, "keys ran"],
                 [{data: "x", ext: {deeper: {inner: member}}}, "getter ran"], [plain, "plain value"]];
    cases.forEach(function (c) {
        /** @type {any} */
        var caught = null;
        try {
            CopilotIpcClient.getGuideContent(c[0], function () {});
        } catch (e) {
            caught = e;
        }
        assert.ok(caught !== null, "the call throws for " + c[1]);
        assert.equal(caught instanceof Error ? caught.message : caught, c[1]);
    });
    assert.equal(host.copilotService.requests("get_guide_content").length, before, "no request was sent");
});

test("module methods and getters are no constructors: `new` throws a TypeError and calls nothing", function () {
    var copilot = createCopilot({view_id: host.viewId});
    var before = host.copilotService.requests("get_guide_content").length;
    var request = Object.getOwnPropertyDescriptor(CopilotIpcClient, "Request");
    /** @type {Array<[string, any]>} */
    var members = [["a copilot's method", copilot.createBubbleId], ["a request method", CopilotIpcClient.getGuideContent],
                   ["a global", createCopilot], ["a global the window shares", addEventListener],
                   ["dispatchEvent", dispatchEvent], ["a getter", request && request.get],
                   ["the describer", copilot.toString]];
    members.forEach(function (m) {
        assert.type(m[1], "function", m[0]);
        var Member = m[1];
        var error = assert.throws(function () { return new Member({data: "x"}, function () {}); });
        assert.ok(error instanceof TypeError, m[0] + ": " + error);
    });
    assert.equal(host.copilotService.requests("get_guide_content").length, before, "no request was sent");
    copilot.destroy();
});

test("a result is {success, message, data}; the callback gets (success, message, data)", function (done) {
    var result = CopilotIpcClient.getGuideContent({data: "hello", source: "page"}, function (ok, message, data) {
        assert.equal(ok, true);
        assert.equal(message, "");
        assert.type(data, "object");
        assert.equal(data.task_id, result.data.task_id);
        assert.equal(data.msg_finished, true);
        assert.equal(data.data.method, "get_guide_content");
        assert.equal(data.data.params.data, "hello");
        assert.equal(data.data.params.source, "page");
        done();
    });
    assert.deepEqual(Object.keys(result).sort(), ["data", "message", "success"]);
    assert.equal(result.success, true);
    assert.equal(result.message, "");
    assert.type(result.data.task_id, "string");
    assert.ok(result.data.task_id.length > 0);
});

test("an untouched result is undefined; a returned object is the call's value", function () {
    assert.equal(dispatchEvent("core.nobody"), undefined);
    var copilot = createCopilot({view_id: host.viewId});
    assert.type(copilot, "object");
    assert.type(copilot.destroy, "function");
    assert.equal(copilot.destroy(), undefined);
});

test("page values reach the module and come back unchanged", function (done) {
    var ext = {
        int: 7, negative: -3, big: 4294967296, fraction: 2.5, text: "t\u00e9xt", empty: "", lone: "\u0000\ud800x\udc00",
        yes: true, no: false, nothing: null,
        list: [1, "two", {three: 3}, [4]], nested: {a: {b: {c: "deep"}}}
    };
    echo(ext, function (back) {
        assert.deepEqual(back, ext);
        done();
    });
});

test("cycles are cut, nesting is bounded, huge texts pass", function (done) {
    var cyclic = {name: "loop"};
    cyclic.self = cyclic;
    cyclic.list = [cyclic];
    var deep = {};
    var at = deep;
    for (var i = 0; i < 200; ++i)
        at = at.next = {};
    var huge = new Array(1 << 20).join("x");
    echo({cyclic: cyclic, deep: deep, huge: huge, fn: function () {}}, function (back) {
        assert.equal(back.cyclic.name, "loop");
        assert.equal(back.cyclic.self, null);
        assert.deepEqual(back.cyclic.list, [null]);
        var depth = 0;
        for (var d = back.deep; d && typeof d === "object"; d = d.next)
            ++depth;
        assert.ok(depth > 10 && depth < 200, "depth cut at " + depth);
        assert.equal(back.huge.length, huge.length);
        done();
    });
});

test("dates reach the module as their instant in UTC, whatever the machine's zone", function (done) {
    // Page tests run in a zone nine hours east of UTC.
    echo({epoch: new Date(0), later: new Date(Date.UTC(2024, 1, 29, 23, 30, 5, 7))}, function (back) {
        assert.equal(back.epoch, "1970-01-01T00:00:00.000Z");
        assert.equal(back.later, "2024-02-29T23:30:05.007Z");
        assert.equal(new Date(back.later).getTime(), Date.UTC(2024, 1, 29, 23, 30, 5, 7));
        done();
    });
});

test("values going into a page are cut at the depth bound", function (done) {
    // An answer nested 100 deep: the callback's data holds it one level down, and the
    // bound keeps 64 levels of a value, so 63 of the answer's objects arrive, the 64th
    // as null.
    var nested = {level: 1};
    for (var i = 2; i <= 100; ++i)
        nested = {level: i, next: nested};
    host.copilotService.load({methods: {get_guide_content: [{data: nested}]}});
    CopilotIpcClient.getGuideContent({data: "deep"}, function (ok, message, data) {
        host.copilotService.reset();
        var levels = [];
        var at = data.data;
        for (; at && typeof at === "object"; at = at.next)
            levels.push(at.level);
        assert.equal(levels.length, 63);
        assert.equal(levels[0], 100);
        assert.equal(levels[62], 38);
        assert.equal(at, null, "cut to null, not dropped");
        done();
    });
});

test("an answer's members are own data properties, as JSON.parse makes them", function (done) {
    var text = '{"__proto__": {"polluted": true}, "toString": "text", "get": 1, "value": {"set": 2, "x": 3}}';
    host.copilotService.load({methods: {get_guide_content: [{data: JSON.parse(text)}]}});
    CopilotIpcClient.getGuideContent({data: "members"}, function (ok, message, data) {
        restore();
        host.copilotService.reset();
        var d = data.data;
        assert.equal(Object.getPrototypeOf(d), Object.prototype);
        assert.ok(Object.prototype.hasOwnProperty.call(d, "__proto__"), "__proto__ is an own member");
        assert.equal(d.polluted, undefined);
        assert.equal(d.toString, "text");
        assert.deepEqual(d, JSON.parse(text));
        assert.deepEqual(Object.getOwnPropertyDescriptor(d, "get"),
                         {value: 1, writable: true, enumerable: true, configurable: true});
        done();
    });
    // What the page puts on the prototypes, or in place of Object.defineProperty, while the
    // answer is on its way takes no part in building it.
    var defineProperty = Object.defineProperty;
    var planted = ["get", "set", "u", "x", "o", "f", "h", "c", "m", "s", "e", "p", "v"];
    planted.forEach(function (name) {
        var descriptor = Object.create(null); // not to inherit what is planted already
        descriptor.value = function () { return "planted"; };
        descriptor.configurable = descriptor.writable = true;
        defineProperty(Object.prototype, name, descriptor);
    });
    Object.defineProperty = function (object) { return object; };
    function restore() {
        Object.defineProperty = defineProperty;
        planted.forEach(function (name) { delete Object.prototype[name]; });
    }
});

test("listeners run per event name in the order added, with the dispatched values", function () {
    var calls = [];
    function first(a, b) { calls.push(["first", a, b]); }
    function second(a, b) { calls.push(["second", a, b]); }
    addEventListener("core.order", first);
    addEventListener("core.order", second);
    addEventListener("core.order", first); // added once only
    addEventListener("core.other", function () { calls.push(["other"]); });
    dispatchEvent("core.order", true, 1, {two: 2});
    assert.deepEqual(calls, [["first", 1, {two: 2}], ["second", 1, {two: 2}]]);

    calls = [];
    dispatchEvent("core.order", false, "native");
    assert.deepEqual(calls, [["first", "native", undefined], ["second", "native", undefined]]);

    calls = [];
    removeEventListener("core.order", first);
    dispatchEvent("core.order");
    assert.deepEqual(calls, [["second", undefined, undefined]]);

    var info = getAllEventInfo();
    assert.ok(Array.isArray(info));
    assert.deepEqual(info.filter(function (e) { return e.name.indexOf("core.") === 0; }),
                     [{name: "core.order", listeners: 1}, {name: "core.other", listeners: 1}]);

    removeEventListener("core.order");
    removeEventListener("core.other");
    calls = [];
    dispatchEvent("core.order");
    dispatchEvent("core.other");
    assert.deepEqual(calls, []);
    // @ts-expect-error: bad input on purpose
    assert.throws(function () { addEventListener("core.order", "not a function"); }, "listener is not a function");
});

test("a page's writes to module objects change nothing", function () {
    // @ts-expect-error: bad input on purpose
    CopilotIpcClient.getGuideContent = 5;
    // @ts-expect-error: bad input on purpose
    CopilotIpcClient.invented = 1;
    assert.type(CopilotIpcClient.getGuideContent, "function");
    // @ts-expect-error: bad input on purpose
    assert.equal(CopilotIpcClient.invented, undefined);
});

test("promises and timers work with module callbacks", function () {
    return new Promise(function (resolve) {
        CopilotIpcClient.getGuideContent({data: "p"}, function (ok) { resolve(ok); });
    }).then(function (ok) {
        assert.equal(ok, true);
        return new Promise(function (resolve) { setTimeout(resolve, 5); });
    });
});

test("a host control refuses a cyclic or too deeply nested argument, and the host goes on", function (done) {
    var cyclic = {name: "loop"};
    cyclic.self = cyclic;
    var deep = {};
    for (var i = 0; i < 100000; ++i)
        deep = {next: deep};
    [cyclic, deep].forEach(function (data) {
        assert.throws(function () { host.copilotService.load({methods: {get_guide_content: [{data: data}]}}); });
    });
    CopilotIpcClient.getGuideContent({data: "after"}, function (ok, message, data) {
        assert.equal(data.data.params.data, "after", "the service's own answer, unchanged");
        done();
    });
});
