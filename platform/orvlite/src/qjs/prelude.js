// Helpers every page's engine gets once: wrapping a bridge in a Proxy, finding the bridge
// behind a value again, and exposing members as globals.
(function () {
    "use strict";
    var bridgeKey = Symbol("bridge");
    // A module object on the page: a Proxy whose members are the object's member table.
    // It prints as its class ("[object Copilot]", Symbol.toStringTag "Copilot") and lists
    // its members to Object.keys, `in` and for-in; unknown keys answer undefined.
    function wrap(bridge) {
        var methods = Object.create(null);
        // A class's members never change: each key is resolved once. The bridge's methods
        // are fetched once too (each fetch would make a new method object).
        var kinds = Object.create(null);
        var nativeKind = bridge.kind, nativeGet = bridge.get, nativeCall = bridge.call;
        function kind(key) {
            var k = kinds[key];
            if (k === undefined)
                k = kinds[key] = nativeKind(key);
            return k;
        }
        var className = bridge.className();
        var text = "[object " + className + "]";
        function describe() { return text; }
        function method(key) {
            var f = methods[key];
            if (!f) {
                // The arguments object itself, read by index: no copy into an array.
                f = function () { return nativeCall(key, arguments, arguments.length); };
                methods[key] = f;
            }
            return f;
        }
        var listed = false;
        function list(target) {
            if (listed)
                return;
            listed = true;
            var names = bridge.members();
            for (var i = 0; i < names.length; ++i) {
                var key = String(names[i]);
                var k = kind(key);
                if (k === 1)
                    Object.defineProperty(target, key, {
                        get: nativeGet.bind(bridge, key), enumerable: true, configurable: true });
                else if (k === 2)
                    Object.defineProperty(target, key, {
                        value: method(key), writable: false, enumerable: true, configurable: true });
            }
        }
        return new Proxy({}, {
            get: function (target, key) {
                // Both caches are looked up before the key's type: a symbol is in neither.
                var f = methods[key];
                if (f)
                    return f;
                var k = kinds[key];
                if (k === undefined && typeof key === "string")
                    k = kind(key);
                if (k !== undefined) {
                    if (k === 1)
                        return nativeGet(key);
                    if (k === 2)
                        return method(key);
                    return key === "toString" ? describe : undefined;
                }
                if (key === bridgeKey)
                    return bridge;
                if (key === Symbol.toStringTag)
                    return className;
                if (key === Symbol.toPrimitive)
                    return describe;
                return undefined;
            },
            has: function (target, key) {
                return typeof key === "string" && kind(key) !== 0;
            },
            set: function (target, key, value) {
                if (typeof key === "string")
                    bridge.set(key, value);
                return true;
            },
            // The engine checks listed members against the target, so they are defined on
            // it (once, when first listed): properties as getters, so listing reads none.
            ownKeys: function (target) {
                list(target);
                return Reflect.ownKeys(target);
            },
            getOwnPropertyDescriptor: function (target, key) {
                list(target);
                return Reflect.getOwnPropertyDescriptor(target, key);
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
            // The getter asks the bridge itself: going through the object would add a
            // second Proxy to every read of a global.
            if (kind === 1)
                Object.defineProperty(global, name, {
                    get: bridge.get.bind(bridge, name), configurable: true, enumerable: true });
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
