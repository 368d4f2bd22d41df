// The same asynchronous workloads over Qt WebChannel: the page keeps its callbacks by
// request id, as the module does, and the service's answer signal brings the answers.
(function (native, completion) {
    "use strict";
    var transport = {
        send: function (text) { native.send(text); }
    };
    var service = null;
    var pending = new Map();
    var nextId = 1;
    var params = {data: {scene: "writer"}, source: "bench"};
    var held = [];
    function send(method, callback) {
        var id = "t" + nextId++;
        pending.set(id, callback);
        service.request(id, method, params);
    }
    return {
        receive: function (text) { transport.onmessage({data: text}); },
        start: function () {
            new QWebChannel(transport, function (channel) {
                service = channel.objects.service;
                service.answer.connect(function (id, answer) {
                    var callback = pending.get(id);
                    if (!callback)
                        return;
                    if (answer.msg_finished || answer.error_code)
                        pending.delete(id);
                    callback(!answer.error_code, answer.error_message, answer);
                });
            });
            return service !== null;
        },
        roundTrips: function (n) {
            var left = n;
            function next() {
                if (left-- === 0) {
                    completion.done();
                    return;
                }
                send("get_guide_content", function (success) {
                    if (!success)
                        completion.fail("a request failed");
                    next();
                });
            }
            next();
        },
        streams: function (n, parts) {
            var left = n;
            function next() {
                if (left-- === 0) {
                    completion.done();
                    return;
                }
                var got = 0;
                send("get_preset_q_list", function (success, message, data) {
                    ++got;
                    if (!data.msg_finished)
                        return;
                    if (got !== parts)
                        completion.fail("a stream came in " + got + " parts");
                    next();
                });
            }
            next();
        },
        pend: function (n) {
            for (var i = 0; i < n; ++i)
                send("get_prompt_tpl_list", function (success, message, data) { held.push(data); });
        }
    };
})
