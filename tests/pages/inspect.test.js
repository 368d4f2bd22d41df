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
