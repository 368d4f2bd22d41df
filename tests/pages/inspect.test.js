// Module objects as a page author inspects them: their class as text, their members
// listed from the member table, unknown keys undefined.

test("module objects print as their class", function () {
    var copilot = createCopilot({});
    /** @type {Array<[any, string]>} */
    var rows = [
        [copilot, "Copilot"], [CopilotIpcClient, "CopilotIpcClient"], [CopilotIpcClient.Request, "CopilotIpcClientRequest"],
        [CopilotIpcClient.Request.InstructionCenter, "CopilotIpcClientInstructionCenter"],
        [CopilotIpcClient.Session, "CopilotIpcClientSession"], [copilot.getChatSession({}), "ChatSession"],
        [AiEnergy, "AiEnergy"], [Protocol, "Protocol"]
    ];
    rows.forEach(function (row) {
        var text = "[object " + row[1] + "]";
        assert.equal(String(row[0]), text);
        assert.equal("" + row[0], text);
        assert.equal(row[0].toString(), text);
        assert.equal(Object.prototype.toString.call(row[0]), text);
        assert.equal(row[0][Symbol.toStringTag], row[1]);
    });
});

test("Object.keys, for-in and in list the member table", function () {
    var copilot = createCopilot({});
    var keys = Object.keys(copilot);
    ["receiveQuestion", "registerEventNotify", "getChatSession", "destroy"].forEach(function (name) {
        assert.ok(keys.indexOf(name) >= 0, name + " listed");
        assert.ok(name in copilot, name + " in");
    });
    assert.equal(new Set(keys).size, keys.length, "each member once");
    var forIn = [];
    for (var key in copilot)
        forIn.push(key);
    assert.deepEqual(forIn, keys);
    // Properties are listed without being read; methods are the functions the page calls.
    var request = Object.getOwnPropertyDescriptor(CopilotIpcClient, "Request");
    assert.type(request.get, "function");
    assert.equal(request.get(), CopilotIpcClient.Request);
    assert.equal(Object.getOwnPropertyDescriptor(copilot, "receiveQuestion").value, copilot.receiveQuestion);
    assert.deepEqual(Object.keys(Protocol), ["showProtocolWidget", "isAcceptedProtocol", "isUserCertification"]);
});

test("unknown keys answer undefined; a misspelt method names the object", function () {
    var copilot = createCopilot({});
    // @ts-expect-error: bad input on purpose
    assert.equal(copilot.recieveQuestion, undefined);
    assert.ok(!("recieveQuestion" in copilot));
    assert.equal(Object.getOwnPropertyDescriptor(copilot, "recieveQuestion"), undefined);
    // The engine words it: Qt's names the object ("Property 'recieveQuestion' of object
    // [object Copilot] ..."), Chromium's the expression ("copilot.recieveQuestion ...").
    // @ts-expect-error: bad input on purpose
    assert.throws(function () { copilot.recieveQuestion({}); },
                  /recieveQuestion.*\[object Copilot\] is not a function|^copilot\.recieveQuestion is not a function$/);
});

test("members describe themselves as the member table on every path", function () {
    var request = CopilotIpcClient.Request;
    var method = Object.getOwnPropertyDescriptor(request, "getCopilotCommonConfig");
    assert.deepEqual(Object.keys(method), ["value", "writable", "enumerable", "configurable"]);
    assert.deepEqual([method.value === request.getCopilotCommonConfig, method.writable, method.enumerable, method.configurable],
                     [true, false, true, true]);
    var property = Object.getOwnPropertyDescriptor(CopilotIpcClient, "Request");
    assert.deepEqual([typeof property.get, property.set, property.enumerable, property.configurable],
                     ["function", undefined, true, true]);
    assert.equal(property.get.call(Protocol), request, "a getter reads its own object whatever its this");
    assert.equal(Object.getOwnPropertyDescriptor(request, Symbol.toStringTag), undefined);
    var names = ["showProtocolWidget", "isAcceptedProtocol", "isUserCertification"];
    /** @type {Array<[string, () => any]>} */
    var listings = [
        ["Object.keys", function () { return Object.keys(Protocol); }],
        ["Reflect.ownKeys", function () { return Reflect.ownKeys(Protocol); }],
        ["getOwnPropertyNames", function () { return Object.getOwnPropertyNames(Protocol); }],
        ["getOwnPropertyDescriptors", function () { return Object.keys(Object.getOwnPropertyDescriptors(Protocol)); }],
        ["Object.assign", function () { return Object.keys(Object.assign({}, Protocol)); }],
        ["hasOwnProperty", function () {
            return names.filter(function (n) { return Object.prototype.hasOwnProperty.call(Protocol, n); });
        }]
    ];
    listings.forEach(function (row) { assert.deepEqual(row[1](), names, row[0]); });
    assert.deepEqual(Object.getOwnPropertySymbols(Protocol), []);
    assert.equal(JSON.stringify(Protocol), "{}", "methods are not data");
});

