// A page that sends a value to the copilot service on each of its request paths, as its
// request's "data" (a text on CopilotIpcClient, an object elsewhere), "source" and "ext",
// and checks what the service's echo answer says it received: the text and the source
// unchanged, every code unit; objects as JSON carries them (see serviceView). Each request
// gets its one answer exactly once.
(function (helpers) {
    "use strict";
    var same = helpers.same;
    var request = CopilotIpcClient.Request;
    var center = request.InstructionCenter;
    var session = CopilotIpcClient.Session.create();
    // The echo is the service's built-in answer to a method it was not scripted for.
    var action = "fuzz_echo";
    // [name, send(sent, cb), how the echo shows the data object ("object" or "json text"),
    //  what the path adds to ext]
    var paths = [
        ["CopilotIpcClient.copilotIpcAsyncCall", function (sent, cb) {
            return CopilotIpcClient.copilotIpcAsyncCall({action: action, data: sent.text, source: sent.source,
                                                         ext: sent.ext}, cb);
        }, "text", {}],
        ["Request.copilotIpcAsyncCall", function (sent, cb) {
            return request.copilotIpcAsyncCall({action: action, data: sent.data, source: sent.source,
                                                ext: sent.ext}, cb);
        }, "json text", {}],
        ["InstructionCenter.instructionList", function (sent, cb) {
            return center.instructionList({data: sent.data, source: sent.source, ext: sent.ext}, cb);
        }, "object", {api_header: {product: "ZEL"}}],
        ["Session.paperFormatting", function (sent, cb) {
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

    function describe(value) {
        try {
            return typeof value + " " + JSON.stringify(value);
        } catch (e) {
            return typeof value;
        }
    }

    function withAdded(object, added) {
        var out = {};
        Object.keys(object).concat(Object.keys(added)).forEach(function (k) {
            helpers.define(out, k, k in added ? added[k] : object[k]);
        });
        return out;
    }

    function track(path, sent, problems) {
        var run = {got: 0, expected: 1, taskId: null};
        function problem(text) {
            problems.push(path[0] + ": " + text);
        }
        var answer = path[1](sent, function (success, message, data) {
            if (++run.got > 1)
                return problem("answer " + run.got + " delivered");
            if (success !== true || message !== "")
                problem("called with (" + describe(success) + ", " + describe(message) + ")");
            if (!data || data.task_id !== run.taskId || data.msg_finished !== true || data.error_code !== "")
                return problem("not the request's final answer: " + describe(data));
            var params = data.data && data.data.params;
            if (!params || data.data.method !== (path[0] === "Session.paperFormatting" ? "paper_formatting"
                                                 : path[0] === "InstructionCenter.instructionList" ? "instructionList"
                                                 : action))
                return problem("an echo of something else: " + describe(data.data));
            if (params.source !== sent.source)
                problem("source " + describe(params.source) + " for " + describe(sent.source));
            var received = params.data;
            if (path[2] === "text") {
                if (received !== sent.text)
                    problem("data text " + describe(received) + " for " + describe(sent.text));
            } else {
                if (path[2] === "json text") {
                    var parsed = typeof received === "string" ? helpers.parse(received) : null;
                    if (!parsed)
                        return problem("data is no JSON text: " + describe(received));
                    received = parsed.value;
                }
                if (!same(sent.dataView, received, false, 0))
                    problem("data " + describe(received) + " for " + describe(sent.dataView));
            }
            if (!same(withAdded(sent.extView, path[3]), params.ext, false, 0))
                problem("ext " + describe(params.ext) + " for " + describe(sent.extView));
        });
        // CopilotIpcClient refuses an empty data text, before anything is sent.
        if (path[2] === "text" && sent.text === "") {
            if (!answer || answer.success !== false || answer.message !== "data param is empty")
                problem("an empty data text was not refused: " + describe(answer));
            run.expected = 0;
        } else if (!answer || answer.success !== true || !answer.data || !answer.data.task_id) {
            problem("the request was refused: " + describe(answer));
        } else {
            run.taskId = answer.data.task_id;
        }
        return run;
    }

    return {
        // Sends `value` on every path: as {value} in data and ext, `text` as the data text.
        send: function (value, text, source) {
            var problems = [];
            var sent = {text: text, source: source, data: {value: value}, ext: {value: value}};
            sent.dataView = serviceView(sent.data);
            sent.extView = serviceView(sent.ext);
            var runs = paths.map(function (path) { return track(path, sent, problems); });
            return {
                done: function () {
                    return problems.length > 0 || runs.every(function (r) { return r.got >= r.expected; });
                },
                verdict: function () {
                    runs.forEach(function (r, i) {
                        if (r.got < r.expected)
                            problems.push(paths[i][0] + ": no answer");
                    });
                    return problems.join("\n");
                }
            };
        },
        // The page's session ends with the page.
        end: function () {
            session.destroy();
        }
    };
})
