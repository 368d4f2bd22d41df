// Helpers every page's engine gets once: wrapping a bridge in a Proxy, finding the bridge
// behind a value again, and exposing members as globals.
(function () {
    "use strict";
    var bridgeKey = Symbol("bridge");
    function wrap(bridge) {
        var methods = Object.create(null);
        return new Proxy({}, {
            get: function (target, key) {
                if (key === bridgeKey)
                    return bridge;
                if (typeof key !== "string")
                    return undefined;
                var kind = bridge.kind(key);
                if (kind === 1)
                    return bridge.get(key);
                if (kind === 2) {
                    var f = methods[key];
                    if (!f) {
                        f = function () { return bridge.call(key, Array.prototype.slice.call(arguments)); };
                        methods[key] = f;
                    }
                    return f;
                }
                return undefined;
            },
            has: function (target, key) {
                return typeof key === "string" && bridge.kind(key) !== 0;
            },
            set: function (target, key, value) {
                if (typeof key === "string")
                    bridge.set(key, value);
                return true;
            }
        });
    }
    function unwrap(value) {
        try {
            return value[bridgeKey];
        } catch (e) {
            return undefined;
        }
    }
    function expose(global, object, names) {
        var bridge = unwrap(object);
        if (!bridge)
            return;
        names.forEach(function (name) {
            var kind = bridge.kind(name);
            if (kind === 1)
                Object.defineProperty(global, name, {
                    get: function () { return object[name]; }, configurable: true, enumerable: true });
            else if (kind === 2)
                global[name] = object[name];
        });
    }
    // The engine answers a thrown value as the call's value; only Error objects can be
    // told apart, so page functions are called through a catch.
    function invoke(fn, args) {
        try {
            return { value: fn.apply(undefined, args) };
        } catch (e) {
            return { thrown: true, error: e };
        }
    }
    return { wrap: wrap, unwrap: unwrap, expose: expose, invoke: invoke };
})()
