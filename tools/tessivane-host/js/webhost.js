// A page's host in a web view: `host` (from hostapi.js) over the page's call channel, the
// page tests (pagetest.js), the timers the idle rule counts, and host.screenshot().
// The browser's timers stay the page's; its console prints as on Qt's engine, each line
// after the page's place of the call ("page.js:3: Copilot {getChatSession(), ...}").
(function (parts, settings) {
    "use strict";
    var bridge = window.__tessivane;
    var apply = Reflect.apply;
    function call(name) {
        return bridge.host(name, Array.prototype.slice.call(arguments, 1));
    }

    // Timers still due keep a page alive; the browser runs them.
    var timers = new Set();
    var own = {
        setTimeout: window.setTimeout, setInterval: window.setInterval,
        clearTimeout: window.clearTimeout, clearInterval: window.clearInterval
    };
    function counted(start, once) {
        return function (callback) {
            var args = Array.prototype.slice.call(arguments);
            if (typeof callback === "function") {
                args[0] = function () {
                    if (once)
                        timers.delete(id);
                    return callback.apply(this, arguments);
                };
            }
            var id = start.apply(window, args);
            if (typeof callback === "function")
                timers.add(id);
            return id;
        };
    }
    function cleared(stop) {
        return function (id) {
            timers.delete(id);
            return stop.call(window, id);
        };
    }

    // Screenshots are taken by the program once the page has drawn; the promise settles
    // with {width, height, colors, file}.
    var shots = new Map();
    var nextShot = 1;
    function screenshot() {
        var id = nextShot++;
        return new Promise(function (resolve, reject) {
            shots.set(id, {resolve: resolve, reject: reject});
            requestAnimationFrame(function () {
                requestAnimationFrame(function () { call("screenshot", id); });
            });
        });
    }

    var native = {
        viewId: settings.viewId,
        docId: settings.docId,
        interleaves: true, // the page runs in a process of its own
        print: function (level, text) {
            var place = bridge.place();
            var line = place ? place + ": " + text : text;
            apply(level === 0 ? own.log : level === 1 ? own.warn : own.error, console, [line]);
        },
        startTimer: function () { return 0; },
        stopTimer: function () {},
        exit: function (code) { call("exit", code); },
        closeView: function () { call("closeView"); },
        control: function (name, args) {
            return name === "screenshot" ? screenshot() : call("control", name, args);
        },
        controlNames: function () { return settings.controls.concat(["screenshot"]); },
        testFailed: function (name, message) { call("testFailed", name, message); },
        testsFinished: function (passed, failed) { call("testsFinished", passed, failed); },
        raise: bridge.raise
    };

    // The browser's console keeps its other members (table, group, time, ...).
    var console = window.console;
    own.log = console.log;
    own.warn = console.warn;
    own.error = console.error;
    parts.hostApi(native, window);
    ["log", "info", "debug", "warn", "error"].forEach(function (name) { console[name] = window.console[name]; });
    window.console = console;
    window.setTimeout = counted(own.setTimeout, true);
    window.setInterval = counted(own.setInterval, false);
    window.clearTimeout = cleared(own.clearTimeout);
    window.clearInterval = cleared(own.clearInterval);

    var harness = parts.pageTest ? parts.pageTest(native, window) : null;
    if (harness) {
        bridge.onUncaught = function (message) { harness.uncaught(message); };
        window.addEventListener("load", function () { harness.start(); });
    }

    // The document's leaving begun, counted as it begins in the page (the program learns
    // of the navigation's start a moment later), by the browser's own events only.
    var leaving = 0;
    window.addEventListener("beforeunload", function (event) {
        if (event.isTrusted)
            ++leaving;
    }, true);
    Object.defineProperty(window, "__tessivaneHost", {value: {
        pending: function () {
            return {timers: timers.size + shots.size, loaded: document.readyState === "complete", leaving: leaving};
        },
        abort: function (reason) {
            if (harness)
                harness.abort(reason);
        },
        settle: function (id, result, error) {
            var shot = shots.get(id);
            shots.delete(id);
            if (shot && error)
                shot.reject(new Error(error));
            else if (shot)
                shot.resolve(result);
        }
    }});
})
