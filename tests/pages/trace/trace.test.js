// What --trace shows of a page's traffic, line by line, on either core: this file runs
// with --trace (tests/pages/trace/CMakeLists.txt), and reads the trace back through
// host.trace.lines().

function linesSince(start, kind) {
    return host.trace.lines().slice(start).filter(function (l) { return l.indexOf(kind + " ") === 0; });
}

test("a page call, its request, each answer and each callback run have a line", function (done) {
    var start = host.trace.lines().length;
    var long = new Array(201).join("x");
    var result = CopilotIpcClient.getGuideContent({data: long, source: "trace"}, function (success, message, answer) {
        if (!answer.msg_finished)
            return;
        var calls = linesSince(start, "call");
        assert.match(calls[0], /^call +CopilotIpcClient\.getGuideContent\(\{"data":"x{60}\.\.\. \(200 chars\)","source":"trace"\}, function\) -> \{"data":\{"task_id":"task_/);
        var requests = linesSince(start, "request");
        assert.match(requests[0], /^request +copilot service get_guide_content \(session, task_[^)]+\): \{"data":"x{60}\.\.\. \(200 chars\)"/);
        assert(requests[0].indexOf(result.data.task_id) > 0, "the request names its task id");
        var answers = linesSince(start, "answer");
        assert.match(answers[0], new RegExp("^answer +get_guide_content " + result.data.task_id + ": msg_finished true, error_code \"\", data "));
        var callbacks = linesSince(start, "callback");
        assert.match(callbacks[0], /^callback +\(true, "", \{"data":/);
        done();
    });
});

test("a refused call says what it threw", function () {
    var start = host.trace.lines().length;
    assert.throws(function () {
        // @ts-expect-error: bad input on purpose
        CopilotIpcClient.getGuideContent(5, function () {});
    }, "empty json obj");
    assert.match(linesSince(start, "call")[0], /^call +CopilotIpcClient\.getGuideContent\(5, function\) threw "empty json obj"/);
});

test("the copilot manager's requests, events and listeners have lines", function (done) {
    var start = host.trace.lines().length;
    var copilot = createCopilot({view_id: host.viewId});
    function listener() {
        removeEventListener("traceEvent", listener);
        assert.match(linesSince(start, "request").join("\n"), /^request +copilot manager createComponentCopilot\(/m);
        assert.match(linesSince(start, "event")[0], /^event +traceEvent\(\{"n":1\}\)/);
        assert.equal(linesSince(start, "listener").length, 1);
        copilot.destroy();
        done();
    }
    addEventListener("traceEvent", listener);
    host.copilotManager.dispatchEvent("traceEvent", {n: 1});
});
