// Workloads in a real web view, timed by the page itself: each runs n operations and
// answers the milliseconds they took, so the host's work of starting them is no part.
window.benchWeb = (function () {
    "use strict";
    var request = CopilotIpcClient.Request;
    var scene = {copilotSceneSign: "writer"};
    var texts = {};
    function timed(n, operation) {
        var start = performance.now();
        for (var i = 0; i < n; ++i)
            operation();
        return performance.now() - start;
    }
    // The call answers its common configuration whatever else it is given.
    function answered(answer) {
        if (!answer || !answer.success || Object.keys(answer.data).length !== 5)
            throw new Error("unexpected answer: " + JSON.stringify(answer));
        return answer;
    }
    function text(size) {
        return texts[size] || (texts[size] = new Array(size + 1).join("x"));
    }
    return {
        check: function () {
            answered(request.getCopilotCommonConfig());
            answered(request.getCopilotCommonConfig(text(1024)));
            if (CopilotIpcClient.Request !== request)
                throw new Error("another Request");
            var large = request.getCopilotSceneConfig(scene);
            if (!large.success || large.data.blob.length !== 10485760)
                throw new Error("the scene configuration is not the 10 MB one");
            return 0;
        },
        call: function (n) {
            return timed(n, function () { request.getCopilotCommonConfig(); });
        },
        property: function (n) {
            return timed(n, function () { return CopilotIpcClient.Request; });
        },
        // A call whose argument is a text of `size` characters.
        payload: function (n, size) {
            var argument = text(size);
            return timed(n, function () { request.getCopilotCommonConfig(argument); });
        },
        // A call answering a 10 MB text (the scene configuration).
        largeAnswer: function (n) {
            return timed(n, function () { request.getCopilotSceneConfig(scene); });
        }
    };
})();
