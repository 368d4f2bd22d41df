// The same workloads on a QObject of the host's own (newQObject), the engine's limit.
(function (client) {
    "use strict";
    var request = client.Request;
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
                value = LimitIpcClient.Request;
            return value;
        },
        bigCall: function (object) {
            return request.getCopilotSceneConfig(object);
        }
    };
})
