// What a page gets from its host besides the module: console, timers and `host`.
(function (native, global) {
    "use strict";
    // A module object names its class with Symbol.toStringTag and lists its members.
    function isModuleObject(value) {
        return typeof value === "object" && value !== null && !Array.isArray(value)
            && typeof value[Symbol.toStringTag] === "string";
    }
    // "Copilot {receiveQuestion(), ...}": methods marked with (), properties not read.
    function inspect(value) {
        var names = Object.keys(value).map(function (key) {
            var d = Object.getOwnPropertyDescriptor(value, key);
            return d && typeof d.value === "function" ? key + "()" : key;
        });
        return value[Symbol.toStringTag] + " {" + names.join(", ") + "}";
    }
    // Unpaired surrogates as their escapes, as a browser's JSON.stringify writes them: Qt
    // 5.15's engine leaves them bare, which the program's output would turn into "?".
    function wellFormed(text) {
        return text.replace(/[\ud800-\udbff][\udc00-\udfff]|[\ud800-\udfff]/g, function (unit) {
            return unit.length === 2 ? unit : "\\u" + unit.charCodeAt(0).toString(16);
        });
    }
    // Whether a value's objects reach deeper than that (module objects are told, not read).
    // An object is looked at again only when reached deeper than before: a part shared by a
    // short and a long way in is as deep as the long one makes it.
    function deeperThan(value, limit) {
        var depths = new Map(), stack = [[value, 0]];
        while (stack.length) {
            var top = stack.pop(), v = top[0];
            if (typeof v !== "object" || v === null || depths.get(v) >= top[1] || isModuleObject(v))
                continue;
            if (top[1] >= limit)
                return true;
            depths.set(v, top[1]);
            var keys = Object.keys(v);
            for (var i = 0; i < keys.length; ++i)
                stack.push([v[keys[i]], top[1] + 1]);
        }
        return false;
    }
    function show(value) {
        if (typeof value === "string")
            return value;
        if (value === undefined)
            return "undefined";
        if (typeof value === "function")
            return "[function]";
        if (value instanceof Error)
            return String(value);
        if (isModuleObject(value))
            return inspect(value);
        // Qt 5.15's engine overflows its stack (and ends the program) on a value nested some
        // ten thousand deep: one past a thousand levels is told as its text, as a browser
        // tells one its stack does not hold.
        try {
            if (deeperThan(value, 1000))
                return String(value);
            var text = JSON.stringify(value, function (key, v) { return isModuleObject(v) ? inspect(v) : v; });
            return text === undefined ? String(value) : wellFormed(text);
        } catch (e) {
            return String(value);
        }
    }
    function line(args) {
        return Array.prototype.map.call(args, show).join(" ");
    }
    global.console = {
        log: function () { native.print(0, line(arguments)); },
        info: function () { native.print(0, line(arguments)); },
        debug: function () { native.print(0, line(arguments)); },
        warn: function () { native.print(1, line(arguments)); },
        error: function () { native.print(2, line(arguments)); }
    };
    function timer(repeat) {
        return function (callback, delay) {
            if (typeof callback !== "function")
                throw new TypeError("callback is not a function");
            return native.startTimer(callback, Number(delay) || 0, repeat, Array.prototype.slice.call(arguments, 2));
        };
    }
    global.setTimeout = timer(false);
    global.setInterval = timer(true);
    global.clearTimeout = global.clearInterval = function (id) { native.stopTimer(Number(id) || 0); };

    var host = {
        viewId: native.viewId,
        docId: native.docId,
        // Whether host work and answers run between two of the page's calls (a web view,
        // --interleave) or only once the page's running script is done.
        interleaves: Boolean(native.interleaves),
        exit: function (code) { native.exit(code === undefined ? 0 : Number(code)); },
        closeView: function () { native.closeView(); },
        // Every simulation control by its dotted name, e.g. host.control("copilotManager.calls").
        control: function (name) { return native.control(String(name), Array.prototype.slice.call(arguments, 1)); },
        controls: function () { return native.controlNames(); }
    };
    native.controlNames().forEach(function (name) {
        var parts = name.split(".");
        var at = host;
        for (var i = 0; i < parts.length - 1; ++i)
            at = at[parts[i]] = at[parts[i]] || {};
        at[parts[parts.length - 1]] = function () {
            return native.control(name, Array.prototype.slice.call(arguments));
        };
    });
    Object.freeze(host);
    global.host = host;
})
