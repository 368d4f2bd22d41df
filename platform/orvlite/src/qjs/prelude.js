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
        var className = bridge.className();
        var text = "[object " + className + "]";
        function describe() { return text; }
        function method(key) {
            var f = methods[key];
            if (!f) {
                f = function () { return bridge.call(key, Array.prototype.slice.call(arguments)); };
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
                var kind = bridge.kind(key);
                if (kind === 1)
                    Object.defineProperty(target, key, {
                        get: bridge.get.bind(bridge, key), enumerable: true, configurable: true });
                else if (kind === 2)
                    Object.defineProperty(target, key, {
                        value: method(key), writable: false, enumerable: true, configurable: true });
            }
        }
        return new Proxy({}, {
            get: function (target, key) {
                if (key === bridgeKey)
                    return bridge;
                if (key === Symbol.toStringTag)
                    return className;
                if (key === Symbol.toPrimitive)
                    return describe;
                if (typeof key !== "string")
                    return undefined;
                var kind = bridge.kind(key);
                if (kind === 1)
                    return bridge.get(key);
                if (kind === 2)
                    return method(key);
                return key === "toString" ? describe : undefined;
            },
            has: function (target, key) {
                return typeof key === "string" && bridge.kind(key) !== 0;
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
    // Members of the module's objects become own data properties, as JSON.parse makes them:
    // a member named "__proto__" is no prototype, and nothing a page put on the prototypes
    // (setters, a replaced Object.defineProperty, descriptor members) takes part.
    var defineProperty = Object.defineProperty, create = Object.create;
    function define(object, name, value) {
        var descriptor = create(null);
        descriptor.value = value;
        descriptor.writable = true;
        descriptor.enumerable = true;
        descriptor.configurable = true;
        defineProperty(object, name, descriptor);
    }
    return { wrap: wrap, unwrap: unwrap, expose: expose, invoke: invoke, define: define };
})()
