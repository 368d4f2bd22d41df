// Module objects as Proxies, for a page engine the module cannot give object types of its
// own (a web view): wrapping a bridge in a Proxy, finding the bridge behind a value again,
// and exposing members as globals. The core on Qt's engine gives its pages the same
// objects natively (kqjsbridge.h); both answer alike.
(function () {
    "use strict";
    var bridgeKey = Symbol("bridge");
    // Taken before any page runs: what a page puts in their place takes no part.
    var defineProperty = Object.defineProperty, ownKeys = Reflect.ownKeys,
        ownDescriptor = Reflect.getOwnPropertyDescriptor;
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
        // Members are methods of object literals: as on Qt's engine, no constructors (`new`
        // throws a TypeError instead of calling), each named as its member.
        var describe = {toString() { return text; }}.toString;
        function method(key) {
            var f = methods[key];
            if (!f) {
                // The arguments object itself, read by index: no copy into an array.
                f = {[key]() { return nativeCall(key, arguments, arguments.length); }}[key];
                methods[key] = f;
            }
            return f;
        }
        function getter(key) {
            return {[key]() { return nativeGet(key); }}[key];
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
                    defineProperty(target, key, {get: getter(key), enumerable: true, configurable: true});
                else if (k === 2)
                    defineProperty(target, key, {value: method(key), writable: false, enumerable: true, configurable: true});
            }
        }
        var proxy = new Proxy({}, {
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
            set: function (target, key, value, receiver) {
                if (typeof key === "string" && kind(key) !== 0) {
                    bridge.set(key, value);
                } else if (receiver !== proxy) {
                    // A page object that inherits from this one gets what the page writes to it.
                    defineProperty(receiver, key, {value: value, writable: true, enumerable: true, configurable: true});
                }
                return true;
            },
            // The member table is the object's only property list: nothing is added to it,
            // and its members stay.
            defineProperty: function () {
                return false;
            },
            deleteProperty: function (target, key) {
                return typeof key !== "string" || kind(key) === 0;
            },
            // The engine checks listed members against the target, so they are defined on
            // it (once, when first listed): properties as getters, so listing reads none.
            ownKeys: function (target) {
                list(target);
                return ownKeys(target);
            },
            getOwnPropertyDescriptor: function (target, key) {
                list(target);
                return ownDescriptor(target, key);
            }
        });
        return proxy;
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
                defineProperty(global, name, {
                    get: {[name]() { return bridge.get(name); }}[name], configurable: true, enumerable: true });
            else if (kind === 2)
                global[name] = object[name];
        });
    }
    return { wrap: wrap, unwrap: unwrap, expose: expose };
})()
