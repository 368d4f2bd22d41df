// Workloads on the module's objects, called the way a page calls them. Each runs n
// operations; the asynchronous ones call completion.done() when their last answer came.
(function (completion, viewId) {
    "use strict";
    var request = CopilotIpcClient.Request;
    var copilots = [];
    var params = {data: {scene: "writer"}, source: "bench"};
    var held = [];
    // The call itself answers at once; a refusal would leave the workload waiting.
    function sent(answer) {
        if (!answer || !answer.success)
            completion.fail("a request was refused: " + JSON.stringify(answer));
    }
    return {
        call: function (n) {
            var result;
            for (var i = 0; i < n; ++i)
                result = request.getCopilotCommonConfig();
            return result;
        },
        property: function (n) {
            var value;
            for (var i = 0; i < n; ++i)
                value = CopilotIpcClient.Request;
            return value;
        },
        // n requests, each sent when the one before has its answer.
        roundTrips: function (n) {
            var left = n;
            function next() {
                if (left-- === 0) {
                    completion.done();
                    return;
                }
                sent(request.getGuideContent(params, function (success) {
                    if (!success)
                        completion.fail("a request failed");
                    next();
                }));
            }
            next();
        },
        // n streamed answers of `parts` parts, one request after the other.
        streams: function (n, parts) {
            var left = n;
            function next() {
                if (left-- === 0) {
                    completion.done();
                    return;
                }
                var got = 0;
                sent(request.getPresetList(params, function (success, message, data) {
                    ++got;
                    if (!data.msg_finished)
                        return;
                    if (got !== parts)
                        completion.fail("a stream came in " + got + " parts");
                    next();
                }));
            }
            next();
        },
        // n requests that are never answered, each with a callback of its own.
        pend: function (n) {
            for (var i = 0; i < n; ++i)
                sent(request.getPromptTplList(params, function (success, message, data) { held.push(data); }));
        },
        bigCall: function (object) {
            return request.getCopilotSceneConfig(object);
        },
        // Copilots bound to the page's view that stay until dropCopilots.
        keepCopilots: function (live) {
            while (copilots.length < live)
                copilots.push(createCopilot({view_id: viewId}));
        },
        dropCopilots: function () {
            copilots.forEach(function (copilot) { copilot.destroy(); });
            copilots = [];
        },
        // n copilots made and destroyed, one after the other.
        churnCopilots: function (n) {
            for (var i = 0; i < n; ++i)
                createCopilot({view_id: viewId}).destroy();
        }
    };
})
