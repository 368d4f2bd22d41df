// Every row of the module's table of IPC methods against what the service receives: the
// page method sends that IPC method (the generic calls the action given) on that channel,
// and no other page method of the families sends anything.

var rows = host.copilotService.ipcMethods();
var copilot = createCopilot({view_id: host.viewId});
var chat = copilot.getChatSession();
chat.establishChatSession({platform_info: {}});

// The family objects, and the argument each family's requests take ("data" as text or as
// an object).
var families = {
    CopilotIpcClient: {object: CopilotIpcClient, text: true},
    CopilotIpcClientRequest: {object: CopilotIpcClient.Request, text: false},
    CopilotIpcClientInstructionCenter: {object: CopilotIpcClient.Request.InstructionCenter, text: false},
    CopilotIpcClientSession: {object: CopilotIpcClient.Session.create(), text: false},
    ChatSession: {object: chat, text: true},
    Copilot: {object: copilot, text: true}
};

function argument(family, action) {
    var arg = {data: families[family].text ? "{\"q\":1}" : {q: 1}, source: "table"};
    if (action)
        arg.action = action;
    return arg;
}

test("the table has rows for every family, each with a channel", function () {
    Object.keys(families).forEach(function (family) {
        assert(rows.some(function (r) { return r.family === family; }), family);
    });
    rows.forEach(function (r) {
        assert.match(r.channel, /^(session|request|instruction_center|msg_history)$/);
        assert.equal(String(families[r.family].object), "[object " + r.family + "]");
    });
});

test("each page method sends its IPC method on its channel", function () {
    rows.forEach(function (r) {
        var where = r.family + "." + r.method;
        var action = r.ipcMethod === null ? "table_action_" + r.method : null;
        host.copilotService.clearRequests();
        if (r.method === "establishChatSession")
            chat.establishChatSession({platform_info: {}});
        else
            families[r.family].object[r.method](argument(r.family, action), function () {});
        var sent = host.copilotService.requests();
        assert.equal(sent.length, 1, where + " sends one request");
        assert.equal(sent[0].method, r.ipcMethod === null ? action : r.ipcMethod, where);
        assert.equal(sent[0].channel, r.channel, where);
    });
});

test("no other method of the families sends a request", function () {
    // What would end the objects the rows use, or wait for no one.
    var skip = {destroy: true, create: true};
    Object.keys(families).forEach(function (family) {
        var object = families[family].object;
        Object.keys(object).forEach(function (name) {
            if (skip[name] || typeof object[name] !== "function")
                return;
            if (rows.some(function (r) { return r.family === family && r.method === name; }))
                return;
            host.copilotService.clearRequests();
            try {
                object[name](argument(family, "table_other"), function () {});
            } catch (e) {
                // a refusal sends nothing either
            }
            assert.deepEqual(host.copilotService.requests().map(function (r) { return r.method; }), [],
                             family + "." + name + " sends what the table does not list");
        });
    });
});
