// A page that asks the copilot service on each of its request paths and checks every
// answer as it arrives: the callback's data holds exactly task_id, error_code,
// error_message, msg_finished and data; data is JSON.parse of the service's text where
// that is an object or an array, the text itself otherwise; each answer comes once, in
// order, and nothing comes after the one that ends the request. The first answer of each
// request starts one more request on the same path from inside its callback, as pages
// do; its answers are checked the same way.
(function (helpers) {
    "use strict";
    var same = helpers.same, describe = helpers.describe;
    var request = CopilotIpcClient.Request;
    var center = request.InstructionCenter;
    var session = CopilotIpcClient.Session.create();
    // The service answers the IPC methods "get_guide_content", "instructionList" and
    // "paper_formatting" with the same script.
    var paths = [
        ["CopilotIpcClient.copilotIpcAsyncCall", function (cb) {
            return CopilotIpcClient.copilotIpcAsyncCall({action: "get_guide_content", data: "fuzz"}, cb);
        }],
        ["Request.getGuideContent", function (cb) { return request.getGuideContent({data: {}}, cb); }],
        ["InstructionCenter.instructionList", function (cb) { return center.instructionList({data: {}}, cb); }],
        ["Session.paperFormatting", function (cb) { return session.paperFormatting({data: {}}, cb); }]
    ];
    var answerKeys = ["error_code", "error_message", "msg_finished", "task_id"];

    // What is wrong with data.data for the service's text; `reader` is how the host core's
    // reader took the text ("object", "array" or "").
    function dataProblem(text, reader, data) {
        if (!reader)
            return data === text ? "" : "a text answer arrived as " + describe(data);
        if (typeof data !== "object" || data === null || Array.isArray(data) !== (reader === "array"))
            return "an " + reader + " answer arrived as " + describe(data);
        var parsed = helpers.parse(text);
        // JSON.parse is stricter than the host core's reader: where it refuses, the shape is all.
        if (parsed === null || typeof parsed.value !== "object" || parsed.value === null)
            return "";
        return same(parsed.value, data, false, 0) ? "" : "the data differs from JSON.parse of the text";
    }

    // One request on one path: answers[i] is what the service sends i-th.
    function send(requests, path, answers, nested) {
        var last = 0;
        while (last < answers.length - 1 && !answers[last].ends)
            ++last;
        var run = requests.track(path[0] + (nested ? " (sent from a callback)" : ""), last + 1);
        var sent = path[1](function (success, message, data) {
            var i = run.got++;
            function problem(text) {
                run.problem("answer " + (i + 1) + ": " + text);
            }
            if (i > last)
                return problem("delivered after the request's final answer");
            if (i === 0 && !nested)
                send(requests, path, answers, true);
            if (success !== true || message !== "")
                problem("called with (" + describe(success) + ", " + describe(message) + ")");
            if (typeof data !== "object" || data === null)
                return problem("no data object: " + describe(data));
            var answer = answers[i];
            var keys = Object.getOwnPropertyNames(data).sort();
            var expectedKeys = "text" in answer ? ["data"].concat(answerKeys) : answerKeys;
            if (keys.join() !== expectedKeys.join())
                problem("members " + JSON.stringify(keys));
            if (data.task_id !== run.taskId)
                problem("task_id " + describe(data.task_id) + " of another request");
            if (data.msg_finished !== answer.finished)
                problem("msg_finished " + describe(data.msg_finished));
            if (data.error_code !== answer.errorCode || data.error_message !== answer.errorMessage)
                problem("error " + describe(data.error_code) + " " + describe(data.error_message));
            var wrong = "text" in answer ? dataProblem(answer.text, answer.reader, data.data) : "";
            if (wrong)
                problem(wrong);
        });
        if (!sent || sent.success !== true || !sent.data || typeof sent.data.task_id !== "string" || !sent.data.task_id)
            run.problem("the request was refused: " + describe(sent));
        else
            run.taskId = sent.data.task_id;
    }

    return {
        // Sends one request on every path, to be answered as the service was told; the
        // answer has done() and verdict() (empty, or what went wrong).
        send: function (answers) {
            var requests = helpers.requests();
            paths.forEach(function (path) { send(requests, path, answers, false); });
            return requests;
        },
        // The page's session ends with the page.
        end: function () {
            session.destroy();
        }
    };
})
