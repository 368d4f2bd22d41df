// The floor of a pending request's memory: a page that only keeps its callbacks by id.
(function () {
    "use strict";
    var pending = Object.create(null);
    var nextId = 1;
    var held = [];
    return {
        pend: function (n) {
            for (var i = 0; i < n; ++i)
                pending["t" + nextId++] = function (success, message, data) { held.push(data); };
        }
    };
})
