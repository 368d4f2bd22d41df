// A page that sends a value to the copilot service on each of its request paths, as its
// request's "data" (a text on CopilotIpcClient, an object elsewhere), "source" and "ext",
// with an action of its own on the generic calls, and checks what the service's echo
// answer says it received: the texts unchanged, every code unit; objects as JSON carries
// them (see serviceView). Each request gets its one answer exactly once.
(function (helpers) {
    "use strict";
    var same = helpers.same, describe = helpers.describe;
    var request = CopilotIpcClient.Request;
    var center = request.InstructionCenter;
    var session = CopilotIpcClient.Session.create();
    // The echo is the service's built-in answer to a method it was not scripted for.
    // [name, IPC method (null: the page's action), send(sent, cb), how the echo shows the
    //  data ("text", "json text" or "object"), what the path adds to ext]
    var paths = [
        ["CopilotIpcClient.copilotIpcAsyncCall", null, function (sent, cb) {
            return CopilotIpcClient.copilotIpcAsyncCall({action: sent.action, data: sent.text, source: sent.source,
                                                         ext: sent.ext}, cb);
        }, "text", {}],
        ["Request.copilotIpcAsyncCall", null, function (sent, cb) {
            return request.copilotIpcAsyncCall({action: sent.action, data: sent.data, source: sent.source,
                                                ext: sent.ext}, cb);
        }, "json text", {}],
        ["InstructionCenter.instructionList", "instructionList", function (sent, cb) {
            return center.instructionList({data: sent.data, source: sent.source, ext: sent.ext}, cb);
        }, "object", {api_header: {product: "ZEL"}}],
        ["Session.paperFormatting", "paper_formatting", function (sent, cb) {
            return session.paperFormatting({data: sent.data, source: sent.source, ext: sent.ext}, cb);
        }, "object", {}]
    ];

    // The value as the service gets it: JSON, where the module keeps a member or an element
    // whose value is a function or undefined as null, as it does a non-finite number.
    function serviceView(value) {
        if (value === undefined || typeof value === "function" || (typeof value === "number" && !isFinite(value)))
            return null;
        if (value === null || typeof value !== "object")
            return value;
        if (Array.isArray(value))
            return value.map(serviceView);
        var out = {};
        Object.keys(value).forEach(function (k) { helpers.define(out, k, serviceView(value[k])); });
        return out;
    }

    function withAdded(object, added) {
        var out = {};
        Object.keys(object).concat(Object.keys(added)).forEach(function (k) {
            helpers.define(out, k, Object.prototype.hasOwnProperty.call(added, k) ? added[k] : object[k]);
        });
        return out;
    }

    // What is wrong with the echo's params for what was sent on the path.
    function paramsProblem(path, sent, params) {
        var problems = [];
        var keys = Object.getOwnPropertyNames(params).sort();
        if (keys.join() !== "data,ext,source")
            problems.push("members " + JSON.stringify(keys));
        if (params.source !== sent.source)
            problems.push("source " + describe(params.source) + " for " + describe(sent.source));
        var received = params.data;
        if (path[3] === "text") {
            if (received !== sent.text)
                problems.push("data text " + describe(received) + " for " + describe(sent.text));
        } else {
            if (path[3] === "json text") {
                var parsed = typeof received === "string" ? helpers.parse(received) : null;
                received = parsed ? parsed.value : undefined;
            }
            if (!same(sent.dataView, received, false, 0))
                problems.push("data " + describe(params.data) + " for " + describe(sent.dataView));
        }
        if (!same(withAdded(sent.extView, path[4]), params.ext, false, 0))
            problems.push("ext " + describe(params.ext) + " for " + describe(sent.extView));
        return problems.join("; ");
    }

    // Why the path refuses what is sent, before anything goes out; "" when it does not.
    function refusal(path, sent) {
        if (path[1] === null && sent.action === "")
            return "action param is empty";
        return path[3] === "text" && sent.text === "" ? "data param is empty" : "";
    }

    function send(requests, path, sent) {
        var refused = refusal(path, sent);
        var method = path[1] === null ? sent.action : path[1];
        var run = requests.track(path[0], refused ? 0 : 1);
        var answer = path[2](sent, function (success, message, data) {
            if (++run.got > run.expected)
                return run.problem("answer " + run.got + " delivered");
            if (success !== true || message !== "")
                run.problem("called with (" + describe(success) + ", " + describe(message) + ")");
            if (!data || data.task_id !== run.taskId || data.msg_finished !== true || data.error_code !== "")
                return run.problem("not the request's final answer: " + describe(data));
            var echo = data.data;
            if (!echo || echo.method !== method || !echo.params)
                return run.problem("an echo of something else: " + describe(echo));
            var wrong = paramsProblem(path, sent, echo.params);
            if (wrong)
                run.problem(wrong);
        });
        if (refused) {
            if (!answer || answer.success !== false || answer.message !== refused)
                run.problem("not refused with \"" + refused + "\": " + describe(answer));
        } else if (!answer || answer.success !== true || !answer.data || !answer.data.task_id) {
            run.problem("the request was refused: " + describe(answer));
        } else {
            run.taskId = answer.data.task_id;
        }
    }

    return {
        // Sends `value` on every path, as {value} in data and ext, `text` as the data text
        // and `action` as the generic calls' action; the answer has done() and verdict()
        // (empty, or what went wrong).
        send: function (value, text, source, action) {
            var requests = helpers.requests();
            var sent = {text: text, source: source, action: action, data: {value: value}, ext: {value: value}};
            sent.dataView = serviceView(sent.data);
            sent.extView = serviceView(sent.ext);
            paths.forEach(function (path) { send(requests, path, sent); });
            return requests;
        },
        // The page's session ends with the page.
        end: function () {
            session.destroy();
        }
    };
})
