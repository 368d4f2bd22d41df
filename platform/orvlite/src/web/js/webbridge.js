// The page side of the web core, run at document creation. Module objects are the
// Proxies of the core on Qt's engine (its prelude, given here), over bridges whose
// members are synchronous calls to the page's own origin; page functions the module
// holds stay here in a table by id; module objects the page drops are released.
// The wire format of values is described in kwebvalues.h.
// `key` is the page's: every call carries it, with the number init gives this document,
// and the host answers no call without them. It stays in this function: the request's
// methods are the ones of now, before the page's code (or a frame's) can replace them.
(function (global, prelude, key) {
    "use strict";
    var callUrl = location.origin + "/.tessivane/call";
    var Request = XMLHttpRequest;
    var requestOf = Request.prototype;
    var open = requestOf.open, setHeader = requestOf.setRequestHeader, sendRequest = requestOf.send;
    var statusOf = Object.getOwnPropertyDescriptor(requestOf, "status").get;
    var textOf = Object.getOwnPropertyDescriptor(requestOf, "responseText").get;
    var stringify = JSON.stringify, parse = JSON.parse, encodeText = encodeURIComponent;
    var assign = Object.assign;
    // Tags of the wire are own members: what a page puts on Object.prototype is none.
    var has = Function.prototype.call.bind(Object.prototype.hasOwnProperty);
    // Calls and callbacks go through these, not through the call and apply a page may replace.
    var mapList = Function.prototype.call.bind(Array.prototype.map), apply = Reflect.apply;
    // Objects for the page are built without a prototype, so that their members are own
    // data properties as JSON.parse makes them (a "__proto__" member too, and no setter a
    // page put on Object.prototype runs); the prototype is given when they are complete.
    var create = Object.create, setPrototypeOf = Object.setPrototypeOf, objectPrototype = Object.prototype;
    var maxDepth = 64;

    var functions = new Map();      // id → function the module holds
    var functionKeys = new WeakMap(); // function → its key, one per function
    var nextId = 1, nextKey = 1;
    var classes = new Map();        // class id → {name, names, kinds {name: 1 property | 2 method}}
    var processWide = new Map();    // handle → its one Proxy, kept for the page's life
    var releases = [];
    var releaseQueued = false;
    var documentNumber;             // this document's, from init

    function send(call, async) {
        // Without a prototype: no toJSON or setter of the page's sees the key.
        var message = assign(create(null), call);
        message.d = key;
        if (documentNumber !== undefined)
            message.n = documentNumber;
        var request = new Request();
        apply(open, request, ["POST", callUrl, !!async]);
        apply(setHeader, request, ["X-Tessivane-Call", encodeText(stringify(message))]);
        apply(sendRequest, request, []);
        if (async)
            return null;
        var status = apply(statusOf, request, []);
        if (status !== 200)
            throw new Error("the host did not answer (status " + status + ")");
        return parse(apply(textOf, request, []));
    }

    function flushReleases() {
        releaseQueued = false;
        if (releases.length)
            send({op: "release", h: releases.splice(0)}, true);
    }
    var finalizer = typeof FinalizationRegistry === "function"
        ? new FinalizationRegistry(function (handle) {
            releases.push(handle);
            if (!releaseQueued) {
                releaseQueued = true;
                Promise.resolve().then(flushReleases);
            }
        })
        : null;

    function hold(fn) {
        var key = functionKeys.get(fn);
        if (key === undefined) {
            key = nextKey++;
            functionKeys.set(fn, key);
        }
        var id = nextId++;
        functions.set(id, fn);
        return {f: id, k: key};
    }

    function handleOf(value) {
        var bridge = prelude.unwrap(value);
        return bridge ? bridge.handle : undefined;
    }

    function encode(value, depth, ancestors) {
        switch (typeof value) {
        case "undefined":
        case "symbol":
            return {u: 0};
        case "boolean":
        case "string":
            return value;
        case "bigint":
            return String(value);
        case "number":
            if (value !== value || value === Infinity || value === -Infinity)
                return {x: String(value)};
            return value === 0 && 1 / value < 0 ? {x: "-0"} : value;
        case "function":
            return hold(value);
        }
        if (value === null)
            return null;
        if (depth >= maxDepth)
            return null;
        var handle = handleOf(value);
        if (handle !== undefined)
            return {h: handle};
        if (value instanceof Date) {
            var time = value.getTime();
            return {t: time === time ? time : null};
        }
        if (value instanceof RegExp || value instanceof Error)
            return String(value);
        if (ancestors.indexOf(value) >= 0)
            return null; // a cycle: cut here
        ancestors.push(value);
        var out;
        if (Array.isArray(value)) {
            out = [];
            for (var i = 0; i < value.length; ++i)
                out.push(encode(value[i], depth + 1, ancestors));
        } else {
            var pairs = [];
            Object.keys(value).forEach(function (name) {
                pairs.push(name, encode(value[name], depth + 1, ancestors));
            });
            out = {o: pairs};
        }
        ancestors.pop();
        return out;
    }
    function encodeList(list) {
        return mapList(list, function (v) { return encode(v, 0, []); });
    }

    function decode(wire) {
        if (wire === null || typeof wire !== "object")
            return wire;
        if (Array.isArray(wire))
            return wire.map(decode);
        if (has(wire, "u"))
            return undefined;
        if (has(wire, "x"))
            return Number(wire.x);
        if (has(wire, "o")) {
            var object = create(null);
            for (var i = 0; i + 1 < wire.o.length; i += 2)
                object[wire.o[i]] = decode(wire.o[i + 1]);
            return setPrototypeOf(object, objectPrototype);
        }
        if (has(wire, "f"))
            return functions.get(wire.f);
        if (has(wire, "h"))
            return objectFor(wire);
        return undefined;
    }

    // What the host answered: calls of page functions it made meanwhile run first, then
    // the call throws the error or answers its value.
    function answer(reply) {
        if (has(reply, "c"))
            reply.c.forEach(function (d) { invoke(d[0], d[1]); });
        if (has(reply, "e"))
            throw new Error(reply.e);
        if (has(reply, "p"))
            return reply.p;
        return has(reply, "v") ? decode(reply.v) : undefined;
    }

    function objectFor(wire) {
        if (has(wire, "m")) {
            var kinds = Object.create(null);
            wire.m.forEach(function (m) { kinds[m[0]] = m[1]; });
            classes.set(wire.c, {name: wire.n, names: wire.m.map(function (m) { return m[0]; }), kinds: kinds});
        }
        var processWideObject = has(wire, "s") && wire.s;
        if (processWideObject && processWide.has(wire.h))
            return processWide.get(wire.h);
        var proxy = prelude.wrap(bridgeFor(wire.h, classes.get(wire.c) || {name: "Object", names: [], kinds: Object.create(null)}));
        if (processWideObject)
            processWide.set(wire.h, proxy);
        else if (finalizer)
            finalizer.register(proxy, wire.h);
        return proxy;
    }

    // What the prelude's Proxy asks of one module object.
    function bridgeFor(handle, type) {
        var members = type.kinds;
        return {
            handle: handle,
            className: function () { return type.name; },
            members: function () { return type.names.slice(); },
            kind: function (key) { return members[key] || 0; },
            get: function (key) { return answer(send({op: "get", h: handle, k: key})); },
            call: function (key, args) { return answer(send({op: "call", h: handle, k: key, a: encodeList(args)})); },
            set: function (key, value) {
                // The module has no setters: a write reaches the object and changes nothing.
                if (!members[key])
                    return;
                var reply = send({op: "set", h: handle, k: key, v: encode(value, 0, [])});
                try { answer(reply); } catch (e) { /* ignored, as on Qt's engine */ }
            }
        };
    }

    function where(error) {
        var stack = error && typeof error.stack === "string" ? error.stack : "";
        var m = /([^\/\s()]+):(\d+):\d+\)?\s*$/m.exec(stack.split("\n").slice(1).join("\n"));
        return m ? " (" + m[1] + ":" + m[2] + ")" : "";
    }
    // How an uncaught exception is told: the host's hook when it set one.
    var api = {
        onUncaught: function (message) { send({op: "uncaught", k: message}); },
        describe: function (error) {
            return error instanceof Error ? String(error) + where(error) : String(error);
        },
        // The host's calls and drops queued for a document run in that one only.
        invoke: function (document, id, args) {
            if (document === documentNumber)
                invoke(id, args);
        },
        drop: function (document, ids) {
            if (document === documentNumber)
                ids.forEach(function (id) { functions.delete(id); });
        },
        host: function (name, args) { return answer(send({op: "host", k: name, a: args})); }
    };
    function invoke(id, args) {
        var fn = functions.get(id);
        if (typeof fn !== "function")
            return;
        try {
            apply(fn, undefined, args.map(decode));
        } catch (e) {
            api.onUncaught(api.describe(e));
        }
    }
    Object.defineProperty(global, "__tessivane", {value: api});
    global.addEventListener("error", function (event) {
        var e = event.error;
        if (e === undefined || e === null) {
            api.onUncaught(event.message);
            return;
        }
        var file = String(event.filename || "").split("/").pop();
        api.onUncaught(e instanceof Error && event.lineno ? String(e) + " (" + file + ":" + event.lineno + ")" : String(e));
    });

    var init = send({op: "init"});
    documentNumber = init.n;
    var root = decode(init.v);
    var rootType = classes.get(init.v && init.v.c);
    var rootMembers = rootType ? rootType.kinds : Object.create(null);
    // A window already has addEventListener, removeEventListener and dispatchEvent of its
    // own, which the page's DOM code needs: such a global serves both. An Event object is
    // dispatched by the window; otherwise the module's member answers and the window's
    // own runs as well (its complaints about arguments the module takes are dropped).
    function both(name, own, member) {
        if (name === "dispatchEvent")
            return function (event) {
                return event instanceof Event ? own.apply(global, arguments) : member.apply(undefined, arguments);
            };
        return function () {
            var result = member.apply(undefined, arguments);
            try {
                own.apply(global, arguments);
            } catch (e) { /* not the window's kind of arguments */ }
            return result;
        };
    }
    var names = init.g || [];
    var shared = names.filter(function (name) {
        return rootMembers[name] === 2 && typeof global[name] === "function";
    });
    shared.forEach(function (name) { global[name] = both(name, global[name], root[name]); });
    prelude.expose(global, root, names.filter(function (name) { return shared.indexOf(name) < 0; }));
})