test("definitions and deletions leave the member table as it is", function () {
    var names = Object.keys(Protocol);
    /** @type {Array<[string, () => any, any]>} */
    var rows = [
        ["Reflect.defineProperty", function () { return Reflect.defineProperty(Protocol, "added", {value: 1}); }, false],
        ["Reflect.defineProperty on a member",
         function () { return Reflect.defineProperty(Protocol, "isAcceptedProtocol", {value: 1}); }, false],
        ["Reflect.deleteProperty of a member", function () { return Reflect.deleteProperty(Protocol, "isAcceptedProtocol"); }, false],
        ["delete of an unknown key", function () { return delete Protocol["unknown"]; }, true],
        ["a write", function () { /** @type {any} */ (Protocol).isAcceptedProtocol = 0; return "written"; }, "written"]
    ];
    rows.forEach(function (row) { assert.equal(row[1](), row[2], row[0]); });
    /** @type {Array<() => void>} */
    var refused = [
        function () { Object.defineProperty(Protocol, "added", {value: 1}); },
        function () { "use strict"; delete /** @type {any} */ (Protocol).isAcceptedProtocol; }
    ];
    refused.forEach(function (f) { assert.ok(assert.throws(f, /./) instanceof TypeError); });
    assert.deepEqual(Object.keys(Protocol), names);
    assert.type(Protocol.isAcceptedProtocol, "function");
    assert.equal(/** @type {any} */ (Protocol).added, undefined);
    assert.ok(!("added" in Protocol));
});

test("a module object as the prototype of a page object", function () {
    var request = CopilotIpcClient.Request;
    /** @type {any} */
    var page = Object.create(request);
    assert.equal(page.getCopilotCommonConfig().success, true);
    assert.equal(page.InstructionCenter, request.InstructionCenter);
    assert.ok("getGuideContent" in page);
    assert.equal(Object.getPrototypeOf(page), request);
    assert.deepEqual(Object.keys(page), [], "the members stay the prototype's");
    page.mine = 1;
    assert.ok(Object.prototype.hasOwnProperty.call(page, "mine"), "a page's write lands on the page object");
    assert.equal(page.mine, 1);
    assert.equal(/** @type {any} */ (request).mine, undefined);
});

test("methods work detached, with any this, and whatever the page replaced", function () {
    var request = CopilotIpcClient.Request;
    var detached = request.getCopilotCommonConfig;
    /** @type {Array<[string, () => any]>} */
    var calls = [
        ["detached", function () { return detached(); }],
        ["another this", function () { return detached.call(Protocol); }],
        ["a primitive this", function () { return detached.apply(7, []); }],
        ["a page object's this", function () { return detached.call({}); }]
    ];
    calls.forEach(function (row) { assert.equal(row[1]().success, true, row[0]); });

    var saved = {call: Function.prototype.call, apply: Function.prototype.apply, bind: Function.prototype.bind,
                 reflect: Reflect, keys: Object.keys};
    var seen;
    function broken() { throw new Error("replaced builtin used"); }
    Function.prototype.call = Function.prototype.apply = Function.prototype.bind = broken;
    // @ts-ignore: replaced on purpose
    Reflect = {ownKeys: broken, getOwnPropertyDescriptor: broken, get: broken, apply: broken};
    try {
        seen = [request.getCopilotCommonConfig().success, typeof CopilotIpcClient.Request.getGuideContent,
                String(Protocol), saved.keys(Protocol).length, "isAcceptedProtocol" in Protocol];
    } finally {
        Function.prototype.call = saved.call;
        Function.prototype.apply = saved.apply;
        Function.prototype.bind = saved.bind;
        // @ts-ignore: restored
        Reflect = saved.reflect;
    }
    assert.deepEqual(seen, [true, "function", "[object Protocol]", 3, true]);
});

test("callbacks arrive whatever the page put in place of call and apply", function (done) {
    var saved = {call: Function.prototype.call, apply: Function.prototype.apply};
    function broken() { throw new Error("replaced builtin used"); }
    Function.prototype.call = Function.prototype.apply = broken;
    var sent;
    try {
        sent = CopilotIpcClient.getGuideContent({data: "replaced"}, function (ok, message, data) {
            Function.prototype.call = saved.call;
            Function.prototype.apply = saved.apply;
            assert.deepEqual([ok, data.msg_finished, data.data.params.data], [true, true, "replaced"]);
            done();
        });
    } catch (e) {
        Function.prototype.call = saved.call;
        Function.prototype.apply = saved.apply;
        throw e;
    }
    assert.equal(sent.success, true);
});

test("a method held alone keeps its object", function () {
    var method = createCopilot({view_id: host.viewId}).createBubbleId;
    // Where the engine lets a page collect (Qt's), the copilot is unreachable but for its method.
    var collect = /** @type {any} */ (Function("return this")()).gc;
    if (typeof collect === "function")
        collect();
    assert.type(method().data.bubble_id, "string");
});
