// The page test API: test(name, fn) and assert. A test passes when fn returns without
// throwing; a test that takes an argument finishes when it calls done (done(error) fails
// it); a test that returns a promise finishes when the promise settles.
(function (native, global) {
    "use strict";
    var tests = [];
    var current = null;
    var passed = 0, failed = 0;

    function AssertionError(message) {
        this.name = "AssertionError";
        this.message = message;
    }
    AssertionError.prototype = Object.create(Error.prototype);
    AssertionError.prototype.constructor = AssertionError;

    function show(value) {
        if (typeof value === "string")
            return JSON.stringify(value);
        if (typeof value === "function")
            return "[function]";
        try {
            var text = JSON.stringify(value);
            return text === undefined ? String(value) : text;
        } catch (e) {
            return String(value);
        }
    }
    function fail(message, fallback) {
        var error = new AssertionError(message ? String(message) : fallback);
        // A web view's host throws it as the page's own, so the page's handlers see it.
        if (typeof native.raise === "function")
            native.raise(error);
        throw error;
    }
    function deepEqual(a, b, depth) {
        if (a === b)
            return a !== 0 || 1 / a === 1 / b;
        if (typeof a === "number" && typeof b === "number")
            return a !== a && b !== b;
        if (typeof a !== "object" || typeof b !== "object" || a === null || b === null || depth > 64)
            return false;
        if (Array.isArray(a) !== Array.isArray(b))
            return false;
        var ka = Object.keys(a).sort(), kb = Object.keys(b).sort();
        if (ka.length !== kb.length)
            return false;
        for (var i = 0; i < ka.length; ++i) {
            if (ka[i] !== kb[i] || !deepEqual(a[ka[i]], b[kb[i]], depth + 1))
                return false;
        }
        return true;
    }

    function assert(condition, message) {
        if (!condition)
            fail(message, "expected a true value, got " + show(condition));
    }
    assert.ok = assert;
    assert.equal = function (actual, expected, message) {
        if (actual !== expected)
            fail(message, "expected " + show(expected) + ", got " + show(actual));
    };
    assert.notEqual = function (actual, unexpected, message) {
        if (actual === unexpected)
            fail(message, "expected anything but " + show(unexpected));
    };
    assert.deepEqual = function (actual, expected, message) {
        if (!deepEqual(actual, expected, 0))
            fail(message, "expected " + show(expected) + ", got " + show(actual));
    };
    assert.match = function (text, pattern, message) {
        if (typeof text !== "string" || !pattern.test(text))
            fail(message, "expected " + show(text) + " to match " + String(pattern));
    };
    assert.type = function (value, type, message) {
        if (typeof value !== type)
            fail(message, "expected a " + type + ", got " + show(value) + " (" + typeof value + ")");
    };
    // expected: nothing, a text the message must contain, or a RegExp it must match.
    assert.throws = function (fn, expected, message) {
        var error = null;
        try {
            fn();
        } catch (e) {
            error = e;
        }
        if (!error)
            fail(message, "expected an exception");
        var text = error && error.message !== undefined ? String(error.message) : String(error);
        if (typeof expected === "string" && text.indexOf(expected) < 0)
            fail(message, "expected an exception containing " + show(expected) + ", got " + show(text));
        if (expected instanceof RegExp && !expected.test(text))
            fail(message, "expected an exception matching " + String(expected) + ", got " + show(text));
        return error;
    };
    assert.fail = function (message) { fail(message, "failed"); };

    global.assert = assert;
    global.test = function (name, fn, options) {
        if (typeof fn !== "function")
            throw new TypeError("test needs a function");
        tests.push({ name: String(name), fn: fn, timeout: (options && options.timeout) || 10000 });
    };

    function describe(error) {
        if (error instanceof Error || (error && error.message !== undefined))
            return (error.name && error.name !== "AssertionError" ? error.name + ": " : "") + error.message;
        return String(error);
    }

    // What the host could not tell when it was thrown (a stack overflow): "" when nothing.
    function untold() {
        return typeof native.takeUntold === "function" ? native.takeUntold() : "";
    }

    function finish(test, error) {
        if (current !== test || test.finished)
            return;
        var lost = untold();
        if (lost && error === undefined)
            error = lost;
        test.finished = true;
        if (test.timer)
            clearTimeout(test.timer);
        current = null;
        if (error === undefined) {
            ++passed;
        } else {
            ++failed;
            native.testFailed(test.name, describe(error));
        }
        setTimeout(next, 0);
    }

    function next() {
        var lost = untold();
        if (lost) {
            ++failed;
            native.testFailed("(page)", lost);
        }
        if (tests.length === 0) {
            // A file that ran no test proves nothing: it fails rather than pass empty.
            if (passed + failed === 0) {
                ++failed;
                native.testFailed("(page)", "no tests ran");
            }
            native.testsFinished(passed, failed);
            return;
        }
        var test = tests.shift();
        current = test;
        test.timer = setTimeout(function () { finish(test, "timed out after " + test.timeout + " ms"); }, test.timeout);
        try {
            if (test.fn.length > 0) {
                test.fn(function (error) {
                    finish(test, error === undefined || error === null ? undefined : error);
                });
                return;
            }
            var result = test.fn();
            if (result && typeof result.then === "function") {
                result.then(function () { finish(test); }, function (error) {
                    finish(test, error === undefined ? "rejected" : error);
                });
                return;
            }
            finish(test);
        } catch (e) {
            finish(test, e);
        }
    }

    return {
        start: function () { setTimeout(next, 0); },
        // An exception nobody caught fails the running test, or counts on its own.
        uncaught: function (message) {
            if (current)
                finish(current, message);
            else {
                ++failed;
                native.testFailed("(page)", message);
            }
        },
        // The page ran out of time: the running test and every test not run fail.
        abort: function (reason) {
            var names = current ? [current.name] : [];
            tests.forEach(function (t) { names.push(t.name); });
            tests = [];
            current = null;
            names.forEach(function (name, i) {
                ++failed;
                native.testFailed(name, i === 0 ? reason : "not run");
            });
            native.testsFinished(passed, failed);
        }
    };
})
